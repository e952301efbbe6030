// Fill, copy, frame, crop and placement.
#include <algorithm>
#include <cmath>
#include <limits>

#include "effects/ImageEffects.h"
#include "effects/Internal.h"

namespace ImageEffects {

int ToInt(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int>::min();
  return static_cast<int>(v);  // the conversion truncates toward zero
}

namespace detail {

namespace {
fw::Picture newPicture(std::int64_t width, std::int64_t height, bool filled) {
  if (width < 1 || height < 1 || width > fw::kMaxPictureSide || height > fw::kMaxPictureSide)
    return fw::Picture();
  const int w = static_cast<int>(width), h = static_cast<int>(height);
  fw::Picture p = filled ? fw::Picture(w, h) : fw::Picture::Unfilled(w, h);
  if (!p.IsNull()) p.Graphics().SetUseOldRenderer(true);
  return p;
}
}  // namespace

fw::Picture NewPicture(std::int64_t width, std::int64_t height) { return newPicture(width, height, true); }

fw::Picture NewUnfilledPicture(std::int64_t width, std::int64_t height) {
  return newPicture(width, height, false);
}

fw::Picture NewPictureToCover(std::int64_t width, std::int64_t height, const fw::Picture& source) {
  return newPicture(width, height, source.HasMask());
}

int ClampCoordinate(std::int64_t v) {
  constexpr std::int64_t kFar = std::int64_t{1} << 30;
  return static_cast<int>(std::clamp(v, -kFar, kFar));
}

void DrawOwnSize(const fw::Picture& destination, const fw::Picture& source, std::int64_t x,
                 std::int64_t y) {
  if (destination.IsNull() || source.IsNull()) return;
  destination.Graphics().DrawPicture(source, ClampCoordinate(x), ClampCoordinate(y));
}

}  // namespace detail

using detail::DrawOwnSize;
using detail::NewPicture;

fw::Picture Generator_Basic(int width, int height, fw::Color colour) {
  fw::Picture p = detail::NewUnfilledPicture(width, height);
  if (p.IsNull()) return p;
  fw::Graphics g = p.Graphics();
  g.SetForeColor(colour);
  g.FillRect(0, 0, p.Width(), p.Height());
  return p;
}

fw::Picture Generator_BasicAround(int width, int height, fw::Color colour, int x, int y, int w, int h) {
  fw::Picture p = detail::NewUnfilledPicture(width, height);
  if (p.IsNull()) return p;
  fw::Graphics g = p.Graphics();
  g.SetForeColor(colour);
  // The hole, clipped (in 64 bits: it may lie far outside); the four bands around it.
  const std::int64_t x0 = std::clamp<std::int64_t>(x, 0, width), y0 = std::clamp<std::int64_t>(y, 0, height);
  const std::int64_t x1 = std::clamp<std::int64_t>(std::int64_t{x} + std::max(w, 0), x0, width);
  const std::int64_t y1 = std::clamp<std::int64_t>(std::int64_t{y} + std::max(h, 0), y0, height);
  const int X0 = static_cast<int>(x0), Y0 = static_cast<int>(y0), X1 = static_cast<int>(x1), Y1 = static_cast<int>(y1);
  g.FillRect(0, 0, width, Y0);
  g.FillRect(0, Y1, width, height - Y1);
  g.FillRect(0, Y0, X0, Y1 - Y0);
  g.FillRect(X1, Y0, width - X1, Y1 - Y0);
  return p;
}

fw::Picture Utility_CopyPicture(const fw::Picture& source) {
  if (source.IsNull()) return fw::Picture();
  fw::Picture p = detail::NewPictureToCover(source.Width(), source.Height(), source);
  DrawOwnSize(p, source, 0, 0);
  return p;
}

fw::Picture Frame(const fw::Picture& source, int thickness, fw::Color colour) {
  // A negative thickness would ask for bands of negative size around a smaller picture; like
  // 0 it means no frame.
  if (source.IsNull() || thickness <= 0) return source;
  const std::int64_t t = thickness;
  fw::Picture p = detail::NewPictureToCover(source.Width() + 2 * t, source.Height() + 2 * t, source);
  if (p.IsNull()) return p;
  const int w = p.Width(), h = p.Height(), b = thickness;
  fw::Graphics g = p.Graphics();
  g.SetForeColor(colour);
  g.FillRect(0, 0, w, b);
  g.FillRect(0, h - b, w, b);
  g.FillRect(0, b, b, h - 2 * b);
  g.FillRect(w - b, b, b, h - 2 * b);
  DrawOwnSize(p, source, b, b);
  return p;
}

fw::Picture Crop(const fw::Picture& source, double left, double top, double right,
                 double bottom) {
  if (source.IsNull()) return fw::Picture();
  const int W = source.Width(), H = source.Height();
  // The percentages are divided first: W * (l / 100) can differ from W * l / 100 in the
  // last bit, and the truncation that follows would show it.
  const std::int64_t L = ToInt(W * (left / 100)), R = ToInt(W * (right / 100));
  const std::int64_t T = ToInt(H * (top / 100)), B = ToInt(H * (bottom / 100));
  // Negative margins leave white bands around the source.
  fw::Picture p = L < 0 || R < 0 || T < 0 || B < 0 ? NewPicture(W - (L + R), H - (T + B))
                                                   : detail::NewPictureToCover(W - (L + R), H - (T + B), source);
  DrawOwnSize(p, source, -L, -T);
  return p;
}

fw::Picture CropAlign(const fw::Picture& source, int width, int height, double offsetX,
                      double offsetY, int mode, fw::Color background) {
  (void)offsetX;
  (void)offsetY;
  if (source.IsNull()) return fw::Picture();
  const int W = source.Width(), H = source.Height();
  int w = width < 1 ? W : width;
  int h = height < 1 ? H : height;
  if (mode == 0) {
    if (W <= w && H <= h) return source;
    w = std::min(w, W);
    h = std::min(h, H);
  }
  // Padded, the background covers it first; cut, the source covers it.
  fw::Picture p = W < w || H < h ? detail::NewUnfilledPicture(w, h) : detail::NewPictureToCover(w, h, source);
  if (p.IsNull()) return p;
  if (W < w || H < h) {
    p.Graphics().SetForeColor(background);
    p.Graphics().FillRect(0, 0, w, h);
  }
  // Each half is divided on its own: w\2 - W\2, not (w - W)\2.
  DrawOwnSize(p, source, w / 2 - W / 2, h / 2 - H / 2);
  return p;
}

void DrawPicture(fw::Picture& destination, const fw::Picture& source, double x, double y,
                 double width, double height, int mode) {
  (void)mode;
  if (destination.IsNull() || source.IsNull()) return;
  destination.Graphics().SetUseOldRenderer(true);
  const int W = source.Width(), H = source.Height();
  if (!(width > 0)) width = W;
  if (!(height > 0)) height = H;
  constexpr int kLargest = 1 << 30;  // far beyond any picture; keeps x + w within 32 bits
  const int w = std::min(ToInt(width), kLargest), h = std::min(ToInt(height), kLargest);
  destination.Graphics().DrawPicture(source, detail::ClampCoordinate(ToInt(x)),
                                     detail::ClampCoordinate(ToInt(y)), w, h, 0, 0, W, H);
}

}  // namespace ImageEffects
