#include "framework/core/PngReader.h"

#include <png.h>

#include "framework/core/ReadBudget.h"

#include <QIODevice>
#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <limits>
#include <vector>

namespace fw::detail {

namespace {

// The most source rows one destination row may gather: beyond it the target is made larger
// (a picture at least the size asked for is all the caller needs), so the rows kept in memory
// stay a few megabytes whatever the sizes.
constexpr int kMaxRowsPerTargetRow = 64;

void readFromDevice(png_structp png, png_bytep data, png_size_t length) {
  auto* device = static_cast<QIODevice*>(png_get_io_ptr(png));
  qint64 done = 0;
  while (done < static_cast<qint64>(length)) {
    const qint64 n = device->read(reinterpret_cast<char*>(data) + done, static_cast<qint64>(length) - done);
    if (n <= 0) png_error(png, "cut short");
    done += n;
  }
}

void quiet(png_structp, png_const_charp) {}

bool startsLikePng(QIODevice& device) {
  char signature[8];
  return device.peek(signature, 8) == 8 && png_sig_cmp(reinterpret_cast<png_const_bytep>(signature), 0, 8) == 0;
}

// libpng reports errors by longjmp to the last setjmp: every call into it sits in a function
// of this class that sets one and holds nothing that needs destroying.
class PngRows {
 public:
  explicit PngRows(QIODevice& device) {
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, quiet, quiet);
    if (png_) info_ = png_create_info_struct(png_);
    if (!info_) return;
    if (setjmp(png_jmpbuf(png_))) {
      ready_ = false;
      return;
    }
    png_set_read_fn(png_, &device, readFromDevice);
    // Every known ancillary chunk but the transparency, and every unknown one, is skipped as it
    // comes (its bytes read for the check sum, nothing inflated or kept).
    png_set_keep_unknown_chunks(png_, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    ready_ = true;
  }
  ~PngRows() {
    if (png_) png_destroy_read_struct(&png_, info_ ? &info_ : nullptr, nullptr);
  }
  PngRows(const PngRows&) = delete;
  PngRows& operator=(const PngRows&) = delete;

  // The chunks up to the image data; false when they cannot be read.
  bool ReadHeader() {
    if (!ready_) return false;
    if (setjmp(png_jmpbuf(png_))) return false;
    png_read_info(png_, info_);
    width_ = png_get_image_width(png_, info_);
    height_ = png_get_image_height(png_, info_);
    interlaced_ = png_get_interlace_type(png_, info_) != PNG_INTERLACE_NONE;
    return true;
  }
  png_uint_32 Width() const { return width_; }
  png_uint_32 Height() const { return height_; }
  bool Interlaced() const { return interlaced_; }

  // Rows from here on come as 32-bit 0xAARRGGBB values (alpha 255 where the file has none),
  // 8 bits a channel, whole (the passes of an interlaced picture are put together by ReadImage).
  // False when that cannot be set up.
  bool ToArgb32(bool& hasAlpha) {
    if (setjmp(png_jmpbuf(png_))) return false;
    const int type = png_get_color_type(png_, info_);
    hasAlpha = (type & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png_, info_, PNG_INFO_tRNS) != 0;
    png_set_expand(png_);
    if (png_get_bit_depth(png_, info_) == 16) png_set_scale_16(png_);
    if (!(type & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png_);
    png_set_bgr(png_);
    if (!hasAlpha) png_set_filler(png_, 0xFF, PNG_FILLER_AFTER);
    if (interlaced_) png_set_interlace_handling(png_);
    png_read_update_info(png_, info_);
    return png_get_rowbytes(png_, info_) == static_cast<png_size_t>(width_) * 4;
  }

  bool ReadRow(std::uint32_t* row) {
    if (setjmp(png_jmpbuf(png_))) return false;
    png_read_row(png_, reinterpret_cast<png_bytep>(row), nullptr);
    return true;
  }

  // Every row, each pass of an interlaced picture in turn, then the chunks after the image data
  // (skipped as before, but a file cut short or damaged there fails).
  bool ReadImage(std::vector<png_bytep>& rows) {
    if (setjmp(png_jmpbuf(png_))) return false;
    png_read_image(png_, rows.data());
    png_read_end(png_, nullptr);
    return true;
  }

 private:
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  bool ready_ = false;
  png_uint_32 width_ = 0, height_ = 0;
  bool interlaced_ = false;
};

// x / 255 as Qt's raster arithmetic rounds it.
constexpr int qtDiv255(int x) { return (x + (x >> 8) + 0x80) >> 8; }

// A transparent pixel shows over white, as Qt's painter drew the pictures of Qt's reader over
// white (premultiplied, then the white behind it), to the same values.
void overWhite(std::uint32_t* row, int n) {
  for (int i = 0; i < n; ++i) {
    const std::uint32_t p = row[i];
    const int a = static_cast<int>(p >> 24);
    if (a == 255) continue;
    const int white = qtDiv255(255 * (255 - a));
    const auto channel = [&](int shift) {
      return static_cast<std::uint32_t>(qtDiv255(static_cast<int>((p >> shift) & 0xFF) * a) + white) << shift;
    };
    row[i] = 0xFF000000u | channel(16) | channel(8) | channel(0);
  }
}

// The whole picture at its own size.
Picture readWhole(PngRows& png) {
  bool hasAlpha = false;
  if (!png.ToArgb32(hasAlpha)) return Picture();
  const ReadShare share(std::int64_t{png.Width()} * png.Height() * 4);
  Picture picture = Picture::Unfilled(static_cast<int>(png.Width()), static_cast<int>(png.Height()));
  if (!picture) return picture;
  std::vector<png_bytep> rows(png.Height());
  for (int y = 0; y < picture.Height(); ++y) rows[static_cast<std::size_t>(y)] = reinterpret_cast<png_bytep>(picture.ScanLine(y));
  if (!png.ReadImage(rows)) return Picture();
  if (hasAlpha)
    for (int y = 0; y < picture.Height(); ++y) overWhite(picture.ScanLine(y), picture.Width());
  return picture;
}

// The picture shrunk by `shrink` as its rows are read, only the rows one target row gathers
// kept at a time.
Picture readShrunk(PngRows& png, const AreaShrink& shrink) {
  bool hasAlpha = false;
  if (!png.ToArgb32(hasAlpha)) return Picture();
  const int W = shrink.SourceWidth(), H = shrink.SourceHeight(), tw = shrink.Width(), th = shrink.Height();
  int window = 1;
  for (int d = 0; d < th; ++d) window = std::max(window, shrink.LastRow(d) - shrink.FirstRow(d) + 1);
  const ReadShare share((std::int64_t{tw} * th + std::int64_t{window} * W) * 4);
  Picture picture = Picture::Unfilled(tw, th);  // every row is shrunk into; kept only whole
  if (!picture) return picture;
  // The source rows the next target row gathers, in a ring.
  std::vector<std::uint32_t> ring(static_cast<std::size_t>(window) * static_cast<std::size_t>(W));
  std::vector<const std::uint32_t*> rows(static_cast<std::size_t>(window));
  auto slot = [&](int y) { return ring.data() + static_cast<std::size_t>(y % window) * static_cast<std::size_t>(W); };
  int d = 0;
  for (int y = 0; y < H && d < th; ++y) {
    std::uint32_t* row = slot(y);
    if (!png.ReadRow(row)) return Picture();
    if (hasAlpha) overWhite(row, W);
    while (d < th && shrink.LastRow(d) == y) {
      for (int k = 0; k <= shrink.LastRow(d) - shrink.FirstRow(d); ++k) rows[static_cast<std::size_t>(k)] = slot(shrink.FirstRow(d) + k);
      shrink.Row(d, rows.data(), picture.ScanLine(d));
      ++d;
    }
  }
  return d == th ? picture : Picture();
}

}  // namespace

PngSize ReadPngSize(QIODevice& device, int& width, int& height) {
  if (!startsLikePng(device)) return PngSize::NotPng;
  PngRows png(device);
  if (!png.ReadHeader() || png.Width() > static_cast<png_uint_32>(std::numeric_limits<int>::max()) ||
      png.Height() > static_cast<png_uint_32>(std::numeric_limits<int>::max()))
    return PngSize::Unreadable;
  width = static_cast<int>(png.Width());
  height = static_cast<int>(png.Height());
  return PngSize::Read;
}

bool ReadPng(QIODevice& device, int minWidth, int minHeight, Picture& out) {
  if (!startsLikePng(device)) return false;
  out = Picture();
  PngRows png(device);
  if (!png.ReadHeader()) return true;
  const std::int64_t W = png.Width(), H = png.Height();
  if (!WithinPictureLimits(W, H)) return true;
  if (minWidth >= 1 && minHeight >= 1 && !png.Interlaced() && W * H > kStreamedPngPixels) {
    const int tw = static_cast<int>(std::max<std::int64_t>(minWidth, (W + kMaxRowsPerTargetRow - 1) / kMaxRowsPerTargetRow));
    const int th = static_cast<int>(std::max<std::int64_t>(minHeight, (H + kMaxRowsPerTargetRow - 1) / kMaxRowsPerTargetRow));
    const AreaShrink shrink(static_cast<int>(W), static_cast<int>(H), tw, th);
    if (shrink.IsValid()) {
      out = readShrunk(png, shrink);
      return true;
    }
  }
  out = readWhole(png);
  return true;
}

}  // namespace fw::detail
