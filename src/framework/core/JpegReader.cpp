#include "framework/core/JpegReader.h"

#include <QIODevice>

#include <algorithm>
#include <bit>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdio>  // jpeglib.h needs FILE and size_t declared first
#include <cstring>
#include <limits>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

#include "framework/core/ReadBudget.h"

// Rows written straight as our pixels and skipped without decoding them need libjpeg-turbo 1.5
// or later; another libjpeg would decode in the wrong layout.
#if !defined(JCS_EXTENSIONS) || !defined(LIBJPEG_TURBO_VERSION_NUMBER) || LIBJPEG_TURBO_VERSION_NUMBER < 1005000
#error "libjpeg-turbo 1.5 or later is needed"
#endif

namespace fw::detail {

namespace {

// libjpeg writes the filler byte of these layouts as 0xFF: the rows come out as our pixels.
constexpr J_COLOR_SPACE kPixelLayout = std::endian::native == std::endian::little ? JCS_EXT_BGRX : JCS_EXT_XRGB;

struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

[[noreturn]] void jumpOut(j_common_ptr info) {
  std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

// Damaged data only earns a warning from libjpeg (and grey where it is missing, as in Qt's
// reader); nothing of it reaches the terminal.
void quiet(j_common_ptr) {}

constexpr std::size_t kChunk = 64 * 1024;

// Bytes from a QIODevice. At its end the decoder is handed an end-of-image marker, as libjpeg's
// own sources and Qt's do, so a cut file decodes to what it holds.
struct DeviceSource {
  jpeg_source_mgr pub;
  QIODevice* device;
  JOCTET* buffer;
};

void initSource(j_decompress_ptr) {}
void termSource(j_decompress_ptr) {}

boolean fillFromDevice(j_decompress_ptr info) {
  auto* src = reinterpret_cast<DeviceSource*>(info->src);
  qint64 n = src->device->read(reinterpret_cast<char*>(src->buffer), static_cast<qint64>(kChunk));
  if (n <= 0) {
    WARNMS(info, JWRN_JPEG_EOF);
    src->buffer[0] = 0xFF;
    src->buffer[1] = JPEG_EOI;
    n = 2;
  }
  src->pub.next_input_byte = src->buffer;
  src->pub.bytes_in_buffer = static_cast<std::size_t>(n);
  return TRUE;
}

void skipInput(j_decompress_ptr info, long count) {
  auto* src = reinterpret_cast<DeviceSource*>(info->src);
  if (count <= 0) return;
  while (count > static_cast<long>(src->pub.bytes_in_buffer)) {
    count -= static_cast<long>(src->pub.bytes_in_buffer);
    fillFromDevice(info);
  }
  src->pub.next_input_byte += count;
  src->pub.bytes_in_buffer -= static_cast<std::size_t>(count);
}

// Called by libjpeg as it reads the file: the scans of a progressive file are all read before
// the first row comes out, each into the whole picture's coefficients.
void stopPastTheScanLimit(j_common_ptr info) {
  if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMostJpegScans) jumpOut(info);
}

// libjpeg reports errors by longjmp to the last setjmp: every call into it sits in a member
// function of this class that sets one and holds nothing that needs destroying, and nothing of
// ours runs inside libjpeg but the source above, which never raises an error, and the scan
// limit, which raises one as libjpeg's own errors do.
class JpegRows {
 public:
  // From the device, or from `size` bytes at `data` when `device` is null.
  JpegRows(QIODevice* device, const void* data, std::size_t size) {
    info_.err = jpeg_std_error(&err_.pub);
    err_.pub.error_exit = jumpOut;
    err_.pub.output_message = quiet;
    progress_.progress_monitor = stopPastTheScanLimit;
    if (device) buffer_.resize(kChunk);
    if (setjmp(err_.jump)) return;
    jpeg_create_decompress(&info_);
    created_ = true;
    info_.progress = &progress_;
    if (device) {
      source_.pub.init_source = initSource;
      source_.pub.fill_input_buffer = fillFromDevice;
      source_.pub.skip_input_data = skipInput;
      source_.pub.resync_to_restart = jpeg_resync_to_restart;
      source_.pub.term_source = termSource;
      source_.pub.bytes_in_buffer = 0;
      source_.pub.next_input_byte = nullptr;
      source_.device = device;
      source_.buffer = buffer_.data();
      info_.src = &source_.pub;
    } else {
      jpeg_mem_src(&info_, static_cast<const unsigned char*>(data), static_cast<unsigned long>(size));
    }
  }
  ~JpegRows() {
    if (created_) jpeg_destroy_decompress(&info_);
  }
  JpegRows(const JpegRows&) = delete;
  JpegRows& operator=(const JpegRows&) = delete;

  bool ReadHeader() {
    if (!created_) return false;
    if (setjmp(err_.jump)) return false;
    return jpeg_read_header(&info_, TRUE) == JPEG_HEADER_OK;
  }
  const jpeg_decompress_struct& Info() const { return info_; }

  // The most memory libjpeg may hold for the decode. Its memory manager (without a backing store
  // in libjpeg-turbo) then refuses the whole-picture arrays of a decode that would pass it, with
  // an error, before it allocates them.
  void SetMemoryCeiling(std::int64_t bytes) {
    info_.mem->max_memory_to_use = static_cast<long>(std::min<std::int64_t>(bytes, std::numeric_limits<long>::max()));
  }

  // Decodes at scale num/8 into our pixel layout, with the settings of Qt's reader at its
  // default quality (accurate integer transform, smooth chroma upsampling).
  bool Start(int num) {
    if (setjmp(err_.jump)) return false;
    info_.scale_num = static_cast<unsigned int>(num);
    info_.scale_denom = 8;
    info_.out_color_space = kPixelLayout;
    info_.dct_method = JDCT_ISLOW;
    info_.do_fancy_upsampling = TRUE;
    jpeg_calc_output_dimensions(&info_);
    return jpeg_start_decompress(&info_) == TRUE;
  }

  bool Skip(int count) {
    if (setjmp(err_.jump)) return false;
    return jpeg_skip_scanlines(&info_, static_cast<JDIMENSION>(count)) == static_cast<JDIMENSION>(count);
  }

  // Exactly `count` rows into rows[0 .. count).
  bool Read(JSAMPARRAY rows, int count) {
    if (setjmp(err_.jump)) return false;
    return readAll(rows, static_cast<JDIMENSION>(count));
  }

  // After the last row: the rest of the file is read as Qt's reader reads it (damage found
  // there fails the picture too). Before it: the decoder stops where it is.
  bool End() {
    if (setjmp(err_.jump)) return false;
    if (info_.output_scanline < info_.output_height) {
      jpeg_abort_decompress(&info_);
      return true;
    }
    return jpeg_finish_decompress(&info_) == TRUE;
  }

 private:
  bool readAll(JSAMPARRAY rows, JDIMENSION count) {
    for (JDIMENSION done = 0; done < count;) {
      const JDIMENSION got = jpeg_read_scanlines(&info_, rows + done, count - done);
      if (got == 0) return false;
      done += got;
    }
    return true;
  }

  ErrorManager err_{};
  jpeg_progress_mgr progress_{};
  jpeg_decompress_struct info_{};
  DeviceSource source_{};
  std::vector<JOCTET> buffer_;
  bool created_ = false;
};

// Qt's reader asks libjpeg for the scale num/8 with num = ceil(8 / f), f the smaller of the two
// ratios of the file's size to the size asked for, and resamples the decoded picture to that
// size when it comes out otherwise (a side that the scale does not divide).
int qtScaleNumerator(std::int64_t W, std::int64_t H, int width, int height) {
  const double f = std::min(static_cast<double>(W) / width, static_cast<double>(H) / height);
  return std::clamp(static_cast<int>(std::ceil(8 / f)), 1, 8);
}

// The band [first, last) of rows `rows` asks for in a width x height picture; every row
// without it.
void bandOf(const Picture::RowsToDecode& rows, int width, int height, int& first, int& last) {
  first = 0;
  last = height;
  if (!rows) return;
  const Picture::RowBand band = rows(width, height);
  first = std::clamp(band.first, 0, height);
  last = static_cast<int>(std::clamp<std::int64_t>(std::int64_t{band.first} + band.count, first, height));
}

// Rows [first, last) of the decoded picture straight into `picture`.
bool decodeBand(JpegRows& jpeg, Picture& picture, int first, int last) {
  if (first > 0 && !jpeg.Skip(first)) return false;
  std::vector<JSAMPROW> rows;
  rows.reserve(static_cast<std::size_t>(last - first));
  for (int y = first; y < last; ++y) rows.push_back(reinterpret_cast<JSAMPROW>(picture.ScanLine(y)));
  return jpeg.Read(rows.data(), last - first) && jpeg.End();
}

// Rows [first, last) of `shrink`'s result, from the horizontal sums of the decoded rows they
// gather, each made once and kept in a ring.
bool decodeBandShrunk(JpegRows& jpeg, const AreaShrink& shrink, Picture& picture, int first, int last) {
  int window = 1;
  for (int d = first; d < last; ++d) window = std::max(window, shrink.LastRow(d) - shrink.FirstRow(d) + 1);
  const std::size_t across = 3 * static_cast<std::size_t>(shrink.Width());
  std::vector<std::uint32_t> decoded(static_cast<std::size_t>(shrink.SourceWidth()));
  std::vector<std::uint32_t> ring(static_cast<std::size_t>(window) * across);
  std::vector<const std::uint32_t*> gathered(static_cast<std::size_t>(window));
  auto slot = [&](int y) { return ring.data() + static_cast<std::size_t>(y % window) * across; };
  const int from = shrink.FirstRow(first), to = shrink.LastRow(last - 1) + 1;
  if (from > 0 && !jpeg.Skip(from)) return false;
  int d = first;
  for (int y = from; y < to; ++y) {
    JSAMPROW row = reinterpret_cast<JSAMPROW>(decoded.data());
    if (!jpeg.Read(&row, 1)) return false;
    shrink.Across(decoded.data(), slot(y));
    for (; d < last && shrink.LastRow(d) == y; ++d) {
      for (int k = 0; k <= shrink.LastRow(d) - shrink.FirstRow(d); ++k)
        gathered[static_cast<std::size_t>(k)] = slot(shrink.FirstRow(d) + k);
      shrink.Down(d, gathered.data(), picture.ScanLine(d));
    }
  }
  return d == last && jpeg.End();
}

// How the decoded size is chosen: as Qt's reader would for a reduced size asked for, or at the
// decoder's own scale 1/denominator, then shrunk to a size of the caller's when it gives one.
struct Scale {
  bool reduce = false;
  int minWidth = 0, minHeight = 0;
  int ownDenominator = 0;  // 1, 2, 4 or 8: this scale, as libjpeg rounds it (0: as Qt's reader)
  int shrunkWidth = 0, shrunkHeight = 0;  // 0: none
};

// What the picture of a JPEG header takes: its blocks, each of which its data codes, and the
// bytes of the coefficients libjpeg keeps for the whole picture when it has several scans (as
// libjpeg allocates them: whole MCUs of each component).
struct JpegCost {
  std::int64_t blocks = 0;  // of every component
  std::int64_t bufferedBytes = 0;
};

JpegCost costOf(const jpeg_decompress_struct& info) {
  static_assert(sizeof(JBLOCK) == 128);
  JpegCost cost;
  const bool buffered = info.progressive_mode || info.comps_in_scan < info.num_components;
  const auto roundUp = [](std::int64_t n, std::int64_t m) { return m > 0 ? (n + m - 1) / m * m : n; };
  for (int c = 0; c < info.num_components; ++c) {
    const jpeg_component_info& comp = info.comp_info[c];
    cost.blocks += std::int64_t{comp.width_in_blocks} * comp.height_in_blocks;
    if (buffered)
      cost.bufferedBytes += roundUp(comp.width_in_blocks, comp.h_samp_factor) *
                            roundUp(comp.height_in_blocks, comp.v_samp_factor) * std::int64_t{sizeof(JBLOCK)};
  }
  return cost;
}

// What libjpeg holds besides the coefficients: its tables and the rows of a few MCUs, for a
// picture up to kMaxPictureSide wide.
constexpr std::int64_t kJpegWorkingBytes = 32LL * 1024 * 1024;

// Whether a file of `fileBytes` may be decoded as the picture its header declares (see
// JpegDecoderCeiling in the header).
bool worthReading(const JpegCost& cost, std::int64_t fileBytes) {
  if (cost.blocks > kFreeJpegBlocks && cost.blocks > 8 * fileBytes) return false;
  return cost.bufferedBytes <= JpegDecoderCeiling(fileBytes);
}

// False when the file is not ours to decode; otherwise `out` is the picture or null.
// `fileBytes`: the bytes of the file from the JPEG's start to its end.
bool decode(JpegRows& jpeg, std::int64_t fileBytes, const Scale& scale, const Picture::RowsToDecode& rows,
            Picture& out, std::int64_t* decoderBytes) {
  out = Picture();
  if (decoderBytes) *decoderBytes = 0;
  // The header is parsed by the same library Qt's reader uses: one it cannot read there fails
  // there too.
  if (!jpeg.ReadHeader()) return true;
  const jpeg_decompress_struct& info = jpeg.Info();
  const std::int64_t W = info.image_width, H = info.image_height;
  // Refused before anything is decoded, whatever the scale and whoever would decode it: a few
  // bytes can declare gigapixels.
  if (!WithinPictureLimits(W, H)) return true;
  const JpegCost cost = costOf(info);
  if (!worthReading(cost, fileBytes)) return true;
  const bool colour = info.jpeg_color_space == JCS_YCbCr && info.num_components == 3;
  const bool grey = info.jpeg_color_space == JCS_GRAYSCALE && info.num_components == 1;
  if ((!colour && !grey) || info.data_precision != 8) {
    if (decoderBytes) *decoderBytes = cost.bufferedBytes;
    return false;
  }

  int width = static_cast<int>(W), height = static_cast<int>(H), num = 8;
  const int denom = scale.ownDenominator > 0 ? scale.ownDenominator
                    : scale.reduce           ? ReducedJpegDenominator(width, height, scale.minWidth, scale.minHeight)
                                             : 1;
  if (scale.ownDenominator > 1) {
    num = 8 / scale.ownDenominator;
    width = static_cast<int>((W * num + 7) / 8);
    height = static_cast<int>((H * num + 7) / 8);
  } else if (denom > 1) {
    width = static_cast<int>((W + denom - 1) / denom);
    height = static_cast<int>((H + denom - 1) / denom);
    num = qtScaleNumerator(W, H, width, height);
  }
  if (scale.shrunkWidth > 0) {
    width = scale.shrunkWidth;
    height = scale.shrunkHeight;
  }
  // The decoded size at num/8, as libjpeg rounds it (up).
  const int decodedWidth = static_cast<int>((W * num + 7) / 8), decodedHeight = static_cast<int>((H * num + 7) / 8);
  const bool resampled = decodedWidth != width || decodedHeight != height;
  // Qt resamples a grey picture in grey, and shrinks on one side only by another rule.
  const AreaShrink shrink(decodedWidth, decodedHeight, width, height);
  if (resampled && (grey || !shrink.IsValid())) return false;

  int first = 0, last = height;
  bandOf(rows, width, height, first, last);
  // The rows outside the band are never written: their pages are never touched.
  const ReadShare share(cost.bufferedBytes + std::int64_t{width} * (last - first) * 4);
  Picture picture = Picture::Unfilled(width, height);  // the caller reads only the rows written
  if (!picture) return true;
  if (first == last) {
    out = picture;
    return true;
  }
  jpeg.SetMemoryCeiling(JpegDecoderCeiling(fileBytes) + kJpegWorkingBytes);
  if (!jpeg.Start(num)) return true;
  if (static_cast<int>(info.output_width) != decodedWidth || static_cast<int>(info.output_height) != decodedHeight)
    return true;  // not the size libjpeg promises: nothing is written out of bounds
  const bool ok = resampled ? decodeBandShrunk(jpeg, shrink, picture, first, last)
                            : decodeBand(jpeg, picture, first, last);
  if (ok) out = picture;
  return true;
}

bool startsLikeJpeg(const unsigned char* bytes) { return bytes[0] == 0xFF && bytes[1] == 0xD8; }

// Marker codes (the byte after 0xFF).
constexpr unsigned char kStartOfImage = 0xD8, kEndOfImage = 0xD9, kStartOfScan = 0xDA;
constexpr bool isRestart(unsigned char code) { return code >= 0xD0 && code <= 0xD7; }

}  // namespace

std::size_t JpegScanCounter::Take(const unsigned char* data, std::size_t size) {
  std::size_t i = 0;
  while (i < size) {
    if (TooMany()) return i;
    const unsigned char b = data[i];
    switch (state_) {
      case State::Start:
        state_ = b == 0xFF ? State::Start2 : State::Other;
        break;
      case State::Start2:
        state_ = b == kStartOfImage ? State::Marker : State::Other;
        break;
      case State::Marker:  // bytes between segments that are not a marker are passed over
        if (b == 0xFF) state_ = State::Code;
        break;
      case State::Entropy: {
        const void* mark = std::memchr(data + i, 0xFF, size - i);
        if (!mark) return size;
        i = static_cast<std::size_t>(static_cast<const unsigned char*>(mark) - data);
        state_ = State::EntropyMarker;
        break;
      }
      case State::EntropyMarker:  // a stuffed zero or a restart marker: the scan goes on
        if (b == 0x00 || isRestart(b)) {
          state_ = State::Entropy;
          break;
        }
        [[fallthrough]];
      case State::Code:
        if (b == 0xFF) {
          state_ = State::Code;  // fill bytes
        } else if (b == 0x00 || b == 0x01 || b == kStartOfImage || isRestart(b)) {
          state_ = State::Marker;  // no segment follows
        } else if (b == kEndOfImage) {
          state_ = State::Other;
        } else {
          scanHeader_ = b == kStartOfScan;
          if (scanHeader_ && ++scans_ > kMostJpegScans) return i;
          state_ = State::Length;
        }
        break;
      case State::Length:
        left_ = static_cast<std::size_t>(b) << 8;
        state_ = State::Length2;
        break;
      case State::Length2:
        left_ |= b;
        left_ = left_ >= 2 ? left_ - 2 : 0;
        state_ = left_ > 0 ? State::Segment : scanHeader_ ? State::Entropy : State::Marker;
        break;
      case State::Segment: {
        const std::size_t n = std::min(left_, size - i);
        left_ -= n;
        i += n;
        if (left_ == 0) state_ = scanHeader_ ? State::Entropy : State::Marker;
        continue;
      }
      case State::Other:
        return size;
    }
    ++i;
  }
  return size;
}

int ReducedJpegDenominator(int width, int height, int minWidth, int minHeight) {
  for (int denom : {8, 4, 2}) {
    const int w = (width + denom - 1) / denom, h = (height + denom - 1) / denom;
    if ((minWidth < 1 || w >= minWidth) && (minHeight < 1 || h >= minHeight)) return denom;
  }
  return 1;
}

bool ReadJpeg(QIODevice& device, bool reduce, int minWidth, int minHeight, const Picture::RowsToDecode& rows,
              Picture& out, std::int64_t* decoderBytes) {
  if (decoderBytes) *decoderBytes = 0;
  char signature[2];
  if (device.peek(signature, 2) != 2 || !startsLikeJpeg(reinterpret_cast<const unsigned char*>(signature)))
    return false;
  const qint64 start = device.pos();
  JpegRows jpeg(&device, nullptr, 0);
  if (decode(jpeg, device.size() - start, Scale{reduce, minWidth, minHeight, 0, 0, 0}, rows, out, decoderBytes))
    return true;
  device.seek(start);
  return false;
}

bool ReadJpeg(const void* data, std::size_t size, bool reduce, int minWidth, int minHeight,
              const Picture::RowsToDecode& rows, Picture& out, std::int64_t* decoderBytes) {
  if (decoderBytes) *decoderBytes = 0;
  if (!data || size < 2 || !startsLikeJpeg(static_cast<const unsigned char*>(data))) return false;
  JpegRows jpeg(nullptr, data, size);
  return decode(jpeg, static_cast<std::int64_t>(size), Scale{reduce, minWidth, minHeight, 0, 0, 0}, rows, out,
                decoderBytes);
}

bool ReadJpegAtScale(const void* data, std::size_t size, int denominator, Picture& out) {
  if (denominator != 1 && denominator != 2 && denominator != 4 && denominator != 8) return false;
  if (!data || size < 2 || !startsLikeJpeg(static_cast<const unsigned char*>(data))) return false;
  JpegRows jpeg(nullptr, data, size);
  return decode(jpeg, static_cast<std::int64_t>(size), Scale{false, 0, 0, denominator, 0, 0}, {}, out, nullptr);
}

bool ReadJpegAtScale(const void* data, std::size_t size, int denominator, int width, int height, Picture& out) {
  if (denominator != 1 && denominator != 2 && denominator != 4 && denominator != 8) return false;
  if (width < 1 || height < 1) return false;
  if (!data || size < 2 || !startsLikeJpeg(static_cast<const unsigned char*>(data))) return false;
  JpegRows jpeg(nullptr, data, size);
  return decode(jpeg, static_cast<std::int64_t>(size), Scale{false, 0, 0, denominator, width, height}, {}, out,
                nullptr);
}

}  // namespace fw::detail
