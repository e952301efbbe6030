// Slow, straightforward readings of the picture operations, pixel by pixel or draw by draw
// through the drawing layer, to hold the fast paths against.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "effects/ImageEffects.h"
#include "effects/Fixtures.h"

namespace references {

using namespace fixtures;
namespace IE = ImageEffects;

// The straightforward reading: four samples per pixel through the per-pixel access, the
// sample columns int(rx*j - o) and int(rx*j - o + s), the second kept on the last column.
inline fw::Picture referenceScale(const fw::Picture& src, int w, int h) {
  const int W = src.Width(), H = src.Height();
  fw::Picture out(w, h);
  const double rx = static_cast<double>(W) / w, ry = static_cast<double>(H) / h;
  auto pick = [](double v, double& s, double& o) {
    if (v > 0.5) { s = 0.5; o = 0.45; } else if (v < 0.5) { s = 2.0; o = 0.75; } else { s = 1.0; o = 0; }
  };
  double sx, ox, sy, oy;
  pick(static_cast<double>(w) / W, sx, ox);
  pick(static_cast<double>(h) / H, sy, oy);
  fw::RGBSurface in = src.RGBSurface(), o = out.RGBSurface();
  for (int i = 0; i < h; ++i) {
    const double y = ry * i - oy;
    const int y0 = static_cast<int>(y), y1 = std::min(static_cast<int>(y + sy), H - 1);
    for (int j = 0; j < w; ++j) {
      const double x = rx * j - ox;
      const int x0 = static_cast<int>(x), x1 = std::min(static_cast<int>(x + sx), W - 1);
      const fw::Color p[4] = {in.Pixel(x0, y0), in.Pixel(x1, y0), in.Pixel(x0, y1), in.Pixel(x1, y1)};
      int r = 0, g = 0, b = 0;
      for (fw::Color c : p) {
        r += fw::Red(c);
        g += fw::Green(c);
        b += fw::Blue(c);
      }
      o.SetPixel(j, i, fw::RGB(r / 4, g / 4, b / 4));
    }
  }
  return out;
}

inline fw::Picture referenceNearest(const fw::Picture& src, int w, int h) {
  fw::Picture out(w, h);
  const double rx = static_cast<double>(src.Width()) / w, ry = static_cast<double>(src.Height()) / h;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      out.RGBSurface().SetPixel(x, y, src.RGBSurface().Pixel(static_cast<int>(x * rx), static_cast<int>(y * ry)));
  return out;
}

// Row sampling as described: one scaled draw per result row.
inline fw::Picture referenceRows(const fw::Picture& src, double percent) {
  const double f = percent / 100, A = src.Width() * f, B = src.Height() * f;
  fw::Picture out(static_cast<int>(A), static_cast<int>(B));
  const int H2 = out.Height();
  for (int i = 0; i <= B; ++i)
    out.Graphics().DrawPicture(src, 0, i, static_cast<int>(A), 1, 0,
                               static_cast<int>(static_cast<double>(src.Height()) / H2 * i),
                               src.Width(), 1);
  return out;
}

inline fw::Picture referenceScaledDraw(const fw::Picture& src, int w, int h) {
  fw::Picture out(w, h);
  out.Graphics().DrawPicture(src, 0, 0, w, h, 0, 0, src.Width(), src.Height());
  return out;
}

// The straightforward free-angle turn: the doubled source held whole (pixel replication),
// the whole canvas, per-pixel writes that ignore positions outside, and a scaled draw of the
// canvas to half size.
inline fw::Picture referenceFreeAngle(const fw::Picture& src, double a, fw::Color bg) {
  const int W = src.Width(), H = src.Height();
  fw::Picture doubled(2 * W, 2 * H);
  for (int y = 0; y < 2 * H; ++y)
    for (int x = 0; x < 2 * W; ++x)
      doubled.RGBSurface().SetPixel(x, y, src.RGBSurface().Pixel(x / 2, y / 2));
  const int W2 = doubled.Width(), H2 = doubled.Height();
  const double u = a / 57.29578;
  const int R = W2 / 2, S = H2 / 2;
  const double d = std::sqrt(static_cast<double>(std::int64_t{R} * R + std::int64_t{S} * S));
  const double phi = std::atan(static_cast<double>(S) / R);
  const int Hc = static_cast<int>(2 * std::max(std::fabs(std::sin(u + phi)), std::fabs(std::sin(phi - u))) * d + 2);
  const int Wc = static_cast<int>(2 * std::max(std::fabs(std::cos(u + phi)), std::fabs(std::cos(phi - u))) * d + 2);
  fw::Picture canvas(Wc, Hc);
  if (bg != 0xFFFFFF) {
    canvas.Graphics().SetForeColor(bg);
    canvas.Graphics().FillRect(0, 0, Wc, Hc);
  }
  const double t = (360 - a) / 57.29578, st = std::sin(t), ct = std::cos(t);
  const int Cx = Wc / 2, Cy = Hc / 2;
  fw::RGBSurface in = doubled.RGBSurface(), out = canvas.RGBSurface();
  for (int y = 0; y < H2; ++y) {
    const double rowY = ct * (y - S) + Cy, rowX = st * (y - S) + Cx;
    for (int x = 0; x < W2; ++x) {
      const fw::Color c = in.Pixel(x, y);
      const int xp = static_cast<int>(ct * (x - R) + rowX);
      const int yp = static_cast<int>(rowY - st * (x - R));
      out.SetPixel(xp, yp, c);
      out.SetPixel(xp, yp + 1, c);
    }
  }
  fw::Picture result(Wc / 2, Hc / 2);
  result.Graphics().DrawPicture(canvas, 0, 0, Wc / 2, Hc / 2, 0, 0, Wc, Hc);
  return result;
}

// The mirror read pixel by pixel.
inline fw::Picture referenceFlip(const fw::Picture& src, int h, int v) {
  const int W = src.Width(), H = src.Height();
  fw::Picture out(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      out.RGBSurface().SetPixel(x, y, src.RGBSurface().Pixel(h == 1 ? W - 1 - x : x, v == 1 ? H - 1 - y : y));
  return out;
}

// The straightforward reading: a layer whose mask is grey 127, refreshed from the work picture
// and drawn back onto it at each diagonal offset by the layer's masked draw; the two-scale
// form through the resizes.
inline fw::Picture referenceBlur(const fw::Picture& src, double radius, int type) {
  const int W = src.Width(), H = src.Height();
  fw::Picture work(W, H);
  work.Graphics().DrawPicture(src, 0, 0);
  if (type == 1 && radius > 1) {
    const int k = static_cast<int>(radius - std::round(radius * 0.4));
    work = IE::Resize(work, 50.0);
    work = referenceBlur(work, k, 0);
    work = IE::Resize(work, W, H, 0);
    return referenceBlur(work, 1, 0);
  }
  fw::Picture layer(W, H);
  fw::Picture mask = layer.Mask();
  mask.Graphics().SetForeColor(fw::RGB(127, 127, 127));
  mask.Graphics().FillRect(0, 0, W, H);
  for (int n = static_cast<int>(std::fabs(radius)); n >= 1; --n) {
    const int offsets[4][2] = {{-n, -n}, {-n, n}, {n, n}, {n, -n}};
    for (const auto& o : offsets) {
      layer.Graphics().DrawPicture(work, 0, 0);
      work.Graphics().DrawPicture(layer, o[0], o[1]);
    }
  }
  return work;
}

// Applies a table the straightforward way: the layer's Transform.
inline fw::Picture referenceTable(const fw::Picture& src, const std::array<int, 256>& table) {
  fw::Picture p = copyOf(src);
  p.RGBSurface().Transform(table);
  return p;
}

}  // namespace references
