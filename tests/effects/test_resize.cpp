#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>

#include "effects/ImageEffects.h"
#include "effects/Fixtures.h"
#include "effects/References.h"

using namespace fixtures;
using namespace references;
namespace IE = ImageEffects;

namespace {



// A picture whose red channel names the source column and green the source row, to read
// back which samples a result pixel averaged.
fw::Picture indexPicture(int w, int h) {
  fw::Picture p(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.RGBSurface().SetPixel(x, y, fw::RGB(x * 4, y * 4, 0));
  return p;
}

}  // namespace

TEST(ScalePicture, SamplesTheDocumentedColumnPairs) {
  // Each result column averages source columns (a, b): red = (4a + 4b) * 2 / 4 = 2(a + b).
  const struct {
    int W, w;
    std::vector<std::pair<int, int>> pairs;
  } cases[] = {
      {3, 6, {{0, 0}, {0, 0}, {0, 1}, {1, 1}, {1, 2}, {2, 2}}},
      {10, 3, {{0, 1}, {2, 4}, {5, 7}}},
      {10, 7, {{0, 0}, {0, 1}, {2, 2}, {3, 4}, {5, 5}, {6, 7}, {8, 8}}},
      {4, 2, {{0, 1}, {2, 3}}},  // exactly half: each 2 x 2 block
  };
  for (const auto& c : cases) {
    fw::Picture src = indexPicture(c.W, 1);
    fw::Picture p = IE::ScalePicture(src, c.w, 1);
    ASSERT_EQ(p.Width(), c.w);
    for (int j = 0; j < c.w; ++j) {
      const auto [a, b] = c.pairs[static_cast<std::size_t>(j)];
      EXPECT_EQ(fw::Red(px(p, j, 0)), 2 * (a + b)) << c.W << "->" << c.w << " column " << j;
    }
  }
}

TEST(ScalePicture, HalvingAveragesEachBlockWithTheFractionDropped) {
  fw::Picture src(4, 4);
  const fw::Color block[4] = {fw::RGB(1, 0, 255), fw::RGB(2, 0, 255), fw::RGB(2, 3, 254), fw::RGB(2, 0, 255)};
  src.RGBSurface().SetPixel(0, 0, block[0]);
  src.RGBSurface().SetPixel(1, 0, block[1]);
  src.RGBSurface().SetPixel(0, 1, block[2]);
  src.RGBSurface().SetPixel(1, 1, block[3]);
  fw::Picture p = IE::ScalePicture(src, 2, 2);
  EXPECT_EQ(px(p, 0, 0), fw::RGB(7 / 4, 3 / 4, 1019 / 4));
  EXPECT_EQ(px(p, 1, 1), 0xFFFFFFu);
}

TEST(ScalePicture, LargeEnlargementsStayInsideTheSource) {
  // From 20x on, the last column's second sample fell one past the edge; it reads the edge.
  for (auto [W, w] : {std::pair{30, 720}, {1, 20}, {2, 48}, {3, 300}}) {
    fw::Picture src = gradient(W, 2);
    fw::Picture p = IE::ScalePicture(src, w, 2);
    ASSERT_FALSE(p.IsNull());
    EXPECT_EQ(px(p, w - 1, 0), gradientColour(W - 1, 0)) << W << "->" << w;
  }
}

TEST(ScalePicture, EqualsTheReferenceOnRandomPicturesOfOddSizes) {
  std::mt19937 rng(11);
  const std::pair<int, int> sizes[][2] = {
      {{37, 23}, {11, 9}},  {{37, 23}, {74, 46}}, {{37, 23}, {18, 11}}, {{101, 7}, {33, 50}},
      {{5, 5}, {121, 3}},   {{64, 48}, {32, 24}}, {{63, 47}, {20, 90}}, {{3, 9}, {1, 1}},
      {{720, 3}, {360, 2}}, {{15, 15}, {15, 15}}};
  for (const auto& s : sizes) {
    fw::Picture src = randomPicture(s[0].first, s[0].second, rng);
    EXPECT_TRUE(samePixels(IE::ScalePicture(src, s[1].first, s[1].second),
                           referenceScale(src, s[1].first, s[1].second)))
        << s[0].first << "x" << s[0].second << " -> " << s[1].first << "x" << s[1].second;
  }
}

TEST(ScalePicture, GivesNoneWithoutAPictureOrASize) {
  EXPECT_TRUE(IE::ScalePicture(fw::Picture(), 10, 10).IsNull());
  fw::Picture src = gradient(4, 4);
  EXPECT_TRUE(IE::ScalePicture(src, 0, 10).IsNull());
  EXPECT_TRUE(IE::ScalePicture(src, 10, -1).IsNull());
  EXPECT_TRUE(IE::ScalePicture(src, 40000, 10).IsNull());
}

TEST(ResizeByPercent, ReturnsTheSourceWhereNothingCanBeMade) {
  fw::Picture src = gradient(50, 40);
  EXPECT_EQ(IE::Resize(src, 100.0), src);
  EXPECT_EQ(IE::Resize(src, 100.0, 1, false), src);
  EXPECT_EQ(IE::Resize(src, 0.0), src);
  EXPECT_EQ(IE::Resize(src, 1.0, 1, false), src);  // 0.5 pixel wide
  EXPECT_EQ(IE::Resize(src, -20.0), src);
  EXPECT_EQ(IE::Resize(src, 1e9), src);  // beyond the picture limits
  EXPECT_TRUE(IE::Resize(fw::Picture(), 50.0).IsNull());
  fw::Picture p = IE::Resize(gradient(720, 576), 33.0, 1, false);
  EXPECT_EQ(p.Width(), 237);
  EXPECT_EQ(p.Height(), 190);
}

TEST(ResizeByPercent, MethodOneChoosesByTheFactorAndEachMatchesItsReference) {
  std::mt19937 rng(5);
  fw::Picture src = randomPicture(333, 217, rng);
  const struct {
    double percent;
    char kind;  // n nearest, r row sampling, d scaled draw
  } cases[] = {{1.0, 'n'},  {10.0, 'n'}, {10.99, 'n'}, {11.0, 'r'}, {33.0, 'r'},
               {49.0, 'r'}, {50.0, 'd'}, {73.0, 'd'},  {150.0, 'd'}, {400.0, 'd'}};
  for (const auto& c : cases) {
    fw::Picture p = IE::Resize(src, c.percent, 1, false);
    ASSERT_NE(p, src) << c.percent;
    const int w = static_cast<int>(333 * (c.percent / 100)), h = static_cast<int>(217 * (c.percent / 100));
    fw::Picture ref = c.kind == 'n' ? referenceNearest(src, w, h)
                      : c.kind == 'r' ? referenceRows(src, c.percent)
                                      : referenceScaledDraw(src, w, h);
    EXPECT_TRUE(samePixels(p, ref)) << c.percent << "%";
  }
  // The methods can also be asked for directly.
  EXPECT_TRUE(samePixels(IE::Resize(src, 30.0, 4, false), referenceNearest(src, 99, 65)));
  EXPECT_TRUE(samePixels(IE::Resize(src, 8.0, 3, false), referenceRows(src, 8.0)));
  EXPECT_TRUE(samePixels(IE::Resize(src, 8.0), referenceScaledDraw(src, 26, 17)));
}

TEST(ResizeByPercent, RowSamplingMatchesOnOddSizes) {
  std::mt19937 rng(9);
  for (auto [W, H, p] : {std::tuple{101, 77, 33.0}, {7, 300, 45.0}, {640, 9, 12.5}, {99, 99, 49.99}}) {
    fw::Picture src = randomPicture(W, H, rng);
    EXPECT_TRUE(samePixels(IE::Resize(src, p, 3, false), referenceRows(src, p))) << W << "x" << H;
  }
}

TEST(ResizeToSize, FitsWithoutEnlarging) {
  const struct {
    int W, H, w, h, rw, rh;
  } cases[] = {{720, 576, 360, 240, 300, 240}, {720, 576, 400, 300, 375, 300},
               {1000, 750, 360, 240, 320, 240}, {360, 270, 400, 300, 360, 270},
               {5, 3, 4, 4, 4, 2}};
  for (const auto& c : cases) {
    fw::Picture src = gradient(c.W, c.H);
    fw::Picture p = IE::Resize(src, c.w, c.h, 2);
    ASSERT_FALSE(p.IsNull());
    EXPECT_NE(p, src);  // a new picture even when nothing is scaled
    EXPECT_EQ(p.Width(), c.rw) << c.W << "x" << c.H << " into " << c.w << "x" << c.h;
    EXPECT_EQ(p.Height(), c.rh);
    EXPECT_TRUE(samePixels(p, referenceScaledDraw(src, c.rw, c.rh)));
  }
}

TEST(ResizeToSize, ExactSizesAndDegenerateTargets) {
  fw::Picture src = gradient(30, 20);
  EXPECT_TRUE(IE::Resize(fw::Picture(), 10, 10, 0).IsNull());
  EXPECT_EQ(IE::Resize(src, 0, 0, 0), src);
  EXPECT_EQ(IE::Resize(src, 0, 0, 2), src);     // fitting into nothing
  EXPECT_EQ(IE::Resize(src, -7, 240, 2), src);  // a negative box settles and makes nothing
  EXPECT_EQ(IE::Resize(src, 40000, 10, 0), src);
  fw::Picture p = IE::Resize(src, 45, 7, 0);
  EXPECT_TRUE(samePixels(p, referenceScaledDraw(src, 45, 7)));
}

// Scaling a picture as turned by a quarter gives exactly the pixels of turning it, then scaling
// it, into a picture of its own or straight into another; any other angle turns nothing.
TEST(ScalePicture, TurnedByAQuarterAsIfTurnedFirst) {
  std::mt19937 rng(43);
  const fw::Picture source = blotchyPicture(83, 61, rng);
  struct Case {
    int w, h, x, y;
  };
  const Case cases[] = {{40, 55, 5, 7}, {30, 20, 0, 0}, {61, 83, 0, 0}, {150, 200, -17, -9}, {57, 41, -56, 3}, {9, 130, 60, 2}};
  for (const double angle : {90.0, 270.0, -90.0, -270.0}) {
    const fw::Picture turned = ImageEffects::Rotate(source, angle, 0, 1);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(angle) + ": " + std::to_string(c.w) + "x" + std::to_string(c.h) + " at " +
                   std::to_string(c.x) + "," + std::to_string(c.y));
      const fw::Picture scaled = ImageEffects::ScalePicture(turned, c.w, c.h);
      EXPECT_TRUE(samePixels(ImageEffects::ScalePicture(source, c.w, c.h, angle), scaled));
      fw::Picture expected = solid(70, 60, fw::RGB(1, 2, 3));
      expected.Graphics().DrawPicture(scaled, c.x, c.y);
      fw::Picture got = solid(70, 60, fw::RGB(1, 2, 3));
      ImageEffects::ScalePictureInto(source, c.w, c.h, got, c.x, c.y, angle);
      EXPECT_TRUE(samePixels(got, expected));
    }
  }
  for (const double angle : {0.0, 180.0, 45.0, 360.0})
    EXPECT_TRUE(samePixels(ImageEffects::ScalePicture(source, 40, 30, angle), ImageEffects::ScalePicture(source, 40, 30)));
  EXPECT_EQ(ImageEffects::QuarterTurn(90), 90);
  EXPECT_EQ(ImageEffects::QuarterTurn(-270), 90);
  EXPECT_EQ(ImageEffects::QuarterTurn(270), 270);
  EXPECT_EQ(ImageEffects::QuarterTurn(-90), 270);
  EXPECT_EQ(ImageEffects::QuarterTurn(180), 0);
  EXPECT_EQ(ImageEffects::QuarterTurn(450), 0);
}

// Scaling straight into a picture gives, wherever it lands, the pixels of scaling and then
// drawing, and leaves the rest alone.
TEST(ScalePictureInto, WritesWhatScalingThenDrawingWould) {
  std::mt19937 rng(41);
  const fw::Picture source = blotchyPicture(83, 61, rng);
  struct Case {
    int w, h, x, y;
  };
  const Case cases[] = {
      {40, 30, 5, 7},      // inside
      {120, 90, -17, -9},  // larger than the destination, cut on every side
      {60, 50, 30, 20},    // running off the right and the bottom
      {57, 41, -56, 3},    // one column showing
      {57, 41, 70, 60},    // wholly outside: nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " at " + std::to_string(c.x) + "," +
                 std::to_string(c.y));
    fw::Picture expected = solid(70, 60, fw::RGB(1, 2, 3));
    expected.Graphics().DrawPicture(ImageEffects::ScalePicture(source, c.w, c.h), c.x, c.y);
    fw::Picture got = solid(70, 60, fw::RGB(1, 2, 3));
    ImageEffects::ScalePictureInto(source, c.w, c.h, got, c.x, c.y);
    EXPECT_TRUE(samePixels(got, expected));
  }
}
