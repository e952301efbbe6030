// Resizing and resampling.
#include <algorithm>
#include <cstring>
#include <vector>

#include "effects/ImageEffects.h"
#include "effects/Internal.h"

namespace ImageEffects {

using detail::ForSlices;
using detail::kOpaque;
using detail::NewPicture;

namespace {

// Sample step and offset of the four-sample average along one axis, from the scale factor v.
void sampling(double v, double& step, double& offset) {
  if (v > 0.5) {
    step = 0.5;
    offset = 0.45;
  } else if (v < 0.5) {
    step = 2.0;
    offset = 0.75;
  } else {
    step = 1.0;
    offset = 0;
  }
}

// The two sample indices of each result position along one axis: int(p) and int(p + step)
// with p = ratio * i - offset. The second is kept inside the source: from 20x enlargements on
// it would fall one past the last pixel.
void samplePairs(int source, int result, std::vector<int>& first, std::vector<int>& second) {
  const double ratio = static_cast<double>(source) / result;
  double step, offset;
  sampling(static_cast<double>(result) / source, step, offset);
  first.resize(static_cast<std::size_t>(result));
  second.resize(static_cast<std::size_t>(result));
  for (int i = 0; i < result; ++i) {
    const double p = ratio * i - offset;
    first[static_cast<std::size_t>(i)] = std::clamp(ToInt(p), 0, source - 1);
    second[static_cast<std::size_t>(i)] = std::clamp(ToInt(p + step), 0, source - 1);
  }
}

// Nearest-pixel resampling: result (x, y) = source (int(x * W/W'), int(y * H/H')).
void nearest(const fw::Picture& src, fw::Picture& dst) {
  const int W = src.Width(), H = src.Height(), w = dst.Width(), h = dst.Height();
  const double rx = static_cast<double>(W) / w, ry = static_cast<double>(H) / h;
  std::vector<int> col(static_cast<std::size_t>(w));
  for (int x = 0; x < w; ++x) col[static_cast<std::size_t>(x)] = std::min(ToInt(x * rx), W - 1);
  const detail::Rows out(dst);
  ForSlices(h, std::int64_t{w} * h, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      const std::uint32_t* s = src.ScanLine(std::min(ToInt(y * ry), H - 1));
      std::uint32_t* d = out[y];
      for (int x = 0; x < w; ++x) d[x] = s[col[static_cast<std::size_t>(x)]];
    }
  });
}

// Row sampling: result row i is source row int((H / H') * i) scaled to the result's width.
// One scaled draw of the gathered rows gives the same pixels as one draw per row: the layer's
// rule keeps rows apart when the height does not change.
void rowSampling(const fw::Picture& src, fw::Picture& dst) {
  const int W = src.Width(), H = src.Height(), h = dst.Height();
  const double ry = static_cast<double>(H) / h;
  if (dst.Width() >= W) {
    // Widening rows (only when the method is forced): one draw per row, as described.
    for (int i = 0; i < h; ++i)
      dst.Graphics().DrawPicture(src, 0, i, dst.Width(), 1, 0, ToInt(ry * i), W, 1);
    return;
  }
  fw::Picture rows(W, h);
  if (rows.IsNull()) return;
  for (int i = 0; i < h; ++i) {
    const int r = ToInt(ry * i);
    if (r < 0 || r >= H) continue;  // a row outside the source draws nothing
    std::memcpy(rows.ScanLine(i), src.ScanLine(r), static_cast<std::size_t>(W) * 4);
  }
  dst.Graphics().DrawPicture(rows, 0, 0, dst.Width(), h, 0, 0, W, h);
}

fw::Picture scaledDraw(const fw::Picture& src, int w, int h) {
  fw::Picture p = detail::NewPictureToCover(w, h, src);
  if (!p.IsNull())
    p.Graphics().DrawPicture(src, 0, 0, w, h, 0, 0, src.Width(), src.Height());
  return p;
}

// The channel-wise average of four pixels, truncated. Red and blue side by side, green alone:
// four 8-bit values sum to at most 10 bits, so the lanes never carry into each other, and >> 2
// is the truncating division by 4.
inline std::uint32_t average4(std::uint32_t p0, std::uint32_t p1, std::uint32_t p2, std::uint32_t p3) {
  const std::uint32_t rb = ((p0 & 0xFF00FFu) + (p1 & 0xFF00FFu) + (p2 & 0xFF00FFu) + (p3 & 0xFF00FFu)) >> 2;
  const std::uint32_t g = ((p0 & 0xFF00u) + (p1 & 0xFF00u) + (p2 & 0xFF00u) + (p3 & 0xFF00u)) >> 2;
  return kOpaque | (rb & 0xFF00FFu) | (g & 0xFF00u);
}

// Rows [i0, i1) and columns [j0, j1) of the four-sample average at width x height of `source`
// turned by `turn` (0, or the quarter turn 90 or 270), written at out[i - i0 + oy][j - j0 + ox].
// A turn reads each sample where the turn would have put it, so the pixels are those of scaling
// the turned picture, which is never made.
void scaleRegion(const fw::Picture& source, int turn, int width, int height, int i0, int i1, int j0, int j1,
                 const detail::Rows& out, int ox, int oy) {
  const int W = source.Width(), H = source.Height();
  std::vector<int> c0, c1, r0, r1;
  samplePairs(turn != 0 ? H : W, width, c0, c1);
  samplePairs(turn != 0 ? W : H, height, r0, r1);
  const int rows = i1 - i0;
  if (turn == 0) {
    ForSlices(rows, std::int64_t{j1 - j0} * rows, [&](int s0, int s1) {
      for (int i = i0 + s0; i < i0 + s1; ++i) {
        const std::uint32_t* a = source.ScanLine(r0[static_cast<std::size_t>(i)]);
        const std::uint32_t* b = source.ScanLine(r1[static_cast<std::size_t>(i)]);
        std::uint32_t* d = out[i - i0 + oy] + ox;
        for (int j = j0; j < j1; ++j) {
          const int x0 = c0[static_cast<std::size_t>(j)], x1 = c1[static_cast<std::size_t>(j)];
          d[j - j0] = average4(a[x0], a[x1], b[x0], b[x1]);
        }
      }
    });
    return;
  }
  // Turned clockwise, column X of the turned picture is source row H - 1 - X and its row Y is
  // source column Y; counter-clockwise, column X is source row X and row Y source column W - 1 - Y.
  // A result row reads two source columns down the rows its columns name: those rows are taken
  // once, and the rows of a slice go down the same columns, which stay in cache.
  auto sourceRow = [&](int X) { return source.ScanLine(turn == 90 ? H - 1 - X : X); };
  auto sourceColumn = [&](int Y) { return turn == 90 ? Y : W - 1 - Y; };
  std::vector<const std::uint32_t*> a(static_cast<std::size_t>(j1 - j0)), b(a.size());
  for (int j = j0; j < j1; ++j) {
    a[static_cast<std::size_t>(j - j0)] = sourceRow(c0[static_cast<std::size_t>(j)]);
    b[static_cast<std::size_t>(j - j0)] = sourceRow(c1[static_cast<std::size_t>(j)]);
  }
  ForSlices(rows, std::int64_t{j1 - j0} * rows, [&](int s0, int s1) {
    for (int i = i0 + s0; i < i0 + s1; ++i) {
      const int x0 = sourceColumn(r0[static_cast<std::size_t>(i)]);
      const int x1 = sourceColumn(r1[static_cast<std::size_t>(i)]);
      std::uint32_t* d = out[i - i0 + oy] + ox;
      for (std::size_t k = 0; k < a.size(); ++k) d[k] = average4(a[k][x0], b[k][x0], a[k][x1], b[k][x1]);
    }
  });
}

}  // namespace

fw::Picture ScalePicture(const fw::Picture& source, int width, int height) {
  return ScalePicture(source, width, height, 0.0);
}

fw::Picture ScalePicture(const fw::Picture& source, int width, int height, double angle) {
  if (source.IsNull()) return fw::Picture();
  fw::Picture result = detail::NewUnfilledPicture(width, height);
  if (result.IsNull()) return result;
  scaleRegion(source, QuarterTurn(angle), width, height, 0, height, 0, width, detail::Rows(result), 0, 0);
  return result;
}

namespace {
// The part [first, last) of a scaled side of `size` placed at `at` on a side of `room` that lands
// inside, in 64 bits (positions may be far off); empty when none does.
void insidePart(int size, int room, int at, std::int64_t& first, std::int64_t& last) {
  first = std::max<std::int64_t>(0, -std::int64_t{at});
  last = std::min<std::int64_t>(size, std::int64_t{room} - at);
}
}  // namespace

void ScalePictureInto(const fw::Picture& source, int width, int height, fw::Picture& destination, int x, int y) {
  ScalePictureInto(source, width, height, destination, x, y, 0.0);
}

void ScalePictureInto(const fw::Picture& source, int width, int height, fw::Picture& destination, int x, int y,
                      double angle) {
  if (source.IsNull() || destination.IsNull() || width < 1 || height < 1) return;
  std::int64_t i0, i1, j0, j1;
  insidePart(height, destination.Height(), y, i0, i1);
  insidePart(width, destination.Width(), x, j0, j1);
  if (i0 >= i1 || j0 >= j1) return;
  scaleRegion(source, QuarterTurn(angle), width, height, static_cast<int>(i0), static_cast<int>(i1),
              static_cast<int>(j0), static_cast<int>(j1), detail::Rows(destination), static_cast<int>(x + j0),
              static_cast<int>(y + i0));
}

void ScalePictureIntoRows(int sourceHeight, int height, int destinationHeight, int y, int& first, int& count) {
  first = count = 0;
  if (sourceHeight < 1 || height < 1) return;
  std::int64_t i0, i1;
  insidePart(height, destinationHeight, y, i0, i1);
  if (i0 >= i1) return;
  std::vector<int> r0, r1;
  samplePairs(sourceHeight, height, r0, r1);
  int last = 0;
  first = sourceHeight;
  for (std::int64_t i = i0; i < i1; ++i) {
    first = std::min({first, r0[static_cast<std::size_t>(i)], r1[static_cast<std::size_t>(i)]});
    last = std::max({last, r0[static_cast<std::size_t>(i)], r1[static_cast<std::size_t>(i)]});
  }
  count = last - first + 1;
}

fw::Picture Resize(const fw::Picture& source, double percent, int method, bool keep) {
  (void)keep;
  if (source.IsNull() || percent == 100) return source;
  const double f = percent / 100;
  const double A = source.Width() * f, B = source.Height() * f;
  if (A == 0 || B == 0) return source;
  if (method == 1) method = f < 0.11 ? 4 : (f < 0.5 ? 3 : 0);
  // Nearest pixel writes every pixel; the draws cover the result unless drawn through a mask.
  fw::Picture result = method == 4 ? detail::NewUnfilledPicture(ToInt(A), ToInt(B))
                                   : detail::NewPictureToCover(ToInt(A), ToInt(B), source);
  if (result.IsNull()) return source;
  if (method == 4) {
    nearest(source, result);
  } else if (method == 3) {
    rowSampling(source, result);
  } else {
    result.Graphics().DrawPicture(source, 0, 0, result.Width(), result.Height(), 0, 0,
                                  source.Width(), source.Height());
  }
  return result;
}

fw::Picture Resize(const fw::Picture& source, double percent) {
  return Resize(source, percent, 0, false);
}

fw::Picture Resize(const fw::Picture& source, int width, int height, int mode) {
  if (source.IsNull()) return fw::Picture();
  int f = width, g = height;
  if (mode == 2) {
    f = source.Width();
    g = source.Height();
    // Each step lands one side on its bound (or a pixel under it), so a picture settles in
    // two or three steps; the count only guards against odd negative bounds.
    for (int steps = 0; (width < f || height < g) && steps < 64; ++steps) {
      const double k = width < f ? static_cast<double>(width) / f
                                 : static_cast<double>(height) / g;
      f = ToInt(f * k);
      g = ToInt(g * k);
    }
  }
  if (f == 0 && g == 0) return source;
  fw::Picture result = scaledDraw(source, f, g);
  return result.IsNull() ? source : result;
}

}  // namespace ImageEffects
