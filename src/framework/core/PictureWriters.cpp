/*
 * Encodes a Picture as one of seven file types and streams the bytes, in order, to a caller's
 * sink. JPEG, BMP and PNG go through Qt's QImageWriter by way of a sequential device that forwards
 * each write to the sink. Photoshop, Targa, SGI and MacPaint are built by hand through Output,
 * which gathers small writes into blocks and drops everything after the first refusal. These four
 * share one run scanner, and each encodes runs and headers its own way. Photoshop and SGI pack
 * every channel row twice: once to learn the lengths for the table that comes before the data, and
 * once to write it. WritePicture picks the writer by type code and reports success only after
 * Output::Finish has sent the last block.
 */
#include "framework/core/PictureWriters.h"

#include <QByteArray>
#include <QIODevice>
#include <QImage>
#include <QImageWriter>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "framework/core/Date.h"
#include "framework/core/Text.h"

namespace fw {

namespace {

// ------------------------------------------------------------------ output

// The bytes of one file, gathered into blocks before they reach the sink.
class Output {
 public:
  // The buffer never grows past kBlock, so this reserve means the inserts below never reallocate;
  // clear() keeps the capacity.
  explicit Output(const ByteSink& sink) : sink_(sink) { buffer_.reserve(kBlock); }

  void Bytes(const void* data, std::size_t size) {
    // Once the sink has refused, later bytes are dropped and ok_ stays false, so Finish reports
    // the failure.
    if (!ok_ || size == 0) return;
    // Flushing first keeps the bytes in order. With 60 KiB buffered, a 10 KiB write sends the 60
    // KiB and then buffers the 10 KiB.
    if (buffer_.size() + size > kBlock) Flush();
    // A write of a whole block or more goes straight to the sink, without being copied.
    if (size >= kBlock) {
      ok_ = sink_(data, size);
      return;
    }
    const auto* p = static_cast<const std::uint8_t*>(data);
    buffer_.insert(buffer_.end(), p, p + size);
  }
  // Only the low 8 bits of v are kept, so callers may pass shifted wider values.
  void U8(std::uint32_t v) {
    const std::uint8_t b = static_cast<std::uint8_t>(v);
    Bytes(&b, 1);
  }
  void U16BE(std::uint32_t v) {
    U8(v >> 8);
    U8(v);
  }
  // For example, 0x01020304 comes out as 01 02 03 04.
  void U32BE(std::uint32_t v) {
    U16BE(v >> 16);
    U16BE(v & 0xFFFF);
  }
  void U16LE(std::uint32_t v) {
    U8(v);
    U8(v >> 8);
  }
  // Writes n zeros in chunks of up to 256 bytes from one static array; n = 0 writes nothing.
  void Zeros(std::size_t n) {
    static const std::uint8_t kZeros[256] = {};
    while (n > 0) {
      const std::size_t k = std::min(n, sizeof kZeros);
      Bytes(kZeros, k);
      n -= k;
    }
  }
  // Must come last: without it, the final partial block never reaches the sink.
  bool Finish() {
    Flush();
    return ok_;
  }

 private:
  static constexpr std::size_t kBlock = 64 * 1024;
  void Flush() {
    if (ok_ && !buffer_.empty()) ok_ = sink_(buffer_.data(), buffer_.size());
    buffer_.clear();
  }

  const ByteSink& sink_;
  std::vector<std::uint8_t> buffer_;
  bool ok_ = true;
};

// ------------------------------------------------------------------ run-length scanning

// Splits n values into runs of at least `minRun` equal values and literal stretches, neither
// longer than `maxLength`, and hands each to `run(value, count)` or `literal(first, count)`.
template <class T, class Run, class Literal>
void ScanRuns(const T* in, std::size_t n, std::size_t maxLength, std::size_t minRun, Run run, Literal literal) {
  std::size_t i = 0;
  // Counts the equal values starting at `at`, stopping at maxLength or at the end.
  auto runAt = [&](std::size_t at) {
    std::size_t k = 1;
    while (at + k < n && k < maxLength && in[at + k] == in[at]) ++k;
    return k;
  };
  while (i < n) {
    const std::size_t k = runAt(i);
    if (k >= minRun) {
      run(in[i], k);
      i += k;
      continue;
    }
    const std::size_t start = i;
    while (i < n && i - start < maxLength) {
      // The first position is skipped because it is already known to start too short a run. A run
      // found later ends the literal, and the next loop pass emits that run. With A A B B B and
      // minRun 3, the output is literal(A A) and then run(B, 3).
      if (i > start && runAt(i) >= minRun) break;
      ++i;
    }
    literal(in + start, i - start);
  }
}

// PackBits (MacPaint, Photoshop): a header byte n, 0..127 for n + 1 literal bytes, or 257 - k
// for a run of k (2..128) copies of the next byte. At most n + ceil(n / 128) bytes.
std::size_t PackBits(const std::uint8_t* in, std::size_t n, std::vector<std::uint8_t>& out) {
  out.clear();
  ScanRuns(
      in, n, 128, 3,
      [&](std::uint8_t v, std::size_t k) {
        // For k from 3 to 128 this gives 254 down to 129, the byte form of 1 - k; for example, k =
        // 3 gives 254.
        out.push_back(static_cast<std::uint8_t>(257 - k));
        out.push_back(v);
      },
      [&](const std::uint8_t* p, std::size_t k) {
        // For k from 1 to 128 this gives 0 to 127.
        out.push_back(static_cast<std::uint8_t>(k - 1));
        out.insert(out.end(), p, p + k);
      });
  return out.size();
}

// SGI rows: a count byte with the top bit set for that many literal bytes, clear for a run of
// the next byte; 127 at most; a count of 0 ends the row.
std::size_t SgiRle(const std::uint8_t* in, std::size_t n, std::vector<std::uint8_t>& out) {
  out.clear();
  ScanRuns(
      in, n, 127, 3,
      [&](std::uint8_t v, std::size_t k) {
        // k is at most 127 here, so the top bit stays clear.
        out.push_back(static_cast<std::uint8_t>(k));
        out.push_back(v);
      },
      [&](const std::uint8_t* p, std::size_t k) {
        out.push_back(static_cast<std::uint8_t>(0x80 | k));
        out.insert(out.end(), p, p + k);
      });
  // The terminating zero counts in the returned length, so it is included in SGI's length table.
  out.push_back(0);
  return out.size();
}

// One channel of a row (16 red, 8 green, 0 blue).
void ChannelRow(const Picture& picture, int y, int shift, std::vector<std::uint8_t>& out) {
  // Resizes `out` to the width, so one vector can be reused across rows.
  const std::uint32_t* row = picture.ScanLine(y);
  const int w = picture.Width();
  out.resize(static_cast<std::size_t>(w));
  for (int x = 0; x < w; ++x) out[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(row[x] >> shift);
}

// Red, green, blue: the channel order of the Photoshop and SGI loops.
constexpr int kShifts[3] = {16, 8, 0};

// ------------------------------------------------------------------ formats through Qt

// A write-only device that hands every byte to the sink.
class SinkDevice : public QIODevice {
 public:
  // Opened here, so the writer can write as soon as it is built.
  explicit SinkDevice(const ByteSink& sink) : sink_(sink) { open(QIODevice::WriteOnly); }
  bool isSequential() const override { return true; }
  bool Failed() const { return failed_; }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  // After one refusal, every later write also fails, so the writer stops and Failed() reports it.
  qint64 writeData(const char* data, qint64 size) override {
    if (failed_ || !sink_(data, static_cast<std::size_t>(size))) {
      failed_ = true;
      return -1;
    }
    return size;
  }

 private:
  const ByteSink& sink_;
  bool failed_ = false;
};

// A quality of -1 leaves the writer's own default.
bool WriteThroughQt(const Picture& picture, const char* format, int quality, const ByteSink& sink) {
  SinkDevice device(sink);
  QImageWriter writer(&device, format);
  if (quality >= 0) writer.setQuality(quality);
  return writer.write(picture.PixelsOnly()) && !device.Failed();
}

// ------------------------------------------------------------------ Photoshop

bool WritePhotoshop(const Picture& picture, Output& out) {
  constexpr int kMaxSide = 30000;
  const int w = picture.Width(), h = picture.Height();
  if (w > kMaxSide || h > kMaxSide) return false;

  // Every row's packed length comes before the rows: one pass measures, the next writes.
  std::vector<std::uint8_t> row, packed;
  std::vector<std::uint16_t> lengths;
  // All red rows, then all green, then all blue; the table below keeps this order.
  lengths.reserve(static_cast<std::size_t>(h) * 3);
  for (int c = 0; c < 3; ++c)
    for (int y = 0; y < h; ++y) {
      ChannelRow(picture, y, kShifts[c], row);
      // w + w / 128 + 1 stays below 65536 for every allowed width.
      lengths.push_back(static_cast<std::uint16_t>(PackBits(row.data(), row.size(), packed)));
    }

  out.Bytes("8BPS", 4);
  out.U16BE(1);  // version
  out.Zeros(6);
  out.U16BE(3);  // channels
  out.U32BE(static_cast<std::uint32_t>(h));
  out.U32BE(static_cast<std::uint32_t>(w));
  out.U16BE(8);  // bits per channel
  out.U16BE(3);  // RGB
  out.U32BE(0);  // colour mode data
  out.U32BE(0);  // image resources
  out.U32BE(0);  // layers and masks
  out.U16BE(1);  // PackBits
  // These counts must match the bytes written below. That holds because PackBits is repeated on
  // the same rows.
  for (const std::uint16_t n : lengths) out.U16BE(n);
  for (int c = 0; c < 3; ++c)
    for (int y = 0; y < h; ++y) {
      ChannelRow(picture, y, kShifts[c], row);
      PackBits(row.data(), row.size(), packed);
      out.Bytes(packed.data(), packed.size());
    }
  return true;
}

// ------------------------------------------------------------------ Targa

bool WriteTarga(const Picture& picture, Output& out) {
  const int w = picture.Width(), h = picture.Height();
  // The width and height go into 16-bit fields.
  if (w > 0xFFFF || h > 0xFFFF) return false;
  out.U8(0);   // no image id
  out.U8(0);   // no colour map
  out.U8(10);  // run-length true colour
  // The colour map specification, unused here.
  out.Zeros(5);
  // X and y origin.
  out.U16LE(0);
  out.U16LE(0);
  out.U16LE(static_cast<std::uint32_t>(w));
  out.U16LE(static_cast<std::uint32_t>(h));
  out.U8(24);
  out.U8(0x20);  // first row at the top, no alpha bits

  std::vector<std::uint8_t> packet;
  // Blue, green, red: the pixel's low byte first.
  auto bgr = [&](std::uint32_t p) {
    packet.push_back(static_cast<std::uint8_t>(p));
    packet.push_back(static_cast<std::uint8_t>(p >> 8));
    packet.push_back(static_cast<std::uint8_t>(p >> 16));
  };
  for (int y = 0; y < h; ++y) {
    // Packets never cross rows.
    packet.clear();
    // With minRun 2, even two equal pixels make a run packet. Five equal pixels become 0x84
    // followed by one 3-byte pixel.
    ScanRuns(
        picture.ScanLine(y), static_cast<std::size_t>(w), 128, 2,
        [&](std::uint32_t p, std::size_t k) {
          packet.push_back(static_cast<std::uint8_t>(0x80 | (k - 1)));
          bgr(p);
        },
        [&](const std::uint32_t* p, std::size_t k) {
          packet.push_back(static_cast<std::uint8_t>(k - 1));
          for (std::size_t i = 0; i < k; ++i) bgr(p[i]);
        });
    out.Bytes(packet.data(), packet.size());
  }
  // Zero extension and developer-area offsets, 4 bytes each.
  out.Zeros(8);  // no extension or developer area
  out.Bytes("TRUEVISION-XFILE.", 18);  // with its terminating zero
  return true;
}

// ------------------------------------------------------------------ SGI

bool WriteSgi(const Picture& picture, Output& out) {
  const int w = picture.Width(), h = picture.Height();
  if (w > 0xFFFF || h > 0xFFFF) return false;
  const std::size_t rows = static_cast<std::size_t>(h) * 3;
  // Table entry c * h + r is channel c, row r counted from the bottom.
  std::vector<std::uint8_t> row, packed;
  std::vector<std::uint32_t> starts(rows), lengths(rows);
  // The data starts after the 512-byte header and two tables of 4 bytes per row. For example, h =
  // 100 gives 300 rows and 512 + 2400 = 2912.
  std::uint64_t at = 512 + std::uint64_t{8} * rows;
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < h; ++r) {
      // SGI rows count from the bottom, so table row r is picture row h - 1 - r.
      ChannelRow(picture, h - 1 - r, kShifts[c], row);
      const std::uint64_t n = SgiRle(row.data(), row.size(), packed);
      const std::size_t i = static_cast<std::size_t>(c) * static_cast<std::size_t>(h) + static_cast<std::size_t>(r);
      // Offsets are 32-bit in this format.
      if (at > std::numeric_limits<std::uint32_t>::max() - n) return false;
      starts[i] = static_cast<std::uint32_t>(at);
      lengths[i] = static_cast<std::uint32_t>(n);
      at += n;
    }

  out.U16BE(474);  // magic
  out.U8(1);       // run-length rows
  out.U8(1);       // one byte per channel
  out.U16BE(3);    // dimensions
  out.U16BE(static_cast<std::uint32_t>(w));
  out.U16BE(static_cast<std::uint32_t>(h));
  out.U16BE(3);  // channels
  // The minimum and maximum pixel values.
  out.U32BE(0);
  out.U32BE(255);
  out.Zeros(4 + 80);  // unused, name
  out.U32BE(0);       // plain colour values
  // The fields so far add up to 512 bytes, so the tables start where `at` assumed.
  out.Zeros(404);
  for (const std::uint32_t s : starts) out.U32BE(s);
  for (const std::uint32_t n : lengths) out.U32BE(n);
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < h; ++r) {
      ChannelRow(picture, h - 1 - r, kShifts[c], row);
      SgiRle(row.data(), row.size(), packed);
      out.Bytes(packed.data(), packed.size());
    }
  return true;
}

// ------------------------------------------------------------------ MacPaint

constexpr int kPaintWidth = 576, kPaintHeight = 720, kPaintRowBytes = kPaintWidth / 8;

// The picture fitted into the MacPaint page (never enlarged), centred on white.
Picture PaintPage(const Picture& picture) {
  Picture page(kPaintWidth, kPaintHeight);
  if (page.IsNull()) return page;
  const int w = picture.Width(), h = picture.Height();
  int dw = w, dh = h;
  // Only larger pictures are scaled, and the smaller ratio keeps the aspect. For 1152 x 720, f =
  // 0.5, giving 576 x 360 drawn at (0, 180).
  if (w > kPaintWidth || h > kPaintHeight) {
    const double f = std::min(static_cast<double>(kPaintWidth) / w, static_cast<double>(kPaintHeight) / h);
    // Truncation can round to 0, so each side is kept between 1 and the page side.
    dw = std::clamp(static_cast<int>(w * f), 1, kPaintWidth);
    dh = std::clamp(static_cast<int>(h * f), 1, kPaintHeight);
  }
  page.Graphics().DrawPicture(picture, (kPaintWidth - dw) / 2, (kPaintHeight - dh) / 2, dw, dh, 0, 0, w, h);
  return page;
}

// The page in black and white (1 = black), grey levels spread by Floyd-Steinberg error
// diffusion, each row packed on its own.
std::vector<std::uint8_t> PaintRows(const Picture& page) {
  std::vector<std::uint8_t> data, bits(kPaintRowBytes), packed;
  // Both error rows are offset by one: x - 1 is at index x and x + 1 is at index x + 2, so no
  // bounds checks are needed.
  std::vector<int> error(kPaintWidth + 2, 0), next(kPaintWidth + 2, 0);
  for (int y = 0; y < kPaintHeight; ++y) {
    const std::uint32_t* row = page.ScanLine(y);
    std::fill(bits.begin(), bits.end(), 0);
    std::fill(next.begin(), next.end(), 0);
    for (int x = 0; x < kPaintWidth; ++x) {
      const std::uint32_t p = row[x];
      // A weighted luminance in thousandths; the result stays within 0..255.
      const int grey = (299 * static_cast<int>((p >> 16) & 0xFF) + 587 * static_cast<int>((p >> 8) & 0xFF) +
                        114 * static_cast<int>(p & 0xFF)) / 1000;
      // Errors accumulate in sixteenths (the weights 7, 3, 5 and 1 add up to 16) and are divided
      // here.
      const int level = grey + error[static_cast<std::size_t>(x) + 1] / 16;
      const bool black = level < 128;
      // The leftmost pixel goes in the byte's top bit.
      if (black) bits[static_cast<std::size_t>(x) / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
      const int e = level - (black ? 0 : 255);
      error[static_cast<std::size_t>(x) + 2] += e * 7;
      next[static_cast<std::size_t>(x)] += e * 3;
      next[static_cast<std::size_t>(x) + 1] += e * 5;
      next[static_cast<std::size_t>(x) + 2] += e;
    }
    // The errors carried into the next row become current; `next` is zeroed at the start of each
    // row.
    std::swap(error, next);
    PackBits(bits.data(), bits.size(), packed);
    data.insert(data.end(), packed.begin(), packed.end());
  }
  return data;
}

// CRC-16 with polynomial 0x1021 and initial value 0, most significant bit first.
std::uint16_t Crc16Xmodem(const std::uint8_t* p, std::size_t n) {
  std::uint16_t crc = 0;
  for (std::size_t i = 0; i < n; ++i) {
    crc = static_cast<std::uint16_t>(crc ^ (p[i] << 8));
    for (int b = 0; b < 8; ++b)
      crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
  }
  return crc;
}

void Put32BE(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 24);
  p[1] = static_cast<std::uint8_t>(v >> 16);
  p[2] = static_cast<std::uint8_t>(v >> 8);
  p[3] = static_cast<std::uint8_t>(v);
}

bool WriteMacPaint(const Picture& picture, const PictureFileOptions& options, Output& out) {
  const Picture page = PaintPage(picture);
  if (page.IsNull()) return false;
  const std::vector<std::uint8_t> rows = PaintRows(page);
  // The data fork holds the 512-byte MacPaint header and then the packed rows.
  const std::uint64_t dataLength = 512 + static_cast<std::uint64_t>(rows.size());

  std::uint8_t header[128] = {};
  std::string name = CutUtf8(options.name, 63);
  if (name.empty()) name = "Sans titre";
  // The name's length goes in byte 1 and its bytes start at byte 2.
  header[1] = static_cast<std::uint8_t>(name.size());
  std::memcpy(header + 2, name.data(), name.size());
  std::memcpy(header + 65, "PNTG", 4);
  std::string creator = options.creator.substr(0, 4);
  if (creator.empty()) creator = "????";
  // Pads the creator code with spaces to exactly four bytes.
  creator.resize(4, ' ');
  std::memcpy(header + 69, creator.data(), 4);
  // The data fork length.
  Put32BE(header + 83, static_cast<std::uint32_t>(dataLength));
  // Seconds since 1904, the Macintosh's epoch.
  const double mac = Date::Now().TotalSeconds() + 2082844800.0;
  // Clamped, so a time outside the 32-bit range cannot wrap.
  const auto stamp = static_cast<std::uint32_t>(std::clamp(mac, 0.0, 4294967295.0));
  Put32BE(header + 91, stamp);
  Put32BE(header + 95, stamp);
  header[122] = 129;  // MacBinary II
  header[123] = 129;
  // The CRC covers the first 124 bytes and is stored big-endian in bytes 124 and 125.
  const std::uint16_t crc = Crc16Xmodem(header, 124);
  header[124] = static_cast<std::uint8_t>(crc >> 8);
  header[125] = static_cast<std::uint8_t>(crc);
  out.Bytes(header, sizeof header);

  out.U32BE(0);  // version 0: the standard fill patterns
  // With the 4-byte version, this makes up the 512-byte header.
  out.Zeros(508);
  out.Bytes(rows.data(), rows.size());
  // Pads the data fork to a multiple of 128 bytes. A length of 10000 leaves 16 over and gets 112
  // zeros; an exact multiple gets (128 - 0) % 128 = 0.
  out.Zeros(static_cast<std::size_t>((128 - dataLength % 128) % 128));
  return true;
}

}  // namespace

const std::vector<std::string>& WritablePictureTypes() {
  static const std::vector<std::string> kTypes = {"JPEG", "BMPf", "PNGf", "PNTG", "8BPS", "TPIC", ".SGI"};
  return kTypes;
}

bool CanWritePictureType(std::string_view type) {
  const auto& types = WritablePictureTypes();
  return std::find(types.begin(), types.end(), type) != types.end();
}

// 1024 gives 100 and 1023 gives 95. The other cut points are 768, 512 and 256: 600 gives 75, and
// anything below 256 gives 25.
int JpegQualityFor(int quality) {
  if (quality >= 1024) return 100;
  if (quality >= 1023) return 95;
  if (quality >= 768) return 90;
  if (quality >= 512) return 75;
  if (quality >= 256) return 50;
  return 25;
}

bool WritePicture(const Picture& picture, std::string_view type, const PictureFileOptions& options,
                  const ByteSink& sink) {
  // An empty sink function or a null picture fails before any byte is written.
  if (picture.IsNull() || !sink) return false;
  if (type == "JPEG") return WriteThroughQt(picture, "jpeg", JpegQualityFor(options.quality), sink);
  if (type == "BMPf") return WriteThroughQt(picture, "bmp", -1, sink);
  if (type == "PNGf") return WriteThroughQt(picture, "png", -1, sink);
  Output out(sink);
  bool written = false;
  if (type == "PNTG")
    written = WriteMacPaint(picture, options, out);
  else if (type == "8BPS")
    written = WritePhotoshop(picture, out);
  else if (type == "TPIC")
    written = WriteTarga(picture, out);
  else if (type == ".SGI")
    written = WriteSgi(picture, out);
  // An unknown type leaves `written` false. A writer that fails skips Finish, so its buffered
  // bytes are never sent.
  return written && out.Finish();
}

}  // namespace fw
