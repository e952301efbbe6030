// Rotation and mirroring.
#include <algorithm>
#include <cmath>
#include <vector>

#include "effects/ImageEffects.h"
#include "effects/Internal.h"

namespace ImageEffects {

using detail::ForSlices;
using detail::kOpaque;
using detail::NewPicture;

namespace {

// Degrees to radians, by this constant rather than 180 / pi: the turned sizes depend on it.
constexpr double kDegreesPerRadian = 57.29578;

// Quarter turns as index remaps, in square tiles so that the column-wise writes stay in cache.
void quarterTurn(const fw::Picture& src, fw::Picture& dst, bool clockwise) {
  const int W = src.Width(), H = src.Height();
  const detail::Rows out(dst);
  constexpr int kTile = 64;
  const int tileRows = (H + kTile - 1) / kTile;
  // Each slice of source rows writes its own columns of the result.
  ForSlices(tileRows, std::int64_t{W} * H, [&](int t0, int t1) {
    for (int y0 = t0 * kTile; y0 < std::min(t1 * kTile, H); y0 += kTile) {
      const int y1 = std::min(y0 + kTile, H);
      for (int x0 = 0; x0 < W; x0 += kTile) {
        const int x1 = std::min(x0 + kTile, W);
        for (int y = y0; y < y1; ++y) {
          const std::uint32_t* s = src.ScanLine(y);
          if (clockwise) {
            // The top row becomes the right column: (x, y) -> (H - 1 - y, x).
            const int c = H - 1 - y;
            for (int x = x0; x < x1; ++x) out[x][c] = s[x];
          } else {
            // The top row becomes the left column: (x, y) -> (y, W - 1 - x).
            for (int x = x0; x < x1; ++x) out[W - 1 - x][y] = s[x];
          }
        }
      }
    }
  });
}

// y' of a mapped pixel never increases (or never decreases) along a row, so the pixels of a
// row that reach a band of canvas rows form one run, found by bisection.
template <class F>
bool runWithin(F rowOf, int count, int lo, int hi, int& first, int& last) {
  const bool falling = rowOf(0) > rowOf(count - 1);
  // first: the first x whose row is not yet past the band on the entry side.
  auto before = [&](int x) { return falling ? rowOf(x) > hi : rowOf(x) < lo; };
  auto after = [&](int x) { return falling ? rowOf(x) < lo : rowOf(x) > hi; };
  int a = 0, b = count;  // first x with !before(x)
  while (a < b) {
    const int m = a + (b - a) / 2;
    if (before(m)) a = m + 1; else b = m;
  }
  first = a;
  a = first;
  b = count;  // first x with after(x)
  while (a < b) {
    const int m = a + (b - a) / 2;
    if (after(m)) b = m; else a = m + 1;
  }
  last = a - 1;
  return first <= last;
}

// Any other angle. The source is taken at twice its size by pixel replication (pixel (x, y)
// of the doubled picture is source pixel (x / 2, y / 2)), every doubled pixel is mapped onto
// a canvas twice as large as the result and written there and one row below, and the canvas
// is shrunk to half by the drawing layer's rule. Neither the doubled source nor the whole
// canvas is ever held: the canvas is made one band of rows at a time, each band from the
// source pixels that land in it, in their original order, and shrunk at once.
fw::Picture freeAngle(const fw::Picture& src, double a, fw::Color background, int bandRows) {
  if (src.IsNull()) return src;
  const int W = src.Width(), H = src.Height();
  const int W2 = 2 * W, H2 = 2 * H;
  const double u = a / kDegreesPerRadian;
  const int R = W2 / 2, S = H2 / 2;
  // The sum of squares in 64 bits: R * R alone overflows 32 bits from R = 46341 on.
  const double d = std::sqrt(static_cast<double>(static_cast<std::int64_t>(R) * R +
                                                 static_cast<std::int64_t>(S) * S));
  const double phi = std::atan(static_cast<double>(S) / R);
  const int Hc = ToInt(2 * std::max(std::fabs(std::sin(u + phi)), std::fabs(std::sin(phi - u))) * d + 2);
  const int Wc = ToInt(2 * std::max(std::fabs(std::cos(u + phi)), std::fabs(std::cos(phi - u))) * d + 2);
  // The canvas obeys the picture limits even though it is never made whole.
  if (Wc < 2 || Hc < 2 || Wc > fw::kMaxPictureSide || Hc > fw::kMaxPictureSide ||
      static_cast<std::int64_t>(Wc) * Hc > fw::kMaxPicturePixels)
    return fw::Picture();
  fw::Picture result = detail::NewUnfilledPicture(Wc / 2, Hc / 2);  // every row is shrunk into
  if (result.IsNull()) return result;
  const fw::AreaShrink shrink(Wc, Hc, Wc / 2, Hc / 2);
  if (!shrink.IsValid()) return fw::Picture();

  const double t = (360 - a) / kDegreesPerRadian;
  const double st = std::sin(t), ct = std::cos(t);
  const int Cx = Wc / 2, Cy = Hc / 2;
  // The per-column products, computed once; the sums below keep the association
  // ct*(x-R) + (st*(y-S) + Cx) and (ct*(y-S) + Cy) - st*(x-R).
  std::vector<double> colX(static_cast<std::size_t>(W2)), colY(static_cast<std::size_t>(W2));
  for (int x = 0; x < W2; ++x) {
    colX[static_cast<std::size_t>(x)] = ct * (x - R);
    colY[static_cast<std::size_t>(x)] = st * (x - R);
  }
  const std::uint32_t fill = kOpaque | (background & 0xFFFFFFu);  // white is a new picture's

  // Bands of result rows are independent: each slice of them builds its own bands.
  const int slices = detail::SliceCount(shrink.Height(), std::int64_t{W2} * H2);
  if (bandRows < 1) bandRows = std::max(16, (1 << 22) / slices / Wc);  // 16 MB in all
  const detail::Rows out(result);
  ForSlices(shrink.Height(), std::int64_t{W2} * H2, [&](int first, int last) {
    std::vector<std::uint32_t> band;
    std::vector<const std::uint32_t*> rows;
    for (int i0 = first; i0 < last;) {
      // Result rows i0..i1-1 and the canvas rows c0..c1 they read.
      const int c0 = shrink.FirstRow(i0);
      int i1 = i0 + 1;
      while (i1 < last && shrink.LastRow(i1) - c0 < bandRows) ++i1;
      const int c1 = shrink.LastRow(i1 - 1);
      const std::size_t wc = static_cast<std::size_t>(Wc);
      band.assign(static_cast<std::size_t>(c1 - c0 + 1) * wc, fill);

      for (int y = 0; y < H2; ++y) {
        const double rowX = st * (y - S) + Cx;
        const double rowY = ct * (y - S) + Cy;
        auto rowOf = [&](int x) {
          return static_cast<int>(rowY - colY[static_cast<std::size_t>(x)]);
        };
        int xa, xb;
        // A pixel mapped to canvas row y' is written at y' and y' + 1.
        if (!runWithin(rowOf, W2, c0 - 1, c1, xa, xb)) continue;
        const std::uint32_t* s = src.ScanLine(y >> 1);
        for (int x = xa; x <= xb; ++x) {
          const int xp = static_cast<int>(colX[static_cast<std::size_t>(x)] + rowX);
          if (xp < 0 || xp >= Wc) continue;
          const int yp = static_cast<int>(rowY - colY[static_cast<std::size_t>(x)]);
          const std::uint32_t c = s[x >> 1];
          const std::size_t col = static_cast<std::size_t>(xp);
          if (yp >= c0 && yp <= c1) band[static_cast<std::size_t>(yp - c0) * wc + col] = c;
          if (yp + 1 >= c0 && yp + 1 <= c1) band[static_cast<std::size_t>(yp + 1 - c0) * wc + col] = c;
        }
      }

      for (int i = i0; i < i1; ++i) {
        rows.clear();
        for (int r = shrink.FirstRow(i); r <= shrink.LastRow(i); ++r)
          rows.push_back(band.data() + static_cast<std::size_t>(r - c0) * wc);
        shrink.Row(i, rows.data(), out[i]);
      }
      i0 = i1;
    }
  });
  return result;
}

}  // namespace

fw::Picture detail::FreeAngleTurn(const fw::Picture& source, double angle, fw::Color background,
                                  int bandRows) {
  // The doubling draws the source, so a mask is composited first (on a new, white picture).
  return freeAngle(source.HasMask() ? Utility_CopyPicture(source) : source, angle, background,
                   bandRows);
}

namespace {
// The angle as Rotate reads it: a negative one is taken once round the circle.
double turnAngle(double angle) { return angle < 0 ? angle + 360 : angle; }
}  // namespace

int QuarterTurn(double angle) {
  const double a = turnAngle(angle);
  return a == 90 ? 90 : a == 270 ? 270 : 0;
}

fw::Picture Rotate(const fw::Picture& source, double angle, fw::Color background, int mode) {
  (void)mode;
  if (source.IsNull()) return fw::Picture();
  const double a = turnAngle(angle);
  if (a == 0 || a == 360) return source;
  const int W = source.Width(), H = source.Height();
  if (QuarterTurn(a) != 0) {
    fw::Picture dst = detail::NewUnfilledPicture(H, W);
    if (!dst.IsNull()) quarterTurn(source, dst, a == 90);
    return dst;
  }
  if (a == 180) {
    if (source.HasMask()) {
      // The copy is drawn through the mask, then turned.
      fw::Picture copy = Utility_CopyPicture(source);
      Flip(copy, 1, 1);
      return copy;
    }
    fw::Picture dst = detail::NewUnfilledPicture(W, H);
    if (dst.IsNull()) return dst;
    const detail::Rows out(dst);
    ForSlices(H, std::int64_t{W} * H, [&](int y0, int y1) {
      for (int y = y0; y < y1; ++y) {
        const std::uint32_t* s = source.ScanLine(H - 1 - y);
        std::reverse_copy(s, s + W, out[y]);
      }
    });
    return dst;
  }
  return detail::FreeAngleTurn(source, a, background);
}

void Flip(fw::Picture& picture, int horizontal, int vertical) {
  if (picture.IsNull() || (horizontal == 0 && vertical == 0)) return;
  picture.Graphics().SetUseOldRenderer(true);
  const int W = picture.Width(), H = picture.Height();
  const detail::Rows rows(picture);
  const bool h = horizontal == 1, v = vertical == 1;
  if (!v) {
    if (!h) return;
    ForSlices(H, std::int64_t{W} * H, [&](int y0, int y1) {
      for (int y = y0; y < y1; ++y) std::reverse(rows[y], rows[y] + W);
    });
    return;
  }
  // Top to bottom (after left to right when both): rows y and H-1-y trade places, each
  // reversed on the way when both are asked; a middle row only turns round.
  ForSlices((H + 1) / 2, std::int64_t{W} * H, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      std::uint32_t* a = rows[y];
      std::uint32_t* b = rows[H - 1 - y];
      if (a == b) {
        if (h) std::reverse(a, a + W);
      } else if (h) {
        for (int x = 0; x < W; ++x) std::swap(a[x], b[W - 1 - x]);
      } else {
        std::swap_ranges(a, a + W, b);
      }
    }
  });
}

}  // namespace ImageEffects
