// Pictures and comparisons shared by the picture-operation tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <sstream>
#include <vector>

#include "framework/core/Picture.h"

namespace fixtures {

inline fw::Color px(const fw::Picture& p, int x, int y) { return p.RGBSurface().Pixel(x, y); }

inline fw::Picture solid(int w, int h, fw::Color c) {
  fw::Picture p(w, h);
  p.Graphics().SetForeColor(c);
  p.Graphics().FillRect(0, 0, w, h);
  return p;
}

// Every pixel differs from its neighbours in a way that shows offsets: red follows x, green
// follows y, blue mixes both.
inline fw::Color gradientColour(int x, int y) {
  return fw::RGB(x * 7 + 3, y * 11 + 5, x * 3 + y * 5);
}

inline fw::Picture gradient(int w, int h) {
  fw::Picture p(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.RGBSurface().SetPixel(x, y, gradientColour(x, y));
  return p;
}

inline fw::Picture randomPicture(int w, int h, std::mt19937& rng) {
  fw::Picture p(w, h);
  for (int y = 0; y < h; ++y) {
    std::uint32_t* row = p.ScanLine(y);
    for (int x = 0; x < w; ++x) row[x] = 0xFF000000u | (rng() & 0xFFFFFFu);
  }
  return p;
}

// A smoother random picture (blocks of a few pixels), closer to photos than noise.
inline fw::Picture blotchyPicture(int w, int h, std::mt19937& rng) {
  fw::Picture p(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint32_t seed = static_cast<std::uint32_t>((x / 3) * 7919 + (y / 4) * 104729);
      p.ScanLine(y)[x] = 0xFF000000u | ((seed * 2654435761u + rng() % 8) & 0xFFFFFFu);
    }
  return p;
}

inline std::vector<std::uint32_t> pixels(const fw::Picture& p) {
  std::vector<std::uint32_t> v;
  for (int y = 0; y < p.Height(); ++y) v.insert(v.end(), p.ScanLine(y), p.ScanLine(y) + p.Width());
  return v;
}

inline fw::Picture copyOf(const fw::Picture& p) {
  fw::Picture c(p.Width(), p.Height());
  c.Graphics().DrawPicture(p, 0, 0);
  return c;
}

// Same size and the same stored pixels (top byte included); names the first difference.
inline ::testing::AssertionResult samePixels(const fw::Picture& a, const fw::Picture& b) {
  if (a.IsNull() || b.IsNull()) return ::testing::AssertionFailure() << "null picture";
  if (a.Width() != b.Width() || a.Height() != b.Height())
    return ::testing::AssertionFailure() << "sizes " << a.Width() << "x" << a.Height() << " and "
                                         << b.Width() << "x" << b.Height();
  int diffs = 0;
  std::ostringstream first;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.ScanLine(y)[x] != b.ScanLine(y)[x] && diffs++ == 0)
        first << std::hex << "at (" << std::dec << x << "," << y << ") " << std::hex
              << a.ScanLine(y)[x] << " vs " << b.ScanLine(y)[x];
  if (diffs) return ::testing::AssertionFailure() << diffs << " pixels differ, first " << first.str();
  return ::testing::AssertionSuccess();
}

}  // namespace fixtures
