// Helpers shared by the picture operations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "framework/core/Picture.h"

namespace ImageEffects::detail {

constexpr std::uint32_t kOpaque = 0xFF000000u;

// A new white picture switched to the older renderer, as every picture this module makes;
// null when a side is below 1 or the size is beyond the picture limits (64-bit sizes, so that
// sums like W + 2t cannot wrap around into a valid size).
fw::Picture NewPicture(std::int64_t width, std::int64_t height);
// The same without the white: for an operation that writes every pixel of it itself.
fw::Picture NewUnfilledPicture(std::int64_t width, std::int64_t height);
// A picture for `source` to be drawn into at its own size, covering it: unfilled unless the
// source has a mask (drawn through it, the source is composited over the white).
fw::Picture NewPictureToCover(std::int64_t width, std::int64_t height, const fw::Picture& source);

// Draws `source` at its own size at (x, y) in `destination`. Positions far outside draw
// nothing, whatever their size, so they are limited before they reach 32-bit arithmetic.
void DrawOwnSize(const fw::Picture& destination, const fw::Picture& source, std::int64_t x,
                 std::int64_t y);

// Clamps to a range where sums of a coordinate and a picture side stay in 32 bits.
int ClampCoordinate(std::int64_t v);

// Row addresses of a picture, taken once on the calling thread: reaching a row of a picture
// for writing may first unshare its pixels, which must not happen on several threads at once.
struct Rows {
  explicit Rows(fw::Picture& p)
      : base(p.ScanLine(0)), stride(p.Height() > 1 ? p.ScanLine(1) - p.ScanLine(0) : 0) {}
  std::uint32_t* operator[](int y) const { return base + stride * y; }
  std::uint32_t* base;
  std::ptrdiff_t stride;
};

// Runs fn(first, last) over contiguous slices of [0, count) covering it exactly, on the
// layer's worker threads when the work (`pixels`) is large enough to gain from it, else once
// on this thread. Every slice is done before it returns; slices must not write what another
// reads.
void ForSlices(int count, std::int64_t pixels, const std::function<void(int, int)>& fn);
// Runs fn(0) .. fn(n - 1) on the layer's worker threads and this one; all done on return.
void ForEachSlice(int n, const std::function<void(int)>& fn);
// The least work, in pixels, worth a slice of its own (tests lower it to split small pictures).
std::int64_t& PixelsPerSlice();
// The threads slices are counted for: 0, the layer's; tests set more, so that a picture is
// split as it would be on a larger machine whatever this one has.
int& SliceThreads();
// How many slices ForSlices would use.
int SliceCount(int count, std::int64_t pixels);

// A turn by any angle other than a multiple of 90 degrees, building the canvas `bandRows`
// rows at a time (0: a height chosen for the canvas width).
fw::Picture FreeAngleTurn(const fw::Picture& source, double angle, fw::Color background,
                          int bandRows = 0);

// The inner radius of the two-scale blur: int(r - round(0.4 r)), halves rounded away from 0.
int TwoScaleRadius(double radius);

// The margin around a soft title shadow of this size (2 and more): int((s - 1) * 3.3).
int ShadowMargin(int shadowSize);

// Where a title block maxW wide and th high, with ascent asc, goes on a W x H picture at
// x, y percent: x0 is the left edge of its widest line, y0 the baseline of its first line.
void TitleOrigin(int W, int H, int maxW, double th, double asc, double x, double y, int& x0,
                 int& y0);

}  // namespace ImageEffects::detail
