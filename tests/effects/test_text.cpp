#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "effects/ImageEffects.h"
#include "effects/Internal.h"
#include "effects/Fixtures.h"

using namespace fixtures;
namespace IE = ImageEffects;

namespace {

constexpr fw::Color kWhite = 0xFFFFFF, kBlack = 0, kRed = 0xFF0000, kBlue = 0x0000FF;

fw::Picture title(fw::Picture p, const std::string& text, fw::Color colour, fw::Color shadow,
                  double x, double y, double size, int s) {
  return IE::Text(p, text, colour, shadow, x, y, size, s, "Arial", true, false, false, false, 1);
}

struct Ink {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  double cx = 0, cy = 0, weight = 0;
  bool any() const { return right >= 0; }
};

// Where a picture differs from white, weighted by how dark it is.
Ink inkOf(const fw::Picture& p) {
  Ink k;
  for (int y = 0; y < p.Height(); ++y)
    for (int x = 0; x < p.Width(); ++x) {
      const fw::Color c = px(p, x, y);
      if (c == kWhite) continue;
      const double w = 765 - (fw::Red(c) + fw::Green(c) + fw::Blue(c));
      k.left = std::min(k.left, x);
      k.right = std::max(k.right, x);
      k.top = std::min(k.top, y);
      k.bottom = std::max(k.bottom, y);
      k.cx += w * x;
      k.cy += w * y;
      k.weight += w;
    }
  if (k.weight > 0) {
    k.cx /= k.weight;
    k.cy /= k.weight;
  }
  return k;
}

fw::Picture shiftedDown(const fw::Picture& p, int rows) {
  fw::Picture out(p.Width(), p.Height());
  out.Graphics().DrawPicture(p, 0, rows);
  return out;
}

}  // namespace

TEST(Text, EmptyTextOrNoPictureChangesNothing) {
  fw::Picture p = gradient(50, 40);
  const auto before = pixels(p);
  EXPECT_EQ(title(p, "", kRed, kBlue, 50, 50, 10, 3), p);
  EXPECT_EQ(pixels(p), before);
  EXPECT_TRUE(title(fw::Picture(), "Titre", kRed, kBlue, 50, 50, 10, 3).IsNull());
}

TEST(Text, DrawsInPlaceAtAPixelSizeFromThePictureWidth) {
  fw::Picture p = solid(720, 200, kWhite);
  fw::Picture same = p;
  fw::Picture r = title(p, "Été", kBlack, kBlack, 50, 50, 10, 0);
  EXPECT_EQ(r, same);
  EXPECT_EQ(p.Graphics().TextSize(), 72);  // 10 % of 720, in pixels
  EXPECT_TRUE(p.Graphics().UseOldRenderer());
  EXPECT_TRUE(inkOf(p).any());
  // A picture too narrow for a whole pixel of text still gets size 1, not 0.
  fw::Picture narrow = solid(5, 5, kWhite);
  title(narrow, "x", kBlack, kBlack, 50, 50, 10, 0);
  EXPECT_EQ(narrow.Graphics().TextSize(), 1);
  // An absurd size is held to the largest picture side instead of reaching the font engine.
  fw::Picture small = solid(50, 20, kWhite);
  title(small, "x", kBlack, kBlack, 50, 50, 1e12, 0);
  EXPECT_EQ(small.Graphics().TextSize(), fw::kMaxPictureSide);
}

TEST(Text, BlockPositionWorkedExamples) {
  int x0, y0;
  IE::detail::TitleOrigin(720, 576, 200, 80, 60, 50, 50, x0, y0);
  EXPECT_EQ(x0, 260);
  EXPECT_EQ(y0, 308);
  IE::detail::TitleOrigin(720, 576, 200, 80, 60, 50, 10, x0, y0);
  EXPECT_EQ(y0, 45);
  IE::detail::TitleOrigin(720, 576, 200, 80, 60, 0, 0, x0, y0);
  EXPECT_EQ(x0, 0);
  EXPECT_EQ(y0, -20);  // the block's bottom on the top edge
  IE::detail::TitleOrigin(720, 576, 200, 80, 60, 100, 100, x0, y0);
  EXPECT_EQ(x0, 520);
  EXPECT_EQ(y0, 636);  // its top on the bottom edge
}

TEST(Text, PositionsRunTheBlockAcrossAndOverThePicture) {
  const int W = 400, H = 300;
  // Centred both ways.
  fw::Picture c = title(solid(W, H, kWhite), "HIH", kBlack, kBlack, 50, 50, 10, 0);
  Ink k = inkOf(c);
  ASSERT_TRUE(k.any());
  EXPECT_NEAR((k.left + k.right) / 2.0, (W - 1) / 2.0, 3);
  EXPECT_NEAR((k.top + k.bottom) / 2.0, (H - 1) / 2.0, 6);
  // Flush left and flush right.
  k = inkOf(title(solid(W, H, kWhite), "HIH", kBlack, kBlack, 0, 50, 10, 0));
  EXPECT_LE(k.left, 4);
  k = inkOf(title(solid(W, H, kWhite), "HIH", kBlack, kBlack, 100, 50, 10, 0));
  EXPECT_GE(k.right, W - 5);
  // At 0 and 100 the block lies wholly outside, above and below.
  EXPECT_FALSE(inkOf(title(solid(W, H, kWhite), "HIH", kBlack, kBlack, 50, 0, 10, 0)).any());
  EXPECT_FALSE(inkOf(title(solid(W, H, kWhite), "HIH", kBlack, kBlack, 50, 100, 10, 0)).any());
}

// Positions far outside (a title field of 1e300 reaches here as the largest int) draw nothing
// and never overflow the sums of a position and a width (the sanitizer build checks that).
TEST(Text, FarOffPositionsDrawNothing) {
  for (const double far : {1e300, -1e300, 2147483647.0, -2147483648.0}) {
    for (const int shadow : {0, 1, 3}) {
      fw::Picture p = solid(120, 90, kWhite);
      title(p, "HIH\nH", kBlack, kRed, far, far, 10, shadow);
      EXPECT_FALSE(inkOf(p).any()) << far << " shadow " << shadow;
    }
  }
  int x0 = 0, y0 = 0;
  IE::detail::TitleOrigin(720, 576, 200, 80, 60, 1e300, -1e300, x0, y0);
  EXPECT_EQ(x0, IE::detail::ClampCoordinate(std::int64_t{1} << 40));
  EXPECT_EQ(y0, IE::detail::ClampCoordinate(-(std::int64_t{1} << 40)));
}

TEST(Text, EveryLineEndingBreaksALineAndEmptyLinesCount) {
  auto draw = [](const std::string& t) { return title(solid(300, 300, kWhite), t, kBlack, kBlack, 50, 50, 10, 0); };
  fw::Picture crlf = draw("A\r\nB"), lf = draw("A\nB"), cr = draw("A\rB");
  EXPECT_TRUE(samePixels(crlf, lf));
  EXPECT_TRUE(samePixels(crlf, cr));
  EXPECT_FALSE(samePixels(crlf, draw("AB")));
  fw::Picture three = draw("A\r\rB"), threeLf = draw("A\n\nB");
  EXPECT_TRUE(samePixels(three, threeLf));
  // Three lines are taller than two: A and B lie further apart.
  EXPECT_GT(inkOf(three).bottom - inkOf(three).top, inkOf(crlf).bottom - inkOf(crlf).top);
}

TEST(Text, LinesAreCentredOnTheWidestAndOneTextHeightApart) {
  for (int first : {300, 301}) {
    fw::Picture a = solid(500, 300, kWhite), b = solid(500, 300, kWhite);
    fw::Graphics ga = a.Graphics(), gb = b.Graphics();
    for (fw::Graphics g : {ga, gb}) {
      g.SetTextFont("Arial");
      g.SetTextSize(30);
    }
    IE::DrawTextArray(ga, 40, 100, {"Wide line", "Short"}, {first, 100}, 1);
    // 40 + 300 \ 2 - 300 \ 2 = 40 (or 40 + 150 - 150 for 301), and 40 + 150 - 50 = 140.
    gb.DrawString("Wide line", 40, 100);
    gb.DrawString("Short", 140, IE::ToInt(100 + gb.TextHeight()));
    EXPECT_TRUE(samePixels(a, b)) << first;
  }
}

TEST(Text, HardShadowIsTheTextTwoRowsLowerUnderneath) {
  for (double y : {50.0, 20.0}) {
    fw::Picture shadowOnly = title(solid(360, 240, kWhite), "Ombre\rportée", kBlue, kBlue, 40, y, 8, 0);
    fw::Picture want = title(shiftedDown(shadowOnly, 2), "Ombre\rportée", kRed, kBlue, 40, y, 8, 0);
    fw::Picture got = title(solid(360, 240, kWhite), "Ombre\rportée", kRed, kBlue, 40, y, 8, 1);
    EXPECT_TRUE(samePixels(got, want)) << y;
  }
}

TEST(Text, SoftShadowMarginsAndPlacement) {
  const int e[] = {3, 6, 9, 13, 16, 19, 23, 26, 29, 33, 36, 39, 42, 46, 49, 52, 56, 59, 62};
  for (int s = 2; s <= 20; ++s) EXPECT_EQ(IE::detail::ShadowMargin(s), e[s - 2]) << s;

  // White text on white leaves only the shadow to see: it lies under the text, 2 rows
  // lower, spread a little around it, and darker with a stronger colour.
  fw::Picture text = title(solid(500, 300, kWhite), "HIH", kBlack, kBlack, 50, 50, 12, 0);
  const Ink t = inkOf(text);
  for (int s : {2, 3, 6}) {
    fw::Picture p = title(solid(500, 300, kWhite), "HIH", kWhite, kBlack, 50, 50, 12, s);
    const Ink k = inkOf(p);
    ASSERT_TRUE(k.any()) << s;
    EXPECT_LT(k.left, t.left) << s;
    EXPECT_GT(k.right, t.right) << s;
    EXPECT_GE(k.bottom, t.bottom + 2) << s;
  }
  // Shadow size 2 (one round of radius 1, translation-invariant) in black on white: the
  // composite through the blurred mask gives back the mask's grey exactly, so the shadow is
  // the blurred text moved two rows down, and the text is drawn over it.
  for (double y : {50.0, 40.0, 81.0}) {  // blocks wholly inside: no edge cuts the text
    fw::Picture textOnly = title(solid(500, 300, kWhite), "HIH\rpq", kBlack, kBlack, 37, y, 12, 0);
    fw::Picture want = title(IE::Blur(shiftedDown(textOnly, 2), 1, 0), "HIH\rpq", kRed, kBlack, 37, y, 12, 0);
    fw::Picture got = title(solid(500, 300, kWhite), "HIH\rpq", kRed, kBlack, 37, y, 12, 2);
    EXPECT_TRUE(samePixels(got, want)) << y;
  }
}
