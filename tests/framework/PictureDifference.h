// How far apart two pictures are, channel by channel: for pictures that may differ by the few
// levels a lossy store or a different but equivalent scaling leaves, where exact equality is
// not the promise; and a photo-like picture to compare.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>

#include "framework/core/Picture.h"

namespace picdiff {

struct Difference {
  double mean = 0;  // mean absolute difference over every channel of every pixel
  int most = 0;     // the largest difference of one channel
};

// The difference of two pictures of the same size (checked by the caller).
inline Difference Of(const fw::Picture& a, const fw::Picture& b) {
  Difference d;
  if (a.IsNull() || b.IsNull() || a.Width() != b.Width() || a.Height() != b.Height()) {
    d.mean = d.most = 255;
    return d;
  }
  std::int64_t sum = 0;
  for (int y = 0; y < a.Height(); ++y) {
    const std::uint32_t* p = a.ScanLine(y);
    const std::uint32_t* q = b.ScanLine(y);
    for (int x = 0; x < a.Width(); ++x)
      for (int shift = 0; shift < 24; shift += 8) {
        const int e = std::abs(static_cast<int>((p[x] >> shift) & 0xFF) - static_cast<int>((q[x] >> shift) & 0xFF));
        sum += e;
        d.most = std::max(d.most, e);
      }
  }
  d.mean = static_cast<double>(sum) / (3.0 * a.Width() * a.Height());
  return d;
}

// Same size, and no further apart than `mean` on average and `most` anywhere.
inline ::testing::AssertionResult Within(const fw::Picture& a, const fw::Picture& b, double mean, int most) {
  if (a.IsNull() || b.IsNull()) return ::testing::AssertionFailure() << "null picture";
  if (a.Width() != b.Width() || a.Height() != b.Height())
    return ::testing::AssertionFailure() << "sizes " << a.Width() << "x" << a.Height() << " and " << b.Width() << "x"
                                         << b.Height();
  const Difference d = Of(a, b);
  if (d.mean <= mean && d.most <= most)
    return ::testing::AssertionSuccess() << "mean " << d.mean << ", most " << d.most;
  return ::testing::AssertionFailure() << "mean difference " << d.mean << " (at most " << mean << "), largest " << d.most
                                       << " (at most " << most << ")";
}

// What a photo's thumbnail holds: smooth shading, the grain left of a camera's noise once
// shrunk 11 times, fine texture, hard edges (a grid of thin coloured lines) and red text, every
// one of them a hard case for a lossy store or a scaling.
inline fw::Picture PhotoLike(int w, int h, unsigned seed) {
  fw::Picture p(w, h);
  std::mt19937 noise(seed);
  for (int y = 0; y < h; ++y) {
    std::uint32_t* row = p.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      const int n = static_cast<int>(noise() % 6);
      const bool line = x % 45 < 1 || y % 40 < 1;
      const int r = line ? 250 : 60 + x * 120 / w + n;
      const int g = line ? 30 : 40 + y * 150 / h + n;
      const int b = line ? 30 : 100 + static_cast<int>(40 * std::sin(x / 2.5) * std::sin(y / 3.0)) + n;
      row[x] = 0xFF000000u | fw::RGB(r, g, b);
    }
  }
  fw::Graphics g = p.Graphics();
  g.SetForeColor(fw::RGB(255, 0, 0));
  g.SetTextSize(24);
  g.DrawString("Vacances 2009", 20, 60);
  return p;
}

}  // namespace picdiff
