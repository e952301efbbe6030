// Pictures large enough for the operations to split their rows between threads: the result
// must not depend on the split.
#include <gtest/gtest.h>

#include <array>

#include "effects/ImageEffects.h"
#include "effects/Internal.h"
#include "effects/Fixtures.h"
#include "effects/References.h"

using namespace fixtures;
using namespace references;
namespace IE = ImageEffects;

namespace {

// Slices small enough that these pictures are split several ways, as photos are, and as many
// as an eight-core machine would make, however many cores this one has.
class LargePictures : public ::testing::Test {
 protected:
  void SetUp() override {
    IE::detail::PixelsPerSlice() = 1 << 16;
    IE::detail::SliceThreads() = 8;
  }
  void TearDown() override {
    IE::detail::PixelsPerSlice() = savedPixels_;
    IE::detail::SliceThreads() = savedThreads_;
  }

 private:
  std::int64_t savedPixels_ = IE::detail::PixelsPerSlice();
  int savedThreads_ = IE::detail::SliceThreads();
};

const fw::Picture& large() {
  static const fw::Picture p = [] {
    std::mt19937 rng(99);
    return blotchyPicture(1001, 701, rng);
  }();
  return p;
}

}  // namespace

TEST_F(LargePictures, AreSplitIntoSeveralSlices) {
  // Otherwise the tests below would not reach the split paths.
  EXPECT_GE(IE::detail::SliceCount(701, 1001 * 701), 4);
}

TEST_F(LargePictures, ToneMapsAndGreyMatchTheirReadings) {
  std::array<int, 256> t;
  for (int i = 0; i < 256; ++i) t[static_cast<std::size_t>(i)] = std::min(255, i + 40);
  fw::Picture p = copyOf(large());
  IE::Brightness(p, 40);
  EXPECT_TRUE(samePixels(p, referenceTable(large(), t)));

  for (int i = 0; i < 256; ++i) t[static_cast<std::size_t>(i)] = 255 - i;
  p = copyOf(large());
  IE::Invert(p);
  EXPECT_TRUE(samePixels(p, referenceTable(large(), t)));

  fw::Picture grey(large().Width(), large().Height());
  for (int y = 0; y < grey.Height(); ++y)
    for (int x = 0; x < grey.Width(); ++x) {
      const fw::Color c = px(large(), x, y);
      const int g = (fw::Red(c) + fw::Green(c) + fw::Blue(c)) / 3;
      grey.RGBSurface().SetPixel(x, y, fw::RGB(g, g, g));
    }
  EXPECT_TRUE(samePixels(IE::Greyscale(large()), grey));
  p = copyOf(large());
  IE::Greyscale(p);
  EXPECT_TRUE(samePixels(p, grey));
}

TEST_F(LargePictures, TurnsAndMirrorsMatchTheirReadings) {
  const fw::Picture& src = large();
  const int W = src.Width(), H = src.Height();
  fw::Picture cw(H, W), ccw(H, W);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      cw.RGBSurface().SetPixel(H - 1 - y, x, px(src, x, y));
      ccw.RGBSurface().SetPixel(y, W - 1 - x, px(src, x, y));
    }
  EXPECT_TRUE(samePixels(IE::Rotate(src, 90, 0, 1), cw));
  EXPECT_TRUE(samePixels(IE::Rotate(src, 270, 0, 1), ccw));
  EXPECT_TRUE(samePixels(IE::Rotate(src, 180, 0, 1), referenceFlip(src, 1, 1)));
  for (auto [h, v] : {std::pair{1, 0}, {0, 1}, {1, 1}}) {
    fw::Picture p = copyOf(src);
    IE::Flip(p, h, v);
    EXPECT_TRUE(samePixels(p, referenceFlip(src, h, v))) << h << "," << v;
  }
  ASSERT_EQ(H % 2, 1);  // with a middle row that only turns round
}

TEST_F(LargePictures, FreeAngleMatchesTheWholeCanvas) {
  std::mt19937 rng(5);
  fw::Picture src = randomPicture(411, 397, rng);
  for (double a : {17.0, 250.5})
    EXPECT_TRUE(samePixels(IE::Rotate(src, a, 0x336699, 1), referenceFreeAngle(src, a, 0x336699))) << a;
}

TEST_F(LargePictures, ResamplingMatchesItsReadings) {
  const fw::Picture& src = large();
  EXPECT_TRUE(samePixels(IE::ScalePicture(src, 900, 650), referenceScale(src, 900, 650)));
  EXPECT_TRUE(samePixels(IE::ScalePicture(src, 2100, 1300), referenceScale(src, 2100, 1300)));
  EXPECT_TRUE(samePixels(IE::Resize(src, 95.0, 4, false), referenceNearest(src, 950, 665)));
  // Read turned by a quarter, as a camera's portrait is fitted.
  for (double a : {90.0, 270.0})
    EXPECT_TRUE(samePixels(IE::ScalePicture(src, 650, 900, a), referenceScale(IE::Rotate(src, a, 0, 1), 650, 900))) << a;
}

TEST_F(LargePictures, BlurMatchesTheLayeredDrawing) {
  const fw::Picture& src = large();
  EXPECT_TRUE(samePixels(IE::Blur(src, 3, 0), referenceBlur(src, 3, 0)));
  EXPECT_TRUE(samePixels(IE::Blur(src, 5, 1), referenceBlur(src, 5, 1)));
  // Offsets larger than a slice: the kept rows reach across more than one neighbour.
  fw::Picture wide = IE::Resize(IE::CropAlign(src, 1001, 50, 0, 0, 1, 0), 8000, 50, 0);
  const int n = 16, slices = IE::detail::SliceCount(50 - n, std::int64_t{8000} * (50 - n));
  ASSERT_GE(slices, 3);
  ASSERT_LT((50 - n) / slices, n);
  EXPECT_TRUE(samePixels(IE::Blur(wide, n, 0), referenceBlur(wide, n, 0)));
}
