/*
 * Checks the simpler ImageEffects operations against exact pixels: number conversion, solid
 * pictures, copies, frames, percent crops, aligned crops and drawing at fractional positions. Most
 * pictures come from the gradient fixture, whose colour encodes its coordinates, so a one-pixel
 * offset shows as a wrong colour. Whole results are compared with samePixels. EXPECT_EQ and
 * EXPECT_NE on two pictures ask whether the same picture was handed back: a copy with identical
 * pixels still compares unequal.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "effects/ImageEffects.h"
#include "effects/Fixtures.h"

using namespace fixtures;
namespace IE = ImageEffects;

// Conversion truncates toward zero, clamps values beyond int to its limits, and maps NaN to 0;
// 2147483647.9 must clamp rather than wrap.
TEST(ToInt, DropsTheFractionTowardZeroAndNeverOverflows) {
  const struct {
    double v;
    int expected;
  } cases[] = {{20.5, 20},
               {-40.5, -40},
               {-0.7, 0},
               {-0.45, 0},
               {237.6, 237},
               {1e300, std::numeric_limits<int>::max()},
               {-1e300, std::numeric_limits<int>::min()},
               {std::nan(""), 0},
               {2147483647.9, std::numeric_limits<int>::max()}};
  for (const auto& c : cases) EXPECT_EQ(IE::ToInt(c.v), c.expected) << c.v;
}

TEST(GeneratorBasic, FillsANewPictureOrGivesNoneForRefusedSizes) {
  fw::Picture p = IE::Generator_Basic(7, 3, fw::RGB(10, 20, 30));
  ASSERT_FALSE(p.IsNull());
  EXPECT_EQ(p.Width(), 7);
  EXPECT_EQ(p.Height(), 3);
  // RGB(10, 20, 30) is stored as 0x0A, 0x14, 0x1E with the top byte set to 0xFF.
  for (auto v : pixels(p)) EXPECT_EQ(v, 0xFF0A141Eu);
  EXPECT_TRUE(p.Graphics().UseOldRenderer());
  // Zero or negative sides are refused, and so are a side of 40000 and a 30000 by 30000 picture.
  for (auto [w, h] : {std::pair{0, 5}, {5, 0}, {-3, 4}, {40000, 2}, {30000, 30000}})
    EXPECT_TRUE(IE::Generator_Basic(w, h, 0).IsNull()) << w << "x" << h;
}

TEST(UtilityCopyPicture, MakesAnIndependentExactCopy) {
  EXPECT_TRUE(IE::Utility_CopyPicture(fw::Picture()).IsNull());
  fw::Picture src = gradient(9, 5);
  fw::Picture copy = IE::Utility_CopyPicture(src);
  ASSERT_FALSE(copy.IsNull());
  // A distinct picture with the same pixels, and writing to it must not reach the source.
  EXPECT_NE(copy, src);
  EXPECT_TRUE(samePixels(copy, src));
  copy.RGBSurface().SetPixel(0, 0, 0);
  EXPECT_EQ(px(src, 0, 0), gradientColour(0, 0));
}

TEST(UtilityCopyPicture, DrawsAMaskedSourceThroughItsMaskOntoWhite) {
  fw::Picture src = solid(4, 4, fw::RGB(0, 0, 0));
  fw::Picture mask = src.Mask();
  mask.Graphics().SetForeColor(fw::RGB(127, 127, 127));
  mask.Graphics().FillRect(0, 0, 2, 4);
  fw::Picture copy = IE::Utility_CopyPicture(src);
  // The left two columns are half covered through the grey mask, so black over white gives the
  // blended channel; the untouched right columns keep the source's black.
  const int half = fw::BlendChannel(0, 255, 128);
  EXPECT_EQ(px(copy, 0, 0), fw::RGB(half, half, half));
  EXPECT_EQ(px(copy, 3, 0), 0u);
}

TEST(Frame, ReturnsTheSourceForNoThicknessAndBandsItOtherwise) {
  fw::Picture src = gradient(100, 50);
  // Zero and negative thicknesses hand back the source itself, not a copy.
  EXPECT_EQ(IE::Frame(src, 0, 0), src);
  // A negative thickness is no frame too (it used to ask for bands of negative size).
  EXPECT_EQ(IE::Frame(src, -5, 0), src);
  EXPECT_EQ(IE::Frame(src, -60, 0), src);
  EXPECT_TRUE(IE::Frame(fw::Picture(), 5, 0).IsNull());

  const fw::Color red = fw::RGB(255, 0, 0);
  fw::Picture f = IE::Frame(src, 5, red);
  ASSERT_FALSE(f.IsNull());
  EXPECT_NE(f, src);
  // Each side grows by twice the thickness: 100 + 2 * 5 = 110 and 50 + 2 * 5 = 60.
  ASSERT_EQ(f.Width(), 110);
  ASSERT_EQ(f.Height(), 60);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 110; ++x) {
      // The outer five pixels are the band; inside it, result (x, y) shows source (x - 5, y - 5).
      const bool band = x < 5 || y < 5 || x >= 105 || y >= 55;
      ASSERT_EQ(px(f, x, y), band ? red : gradientColour(x - 5, y - 5)) << x << "," << y;
    }
}

TEST(Frame, GivesNoneWhenTheFramedSizeCannotBeMade) {
  fw::Picture src = gradient(100, 50);
  // 100 + 2 * 20000 columns cannot be made, and doubling the int maximum must not overflow into a
  // small size.
  EXPECT_TRUE(IE::Frame(src, 20000, 0).IsNull());
  EXPECT_TRUE(IE::Frame(src, std::numeric_limits<int>::max(), 0).IsNull());
}

TEST(Crop, RemovesTruncatedPercentMargins) {
  EXPECT_TRUE(IE::Crop(fw::Picture(), 10, 10, 0, 0).IsNull());
  const struct {
    int W, H;
    double l, t, r, b;
    int w, h, sx, sy;  // result size and the source pixel at its (0, 0)
  } cases[] = {
      {720, 576, 10, 10, 0, 0, 648, 519, 72, 57},  // 72 columns and 57.6 -> 57 rows
      {10, 10, 0, 0, 30, 20, 7, 8, 0, 0},
      {20, 9, 25, 50, 25, 0, 10, 5, 5, 4},
      // 100 * (29 / 100) is 28.999..., so 28 columns go: the division comes first.
      {100, 3, 29, 0, 0, 0, 72, 3, 28, 0},
      // Negative margins grow the picture; the new parts are white.
      {4, 4, -50, 0, 0, 0, 6, 4, -2, 0},
  };
  // Every result pixel is its source pixel shifted by a fixed (sx, sy). In the 20x9 case, 25% of
  // 20 drops 5 columns on each side, leaving 10, and 50% of 9 rows is 4.5, so 4 go and 5 remain.
  for (const auto& c : cases) {
    fw::Picture src = gradient(c.W, c.H);
    fw::Picture p = IE::Crop(src, c.l, c.t, c.r, c.b);
    ASSERT_FALSE(p.IsNull()) << c.W << "x" << c.H;
    EXPECT_EQ(p.Width(), c.w);
    EXPECT_EQ(p.Height(), c.h);
    for (int y = 0; y < p.Height(); ++y)
      for (int x = 0; x < p.Width(); ++x) {
        const int sx = x + c.sx, sy = y + c.sy;
        const fw::Color want = sx < 0 || sy < 0 ? 0xFFFFFFu : gradientColour(sx, sy);
        ASSERT_EQ(px(p, x, y), want) << x << "," << y;
      }
  }
}

TEST(Crop, GivesNoneWhenNothingRemains) {
  fw::Picture src = gradient(100, 60);
  // Opposite margins adding up to 100% leave nothing; margins of ±1e300 must also give no picture,
  // not an overflowed size.
  EXPECT_TRUE(IE::Crop(src, 50, 0, 50, 0).IsNull());
  EXPECT_TRUE(IE::Crop(src, 0, 70, 0, 30).IsNull());
  EXPECT_TRUE(IE::Crop(src, 1e300, 0, 0, 0).IsNull());
  EXPECT_TRUE(IE::Crop(src, -1e300, 0, 0, 0).IsNull());
}

TEST(CropAlign, ModeZeroOnlyCutsAroundTheCentre) {
  EXPECT_TRUE(IE::CropAlign(fw::Picture(), 10, 10, 0, 0, 0, 0).IsNull());
  fw::Picture fits = gradient(600, 400);
  // A picture already inside the limits, or a limit below 1, hands back the source unchanged.
  EXPECT_EQ(IE::CropAlign(fits, 720, 576, 0, 0, 0, 0), fits);
  EXPECT_EQ(IE::CropAlign(fits, 0, 0, 0, 0, 0, 0), fits);  // below 1: its own size

  fw::Picture big = gradient(800, 600);
  fw::Picture p = IE::CropAlign(big, 720, 576, 0, 0, 0, fw::RGB(255, 0, 0));
  ASSERT_EQ(p.Width(), 720);
  ASSERT_EQ(p.Height(), 576);
  // The excess is split evenly: (800 - 720) / 2 = 40 columns and (600 - 576) / 2 = 12 rows are
  // dropped at the top left.
  EXPECT_EQ(px(p, 0, 0), gradientColour(40, 12));
  EXPECT_EQ(px(p, 719, 575), gradientColour(759, 587));

  // Taller than the limit but narrower: only the height is cut.
  fw::Picture tall = gradient(300, 700);
  p = IE::CropAlign(tall, 720, 576, 0, 0, 0, 0);
  ASSERT_EQ(p.Width(), 300);
  ASSERT_EQ(p.Height(), 576);
  // (700 - 576) / 2 = 62 rows go from the top.
  EXPECT_EQ(px(p, 0, 0), gradientColour(0, 62));
}

TEST(CropAlign, OtherModesGiveExactlyTheSizePaddedWithTheBackground) {
  const fw::Color bg = fw::RGB(1, 2, 3);
  const struct {
    int W, H, w, h;
    int ox, oy;  // where the source's (0, 0) lands
  } cases[] = {
      {600, 400, 720, 576, 60, 88},
      {800, 400, 720, 576, -40, 88},
      {5, 3, 8, 3, 2, 0},   // widening 5 to 8: 2 columns left, 1 right
      {7, 3, 4, 3, -1, 0},  // cutting 7 to 4: 1 column dropped left, 2 right
      {5, 3, 4, 3, 0, 0},   // cutting 5 to 4: the rightmost column goes
      {6, 5, 0, 0, 0, 0},   // below 1: the source's own size, as a copy
  };
  // The first case centres 600x400 in 720x576 at (120 / 2, 176 / 2) = (60, 88); the second shifts
  // left by (720 - 800) / 2 = -40.
  for (const auto& c : cases) {
    fw::Picture src = gradient(c.W, c.H);
    fw::Picture p = IE::CropAlign(src, c.w, c.h, 0, 0, 1, bg);
    ASSERT_FALSE(p.IsNull());
    // These modes always return a new picture, even for a size equal to the source.
    EXPECT_NE(p, src);
    const int w = c.w < 1 ? c.W : c.w, h = c.h < 1 ? c.H : c.h;
    ASSERT_EQ(p.Width(), w);
    ASSERT_EQ(p.Height(), h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int sx = x - c.ox, sy = y - c.oy;
        const bool inside = sx >= 0 && sy >= 0 && sx < c.W && sy < c.H;
        ASSERT_EQ(px(p, x, y), inside ? gradientColour(sx, sy) : bg)
            << c.W << "x" << c.H << " at " << x << "," << y;
      }
  }
}

TEST(DrawPicture, PlacesAtTruncatedPositionsAndScalesByTheLayersRule) {
  fw::Picture src = gradient(6, 4);
  fw::Picture dst = solid(40, 30, 0);
  IE::DrawPicture(dst, src, 20.5, -1.5, 0, 0, 0);  // 20 and -1: toward zero
  EXPECT_TRUE(dst.Graphics().UseOldRenderer());
  // y = -1.5 truncates to -1, so destination row 0 shows source row 1.
  EXPECT_EQ(px(dst, 20, 0), gradientColour(0, 1));
  EXPECT_EQ(px(dst, 19, 0), 0u);
  // The source's last pixel (5, 3) lands at (20 + 5, -1 + 3) = (25, 2).
  EXPECT_EQ(px(dst, 25, 2), gradientColour(5, 3));
  EXPECT_EQ(px(dst, 26, 2), 0u);

  // A scaled draw is the layer's single rule.
  fw::Picture a = solid(40, 30, 0), b = solid(40, 30, 0);
  // Position and size are both truncated (3.9, 2.2, 17.8, 9.1 become 3, 2, 17, 9) and drawn with
  // the layer's scaled draw.
  IE::DrawPicture(a, src, 3.9, 2.2, 17.8, 9.1, 0);
  b.Graphics().DrawPicture(src, 3, 2, 17, 9, 0, 0, 6, 4);
  EXPECT_TRUE(samePixels(a, b));

  // Nothing happens with a missing picture.
  fw::Picture none;
  // A null destination must simply be ignored.
  IE::DrawPicture(none, src, 0, 0, 0, 0, 0);
  fw::Picture before = copyOf(dst);
  IE::DrawPicture(dst, fw::Picture(), 0, 0, 0, 0, 0);
  EXPECT_TRUE(samePixels(dst, before));
  // Far away or huge requests draw nothing or clip, without overflow.
  IE::DrawPicture(dst, src, 4e9, -4e9, 0, 0, 0);
  // A huge x plus a width of 5000 must not wrap around into the picture.
  IE::DrawPicture(dst, src, 2147483000.0, 0, 5000, 0, 0);
  EXPECT_TRUE(samePixels(dst, before));
}
