// Blur by repeated half-opacity diagonal passes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "effects/ImageEffects.h"
#include "effects/Internal.h"

namespace ImageEffects {

using detail::NewPicture;

namespace {

// One pass over a row: each pixel of the shifted copy (`partner`) drawn over `own` through a
// mask of grey 127, which the drawing layer composites with fw::BlendChannel at opacity 128:
// (a*128 + b*127 + 127) / 255 per channel. That is exactly the average of a and b rounded up
// when a > b and rounded down otherwise (127/255 = 254/510 makes the halves fall that way),
// which runs byte by byte as a rounding average and a parity fix, and vectorises. The top
// byte of each pixel, 255 in both, stays 255.
void blendRow(std::uint32_t* ownPixels, const std::uint32_t* partnerPixels, int count) {
  auto* __restrict own = reinterpret_cast<std::uint8_t*>(ownPixels);
  const auto* __restrict partner = reinterpret_cast<const std::uint8_t*>(partnerPixels);
  const int n = 4 * count;
  for (int i = 0; i < n; ++i) {
    const std::uint8_t a = partner[i], b = own[i];
    const auto up = static_cast<std::uint8_t>((a + b + 1) >> 1);
    own[i] = static_cast<std::uint8_t>(up - ((a ^ b) & (a <= b ? 1 : 0)));
  }
}

// One pass of offset n, in place. Pixel (x, y) is mixed with its partner (x - dx, y - dy) as
// it was before the pass; pixels whose partner lies outside keep their value. The partner row
// lies n rows below (dy = -n) or above (dy = +n); rows are visited from the side that reaches
// every row before the rows it reads are changed, so no copy of the picture is needed. When
// the rows are split between threads, each slice first keeps the n partner rows that the next
// (or previous) slice will change, as they were.
void diagonalPass(const detail::Rows& rows, int W, int H, int n, bool partnerBelow,
                  bool ownShifted) {
  const int count = W - n;
  const int first = partnerBelow ? 0 : n, last = partnerBelow ? H - n : H;
  if (count <= 0 || first >= last) return;
  const int ownX = ownShifted ? n : 0, partnerX = ownShifted ? 0 : n;
  const int span = last - first;
  const int slices = detail::SliceCount(span, std::int64_t{count} * span);
  auto bound = [&](int i) { return first + static_cast<int>(std::int64_t{span} * i / slices); };
  const std::size_t w = static_cast<std::size_t>(W);

  std::vector<std::vector<std::uint32_t>> kept(static_cast<std::size_t>(slices));
  for (int i = 0; i < slices && slices > 1; ++i) {
    auto& k = kept[static_cast<std::size_t>(i)];
    k.resize(static_cast<std::size_t>(n) * w);
    const int a = bound(i), b = bound(i + 1);
    // Rows another slice changes: [b, b + n) below, [a - n, a) above, within [first, last).
    const int r0 = partnerBelow ? b : std::max(a - n, first);
    const int r1 = partnerBelow ? std::min(b + n, last) : a;
    const int base = partnerBelow ? b : a - n;
    for (int r = r0; r < r1; ++r)
      std::copy(rows[r], rows[r] + W, k.begin() + static_cast<std::ptrdiff_t>(r - base) * W);
  }

  auto slice = [&](int i) {
    const int a = bound(i), b = bound(i + 1);
    const std::uint32_t* keptRows = kept[static_cast<std::size_t>(i)].data();
    auto partnerRow = [&](int r) -> const std::uint32_t* {
      if (slices > 1) {
        if (partnerBelow && r >= b && r < last) return keptRows + static_cast<std::size_t>(r - b) * w;
        if (!partnerBelow && r < a && r >= first) return keptRows + static_cast<std::size_t>(r - (a - n)) * w;
      }
      return rows[r];
    };
    if (partnerBelow) {
      for (int y = a; y < b; ++y) blendRow(rows[y] + ownX, partnerRow(y + n) + partnerX, count);
    } else {
      for (int y = b - 1; y >= a; --y) blendRow(rows[y] + ownX, partnerRow(y - n) + partnerX, count);
    }
  };
  if (slices > 1) {
    detail::ForEachSlice(slices, slice);
  } else {
    slice(0);
  }
}

// The four passes of offset n: (-n, -n), (-n, +n), (+n, +n), (+n, -n).
void diagonalRound(fw::Picture& p, int n) {
  const detail::Rows rows(p);
  const int W = p.Width(), H = p.Height();
  diagonalPass(rows, W, H, n, true, false);
  diagonalPass(rows, W, H, n, false, false);
  diagonalPass(rows, W, H, n, false, true);
  diagonalPass(rows, W, H, n, true, true);
}

void diagonalPasses(fw::Picture& work, double radius) {
  const int N = ToInt(std::fabs(radius));
  // Offsets as large as a side leave every pixel's partner outside: such rounds change nothing.
  const int top = std::min(N, std::min(work.Width(), work.Height()) - 1);
  for (int n = top; n >= 1; --n) diagonalRound(work, n);
}

fw::Picture copyOf(const fw::Picture& source) {
  fw::Picture p = detail::NewPictureToCover(source.Width(), source.Height(), source);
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
