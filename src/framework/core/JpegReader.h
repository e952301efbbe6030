// Layer-internal: JPEG files decoded by libjpeg straight into a picture's rows. Qt's reader
// decodes them to 24-bit rows and converts those in a second pass; this one writes 0xFFRRGGBB
// rows at once, and decodes only the rows a caller will read. The pixels are those Qt's reader
// gives for the same file and scaled size (the same library, with its settings).
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/core/Picture.h"

class QIODevice;

namespace fw::detail {

// The most scans a JPEG read decodes. A progressive photo has about ten, and each scan is a
// pass over the whole picture: a file of hundreds more, which a few bytes each can make, is no
// photo, and is refused as unreadable before it keeps the reader busy for minutes.
constexpr int kMostJpegScans = 100;

// What a JPEG's header may ask of a read, judged against the bytes of its file before anything
// is allocated. libjpeg decodes the data a file lacks as zeros, at full cost: a few bytes can
// declare hundreds of megapixels, a decode of seconds and, for a progressive file, gigabytes.
//
// A picture of more blocks than kFreeJpegBlocks needs data for them. Huffman-coded data gives
// each 8 x 8 block of each component one code at the least (a flat block's DC difference in a
// first scan), of one bit at the least: a file of fewer bits than its header declares blocks
// cannot hold the picture it declares, whatever that picture is, and is refused as damaged.
// Arithmetic coding could code a flat picture in less, but no photo is that flat: the same rule
// holds for it. Smaller pictures are read whatever their data, as before (a photo cut short
// shows what it holds).
//
// libjpeg's own memory for one decode is bounded too: a progressive file (or one of several
// scans) keeps the coefficients of its whole picture at full size, whatever the output scale.
// A read whose coefficients would pass JpegDecoderCeiling of its file's bytes is refused, and
// libjpeg is given the same ceiling (with room for its tables and rows), which its memory
// manager keeps by refusing before it allocates. The ceiling is what any file may take, the
// coefficients of kFreeJpegBlocks blocks, plus 512 bytes a byte of the file: the coefficients
// of four blocks, two bits a block, the least a flat picture takes in libjpeg's own
// progression. Photos take far more data than that (a progressive 24-megapixel 4:4:4 photo,
// 144 MB of coefficients, holds megabytes).
constexpr std::int64_t kFreeJpegDecoderBytes = 128LL * 1024 * 1024;
constexpr std::int64_t kFreeJpegBlocks = kFreeJpegDecoderBytes / 128;  // a block's coefficients: 128 bytes
constexpr std::int64_t kJpegDecoderBytesPerFileByte = 512;
constexpr std::int64_t JpegDecoderCeiling(std::int64_t fileBytes) {
  return kFreeJpegDecoderBytes + kJpegDecoderBytesPerFileByte * (fileBytes > 0 ? fileBytes : 0);
}

// Counts the scans of a JPEG from its bytes as they come, for a decoder that cannot be watched
// from within (Qt's reader): the markers are followed, the entropy-coded data is only searched
// for the next one. Bytes that are not a JPEG's are taken without counting.
class JpegScanCounter {
 public:
  // Takes the next `size` bytes of the file. Gives how many of them come before the start of
  // scan kMostJpegScans + 1: `size` while there are no more scans than the limit.
  std::size_t Take(const unsigned char* data, std::size_t size);
  bool TooMany() const { return scans_ > kMostJpegScans; }

 private:
  enum class State { Start, Start2, Marker, Code, Length, Length2, Segment, Entropy, EntropyMarker, Other };
  State state_ = State::Start;
  bool scanHeader_ = false;  // the segment being passed over starts a scan
  std::size_t left_ = 0;     // bytes of the segment still to pass over
  int scans_ = 0;
};

// The denominator (1, 2, 4 or 8) of the least of the decoder's own scales whose picture is
// still at least minWidth x minHeight (a side below 1 places no bound); 1 when none does.
int ReducedJpegDenominator(int width, int height, int minWidth, int minHeight);

// Reads the JPEG at the start of `device` (or in `data`), whose size in its header is W x H, as
// a picture of ceil(W / denominator) x ceil(H / denominator), the denominator being 1 unless
// `reduce`, and then ReducedJpegDenominator(W, H, minWidth, minHeight). With `rows`, only the
// rows it names are decoded (see Picture::OpenReduced).
// True when it took the file: `out` is then the picture, or null when the file is damaged,
// declares a size beyond the picture limits, more than its bytes can hold or a decoder beyond
// the ceiling (see above), or has more than kMostJpegScans scans. False, with the device where
// it was, for anything else (not a JPEG; CMYK, YCCK or RGB colour; a grey picture or a size that
// Qt's reader would resample after decoding in a way of its own): the caller decodes it with
// Qt's reader, and `decoderBytes`, when given, is what libjpeg will hold for it there (0 for a
// file that is not a JPEG). The decode holds its share of the read budget (ReadBudget.h).
bool ReadJpeg(QIODevice& device, bool reduce, int minWidth, int minHeight,
              const Picture::RowsToDecode& rows, Picture& out, std::int64_t* decoderBytes = nullptr);
bool ReadJpeg(const void* data, std::size_t size, bool reduce, int minWidth, int minHeight,
              const Picture::RowsToDecode& rows, Picture& out, std::int64_t* decoderBytes = nullptr);

// Reads the JPEG in `data` at the decoder's own scale 1/denominator (1, 2, 4 or 8), each side
// divided and rounded up as libjpeg does: no resampling after decoding, unlike the reduced
// sizes above. Takes and refuses files as ReadJpeg does (false also for another denominator).
bool ReadJpegAtScale(const void* data, std::size_t size, int denominator, Picture& out);
// The same, shrunk to width x height as it is read, by the rule Graphics::DrawPicture shrinks
// by (AreaShrink): false also when width x height is not the decoded size nor smaller than it on
// both sides, or for a grey JPEG.
bool ReadJpegAtScale(const void* data, std::size_t size, int denominator, int width, int height, Picture& out);

}  // namespace fw::detail
