#include "framework/core/Picture.h"
#include "framework/core/SystemErrors.h"

#include "framework/core/AtomicFile.h"
#include "framework/core/JpegReader.h"
#include "framework/core/PictureReadAhead.h"
#include "framework/core/PngReader.h"
#include "framework/core/ReadBudget.h"
#include "framework/core/RegularFile.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QString>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>

namespace fw {

struct GraphicsState {
  Color foreColor = 0;  // text and shapes are black until set
  std::string font = "Arial";
  double size = 12;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  int penWidth = 1;
  bool useOldRenderer = false;
};

struct PictureData {
  QImage image;  // always Format_RGB32
  std::shared_ptr<PictureData> mask;
  GraphicsState state;
};

namespace {

constexpr std::uint32_t kOpaque = 0xFF000000u;

std::atomic<bool> g_poisonUnfilled{false};

std::shared_ptr<PictureData> makeUnfilledData(int w, int h) {
  if (!WithinPictureLimits(w, h)) return nullptr;
  auto d = std::make_shared<PictureData>();
  d->image = QImage(w, h, QImage::Format_RGB32);
  if (d->image.isNull()) {
    // A size within the limits that gives no picture: the memory it needs was refused.
    NoteMemoryShortage();
    return nullptr;
  }
  if (g_poisonUnfilled.load(std::memory_order_relaxed)) {
    // Not QImage::fill, which would make the top byte opaque.
    for (int y = 0; y < h; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(d->image.scanLine(y));
      std::fill(row, row + w, 0x005A3C96u);
    }
  }
  return d;
}

std::shared_ptr<PictureData> makeData(int w, int h) {
  auto d = makeUnfilledData(w, h);
  if (d) d->image.fill(0xFFFFFFFFu);
  return d;
}

QFont makeFont(const GraphicsState& s) {
  QFont f(QString::fromStdString(s.font));
  // Sizes are pixels, never points: a title size of 10 is 10 pixels.
  f.setPixelSize(std::max(1, static_cast<int>(std::lround(s.size))));
  f.setBold(s.bold);
  f.setItalic(s.italic);
  f.setUnderline(s.underline);
  return f;
}

void setupPainter(QPainter& p, const GraphicsState& s) {
  const bool smooth = !s.useOldRenderer;
  p.setRenderHint(QPainter::Antialiasing, smooth);
  p.setRenderHint(QPainter::TextAntialiasing, smooth);
  p.setFont(makeFont(s));
  QPen pen(QColor::fromRgb(kOpaque | s.foreColor));
  pen.setWidth(std::max(1, s.penWidth));
  p.setPen(pen);
}

// Clips the rectangle (x, y, w, h) to (0, 0, W, H); false when nothing remains.
bool clip(int& x, int& y, int& w, int& h, int W, int H) {
  int x2 = std::min(x + w, W), y2 = std::min(y + h, H);
  x = std::max(x, 0);
  y = std::max(y, 0);
  w = x2 - x;
  h = y2 - y;
  return w > 0 && h > 0;
}

// Copies (or composites through `mask`) the whole of `src` onto `dst` at (x, y), clipped.
void blit(QImage& dst, const QImage& src, const QImage* mask, int x, int y) {
  int dx = x, dy = y, w = src.width(), h = src.height();
  if (!clip(dx, dy, w, h, dst.width(), dst.height())) return;
  const int sx = dx - x, sy = dy - y;
  for (int row = 0; row < h; ++row) {
    auto* d = reinterpret_cast<std::uint32_t*>(dst.scanLine(dy + row)) + dx;
    const auto* s = reinterpret_cast<const std::uint32_t*>(src.constScanLine(sy + row)) + sx;
    if (!mask) {
      std::memcpy(d, s, static_cast<std::size_t>(w) * 4);
      continue;
    }
    const auto* m = reinterpret_cast<const std::uint32_t*>(mask->constScanLine(sy + row)) + sx;
    for (int i = 0; i < w; ++i) {
      // The mask is grey; its blue channel stands for its level.
      const int a = 255 - static_cast<int>(m[i] & 0xFF);
      if (a == 255) {
        d[i] = s[i];
      } else if (a != 0) {
        const std::uint32_t sp = s[i], dp = d[i];
        const int r = BlendChannel((sp >> 16) & 0xFF, (dp >> 16) & 0xFF, a);
        const int g = BlendChannel((sp >> 8) & 0xFF, (dp >> 8) & 0xFF, a);
        const int b = BlendChannel(sp & 0xFF, dp & 0xFF, a);
        d[i] = kOpaque | (static_cast<std::uint32_t>(r) << 16) |
               (static_cast<std::uint32_t>(g) << 8) | static_cast<std::uint32_t>(b);
      }
    }
  }
}

// A view of a sub-rectangle of an image, sharing its pixels (no copy).
QImage subImage(const QImage& img, int x, int y, int w, int h) {
  return QImage(img.constScanLine(y) + static_cast<std::size_t>(x) * 4, w, h,
                img.bytesPerLine(), img.format());
}

bool isJpeg(QImageReader& r) {
  const QByteArray f = r.format().toLower();
  return f == "jpeg" || f == "jpg";
}

QImage toRgb32(QImage img) {
  if (img.isNull()) return img;
  if (img.format() == QImage::Format_RGB32) return img;
  if (img.hasAlphaChannel()) {
    // Transparent parts show as white, the colour of a new picture.
    QImage out(img.size(), QImage::Format_RGB32);
    if (out.isNull()) return out;
    out.fill(0xFFFFFFFFu);
    QPainter p(&out);
    p.drawImage(0, 0, img);
    p.end();
    return out;
  }
  return img.convertToFormat(QImage::Format_RGB32);
}

bool beyondLimits(const QSize& s) { return !WithinPictureLimits(s.width(), s.height()); }

// What Qt's reader reads a picture through. A JPEG's scans are counted as they pass, and its
// bytes end before the first scan past the limit our own reader keeps to: Qt's reader, which
// cannot be stopped from within, then ends the picture where its bytes end, and the picture is
// refused. Other files pass unchanged.
class ScanLimitedDevice : public QIODevice {
 public:
  explicit ScanLimitedDevice(QIODevice& inner) : inner_(inner) { open(QIODevice::ReadOnly | QIODevice::Unbuffered); }
  bool isSequential() const override { return false; }
  qint64 size() const override { return inner_.size(); }
  bool TooManyScans() const { return counter_.TooMany(); }

 protected:
  qint64 readData(char* data, qint64 maxSize) override {
    const qint64 at = pos();
    // Bytes that the reader skips are counted all the same.
    while (counted_ < at && !counter_.TooMany()) {
      char skipped[4096];
      if (!inner_.seek(counted_)) return -1;
      const qint64 k = inner_.read(skipped, std::min<qint64>(sizeof skipped, at - counted_));
      if (k <= 0) return -1;
      counted_ += static_cast<qint64>(counter_.Take(reinterpret_cast<const unsigned char*>(skipped), static_cast<std::size_t>(k)));
    }
    if (inner_.pos() != at && !inner_.seek(at)) return -1;
    const qint64 n = inner_.read(data, maxSize);
    if (n <= 0 || at + n <= counted_) return n;  // nothing past what was counted
    if (counter_.TooMany()) return std::max<qint64>(0, counted_ - at);
    const qint64 known = counted_ - at;
    const std::size_t taken = counter_.Take(reinterpret_cast<const unsigned char*>(data) + known, static_cast<std::size_t>(n - known));
    counted_ += static_cast<qint64>(taken);
    return known + static_cast<qint64>(taken);
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  QIODevice& inner_;
  detail::JpegScanCounter counter_;
  qint64 counted_ = 0;  // bytes of the file counted, from its start
};

// Qt's reader over a device, through the scan limit.
struct QtReader {
  ScanLimitedDevice device;
  QImageReader reader;
  explicit QtReader(QIODevice& inner) : device(inner) {
    reader.setDevice(&device);
    reader.setAutoTransform(false);
  }
};

// The size in the header of the file Qt's reader reads (invalid when it has none). A BMP whose
// rows are stored from the top says so by a negative height, which Qt's reader gives as it is.
QSize declaredSize(QImageReader& r) {
  QSize s = r.size();
  if (s.width() > 0 && s.height() < 0 && s.height() > std::numeric_limits<int>::min() &&
      r.format().toLower() == "bmp")
    s.setHeight(-s.height());
  return s;
}

// `declared` is the size in the file's header (invalid when it has none), `decoderBytes` what
// libjpeg holds for a JPEG besides the picture. A picture declaring more than the limits is
// refused before anything is decoded, whatever the scale it would be decoded at: a few kilobytes
// can declare gigapixels, and a reduced decode still reads them. So is a picture whose header
// gives no size: its cost could not be known before Qt's reader allocated it.
Picture readWith(QtReader& qt, const QSize& declared, std::int64_t decoderBytes = 0) {
  if (!declared.isValid() || beyondLimits(declared)) return Picture();
  // Photos up to at least 100 megapixels must load; the hard limits of makeData still apply.
  // The limit is one setting for the whole process, and pictures are read on several threads:
  // it is set once.
  static std::once_flag limitSet;
  std::call_once(limitSet, [] { QImageReader::setAllocationLimit(2048); });
  // The picture Qt's reader makes, and its copy in our pixel layout when it comes in another.
  const QSize made = qt.reader.scaledSize().isValid() ? qt.reader.scaledSize() : declared;
  const detail::ReadShare share(decoderBytes + 2 * std::int64_t{made.width()} * made.height() * 4);
  QImage img = toRgb32(qt.reader.read());
  if (img.isNull() || beyondLimits(img.size()) || qt.device.TooManyScans()) return Picture();
  return Picture::FromQImage(img);
}

// The size in the header of the picture that `device` holds: a PNG's from its own chunks (Qt's
// reader would inflate and keep its text), any other format's from Qt's reader.
bool headerSize(QIODevice& device, QtReader& qt, int& width, int& height) {
  switch (detail::ReadPngSize(device, width, height)) {
    case detail::PngSize::Read: return true;
    case detail::PngSize::Unreadable: return false;
    case detail::PngSize::NotPng: break;
  }
  const QSize s = declaredSize(qt.reader);
  if (!s.isValid()) return false;
  width = s.width();
  height = s.height();
  return true;
}

// The format a file's name asks for when it is written (its extension, lower case).
QByteArray formatHint(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return QByteArray::fromStdString(path.substr(dot + 1)).toLower();
}

// A reader over the regular file at `path`, opened by its bytes (never through a text
// conversion, so any file name works) and never a pipe or a device.
struct FileReader {
  RegularFile regular;
  QFile file;
  // The format comes from the content: a PNG named ".jpg" still reads (Qt's reader, given the
  // extension as a format, would try the JPEG decoder alone).
  QtReader qt{file};
  bool ok = false;
  explicit FileReader(const std::string& path) {
    if (path.rfind(":/", 0) == 0) {
      // A picture built into the program: Qt's own resource name, no file of the system.
      file.setFileName(QString::fromStdString(path));
      ok = file.open(QIODevice::ReadOnly);
    } else {
      ok = OpenRegularQFile(file, regular, path);
    }
  }
};

}  // namespace

// ---------------------------------------------------------------- Picture

Picture::Picture(int width, int height, int depth) : d_(makeData(width, height)) { (void)depth; }

Picture Picture::Unfilled(int width, int height) { return Picture(makeUnfilledData(width, height)); }

void detail::PoisonUnfilledPictures(bool on) { g_poisonUnfilled.store(on, std::memory_order_relaxed); }

void KeepPictureMemoryMapped() {
  // glibc's own limit for the mapping threshold is 32 MB on 64-bit systems: every picture up to
  // that size (a 24-megapixel photo decoded at half scale) comes from the heap and goes back to
  // it. Freed memory at the top of the heap is given back only past the trim threshold, high
  // enough for a slide's few pictures and low enough to keep memory flat.
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
}

int Picture::Width() const { return d_ ? d_->image.width() : 0; }
int Picture::Height() const { return d_ ? d_->image.height() : 0; }

fw::Graphics Picture::Graphics() const { return fw::Graphics(d_); }
fw::RGBSurface Picture::RGBSurface() const { return fw::RGBSurface(d_); }

Picture Picture::Mask(bool create) const {
  if (!d_) return Picture();
  if (!d_->mask && create) {
    d_->mask = makeUnfilledData(Width(), Height());
    if (d_->mask) d_->mask->image.fill(kOpaque);  // black: fully opaque
  }
  return Picture(d_->mask);
}

bool Picture::HasMask() const { return d_ && d_->mask; }
void Picture::RemoveMask() {
  if (d_) d_->mask.reset();
}

std::uint32_t* Picture::ScanLine(int y) {
  if (!d_ || y < 0 || y >= d_->image.height()) return nullptr;
  return reinterpret_cast<std::uint32_t*>(d_->image.scanLine(y));
}

const std::uint32_t* Picture::ScanLine(int y) const {
  if (!d_ || y < 0 || y >= d_->image.height()) return nullptr;
  return reinterpret_cast<const std::uint32_t*>(d_->image.constScanLine(y));
}

Picture Picture::Open(const std::string& path) {
  FileReader f(path);
  if (!f.ok) return Picture();
  Picture direct;
  std::int64_t decoderBytes = 0;
  if (detail::ReadJpeg(f.file, false, 0, 0, {}, direct, &decoderBytes)) return direct;
  if (detail::ReadPng(f.file, 0, 0, direct)) return direct;
  return readWith(f.qt, declaredSize(f.qt.reader), decoderBytes);
}

namespace {

// Asks a JPEG reader for the smallest of the decoder's own scales that still covers the request;
// gives the size stored in the header (invalid when unreadable).
QSize chooseReducedScale(QImageReader& r, int minWidth, int minHeight) {
  const QSize full = declaredSize(r);
  if (isJpeg(r) && full.isValid()) {
    const int W = full.width(), H = full.height();
    const int denom = detail::ReducedJpegDenominator(W, H, minWidth, minHeight);
    if (denom > 1) r.setScaledSize(QSize((W + denom - 1) / denom, (H + denom - 1) / denom));
  }
  return full;
}

}  // namespace

Picture Picture::OpenReduced(const std::string& path, int minWidth, int minHeight, const RowsToDecode& rows) {
  // A picture read ahead is whole: it holds any band asked for.
  if (std::optional<Picture> ready = detail::TakeReadAhead(path, minWidth, minHeight))
    return std::move(*ready);
  FileReader f(path);
  if (!f.ok) return Picture();
  Picture streamed;
  std::int64_t decoderBytes = 0;
  if (detail::ReadJpeg(f.file, true, minWidth, minHeight, rows, streamed, &decoderBytes)) return streamed;
  if (detail::ReadPng(f.file, minWidth, minHeight, streamed)) return streamed;
  const QSize declared = chooseReducedScale(f.qt.reader, minWidth, minHeight);
  return readWith(f.qt, declared, decoderBytes);
}

namespace {

// A reader over bytes held by the caller: no copy of the file image is made.
struct MemoryReader {
  QByteArray bytes;
  QBuffer buffer;
  QtReader qt{buffer};
  MemoryReader(const void* data, std::size_t size)
      : bytes(QByteArray::fromRawData(static_cast<const char*>(data), static_cast<qsizetype>(size))),
        buffer(&bytes) {
    buffer.open(QIODevice::ReadOnly);
  }
};

bool usableBytes(const void* data, std::size_t size) {
  return data && size > 0 && size <= static_cast<std::size_t>(std::numeric_limits<int>::max());
}

}  // namespace

Picture Picture::OpenReducedData(const void* data, std::size_t size, int minWidth, int minHeight,
                                 const RowsToDecode& rows) {
  if (!usableBytes(data, size)) return Picture();
  Picture streamed;
  std::int64_t decoderBytes = 0;
  if (detail::ReadJpeg(data, size, true, minWidth, minHeight, rows, streamed, &decoderBytes)) return streamed;
  MemoryReader m(data, size);
  if (detail::ReadPng(m.buffer, minWidth, minHeight, streamed)) return streamed;
  const QSize declared = chooseReducedScale(m.qt.reader, minWidth, minHeight);
  return readWith(m.qt, declared, decoderBytes);
}

bool Picture::ImageSize(const void* data, std::size_t size, int& width, int& height) {
  if (!usableBytes(data, size)) return false;
  MemoryReader m(data, size);
  return headerSize(m.buffer, m.qt, width, height);
}

bool Picture::ImageSize(const std::string& path, int& width, int& height) {
  if (detail::ReadAheadImageSize(path, width, height)) return true;
  FileReader f(path);
  return f.ok && headerSize(f.file, f.qt, width, height);
}

bool Picture::Save(const std::string& path, const std::string& format, int quality) const {
  if (!d_ || path.empty()) return false;
  std::string f = format.empty() ? formatHint(path).toStdString() : format;
  std::transform(f.begin(), f.end(), f.begin(), [](unsigned char c) { return std::tolower(c); });
  if (f == "jpg") f = "jpeg";
  if (f == "tif") f = "tiff";
  // Encoded in memory, then written whole under the path's own bytes.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter w(&buffer, QByteArray::fromStdString(f));
  if (quality >= 0) w.setQuality(std::min(quality, 100));
  if (!w.write(PixelsOnly())) return false;
  AtomicFile out{FolderItem(path)};
  return out.Write(bytes.constData(), static_cast<std::size_t>(bytes.size())) && out.Commit();
}

QImage* Picture::qimage() const { return d_ ? &d_->image : nullptr; }

QImage Picture::PixelsOnly() const {
  if (!d_) return QImage();
  const QImage& i = d_->image;
  return QImage(i.constBits(), i.width(), i.height(), i.bytesPerLine(), i.format());
}

Picture Picture::FromQImage(const QImage& image) {
  QImage img = toRgb32(image);
  if (img.isNull()) return Picture();
  auto d = std::make_shared<PictureData>();
  d->image = img;
  return Picture(d);
}

// ---------------------------------------------------------------- RGBSurface

int RGBSurface::Width() const { return d_ ? d_->image.width() : 0; }
int RGBSurface::Height() const { return d_ ? d_->image.height() : 0; }

Color RGBSurface::Pixel(int x, int y) const {
  if (!d_ || x < 0 || y < 0 || x >= d_->image.width() || y >= d_->image.height()) return 0;
  return reinterpret_cast<const std::uint32_t*>(d_->image.constScanLine(y))[x] & 0x00FFFFFFu;
}

void RGBSurface::SetPixel(int x, int y, Color c) {
  if (!d_ || x < 0 || y < 0 || x >= d_->image.width() || y >= d_->image.height()) return;
  reinterpret_cast<std::uint32_t*>(d_->image.scanLine(y))[x] = kOpaque | (c & 0x00FFFFFFu);
}

void RGBSurface::Transform(const std::array<int, 256>& map) { Transform(map, map, map); }

void RGBSurface::Transform(const std::array<int, 256>& red, const std::array<int, 256>& green,
                           const std::array<int, 256>& blue) {
  if (!d_) return;
  // Shifted tables: one lookup per channel and an OR per pixel.
  std::array<std::uint32_t, 256> r{}, g{}, b{};
  for (int i = 0; i < 256; ++i) {
    r[i] = static_cast<std::uint32_t>(std::clamp(red[i], 0, 255)) << 16;
    g[i] = static_cast<std::uint32_t>(std::clamp(green[i], 0, 255)) << 8;
    b[i] = static_cast<std::uint32_t>(std::clamp(blue[i], 0, 255));
  }
  QImage& img = d_->image;
  const int w = img.width();
  for (int y = 0; y < img.height(); ++y) {
    auto* p = reinterpret_cast<std::uint32_t*>(img.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const std::uint32_t v = p[x];
      p[x] = kOpaque | r[(v >> 16) & 0xFF] | g[(v >> 8) & 0xFF] | b[v & 0xFF];
    }
  }
}

std::uint32_t* RGBSurface::ScanLine(int y) {
  if (!d_ || y < 0 || y >= d_->image.height()) return nullptr;
  return reinterpret_cast<std::uint32_t*>(d_->image.scanLine(y));
}

const std::uint32_t* RGBSurface::ScanLine(int y) const {
  if (!d_ || y < 0 || y >= d_->image.height()) return nullptr;
  return reinterpret_cast<const std::uint32_t*>(d_->image.constScanLine(y));
}

// ---------------------------------------------------------------- Graphics

#define FW_STATE_ACCESSORS(Type, Name, field)                    \
  void Graphics::Set##Name(Type v) {                             \
    if (d_) d_->state.field = v;                                 \
  }                                                              \
  Type Graphics::Name() const { return d_ ? d_->state.field : Type{}; }

FW_STATE_ACCESSORS(Color, ForeColor, foreColor)
FW_STATE_ACCESSORS(double, TextSize, size)
FW_STATE_ACCESSORS(bool, Bold, bold)
FW_STATE_ACCESSORS(bool, Italic, italic)
FW_STATE_ACCESSORS(bool, Underline, underline)
FW_STATE_ACCESSORS(int, PenWidth, penWidth)
FW_STATE_ACCESSORS(bool, UseOldRenderer, useOldRenderer)
#undef FW_STATE_ACCESSORS

void Graphics::SetTextFont(const std::string& font) {
  if (d_) d_->state.font = font;
}
std::string Graphics::TextFont() const { return d_ ? d_->state.font : std::string(); }

int Graphics::Width() const { return d_ ? d_->image.width() : 0; }
int Graphics::Height() const { return d_ ? d_->image.height() : 0; }

void Graphics::FillRect(int x, int y, int w, int h) {
  if (!d_) return;
  QImage& img = d_->image;
  if (!clip(x, y, w, h, img.width(), img.height())) return;
  const std::uint32_t c = kOpaque | d_->state.foreColor;
  for (int row = y; row < y + h; ++row) {
    auto* p = reinterpret_cast<std::uint32_t*>(img.scanLine(row)) + x;
    std::fill(p, p + w, c);
  }
}

void Graphics::ClearRect(int x, int y, int w, int h) {
  if (!d_) return;
  const Color keep = d_->state.foreColor;
  d_->state.foreColor = 0xFFFFFF;
  FillRect(x, y, w, h);
  d_->state.foreColor = keep;
}

void Graphics::DrawRect(int x, int y, int w, int h) {
  if (!d_ || w < 1 || h < 1) return;
  // An outline of pen width inside the rectangle, drawn as four bands.
  const int pw = std::max(1, d_->state.penWidth);
  FillRect(x, y, w, std::min(pw, h));
  FillRect(x, y + h - std::min(pw, h), w, std::min(pw, h));
  FillRect(x, y, std::min(pw, w), h);
  FillRect(x + w - std::min(pw, w), y, std::min(pw, w), h);
}

void Graphics::FillRoundRect(int x, int y, int w, int h, int arcW, int arcH) {
  if (!d_ || w < 1 || h < 1) return;
  QPainter p(&d_->image);
  setupPainter(p, d_->state);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor::fromRgb(kOpaque | d_->state.foreColor));
  p.drawRoundedRect(QRectF(x, y, w, h), arcW / 2.0, arcH / 2.0);
}

void Graphics::DrawRoundRect(int x, int y, int w, int h, int arcW, int arcH) {
  if (!d_ || w < 1 || h < 1) return;
  QPainter p(&d_->image);
  setupPainter(p, d_->state);
  p.setBrush(Qt::NoBrush);
  const double half = std::max(1, d_->state.penWidth) / 2.0;
  p.drawRoundedRect(QRectF(x + half, y + half, w - 2 * half, h - 2 * half), arcW / 2.0,
                    arcH / 2.0);
}

void Graphics::FillOval(int x, int y, int w, int h) {
  if (!d_ || w < 1 || h < 1) return;
  QPainter p(&d_->image);
  setupPainter(p, d_->state);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor::fromRgb(kOpaque | d_->state.foreColor));
  p.drawEllipse(QRectF(x, y, w, h));
}

void Graphics::DrawLine(int x1, int y1, int x2, int y2) {
  if (!d_) return;
  QPainter p(&d_->image);
  setupPainter(p, d_->state);
  p.drawLine(x1, y1, x2, y2);
}

void Graphics::DrawPicture(const Picture& src, int x, int y) {
  DrawPicture(src, x, y, 0, 0, 0, 0, src.Width(), src.Height());
}

void Graphics::DrawPicture(const Picture& src, int x, int y, int w, int h, int sx, int sy,
                           int sw, int sh) {
  if (!d_ || src.IsNull()) return;
  const QImage& simg = *src.qimage();
  // The source rectangle is limited to the source picture; the destination keeps its scale.
  int csx = sx, csy = sy, csw = sw, csh = sh;
  if (!clip(csx, csy, csw, csh, simg.width(), simg.height())) return;
  if (w < 1) w = sw;
  if (h < 1) h = sh;
  if (csx != sx || csy != sy || csw != sw || csh != sh) {
    // Map the clipped source rectangle back onto the destination rectangle.
    const double fx = static_cast<double>(w) / sw, fy = static_cast<double>(h) / sh;
    const int nx = x + static_cast<int>(std::floor((csx - sx) * fx));
    const int ny = y + static_cast<int>(std::floor((csy - sy) * fy));
    w = static_cast<int>(std::lround(csw * fx));
    h = static_cast<int>(std::lround(csh * fy));
    x = nx;
    y = ny;
    if (w < 1 || h < 1) return;
  }
  const QImage part = subImage(simg, csx, csy, csw, csh);
  Picture mask = src.Mask(false);
  QImage maskPart;
  if (!mask.IsNull()) maskPart = subImage(*mask.qimage(), csx, csy, csw, csh);

  if (w == csw && h == csh) {
    blit(d_->image, part, mask.IsNull() ? nullptr : &maskPart, x, y);
    return;
  }
  if (w >= csw && h >= csh && mask.IsNull()) {
    // Enlarging: let the painter clip to the picture, so a large zoom never allocates the
    // whole enlarged image.
    QPainter p(&d_->image);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawImage(QRect(x, y, w, h), part);
    return;
  }
  const QImage scaled = part.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_RGB32);
  if (mask.IsNull()) {
    blit(d_->image, scaled, nullptr, x, y);
  } else {
    const QImage scaledMask =
        maskPart.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_RGB32);
    blit(d_->image, scaled, &scaledMask, x, y);
  }
}

void Graphics::DrawString(const std::string& text, double x, double y) {
  if (!d_ || text.empty()) return;
  QPainter p(&d_->image);
  setupPainter(p, d_->state);
  p.drawText(QPointF(x, y), QString::fromStdString(text));
}

void Graphics::DrawString(const std::string& text, double x, double y, int wrapWidth) {
  if (wrapWidth < 1) return DrawString(text, x, y);
  if (!d_ || text.empty()) return;
  QPainter p(&d_->image);
  setupPainter(p, d_->state);
  const QFontMetricsF fm(p.font());
  p.drawText(QRectF(x, y - fm.ascent(), wrapWidth, 1e6), Qt::TextWordWrap | Qt::AlignLeft,
             QString::fromStdString(text));
}

double Graphics::StringWidth(const std::string& text) const {
  if (!d_) return 0;
  return QFontMetricsF(makeFont(d_->state)).horizontalAdvance(QString::fromStdString(text));
}

std::string Graphics::ElidedString(const std::string& text, double width, Elide where) const {
  if (!d_ || StringWidth(text) <= width) return text;
  const QFontMetricsF fm(makeFont(d_->state));
  return fm.elidedText(QString::fromStdString(text), where == Elide::Middle ? Qt::ElideMiddle : Qt::ElideRight, width)
      .toStdString();
}

double Graphics::StringHeight(const std::string& text, int wrapWidth) const {
  if (!d_) return 0;
  const QFontMetricsF fm(makeFont(d_->state));
  const QString s = QString::fromStdString(text);
  if (wrapWidth < 1) {
    const auto lines = std::max<qsizetype>(1, s.split('\n').size());
    return fm.lineSpacing() * static_cast<double>(lines);
  }
  return fm.boundingRect(QRectF(0, 0, wrapWidth, 1e6), Qt::TextWordWrap, s).height();
}

double Graphics::TextAscent() const {
  return d_ ? QFontMetricsF(makeFont(d_->state)).ascent() : 0;
}

double Graphics::TextHeight() const {
  return d_ ? QFontMetricsF(makeFont(d_->state)).height() : 0;
}

// ---------------------------------------------------------------- AreaShrink

// The fixed-point area averaging of Qt's smooth scaling for shrinks in both directions (the
// rule DrawPicture uses), restated so that it can run one destination row at a time. Each
// destination pixel covers 1/d of the source along an axis, in 1/16384 units: the first
// source pixel weighs `ap`, the following ones `Cp`, the last one what remains.
namespace {
void shrinkPoints(int s, int d, std::vector<int>& points, std::vector<int>& apoints) {
  points.resize(static_cast<std::size_t>(d));
  apoints.resize(static_cast<std::size_t>(d));
  const std::int64_t inc = (static_cast<std::int64_t>(s) << 16) / d;
  const int cp = ((d << 14) + s - 1) / s;
  std::int64_t val = 0;
  for (int i = 0; i < d; ++i) {
    points[static_cast<std::size_t>(i)] = static_cast<int>(val >> 16);
    const int ap = static_cast<int>(((0x10000 - (val & 0xffff)) * cp) >> 16);
    apoints[static_cast<std::size_t>(i)] = ap | (cp << 16);
    val += inc;
  }
}

// How many source pixels after the first one a destination pixel with these weights reads.
int shrinkSpan(int apoint) {
  const int c = apoint >> 16, ap = apoint & 0xffff;
  int n = 1;
  for (int j = (1 << 14) - ap; j > c; j -= c) ++n;
  return n;
}
}  // namespace

AreaShrink::AreaShrink(int srcWidth, int srcHeight, int dstWidth, int dstHeight)
    : sw_(srcWidth), sh_(srcHeight), dw_(dstWidth), dh_(dstHeight) {
  valid_ = dw_ >= 1 && dh_ >= 1 && dw_ < sw_ && dh_ < sh_ && sw_ <= kMaxPictureSide &&
           sh_ <= kMaxPictureSide;
  if (!valid_) return;
  shrinkPoints(sw_, dw_, xpoints_, xapoints_);
  shrinkPoints(sh_, dh_, ypoints_, yapoints_);
  xcount_.resize(xpoints_.size());
  for (std::size_t i = 0; i < xpoints_.size(); ++i) {
    // Never past the last column (the weights make that impossible; this keeps it so).
    xcount_[i] = std::min(shrinkSpan(xapoints_[i]), sw_ - 1 - xpoints_[i]);
  }
  ylast_.resize(ypoints_.size());
  for (std::size_t i = 0; i < ypoints_.size(); ++i)
    ylast_[i] = std::min(ypoints_[i] + shrinkSpan(yapoints_[i]), sh_ - 1);
}

void AreaShrink::Row(int dstRow, const std::uint32_t* const* rows, std::uint32_t* out) const {
  if (!valid_ || dstRow < 0 || dstRow >= dh_) return;
  const int cy = yapoints_[static_cast<std::size_t>(dstRow)] >> 16;
  const int yap = yapoints_[static_cast<std::size_t>(dstRow)] & 0xffff;
  const int nrows = LastRow(dstRow) - FirstRow(dstRow);
  for (int x = 0; x < dw_; ++x) {
    // One source row's horizontal average, in 1/16384 units per channel.
    auto across = [&](const std::uint32_t* row, std::uint32_t& r, std::uint32_t& g, std::uint32_t& b) {
      std::uint32_t sums[3];
      SumAcross(x, row, sums);
      r = sums[0];
      g = sums[1];
      b = sums[2];
    };
    std::uint32_t rx, gx, bx;
    across(rows[0], rx, gx, bx);
    // Unsigned: the sums reach 255 << 24, which a signed 32-bit value cannot hold.
    std::uint32_t r = (rx >> 4) * static_cast<std::uint32_t>(yap);
    std::uint32_t g = (gx >> 4) * static_cast<std::uint32_t>(yap);
    std::uint32_t b = (bx >> 4) * static_cast<std::uint32_t>(yap);
    int j = (1 << 14) - yap;
    int k = 1;
    for (; j > cy; j -= cy, ++k) {
      across(rows[std::min(k, nrows)], rx, gx, bx);
      r += (rx >> 4) * static_cast<std::uint32_t>(cy);
      g += (gx >> 4) * static_cast<std::uint32_t>(cy);
      b += (bx >> 4) * static_cast<std::uint32_t>(cy);
    }
    across(rows[std::min(k, nrows)], rx, gx, bx);
    r += (rx >> 4) * static_cast<std::uint32_t>(j);
    g += (gx >> 4) * static_cast<std::uint32_t>(j);
    b += (bx >> 4) * static_cast<std::uint32_t>(j);
    out[x] = kOpaque | ((r >> 24) << 16) | ((g >> 24) << 8) | (b >> 24);
  }
}

void AreaShrink::SumAcross(int x, const std::uint32_t* row, std::uint32_t* sums) const {
  const int cx = xapoints_[static_cast<std::size_t>(x)] >> 16;
  const std::uint32_t xap = static_cast<std::uint32_t>(xapoints_[static_cast<std::size_t>(x)] & 0xffff);
  const std::uint32_t* p = row + xpoints_[static_cast<std::size_t>(x)];
  const int ncols = xcount_[static_cast<std::size_t>(x)];
  std::uint32_t r = ((p[0] >> 16) & 0xFF) * xap;
  std::uint32_t g = ((p[0] >> 8) & 0xFF) * xap;
  std::uint32_t b = (p[0] & 0xFF) * xap;
  int i = (1 << 14) - static_cast<int>(xap);
  int k = 1;
  for (; i > cx; i -= cx, ++k) {
    const std::uint32_t v = p[std::min(k, ncols)];
    r += ((v >> 16) & 0xFF) * static_cast<std::uint32_t>(cx);
    g += ((v >> 8) & 0xFF) * static_cast<std::uint32_t>(cx);
    b += (v & 0xFF) * static_cast<std::uint32_t>(cx);
  }
  const std::uint32_t v = p[std::min(k, ncols)];
  sums[0] = r + ((v >> 16) & 0xFF) * static_cast<std::uint32_t>(i);
  sums[1] = g + ((v >> 8) & 0xFF) * static_cast<std::uint32_t>(i);
  sums[2] = b + (v & 0xFF) * static_cast<std::uint32_t>(i);
}

void AreaShrink::Across(const std::uint32_t* row, std::uint32_t* sums) const {
  if (!valid_) return;
  for (int x = 0; x < dw_; ++x) SumAcross(x, row, sums + 3 * static_cast<std::size_t>(x));
}

void AreaShrink::Down(int dstRow, const std::uint32_t* const* sums, std::uint32_t* out) const {
  if (!valid_ || dstRow < 0 || dstRow >= dh_) return;
  const std::uint32_t cy = static_cast<std::uint32_t>(yapoints_[static_cast<std::size_t>(dstRow)] >> 16);
  const int yap = yapoints_[static_cast<std::size_t>(dstRow)] & 0xffff;
  const int nrows = LastRow(dstRow) - FirstRow(dstRow);
  for (int x = 0; x < dw_; ++x) {
    const std::size_t c = 3 * static_cast<std::size_t>(x);
    std::uint32_t r = (sums[0][c] >> 4) * static_cast<std::uint32_t>(yap);
    std::uint32_t g = (sums[0][c + 1] >> 4) * static_cast<std::uint32_t>(yap);
    std::uint32_t b = (sums[0][c + 2] >> 4) * static_cast<std::uint32_t>(yap);
    int j = (1 << 14) - yap;
    int k = 1;
    for (; j > static_cast<int>(cy); j -= static_cast<int>(cy), ++k) {
      const std::uint32_t* s = sums[std::min(k, nrows)] + c;
      r += (s[0] >> 4) * cy;
      g += (s[1] >> 4) * cy;
      b += (s[2] >> 4) * cy;
    }
    const std::uint32_t* s = sums[std::min(k, nrows)] + c;
    r += (s[0] >> 4) * static_cast<std::uint32_t>(j);
    g += (s[1] >> 4) * static_cast<std::uint32_t>(j);
    b += (s[2] >> 4) * static_cast<std::uint32_t>(j);
    out[x] = kOpaque | ((r >> 24) << 16) | ((g >> 24) << 8) | (b >> 24);
  }
}

}  // namespace fw
