// Tone maps: negative, grey, brightness, contrast, exposure. Only red, green and blue change;
// the top byte of every stored pixel stays 0xFF and masks are never touched.
#include <array>
#include <cstdint>

#include "effects/ImageEffects.h"
#include "effects/Internal.h"

namespace ImageEffects {

using detail::ForSlices;
using detail::kOpaque;
using detail::NewPicture;

namespace {

using ToneTable = std::array<int, 256>;

// One table for red, green and blue, one pass over the rows.
void applyTable(fw::Picture& picture, const ToneTable& table) {
  std::array<std::uint32_t, 256> r, g, b;
  for (int i = 0; i < 256; ++i) {
    const auto v = static_cast<std::uint32_t>(table[static_cast<std::size_t>(i)]);
    r[static_cast<std::size_t>(i)] = kOpaque | (v << 16);
    g[static_cast<std::size_t>(i)] = v << 8;
    b[static_cast<std::size_t>(i)] = v;
  }
  const int W = picture.Width(), H = picture.Height();
  const detail::Rows rows(picture);
  ForSlices(H, std::int64_t{W} * H, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      std::uint32_t* p = rows[y];
      for (int x = 0; x < W; ++x) {
        const std::uint32_t v = p[x];
        p[x] = r[(v >> 16) & 0xFF] | g[(v >> 8) & 0xFF] | b[v & 0xFF];
      }
    }
  });
}

// Equal weights, remainder dropped: (r + g + b) * 21846 >> 16 is exactly (r + g + b) \ 3 for
// every sum up to 765, and in 16-bit lanes it is one high-half multiply.
inline std::uint32_t greyPixel(std::uint32_t v) {
  const auto s = static_cast<std::uint16_t>(((v >> 16) & 0xFF) + ((v >> 8) & 0xFF) + (v & 0xFF));
  const std::uint32_t g = static_cast<std::uint16_t>((static_cast<std::uint32_t>(s) * 21846u) >> 16);
  return kOpaque | (g << 16) | (g << 8) | g;
}

// Separate source and destination rows (the copy), or one row greyed where it is: distinct
// loops, since a loop that may be either cannot use vector instructions on the second.
void greyRow(const std::uint32_t* __restrict in, std::uint32_t* __restrict out, int count) {
  for (int x = 0; x < count; ++x) out[x] = greyPixel(in[x]);
}
void greyRow(std::uint32_t* row, int count) {
  for (int x = 0; x < count; ++x) row[x] = greyPixel(row[x]);
}

}  // namespace

void Invert(fw::Picture& picture) {
  if (picture.IsNull()) return;
  const int W = picture.Width(), H = picture.Height();
  const detail::Rows rows(picture);
  ForSlices(H, std::int64_t{W} * H, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      std::uint32_t* p = rows[y];
      for (int x = 0; x < W; ++x) p[x] ^= 0x00FFFFFFu;  // 255 - v on each channel
    }
  });
}

void Greyscale(fw::Picture& picture) {
  if (picture.IsNull()) return;
  const int W = picture.Width(), H = picture.Height();
  const detail::Rows rows(picture);
  ForSlices(H, std::int64_t{W} * H, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) greyRow(rows[y], W);
  });
}

fw::Picture Greyscale(const fw::Picture& picture) {
  if (picture.IsNull()) return fw::Picture();
  fw::Picture copy = detail::NewPictureToCover(picture.Width(), picture.Height(), picture);
  if (copy.IsNull()) return picture;
  if (picture.HasMask()) {
    // The copy is the source drawn through its mask; grey that.
    copy.Graphics().DrawPicture(picture, 0, 0);
    Greyscale(copy);
    return copy;
  }
  const int W = picture.Width(), H = picture.Height();
  const detail::Rows out(copy);
  ForSlices(H, std::int64_t{W} * H, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) greyRow(picture.ScanLine(y), out[y], W);
  });
  return copy;
}

void Brightness(fw::Picture& picture, int delta) {
  if (picture.IsNull() || delta == 0) return;
  ToneTable t;
  for (int i = 0; i < 256; ++i) {
    std::int64_t v = i + static_cast<std::int64_t>(delta);
    if (v > 255) v = 255;
    if (v < 0) v = 0;
    t[static_cast<std::size_t>(i)] = static_cast<int>(v);
  }
  applyTable(picture, t);
}

void Contrast(fw::Picture& picture, double percent, int pivot) {
  if (picture.IsNull() || percent == 0.0) return;
  const double k = percent / 100;
  ToneTable t;
  for (int i = 0; i < 256; ++i) {
    double v = i + static_cast<double>(i - static_cast<std::int64_t>(pivot)) * k;
    if (v < 0) v = 0;
    if (v > 255) v = 255;
    t[static_cast<std::size_t>(i)] = ToInt(v);
  }
  applyTable(picture, t);
}

void Exposure(fw::Picture& picture, int percent) {
  if (picture.IsNull() || percent == 0) return;
  const double k = percent / 100.0;
  ToneTable t;
  for (int i = 0; i < 256; ++i) {
    double v = i + i * k;
    if (v > 255) v = 255;
    if (v < 0) v = 0;
    t[static_cast<std::size_t>(i)] = ToInt(v);
  }
  applyTable(picture, t);
}

}  // namespace ImageEffects
