/*
 * Checks ImageEffects Rotate and Flip against per-pixel readings: hand-written index moves, and
 * referenceFlip and referenceFreeAngle from References.h. EXPECT_EQ on two pictures tests that
 * they are the same picture, while samePixels compares contents. The tests cover zero, full,
 * quarter and half turns, the canvas size for free angles, the background fill, and banded drawing
 * through detail::FreeAngleTurn. They also cover the picture size limits and masked sources. The
 * Flip tests check that it mirrors in place and that flipping both ways equals a half turn.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "effects/ImageEffects.h"
#include "effects/Internal.h"
#include "effects/Fixtures.h"
#include "effects/References.h"

using namespace fixtures;
using namespace references;
namespace IE = ImageEffects;

// Turns by a whole number of full turns, signed either way, return the very source picture rather
// than a copy. A null source stays null even at a free angle.
TEST(Rotate, ZeroAndFullTurnsGiveTheSourceItself) {
  fw::Picture src = gradient(5, 3);
  EXPECT_EQ(IE::Rotate(src, 0, 0, 1), src);
  EXPECT_EQ(IE::Rotate(src, 360, 0, 1), src);
  EXPECT_EQ(IE::Rotate(src, -360, 0, 1), src);
  EXPECT_TRUE(IE::Rotate(fw::Picture(), 30, 0, 1).IsNull());
}

// With W=3 and H=2, a clockwise turn sends (x,y) to (H-1-y, x), so (0,0) goes to (1,0) and (0,1)
// goes to (0,0). The red background is passed but never shows, since a quarter turn leaves no
// corners.
TEST(Rotate, QuarterTurnsMoveEachPixel) {
  fw::Picture src = gradient(3, 2);
  fw::Picture cw = IE::Rotate(src, 90, fw::RGB(255, 0, 0), 1);
  ASSERT_EQ(cw.Width(), 2);
  ASSERT_EQ(cw.Height(), 3);
  EXPECT_EQ(px(cw, 1, 0), gradientColour(0, 0));
  EXPECT_EQ(px(cw, 1, 2), gradientColour(2, 0));
  EXPECT_EQ(px(cw, 0, 0), gradientColour(0, 1));

  // A turn of 270 and a turn of -90 are the same counter-clockwise turn, which sends (x,y) to (y,
  // W-1-x): (2,0) goes to (0,0).
  for (double a : {270.0, -90.0}) {
    fw::Picture ccw = IE::Rotate(src, a, fw::RGB(255, 0, 0), 1);
    ASSERT_EQ(ccw.Width(), 2);
    ASSERT_EQ(ccw.Height(), 3);
    EXPECT_EQ(px(ccw, 0, 2), gradientColour(0, 0));
    EXPECT_EQ(px(ccw, 0, 0), gradientColour(2, 0));
    EXPECT_EQ(px(ccw, 1, 2), gradientColour(0, 1));
  }
}

// The sizes include single rows and columns and odd sides, where the middle row or column maps
// onto itself.
TEST(Rotate, QuarterAndHalfTurnsEqualThePerPixelMoveOnOddSizes) {
  std::mt19937 rng(3);
  for (auto [W, H] : {std::pair{1, 1}, {1, 9}, {13, 1}, {67, 131}, {129, 65}, {200, 3}}) {
    fw::Picture src = randomPicture(W, H, rng);
    fw::Picture cw = IE::Rotate(src, 90, 0, 1), ccw = IE::Rotate(src, 270, 0, 1);
    fw::Picture half = IE::Rotate(src, 180, 0, 1);
    fw::Picture rcw(H, W), rccw(H, W);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        rcw.RGBSurface().SetPixel(H - 1 - y, x, px(src, x, y));
        rccw.RGBSurface().SetPixel(y, W - 1 - x, px(src, x, y));
      }
    EXPECT_TRUE(samePixels(cw, rcw)) << W << "x" << H;
    EXPECT_TRUE(samePixels(ccw, rccw)) << W << "x" << H;
    // A half turn gives a new picture, unlike a zero turn.
    EXPECT_NE(half, src);
    EXPECT_TRUE(samePixels(half, referenceFlip(src, 1, 1))) << W << "x" << H;
  }
}

// The expected sides are the bounding box rounded up. For 100x50 at 30 degrees, 100·cos30+50·sin30
// = 111.6 gives 112, and 100·sin30+50·cos30 = 93.3 gives 94. A negative angle gives the same box
// as the positive one.
TEST(Rotate, FreeAngleSizesFollowTheBoundingBox) {
  const struct {
    int W, H;
    double a;
    int w, h;
  } cases[] = {{100, 50, 45, 107, 107}, {100, 50, 30, 112, 94},  {720, 576, 1, 730, 589},
               {720, 576, 359, 730, 589}, {360, 270, 45, 446, 446}, {100, 50, -30, 112, 94}};
  for (const auto& c : cases) {
    fw::Picture p = IE::Rotate(solid(c.W, c.H, 0), c.a, 0, 1);
    ASSERT_FALSE(p.IsNull());
    EXPECT_EQ(p.Width(), c.w) << c.W << "x" << c.H << " at " << c.a;
    EXPECT_EQ(p.Height(), c.h) << c.W << "x" << c.H << " at " << c.a;
  }
}

// The reference is given negative angles as their positive equal, so -75 becomes 285. The cases
// include angles just off a quarter or half turn, single pixels and thin strips.
TEST(Rotate, FreeAngleEqualsTheWholeCanvasReading) {
  std::mt19937 rng(21);
  const struct {
    int W, H;
    double a;
    fw::Color bg;
  } cases[] = {{37, 23, 45, 0x102030},      {37, 23, 30, 0xFFFFFF},  {23, 37, 1, 0},
               {51, 17, 359, 0x00FF00},     {17, 51, 135.5, 0},      {9, 9, 200, 0xFFFFFF},
               {1, 1, 45, 0},               {1, 40, 10, 0x808080},   {63, 2, 300, 0},
               {80, 60, -75, 0x123456},     {45, 45, 90.25, 0},      {25, 75, 179.9, 0xABCDEF}};
  for (const auto& c : cases) {
    fw::Picture src = randomPicture(c.W, c.H, rng);
    EXPECT_TRUE(samePixels(IE::Rotate(src, c.a, c.bg, 1),
                           referenceFreeAngle(src, c.a < 0 ? c.a + 360 : c.a, c.bg)))
        << c.W << "x" << c.H << " at " << c.a;
  }
}

// At 45 degrees a corner of the canvas lies outside the turned 40x20 source, so it takes the
// background, while the centre is source.
TEST(Rotate, FreeAngleFillsOrLeavesTheCorners) {
  fw::Picture src = solid(40, 20, fw::RGB(0, 0, 255));
  fw::Picture filled = IE::Rotate(src, 45, fw::RGB(255, 0, 0), 1);
  EXPECT_EQ(px(filled, 0, 0), fw::RGB(255, 0, 0));
  EXPECT_EQ(px(filled, filled.Width() / 2, filled.Height() / 2), fw::RGB(0, 0, 255));
  fw::Picture white = IE::Rotate(src, 45, 0xFFFFFF, 1);
  EXPECT_EQ(px(white, 0, 0), 0xFFFFFFu);
}

TEST(Rotate, FreeAngleBandsJoinWithoutSeams) {
  // The canvas is made a band of rows at a time; bands of a few rows must give the same
  // picture as the whole canvas.
  std::mt19937 rng(8);
  for (auto [W, H, a] : {std::tuple{31, 19, 45.0}, {19, 31, 10.0}, {40, 40, 300.0}, {3, 50, 91.0}}) {
    fw::Picture src = randomPicture(W, H, rng);
    fw::Picture want = referenceFreeAngle(src, a, 0x204060);
    // A band of 64 rows is taller than any of these canvases, so that case draws the whole canvas
    // at once.
    for (int rows : {1, 2, 3, 7, 64})
      EXPECT_TRUE(samePixels(ImageEffects::detail::FreeAngleTurn(src, a, 0x204060, rows), want))
          << W << "x" << H << " at " << a << " in bands of " << rows;
  }
}

TEST(Rotate, CanvasesBeyondThePictureLimitsGiveNone) {
  // 17000 x 1 turned by 45 degrees needs a canvas of about 24000 x 24000 pixels, beyond the
  // 400 megapixel limit; 30000 x 1 turned a little needs one 60000 wide.
  EXPECT_TRUE(IE::Rotate(solid(17000, 1, 0), 45, 0, 1).IsNull());
  // At the same tiny angle, a 16000-wide source still turns while a 30000-wide one does not.
  EXPECT_TRUE(IE::Rotate(solid(30000, 1, 0), 0.001, 0, 1).IsNull());
  EXPECT_FALSE(IE::Rotate(solid(16000, 1, 0), 0.001, 0, 1).IsNull());
}

TEST(Rotate, MaskedSourcesTurnAsDrawn) {
  // Every turn other than a quarter turn draws the source, so its mask is composited.
  fw::Picture src = solid(6, 4, 0);
  fw::Picture mask = src.Mask();
  mask.Graphics().SetForeColor(0xFFFFFF);  // fully transparent: white shows
  mask.Graphics().FillRect(0, 0, 6, 4);
  fw::Picture half = IE::Rotate(src, 180, 0, 1);
  EXPECT_EQ(px(half, 0, 0), 0xFFFFFFu);
  // At a free angle the transparent source lets the white background show even at the centre.
  fw::Picture free = IE::Rotate(src, 30, 0xFFFFFF, 1);
  EXPECT_EQ(px(free, free.Width() / 2, free.Height() / 2), 0xFFFFFFu);
}

// Flip works on the picture it is given: p must stay the same picture. A flip of 0,0 must leave
// the pixels as they were.
TEST(Flip, MirrorsInPlaceLikeThePerPixelReading) {
  std::mt19937 rng(4);
  for (auto [W, H] : {std::pair{1, 1}, {4, 3}, {5, 4}, {6, 7}, {33, 1}, {1, 8}}) {
    for (auto [h, v] : {std::pair{1, 0}, {0, 1}, {1, 1}, {0, 0}, {2, 0}}) {
      fw::Picture p = randomPicture(W, H, rng);
      fw::Picture want = referenceFlip(p, h, v);
      fw::Picture same = p;
      IE::Flip(p, h, v);
      EXPECT_EQ(p, same);
      EXPECT_TRUE(samePixels(p, want)) << W << "x" << H << " flip " << h << "," << v;
    }
  }
  // Flipping a null picture does nothing and leaves it null.
  fw::Picture none;
  IE::Flip(none, 1, 1);
  EXPECT_TRUE(none.IsNull());
}

TEST(Flip, BothWaysEqualsTheHalfTurn) {
  fw::Picture src = gradient(7, 5);
  // The copy keeps src untouched, so Rotate reads the original pixels.
  fw::Picture p = copyOf(src);
  IE::Flip(p, 1, 1);
  EXPECT_TRUE(samePixels(p, IE::Rotate(src, 180, 0, 1)));
}
