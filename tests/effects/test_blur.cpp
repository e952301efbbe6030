/*
 * Holds Blur against the layered drawing in references, on random pictures of awkward sizes and on
 * a few exact values. Radius 1, or type 0, uses one pass of diagonal draws; type 1 with a larger
 * radius goes through the half-size, two-scale path.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "effects/ImageEffects.h"
#include "effects/Internal.h"
#include "effects/Fixtures.h"
#include "effects/References.h"

using namespace fixtures;
using namespace references;
namespace IE = ImageEffects;

// The inner radius is radius - round(radius * 0.4), as the reference computes it: 7 gives 7 -
// round(2.8) = 4.
TEST(Blur, InnerRadiusTable) {
  const int k[] = {1, 2, 2, 3, 4, 4, 5, 5, 6, 7, 7, 8, 8, 9, 10, 10, 11, 11};
  for (int r = 2; r <= 19; ++r)
    EXPECT_EQ(IE::detail::TwoScaleRadius(r), k[r - 2]) << "radius " << r;
}

// Every offset is diagonal, so sums of them never reach a pixel one step up, down or sideways,
// which stays 255. Two steps away is reached by combining two draws, for example (-1, -1) and then
// (-1, 1).
TEST(Blur, ASingleDarkPixelSpreadsDiagonally) {
  fw::Picture src = solid(9, 9, 0xFFFFFF);
  src.RGBSurface().SetPixel(4, 4, 0);
  for (int type : {0, 1}) {  // radius 1 is never two-scale
    fw::Picture p = IE::Blur(src, 1, type);
    EXPECT_EQ(fw::Red(px(p, 4, 4)), 191);
    for (auto [x, y] : {std::pair{3, 3}, {5, 5}, {3, 5}, {5, 3}}) EXPECT_EQ(fw::Red(px(p, x, y)), 223);
    for (auto [x, y] : {std::pair{4, 2}, {4, 6}, {2, 4}, {6, 4}}) EXPECT_EQ(fw::Red(px(p, x, y)), 239);
    for (auto [x, y] : {std::pair{4, 3}, {4, 5}, {3, 4}, {5, 4}}) EXPECT_EQ(fw::Red(px(p, x, y)), 255);
  }
}

TEST(Blur, FlatPicturesStayFlatAndTheSourceIsNeverChanged) {
  EXPECT_TRUE(IE::Blur(fw::Picture(), 3, 0).IsNull());
  fw::Picture flat = solid(23, 17, fw::RGB(12, 200, 77));
  for (int type : {0, 1}) {
    fw::Picture p = IE::Blur(flat, 5, type);
    EXPECT_NE(p, flat);
    EXPECT_TRUE(samePixels(p, flat));
  }
  std::mt19937 rng(12);
  fw::Picture src = randomPicture(31, 21, rng);
  const auto before = pixels(src);
  fw::Picture p = IE::Blur(src, 3, 1, 0, false);
  EXPECT_EQ(p.Width(), 31);
  EXPECT_EQ(p.Height(), 21);
  // The source's pixels are unchanged after blurring.
  EXPECT_EQ(pixels(src), before);
}

TEST(Blur, EqualsTheLayeredDrawingOnRandomPicturesOfOddSizes) {
  std::mt19937 rng(13);
  const struct {
    int W, H;
    double radius;
    int type;
  } cases[] = {{31, 21, 1, 0},  {31, 21, 2, 0},  {17, 29, 4, 0},   {3, 3, 2, 0},   {1, 9, 3, 0},
               {40, 1, 2, 0},   {31, 21, 2, 1},  {33, 27, 5, 1},   {64, 48, 10, 1}, {1, 7, 3, 1},
               {9, 1, 4, 1},    {2, 2, 2, 1},    {57, 23, -3, 0},  {20, 20, 2.7, 0}, {25, 15, 3.5, 1},
               {256, 255, 2, 0}};
  // The cases include one-pixel-wide and one-pixel-tall pictures, a negative radius (its magnitude
  // is used) and fractional radii (truncated in the single-pass reading).
  for (const auto& c : cases) {
    fw::Picture src = randomPicture(c.W, c.H, rng);
    EXPECT_TRUE(samePixels(IE::Blur(src, c.radius, c.type), referenceBlur(src, c.radius, c.type)))
        << c.W << "x" << c.H << " radius " << c.radius << " type " << c.type;
  }
}

TEST(Blur, RadiiBeyondThePictureAddNothing) {
  std::mt19937 rng(14);
  fw::Picture src = randomPicture(7, 5, rng);
  // On a 7x5 picture, a radius of 1e9 must give the same pixels as radius 12, and radius 0 or NaN
  // must leave the pixels as they are.
  EXPECT_TRUE(samePixels(IE::Blur(src, 1e9, 0), referenceBlur(src, 12, 0)));
  EXPECT_TRUE(samePixels(IE::Blur(src, 0, 0), src));
  EXPECT_TRUE(samePixels(IE::Blur(src, std::nan(""), 1), src));
}

TEST(Blur, MaskedSourcesAreBlurredAsDrawn) {
  fw::Picture src = solid(8, 8, 0);
  src.Mask().Graphics().SetForeColor(0xFFFFFF);
  src.Mask().Graphics().FillRect(0, 0, 4, 8);
  // The source is first drawn through its own mask into the work picture, so the blur sees what
  // drawing shows, not the stored pixels.
  for (int type : {0, 1})
    EXPECT_TRUE(samePixels(IE::Blur(src, 2, type), referenceBlur(src, 2, type))) << type;
}
