// The title stage: which titles are drawn, in which order, and where and how each one lands.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "RenderFixtures.h"
#include "effects/ImageEffects.h"
#include "render/Render.h"

namespace {

constexpr fw::Color kBlack = fw::RGB(0, 0, 0);
const std::string kFont = "DejaVu Sans";

// A titling in white on a red shadow: text, size, horizontal, vertical, shadow size.
std::string titling(const std::string& text, const std::string& size, const std::string& x,
                 const std::string& y, const std::string& shadow) {
  return text + "^" + kFont + "^" + size + "^" + x + "^" + y + "^255^255^255^255^0^0^" + shadow;
}

bool isWhite(fw::Color c) { return fw::Green(c) > 128; }
bool isRed(fw::Color c) { return fw::Red(c) > 128 && fw::Green(c) < 64; }
bool isReddish(fw::Color c) { return fw::Red(c) > 8 && fw::Green(c) < 8; }

class SlideTitles : public ::testing::Test {
 protected:
  void SetUp() override {
    Module1::Titrage.clear();
    Module1::Titrage_Temp.clear();
    Module1::titrage_edition = -1;
  }
  void TearDown() override { SetUp(); }

  fw::Picture draw(const Module1::photo& p, int w = 720, int h = 576) {
    return Module1::Draw_Titres(rfx::solid(w, h, kBlack), p);
  }
  fw::Picture drawOne(const std::string& s, int w = 720, int h = 576) {
    Module1::photo p = rfx::plainRecord(kBlack);
    p.text.Set(0, s);
    return draw(p, w, h);
  }
  const fw::Picture black = rfx::solid(720, 576, kBlack);
};

// Sizes and positions are the reals the fields read as; colours and the shadow are truncated.
TEST_F(SlideTitles, FieldsReachTheTextOperationAsTheyRead) {
  const fw::Picture got = drawOne("Titre^" + kFont + "^10.5^25.5^60.5^255.9^128^0.7^0^0^255^1.9");
  fw::Picture expected = rfx::solid(720, 576, kBlack);
  ImageEffects::Text(expected, "Titre", fw::RGB(255, 128, 0), fw::RGB(0, 0, 255), 25.5, 60.5, 10.5, 1,
                     kFont, true, false, false, false, 1);
  EXPECT_TRUE(rfx::samePixels(got, expected));
}

TEST_F(SlideTitles, SpecsThatDrawNothing) {
  for (const std::string& s : {std::string(), std::string("^Arial^10^50^50^255^255^255^0^0^0^0"),
                              // a text alone: size 0, at 0/0, above the top edge
                              std::string("hello"),
                              // vertical 100: wholly below the bottom edge
                              titling("Titre", "10", "50", "100", "0"),
                              // placeholders that expand to nothing
                              titling("%S%I", "10", "50", "50", "0")}) {
    EXPECT_TRUE(rfx::samePixels(drawOne(s), black)) << '"' << s << '"';
  }
}

TEST_F(SlideTitles, HorizontalPositionPlacesTheBlockInTheFreeWidth) {
  const rfx::Box left = rfx::boxOf(drawOne(titling("HHH", "10", "0", "50", "0")), isWhite);
  const rfx::Box centre = rfx::boxOf(drawOne(titling("HHH", "10", "50", "50", "0")), isWhite);
  const rfx::Box right = rfx::boxOf(drawOne(titling("HHH", "10", "100", "50", "0")), isWhite);
  ASSERT_GT(centre.w, 0);
  EXPECT_LT(left.x, 12);
  EXPECT_GT(right.right(), 720 - 12);
  EXPECT_LE(std::abs(centre.x - (720 - centre.right())), 4);
  // The block moves sideways only: the same rows in all three.
  EXPECT_EQ(left.y, centre.y);
  EXPECT_EQ(right.h, centre.h);
}

TEST_F(SlideTitles, VerticalPositionRunsFromAboveTheTopToBelowTheBottom) {
  const rfx::Box centre = rfx::boxOf(drawOne(titling("HHH", "10", "50", "50", "0")), isWhite);
  ASSERT_GT(centre.h, 0);
  // Centred on the block, which holds the descent below the capitals: slightly above the middle.
  EXPECT_LT(std::abs((centre.y + centre.bottom()) / 2 - 288), 20);
  const rfx::Box nearTop = rfx::boxOf(drawOne(titling("HHH", "10", "50", "1", "0")), isWhite);
  EXPECT_TRUE(nearTop.w == 0 || nearTop.y == 0);
  const rfx::Box nearBottom = rfx::boxOf(drawOne(titling("HHH", "10", "50", "95", "0")), isWhite);
  EXPECT_GT(nearBottom.y, centre.y);
}

// The size is a percentage of the picture's width: 72 pixels on 720, 300 on 3000.
TEST_F(SlideTitles, SizeFollowsThePictureWidth) {
  const rfx::Box small = rfx::boxOf(drawOne(titling("H", "10", "50", "50", "0")), isWhite);
  const rfx::Box large = rfx::boxOf(drawOne(titling("H", "10", "50", "50", "0"), 3000, 2000), isWhite);
  ASSERT_GT(small.h, 0);
  // A capital H is about 0.73 em high in this font.
  EXPECT_NEAR(small.h, 72 * 0.73, 4);
  EXPECT_NEAR(static_cast<double>(large.h) / small.h, 300.0 / 72.0, 0.15);
}

TEST_F(SlideTitles, HardShadowIsTheTextTwoPixelsLower) {
  const fw::Picture pic = drawOne(titling("HHH", "10", "50", "50", "1"));
  const rfx::Box text = rfx::boxOf(pic, isWhite);
  const rfx::Box shadow = rfx::boxOf(pic, isRed);
  ASSERT_GT(shadow.h, 0);
  EXPECT_EQ(shadow.bottom(), text.bottom() + 2);
  EXPECT_EQ(shadow.x, text.x);
  EXPECT_EQ(shadow.right(), text.right());
  // Without a shadow, or with a negative one, nothing red.
  for (const char* none : {"0", "-3"})
    EXPECT_EQ(rfx::boxOf(drawOne(titling("HHH", "10", "50", "50", none)), isReddish).w, 0) << none;
}

TEST_F(SlideTitles, SoftShadowSpreadsEvenlySidewaysAndLiesLower) {
  for (int n : {2, 11}) {
    const fw::Picture pic = drawOne(titling("HHH", "10", "50", "50", std::to_string(n)));
    const rfx::Box text = rfx::boxOf(pic, isWhite);
    const rfx::Box shadow = rfx::boxOf(pic, isReddish);
    ASSERT_GT(shadow.w, 0) << n;
    const int spread = static_cast<int>((n - 1) * 3.3);
    const int leftGrowth = text.x - shadow.x, rightGrowth = shadow.right() - text.right();
    EXPECT_GT(leftGrowth, 0) << n;
    // The shadow picture reaches `spread` beyond the block, whose ink starts a few pixels in.
    EXPECT_LE(leftGrowth, spread + 8) << n;
    EXPECT_LE(std::abs(leftGrowth - rightGrowth), 2) << n;
    EXPECT_GT(shadow.bottom() - text.bottom(), text.y - shadow.y) << n;
  }
}

TEST_F(SlideTitles, OrderAndTheSlotUnderEdit) {
  const std::string red = "HHH^" + kFont + "^10^50^50^255^0^0^0^0^0^0";
  const std::string white = titling("HHH", "10", "50", "50", "0");
  const std::string blue = "HHH^" + kFont + "^10^50^50^0^0^255^0^0^0^0";
  auto layered = [&](std::initializer_list<fw::Color> colours) {
    fw::Picture pic = rfx::solid(720, 576, kBlack);
    for (fw::Color c : colours)
      ImageEffects::Text(pic, "HHH", c, kBlack, 50, 50, 10, 0, kFont, true, false, false, false, 1);
    return pic;
  };

  Module1::photo p = rfx::plainRecord(kBlack);
  p.text.Set(3, red);
  Module1::Titrage = white;
  // The slideshow title covers the photo's title at the same place.
  EXPECT_TRUE(rfx::samePixels(draw(p), layered({fw::RGB(255, 0, 0), fw::RGB(255, 255, 255)})));
  // The title under edit comes last, over both.
  Module1::Titrage_Temp = blue;
  EXPECT_TRUE(rfx::samePixels(draw(p), layered({fw::RGB(255, 0, 0), fw::RGB(255, 255, 255), fw::RGB(0, 0, 255)})));
  // The slot under edit is left out, even though it has a text.
  Module1::titrage_edition = 3;
  EXPECT_TRUE(rfx::samePixels(draw(p), layered({fw::RGB(255, 255, 255), fw::RGB(0, 0, 255)})));
  // A title under edit with an empty text draws nothing.
  Module1::Titrage_Temp = "^" + kFont + "^10^50^50^0^0^255^0^0^0^0";
  Module1::Titrage.clear();
  EXPECT_TRUE(rfx::samePixels(draw(p), black));
}

// Several lines are centred on the widest one, one text height apart.
TEST_F(SlideTitles, LinesAreCentredOnTheWidest) {
  Module1::photo p = rfx::plainRecord(kBlack);
  p.lieu.Set("HHHHHH\nH");
  p.text.Set(0, titling("%L", "10", "50", "50", "0"));
  const fw::Picture pic = draw(p);
  const rfx::Box all = rfx::boxOf(pic, isWhite);
  ASSERT_GT(all.h, 0);
  // The second line's H sits in the middle of the first line's width.
  const int lowerRow = all.bottom() - 5;
  int x0 = -1, x1 = -1;
  for (int x = 0; x < 720; ++x)
    if (isWhite(rfx::px(pic, x, lowerRow))) {
      if (x0 < 0) x0 = x;
      x1 = x;
    }
  ASSERT_GE(x0, 0);
  EXPECT_LE(std::abs((x0 + x1) / 2 - (all.x + all.right()) / 2), 3);
  EXPECT_GT(all.h, 2 * 50);
}

}  // namespace

// A titling read from a file can hold anything; each number is held to what the title dialog's
// control for it can write before it is used (a shadow of 1000 alone cost over a minute and
// gigabytes a slide).
TEST_F(SlideTitles, FieldsAreHeldToTheirControlsRanges) {
  struct Case {
    const char* what;
    std::string hostile, held;
  };
  const Case cases[] = {
      {"shadow 1000", titling("Titre", "10", "50", "50", "1000"), titling("Titre", "10", "50", "50", "20")},
      {"negative shadow", titling("Titre", "10", "50", "50", "-7"), titling("Titre", "10", "50", "50", "0")},
      {"size 1e9", titling("Titre", "1e9", "50", "50", "0"), titling("Titre", "100", "50", "50", "0")},
      {"positions 1e300", titling("Titre", "10", "1e300", "-1e300", "1"), titling("Titre", "10", "100", "0", "1")},
      {"colours past 255", "Titre^" + kFont + "^10^50^50^300^-5^256^999^1e12^-1^1",
       "Titre^" + kFont + "^10^50^50^255^0^255^255^255^0^1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(rfx::samePixels(drawOne(c.hostile, 160, 120), drawOne(c.held, 160, 120)));
  }
}

// The slideshow's title is drawn as a title slot holds it: its first 500 bytes.
TEST_F(SlideTitles, TheSlideshowTitleIsHeldToATitleSlot) {
  const std::string huge = std::string(3 << 20, 'W') + "^" + kFont + "^10^50^50^255^255^255^0^0^0^2";
  Module1::Titrage = huge;
  const fw::Picture got = draw(rfx::plainRecord(kBlack), 160, 120);
  Module1::Titrage = Module1::AsTitleSlot(huge);
  EXPECT_EQ(Module1::Titrage.size(), 500u);
  EXPECT_TRUE(rfx::samePixels(got, draw(rfx::plainRecord(kBlack), 160, 120)));
}
