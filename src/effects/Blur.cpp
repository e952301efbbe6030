// Blur by repeated half-opacity diagonal passes.
#include <algorithm>
#include <cmath>

#include "effects/ImageEffects.h"
#include "effects/Internal.h"

namespace ImageEffects {

using detail::kOpaque;
using detail::NewPicture;

namespace {

// One pixel of a pass: the shifted copy `a` drawn over `b` through a mask of grey 127, which
// the drawing layer composites with fw::BlendChannel at opacity 128:
// (a*128 + b*127 + 127) / 255 per channel. Two channels ride in each 32-bit word, 16 bits
// apart (the sums stay below 65536), and x / 255 is (x + 1 + (x >> 8)) >> 8 on that range.
inline std::uint32_t halfOver(std::uint32_t a, std::uint32_t b) {
  std::uint32_t rb = (a & 0xFF00FFu) * 128 + (b & 0xFF00FFu) * 127 + 0x7F007Fu;
  std::uint32_t g = ((a >> 8) & 0xFFu) * 128 + ((b >> 8) & 0xFFu) * 127 + 0x7Fu;
  rb = ((rb + 0x10001u + ((rb >> 8) & 0xFF00FFu)) >> 8) & 0xFF00FFu;
  g = ((g + 1 + (g >> 8)) >> 8) & 0xFFu;
  return kOpaque | rb | (g << 8);
}

void blendRow(std::uint32_t* own, const std::uint32_t* partner, int count) {
  for (int x = 0; x < count; ++x) own[x] = halfOver(partner[x], own[x]);
}

// The four passes of offset n, in place. Pass (dx, dy) mixes pixel (x, y) with its partner
// (x - dx, y - dy) as it was before the pass; the rows are visited in the order that reaches
// every row before the rows it depends on are changed, so no copy of the picture is needed.
// Pixels whose partner lies outside keep their value.
void diagonalRound(fw::Picture& p, int n) {
  const int W = p.Width(), H = p.Height(), count = W - n;
  // (-n, -n): partner (x + n, y + n).
  for (int y = 0; y < H - n; ++y) blendRow(p.ScanLine(y), p.ScanLine(y + n) + n, count);
  // (-n, +n): partner (x + n, y - n).
  for (int y = H - 1; y >= n; --y) blendRow(p.ScanLine(y), p.ScanLine(y - n) + n, count);
  // (+n, +n): partner (x - n, y - n).
  for (int y = H - 1; y >= n; --y) blendRow(p.ScanLine(y) + n, p.ScanLine(y - n), count);
  // (+n, -n): partner (x - n, y + n).
  for (int y = 0; y < H - n; ++y) blendRow(p.ScanLine(y) + n, p.ScanLine(y + n), count);
}

void diagonalPasses(fw::Picture& work, double radius) {
  const int N = ToInt(std::fabs(radius));
  // Offsets as large as a side leave every pixel's partner outside: such rounds change nothing.
  const int top = std::min(N, std::min(work.Width(), work.Height()) - 1);
  for (int n = top; n >= 1; --n) diagonalRound(work, n);
}

fw::Picture copyOf(const fw::Picture& source) {
  fw::Picture p = NewPicture(source.Width(), source.Height());
  if (!p.IsNull()) p.Graphics().DrawPicture(source, 0, 0);
  return p;
}

}  // namespace

int detail::TwoScaleRadius(double radius) { return ToInt(radius - std::round(radius * 0.4)); }

fw::Picture Blur(const fw::Picture& picture, double radius, int type) {
  return Blur(picture, radius, type, 0, false, false);
}

fw::Picture Blur(const fw::Picture& picture, double radius, int type, int cross, bool blend) {
  return Blur(picture, radius, type, cross, blend, false);
}

fw::Picture Blur(const fw::Picture& picture, double radius, int type, int cross, bool blend,
                 bool grow) {
  (void)cross;
  (void)blend;
  (void)grow;
  if (picture.IsNull()) return fw::Picture();
  if (type == 1 && radius > 1) {
    // Two scales: blur a half-size copy by k, bring it back to size, smooth with one round.
    // Every intermediate picture is this call's own, so the passes run on it in place; the
    // work copy of the source is only needed where its mask would change the pixels.
    const int W = picture.Width(), H = picture.Height();
    const int k = detail::TwoScaleRadius(radius);
    fw::Picture work = picture.HasMask() ? copyOf(picture) : picture;
    if (work.IsNull()) return work;
    fw::Picture half = Resize(work, 50.0);
    if (half == picture) half = copyOf(picture);  // a 1-pixel side is not halved
    if (half.IsNull()) return half;
    diagonalPasses(half, k);
    fw::Picture full = Resize(half, W, H, 0);
    diagonalPasses(full, 1);
    return full;
  }
  fw::Picture work = copyOf(picture);
  if (!work.IsNull()) diagonalPasses(work, radius);
  return work;
}

}  // namespace ImageEffects
