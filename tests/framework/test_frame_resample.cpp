// The resizing of a built movie's frames from the size they are drawn at to the size they are
// stored at: a plain colour stays that colour, and a shape keeps its place and its proportions,
// in each YUV 4:2:0 plane, whether a side shrinks or grows, even or odd.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/movie/FFmpeg.h"
#include "framework/movie/FrameResample.h"
#include "movie_testing.h"

namespace {

using fw::moviedetail::FramePtr;
using fw::moviedetail::FrameResampler;

using movietest::Resampled;
using movietest::YuvFrame;

struct Resize {
  int w, h, storedW, storedH;
};

std::string Name(const testing::TestParamInfo<Resize>& info) {
  const Resize& s = info.param;
  return std::to_string(s.w) + "x" + std::to_string(s.h) + "_to_" + std::to_string(s.storedW) + "x" +
         std::to_string(s.storedH);
}

class FrameResample : public testing::TestWithParam<Resize> {};

// The start-up frame at 4:3 and 16:9, NTSC at 4:3 (a side that grows), the square frame at
// 4:3, HD scaled down by more than two, both sides changed, odd sizes, and a shrink so steep
// that each stored sample takes many.
INSTANTIATE_TEST_SUITE_P(Sizes, FrameResample,
                         testing::Values(Resize{768, 576, 720, 576}, Resize{1024, 576, 720, 576},
                                         Resize{640, 480, 720, 480}, Resize{1334, 1000, 1000, 1000},
                                         Resize{1920, 1080, 720, 405}, Resize{161, 121, 200, 90},
                                         Resize{33, 17, 20, 31}, Resize{1900, 40, 300, 77}),
                         Name);

// Every stored sample is a mix of input samples whose shares are whole numbers adding up to one
// exactly, none negative, all read from inside the plane.
TEST_P(FrameResample, EachSampleMixesSamplesOfThePlaneWithSharesAddingUpToOne) {
  const Resize s = GetParam();
  struct Side {
    int in, out, num, den;
  };
  for (const Side side : {Side{s.w, s.storedW, s.w, s.storedW}, Side{(s.w + 1) / 2, (s.storedW + 1) / 2, s.w, s.storedW},
                          Side{s.h, s.storedH, s.h, s.storedH},
                          Side{(s.h + 1) / 2, (s.storedH + 1) / 2, s.h, s.storedH}}) {
    if (side.num == side.den) continue;
    SCOPED_TRACE(std::to_string(side.in) + " to " + std::to_string(side.out));
    const FrameResampler::Axis a = FrameResampler::MakeAxis(side.in, side.out, side.num, side.den);
    ASSERT_EQ(a.first.size(), static_cast<std::size_t>(side.out));
    ASSERT_EQ(a.weights.size(), static_cast<std::size_t>(side.out) * static_cast<std::size_t>(a.taps));
    for (int i = 0; i < side.out; ++i) {
      EXPECT_GE(a.first[static_cast<std::size_t>(i)], 0) << i;
      EXPECT_LE(a.first[static_cast<std::size_t>(i)] + a.taps, side.in) << i;
      int sum = 0;
      for (int k = 0; k < a.taps; ++k) {
        const int w = a.weights[static_cast<std::size_t>(i * a.taps + k)];
        EXPECT_GE(w, 0) << i;
        sum += w;
      }
      EXPECT_EQ(sum, 1 << 14) << i;
    }
  }
}

// A plain colour comes out that colour, to the level, whatever lies past the rows' ends.
TEST_P(FrameResample, APlainColourStaysThatColour) {
  const Resize s = GetParam();
  const int levels[3] = {203, 17, 250};
  const FramePtr src = YuvFrame(s.w, s.h, [&](int p, int, int) { return levels[p]; }, 0);
  const FramePtr dirty = YuvFrame(s.w, s.h, [&](int p, int, int) { return levels[p]; }, 255);
  const FramePtr out = Resampled(*src, s.storedW, s.storedH);
  const std::vector<std::string> planes = movietest::Planes(*out);
  ASSERT_EQ(planes.size(), 3u);
  for (int p = 0; p < 3; ++p) {
    const std::size_t pw = static_cast<std::size_t>(p ? (s.storedW + 1) / 2 : s.storedW);
    const std::size_t ph = static_cast<std::size_t>(p ? (s.storedH + 1) / 2 : s.storedH);
    EXPECT_EQ(planes[static_cast<std::size_t>(p)], std::string(pw * ph, static_cast<char>(levels[p]))) << "plane " << p;
  }
  EXPECT_EQ(movietest::Planes(*Resampled(*dirty, s.storedW, s.storedH)), planes);
}

// A bright disc off the centre, on a dark ground, in every plane: stored, its centre lies where
// the resize takes the drawn one, and its area is the drawn one's scaled by both ratios. An
// output shifted by a sample, mirrored, or a plane mixed with another would move or grow it.
TEST_P(FrameResample, ADiscKeepsItsPlaceAndItsProportions) {
  const Resize s = GetParam();
  // In the drawn frame's pixels, the top-left corner at 0, 0.
  const double cx = 0.37 * s.w, cy = 0.58 * s.h, r = 0.3 * std::min(s.w, s.h);
  const int lo[3] = {30, 90, 200}, hi[3] = {220, 160, 40};
  // Each sample at its centre: two pixels across in the chroma planes.
  const FramePtr src = YuvFrame(s.w, s.h, [&](int p, int x, int y) {
    const double sub = p ? 2.0 : 1.0, dx = sub * (x + 0.5) - cx, dy = sub * (y + 0.5) - cy;
    return dx * dx + dy * dy < r * r ? hi[p] : lo[p];
  });
  const FramePtr out = Resampled(*src, s.storedW, s.storedH);
  const double sx = static_cast<double>(s.storedW) / s.w, sy = static_cast<double>(s.storedH) / s.h;
  for (int p = 0; p < 3; ++p) {
    SCOPED_TRACE("plane " + std::to_string(p));
    const int sub = p ? 2 : 1;
    // How much of each sample is disc, from its level, summed into the disc's area and centre.
    auto measure = [&](const AVFrame& f, double& area, double& mx, double& my) {
      const int pw = p ? (f.width + 1) / 2 : f.width, ph = p ? (f.height + 1) / 2 : f.height;
      area = mx = my = 0;
      for (int y = 0; y < ph; ++y)
        for (int x = 0; x < pw; ++x) {
          const double v = f.data[p][static_cast<std::ptrdiff_t>(y) * f.linesize[p] + x];
          const double share = (v - lo[p]) / (hi[p] - lo[p]) * sub * sub;
          area += share;
          mx += share * sub * (x + 0.5);
          my += share * sub * (y + 0.5);
        }
      mx /= area;
      my /= area;
    };
    double areaIn, xIn, yIn, areaOut, xOut, yOut;
    measure(*src, areaIn, xIn, yIn);
    measure(*out, areaOut, xOut, yOut);
    EXPECT_NEAR(areaOut, areaIn * sx * sy, areaIn * sx * sy * 0.01);
    // Within a quarter of a stored sample of the plane.
    EXPECT_NEAR(xOut, xIn * sx, 0.25 * sub);
    EXPECT_NEAR(yOut, yIn * sy, 0.25 * sub);
  }
}

}  // namespace
