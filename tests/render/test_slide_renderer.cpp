// The slide renderer at the frame size: the fit by orientation, the zoom, the crop, the border,
// the effects and the trim, checked pixel by pixel on banded pictures.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>

#include "RenderFixtures.h"
#include "effects/ImageEffects.h"
#include "render/Render.h"
#include "render/RenderInternal.h"

namespace {

using rfx::px;

constexpr fw::Color kBackground = fw::RGB(10, 200, 30);

fw::Picture render(const fw::Picture& source, int w, int h, const Module1::photo& p) {
  return Module1::Make_picture("", w, h, p, source);
}

struct FitCase {
  const char* name;
  int srcW, srcH, w, h;
  double resize;
  int fitW, fitH;  // size after the fit by orientation
  int x, y;        // where the zoomed picture's top-left corner lands on the slide
};

class FitAndZoom : public ::testing::TestWithParam<FitCase> {};

// The slide shows the zoomed picture at (x, y) over the background, pixel for pixel.
TEST_P(FitAndZoom, PlacesTheZoomedPictureOnTheBackground) {
  const FitCase& c = GetParam();
  const fw::Picture source = rfx::banded(c.srcW, c.srcH);
  const std::uint64_t before = rfx::checksum(source);
  Module1::photo p = rfx::plainRecord(kBackground);
  p.resize = c.resize;

  const fw::Picture slide = render(source, c.w, c.h, p);
  ASSERT_FALSE(slide.IsNull());
  ASSERT_EQ(slide.Width(), c.w);
  ASSERT_EQ(slide.Height(), c.h);
  EXPECT_EQ(rfx::checksum(source), before) << "the caller's picture was changed";

  const fw::Picture fitted = ImageEffects::ScalePicture(source, c.fitW, c.fitH);
  const fw::Picture zoomed = ImageEffects::Resize(fitted, c.resize, 1, false);
  EXPECT_TRUE(rfx::regionMatches(slide, 0, 0, c.w, c.h, [&](int x, int y) {
    const int zx = x - c.x, zy = y - c.y;
    if (zx < 0 || zy < 0 || zx >= zoomed.Width() || zy >= zoomed.Height()) return kBackground;
    return px(zoomed, zx, zy);
  }));
}

INSTANTIATE_TEST_SUITE_P(
    Slides, FitAndZoom,
    ::testing::Values(
        // Very thin pictures keep a side of one pixel: 720 / 2000 would give a height of 0,
        // no picture at all, and a black slide.
        FitCase{"ThinLandscape", 8000, 4, 720, 576, 100, 720, 1, 0, 287},
        FitCase{"ThinPortrait", 4, 8000, 720, 576, 100, 1, 576, 359, 0},
        // Landscape: the width fills the frame, bands of 18 rows above and below.
        FitCase{"Landscape", 1600, 1200, 720, 576, 100, 720, 540, 0, 18},
        // The same photo in a wide frame is higher than the frame: rows 120..839 show.
        FitCase{"LandscapeInWideFrame", 1600, 1200, 1280, 720, 100, 1280, 960, 0, -120},
        FitCase{"Portrait", 1200, 1600, 720, 576, 100, 432, 576, 144, 0},
        // A square one is fitted by the height, not by the frame's proportions.
        FitCase{"Square", 1000, 1000, 720, 576, 100, 576, 576, 72, 0},
        FitCase{"Panorama", 3000, 1000, 720, 576, 100, 720, 240, 0, 168},
        // Zoom 200: the 1440 x 1080 picture is cut to its centre.
        FitCase{"Zoom200", 1600, 1200, 720, 576, 200, 720, 540, -360, -252},
        FitCase{"Zoom50", 1600, 1200, 720, 576, 50, 720, 540, 180, 153},
        // 540 x 405: (576 - 405) / 2 = 85.5 is truncated.
        FitCase{"Zoom75", 1600, 1200, 720, 576, 75, 720, 540, 90, 85},
        // 864 x 648 cut to 720 x 576 from (72, 36).
        FitCase{"Zoom120", 1600, 1200, 720, 576, 120, 720, 540, -72, -36},
        // 957 x 718: integer halves of the cut, 360 - 478 and 288 - 359.
        FitCase{"Zoom133", 1600, 1200, 720, 576, 133, 720, 540, -118, -71},
        // Wider than the frame but lower: cut sideways, bands above and below.
        FitCase{"PanoramaZoom200", 3000, 1000, 720, 576, 200, 720, 240, -360, 48},
        FitCase{"OddHalvesZoom150", 501, 300, 401, 301, 150, 401, 240, -100, -30},
        // A zoom of 0 (an all-zero record) renders like 100.
        FitCase{"Zoom0", 1600, 1200, 720, 576, 0, 720, 540, 0, 18},
        // Odd differences: the halves are taken in real arithmetic, then truncated.
        FitCase{"OddHalves", 501, 300, 401, 301, 100, 401, 240, 0, 30}),
    [](const ::testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

class SlideStages : public ::testing::Test {
 protected:
  // The 1600 x 1200 photo in a 720 x 576 frame: picture rows 18..557, background around.
  fw::Picture source = rfx::banded(1600, 1200);
  Module1::photo p = rfx::plainRecord(kBackground);
  fw::Picture plain = render(source, 720, 576, p);
};

TEST_F(SlideStages, CropMarginsArePercentOfTheCanvasAndTheTrimCentresWhatIsLeft) {
  Module1::photo q = p;
  q.cropleft = 10;  // 72 columns of the 720-wide canvas
  fw::Picture slide = render(source, 720, 576, q);
  ASSERT_EQ(slide.Width(), 720);
  EXPECT_TRUE(rfx::regionIs(slide, 0, 0, 36, 576, kBackground));
  EXPECT_TRUE(rfx::regionIs(slide, 684, 0, 36, 576, kBackground));
  EXPECT_TRUE(rfx::regionMatches(slide, 36, 0, 648, 576,
                                 [&](int x, int y) { return px(plain, x + 36, y); }));

  q = p;
  q.croptop = 25;  // 144 rows off the top; 720 x 432 between bands of 72 rows
  slide = render(source, 720, 576, q);
  EXPECT_TRUE(rfx::regionIs(slide, 0, 0, 720, 72, kBackground));
  EXPECT_TRUE(rfx::regionIs(slide, 0, 504, 720, 72, kBackground));
  EXPECT_TRUE(rfx::regionMatches(slide, 0, 72, 720, 432,
                                 [&](int x, int y) { return px(plain, x, y - 72 + 144); }));
}

TEST_F(SlideStages, BorderShowsOnlyWhenACropMadeRoomForIt) {
  const fw::Color border = fw::RGB(250, 0, 250);
  Module1::photo q = p;
  q.frame = true;
  q.frameThickness = 10;
  q.framecolor = border;
  // Without a crop the 740 x 596 framed slide is trimmed back: no border at all.
  EXPECT_TRUE(rfx::samePixels(render(source, 720, 576, q), plain));

  // With 10 % off each side the 576 x 576 canvas is framed to 596 x 596 and drawn at (62, -10).
  q.cropleft = q.cropright = 10;
  const fw::Picture slide = render(source, 720, 576, q);
  EXPECT_TRUE(rfx::regionIs(slide, 0, 0, 62, 576, kBackground));
  EXPECT_TRUE(rfx::regionIs(slide, 62, 0, 10, 576, border));
  EXPECT_TRUE(rfx::regionMatches(slide, 72, 0, 576, 576, [&](int x, int y) { return px(plain, x, y); }));
  EXPECT_TRUE(rfx::regionIs(slide, 648, 0, 10, 576, border));
  EXPECT_TRUE(rfx::regionIs(slide, 658, 0, 62, 576, kBackground));
}

TEST_F(SlideStages, CropThatLeavesNothingGivesNoPicture) {
  Module1::photo q = p;
  q.cropleft = q.cropright = 50;
  q.text.Set(0, "Titre^DejaVu Sans^10^50^50^255^255^255^0^0^0^0");
  EXPECT_TRUE(render(source, 720, 576, q).IsNull());
}

TEST_F(SlideStages, EffectsActOnTheBandsAndTheBorderToo) {
  Module1::photo q = rfx::plainRecord(fw::RGB(0, 0, 0));
  const fw::Picture onBlack = render(source, 720, 576, q);
  q.invert = true;
  const fw::Picture inverted = render(source, 720, 576, q);
  EXPECT_TRUE(rfx::regionIs(inverted, 0, 0, 720, 18, fw::RGB(255, 255, 255)));
  EXPECT_TRUE(rfx::regionIs(inverted, 0, 558, 720, 18, fw::RGB(255, 255, 255)));
  EXPECT_TRUE(rfx::regionMatches(inverted, 0, 18, 720, 540,
                                 [&](int x, int y) { return 0xFFFFFFu & ~px(onBlack, x, y); }));

  q = p;
  q.greyscale = true;
  const fw::Picture grey = render(source, 720, 576, q);
  EXPECT_TRUE(rfx::regionMatches(grey, 0, 0, 720, 576, [&](int x, int y) {
    const fw::Color c = px(plain, x, y);
    const int g = (fw::Red(c) + fw::Green(c) + fw::Blue(c)) / 3;
    return fw::RGB(g, g, g);
  }));

  q = p;
  q.brillance = 20;
  const fw::Picture brighter = render(source, 720, 576, q);
  EXPECT_TRUE(rfx::regionMatches(brighter, 0, 0, 720, 576, [&](int x, int y) {
    const fw::Color c = px(plain, x, y);
    return fw::RGB(std::min(255, fw::Red(c) + 20), std::min(255, fw::Green(c) + 20),
                   std::min(255, fw::Blue(c) + 20));
  }));
}

// Exposure, brightness and contrast of 0 or below change nothing.
TEST_F(SlideStages, ToneAmountsOfZeroOrBelowAreIgnored) {
  for (int amount : {0, -1, -50}) {
    Module1::photo q = p;
    q.exposition = q.brillance = q.contraste = amount;
    EXPECT_TRUE(rfx::samePixels(render(source, 720, 576, q), plain)) << amount;
  }
  Module1::photo q = p;
  q.contraste = 40;
  fw::Picture expected = rfx::solid(720, 576, 0);
  expected.Graphics().DrawPicture(plain, 0, 0);
  ImageEffects::Contrast(expected, 40.0, 112);
  EXPECT_TRUE(rfx::samePixels(render(source, 720, 576, q), expected));
  q = p;
  q.exposition = 30;
  expected = rfx::solid(720, 576, 0);
  expected.Graphics().DrawPicture(plain, 0, 0);
  ImageEffects::Exposure(expected, 30);
  EXPECT_TRUE(rfx::samePixels(render(source, 720, 576, q), expected));
}

TEST_F(SlideStages, RotationAndMirrors) {
  Module1::photo q = p;
  // A quarter turn is fitted by the turned size, 1200 x 1600: the whole photo at 432 x 576,
  // drawn at (144, 0) between bands 144 columns wide (not the landscape slide turned, which
  // would lose 72 rows of the photo at each end).
  q.angle = 90;
  fw::Picture slide = render(source, 720, 576, q);
  const fw::Picture fitted = ImageEffects::ScalePicture(ImageEffects::Rotate(source, 90, 0, 1), 432, 576);
  EXPECT_TRUE(rfx::regionIs(slide, 0, 0, 144, 576, kBackground));
  EXPECT_TRUE(rfx::regionIs(slide, 576, 0, 144, 576, kBackground));
  EXPECT_TRUE(rfx::regionMatches(slide, 144, 0, 432, 576, [&](int x, int y) { return px(fitted, x - 144, y); }));

  q.angle = 180;  // same size: no bands of its own
  slide = render(source, 720, 576, q);
  EXPECT_TRUE(rfx::regionMatches(slide, 0, 0, 720, 576,
                                 [&](int x, int y) { return px(plain, 719 - x, 575 - y); }));

  q = p;
  q.flip_horizontal = true;
  slide = render(source, 720, 576, q);
  EXPECT_TRUE(rfx::regionMatches(slide, 0, 0, 720, 576, [&](int x, int y) { return px(plain, 719 - x, y); }));
  q.flip_vertical = true;
  slide = render(source, 720, 576, q);
  EXPECT_TRUE(rfx::regionMatches(slide, 0, 0, 720, 576,
                                 [&](int x, int y) { return px(plain, 719 - x, 575 - y); }));
  q.flip_horizontal = false;
  slide = render(source, 720, 576, q);
  EXPECT_TRUE(rfx::regionMatches(slide, 0, 0, 720, 576, [&](int x, int y) { return px(plain, x, 575 - y); }));
}

// The crop margins of a photo turned by a quarter are margins of the canvas before the turn, as
// for any angle: they cut the same part of the photo, which the turn then shows on another side.
TEST_F(SlideStages, CropMarginsOfAQuarterTurnCutTheSamePartOfThePhoto) {
  Module1::photo q = p;
  q.angle = 90;
  const fw::Picture turned90 = render(source, 720, 576, q);
  q.angle = 270;
  const fw::Picture turned270 = render(source, 720, 576, q);
  struct Case {
    const char* name;
    double angle, left, top;
    const fw::Picture& whole;
    int x, y, w, h;  // where the cut slide lands
    int fromX, fromY;  // its top-left corner in the uncut turned slide
  };
  const Case cases[] = {
      // Turned clockwise the left side is the top: 57 rows (10 % of 576) off it; the 720 x 519
      // rest is centred at row 288 - 259.
      {"90, left", 90, 10, 0, turned90, 0, 29, 720, 519, 0, 57},
      // Turned the other way it is the bottom.
      {"270, left", 270, 10, 0, turned270, 0, 29, 720, 519, 0, 0},
      // The top goes to the right, clockwise: 72 columns (10 % of 720) off it.
      {"90, top", 90, 0, 10, turned90, 36, 0, 648, 576, 0, 0},
      {"270, top", 270, 0, 10, turned270, 36, 0, 648, 576, 72, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    q = p;
    q.angle = c.angle;
    q.cropleft = c.left;
    q.croptop = c.top;
    const fw::Picture slide = render(source, 720, 576, q);
    ASSERT_FALSE(slide.IsNull());
    EXPECT_TRUE(rfx::regionMatches(slide, 0, 0, 720, 576, [&](int x, int y) {
      if (x < c.x || y < c.y || x >= c.x + c.w || y >= c.y + c.h) return kBackground;
      return px(c.whole, x - c.x + c.fromX, y - c.y + c.fromY);
    }));
  }
}

// A photo turned by a quarter, as a camera stores a portrait (Orientation 6 or 8) or as the
// panel's quarter-turn buttons leave it, gives exactly the slide of the same photo stored turned,
// whatever the frame, the zoom, the border, the mirrors and the tones.
TEST(SlideRenderer, AQuarterTurnGivesTheSlideOfThePictureStoredTurned) {
  struct Size {
    int w, h;
  };
  const Size pictures[] = {{1600, 1200}, {1200, 1600}, {1000, 1000}, {3000, 1000}};
  const Size frames[] = {{720, 576}, {1280, 720}, {480, 640}};
  const rfx::Setting settings[] = {
      {"plain", [](Module1::photo&) {}},
      {"zoom 150", [](Module1::photo& p) { p.resize = 150; }},
      {"zoom 60", [](Module1::photo& p) { p.resize = 60; }},
      {"zoom 30", [](Module1::photo& p) { p.resize = 30; }},
      {"border", [](Module1::photo& p) {
         p.frame = true; p.frameThickness = 12; p.framecolor = fw::RGB(250, 250, 0);
       }},
      {"mirrored", [](Module1::photo& p) { p.flip_horizontal = true; }},
      {"mirrored both ways, tones", [](Module1::photo& p) {
         p.flip_horizontal = p.flip_vertical = true;
         p.invert = true; p.greyscale = true; p.brillance = 10; p.contraste = 20; p.exposition = 15;
       }},
  };
  for (const double angle : {90.0, 270.0, -90.0, -270.0}) {
    for (const Size& picture : pictures) {
      const fw::Picture stored = rfx::banded(picture.w, picture.h);
      const fw::Picture upright = ImageEffects::Rotate(stored, angle, 0, 1);
      for (const Size& frame : frames) {
        for (const rfx::Setting& setting : settings) {
          SCOPED_TRACE(testing::Message() << picture.w << "x" << picture.h << " turned " << angle << " in "
                                          << frame.w << "x" << frame.h << ", " << setting.name);
          Module1::photo turned = rfx::plainRecord(kBackground);
          setting.set(turned);
          Module1::photo asStored = turned;
          turned.angle = angle;
          EXPECT_TRUE(rfx::samePixels(render(stored, frame.w, frame.h, turned),
                                      render(upright, frame.w, frame.h, asStored)));
        }
      }
    }
  }
}

// A turn by another angle uncovers corners, which take the background; the slide is still
// exactly the frame size.
TEST_F(SlideStages, OtherAnglesKeepTheFrameSize) {
  Module1::photo q = p;
  q.angle = 30;
  const fw::Picture slide = render(source, 720, 576, q);
  ASSERT_FALSE(slide.IsNull());
  EXPECT_EQ(slide.Width(), 720);
  EXPECT_EQ(slide.Height(), 576);
  EXPECT_EQ(px(slide, 0, 0), kBackground);
}

TEST(SlideRenderer, UnreadableFileGivesNoPicture) {
  rfx::TempDir dir;
  const std::string notAPicture = dir.file("notes.jpg");
  rfx::writeBytes(notAPicture, "this is no picture");
  // A photo swapped for a pipe after its import: no render ever waits on it.
  const std::string pipe = dir.file("pipe.jpg");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const Module1::photo p = rfx::plainRecord(kBackground);
  for (const std::string& path : {notAPicture, pipe, dir.file("missing.jpg")})
    EXPECT_TRUE(Module1::Make_picture(path, 720, 576, p, fw::Picture()).IsNull()) << path;
}

// A name that is not UTF-8 (an old card's Latin-1 "é") reaches the file as its bytes.
TEST(SlideRenderer, AFileNameThatIsNotUtf8Renders) {
  rfx::TempDir dir;
  const std::string path = dir.file("caf\xE9.jpg");
  ASSERT_TRUE(rfx::solid(160, 120, fw::RGB(200, 60, 60)).Save(path, "jpg", 95));
  const fw::Picture slide = Module1::Make_picture(path, 160, 120, rfx::plainRecord(kBackground), fw::Picture());
  ASSERT_FALSE(slide.IsNull());
  EXPECT_GT(fw::Red(px(slide, 80, 60)), 150);
}

// A file is decoded no larger than the slide needs, but the slide's geometry is that of the
// full-size picture: the same bands, the same placement as from the full decode.
TEST(SlideRenderer, ReducedDecodeKeepsTheGeometry) {
  rfx::TempDir dir;
  const std::string path = dir.file("photo.jpg");
  // 1600 x 1191 decodes at 1/2 as 800 x 596, whose proportions would give 720 x 536.
  const fw::Picture full = rfx::solid(1600, 1191, fw::RGB(200, 60, 60));
  ASSERT_TRUE(full.Save(path, "jpg", 95));
  const Module1::photo p = rfx::plainRecord(kBackground);
  const fw::Picture slide = Module1::Make_picture(path, 720, 576, p, fw::Picture());
  ASSERT_FALSE(slide.IsNull());
  // Fitted to 720 x int(720 / (1600 / 1191)) = 720 x 535, drawn at (0, 20).
  const rfx::Box photo = rfx::boxOf(slide, [](fw::Color c) { return c != kBackground; });
  EXPECT_EQ(photo.x, 0);
  EXPECT_EQ(photo.y, 20);
  EXPECT_EQ(photo.w, 720);
  EXPECT_EQ(photo.h, 535);
}

struct NeedCase {
  int W, H, w, h;
  double resize;
  bool turned;
  int needW, needH;
};

TEST(SlideRenderer, DecodedSizeCoversTheFitAndTheZoom) {
  const NeedCase cases[] = {
      {4000, 3000, 1920, 1080, 100, false, 1920, 1440},  // landscape: the frame's width
      {4000, 3000, 720, 576, 100, false, 720, 540},
      {3000, 4000, 1920, 1080, 100, false, 810, 1080},  // portrait: the frame's height
      {3000, 3000, 720, 576, 100, false, 576, 576},
      {4000, 3000, 720, 576, 200, false, 1440, 1080},  // an enlarging zoom needs more
      {4000, 3000, 720, 576, 50, false, 720, 540},     // a reducing one still needs the fit
      {4000, 3000, 720, 576, 0, false, 720, 540},
      // Turned by a quarter: what the turned picture needs, in the stored orientation.
      {4000, 3000, 1920, 1080, 100, true, 1080, 810},
      {4000, 3000, 720, 576, 100, true, 576, 432},
      {3000, 4000, 1280, 720, 200, true, 1920, 2560},
      {3000, 3000, 720, 576, 100, true, 576, 576},
  };
  for (const NeedCase& c : cases) {
    const render::Size need = render::NeededSourceSize(c.W, c.H, c.w, c.h, c.resize, c.turned);
    EXPECT_EQ(need.width, c.needW) << c.W << "x" << c.H << " in " << c.w << "x" << c.h << " at " << c.resize;
    EXPECT_EQ(need.height, c.needH) << c.W << "x" << c.H << " in " << c.w << "x" << c.h << " at " << c.resize;
  }
}

TEST(SlideRenderer, DecodesAJpegAtTheSmallestScaleThatCovers) {
  rfx::TempDir dir;
  const std::string path = dir.file("big.jpg");
  ASSERT_TRUE(rfx::banded(4000, 3000).Save(path, "jpg", 80));
  struct {
    int w, h;
    double resize, angle;
    int decodedW;
  } cases[] = {{720, 576, 100, 0, 1000},  {1920, 1080, 100, 0, 2000}, {720, 576, 200, 0, 2000},
               {320, 240, 100, 0, 500},   {1280, 720, 100, 0, 2000},
               // Turned, the 4:3 photo needs 720 x 540 of a 1280 x 720 frame: a quarter covers it.
               {1280, 720, 100, 90, 1000}, {1280, 720, 100, 270, 1000}};
  for (const auto& c : cases) {
    int W = 0, H = 0;
    Module1::photo p = rfx::plainRecord(kBackground);
    p.resize = c.resize;
    p.angle = c.angle;
    const fw::Picture pic = render::OpenForSlide(path, c.w, c.h, p, W, H);
    ASSERT_FALSE(pic.IsNull());
    EXPECT_EQ(W, 4000);
    EXPECT_EQ(H, 3000);
    EXPECT_EQ(pic.Width(), c.decodedW) << c.w << "x" << c.h << " at " << c.resize << ", turned " << c.angle;
  }
}

}  // namespace

// Slides are made of pictures that are never filled before they are written: with those
// pictures poisoned, every kind of slide still comes out pixel for pixel as on white pictures.
TEST(SlideRenderer, UnfilledPicturesAreWrittenWhole) {
  rfx::TempDir dir;
  const std::string path = dir.file("photo.jpg");
  ASSERT_TRUE(rfx::banded(1203, 901).Save(path, "jpg", 90));
  const rfx::Setting cases[] = {
      {"plain", [](Module1::photo&) {}},
      {"zoom 60", [](Module1::photo& p) { p.resize = 60; }},
      {"zoom 150", [](Module1::photo& p) { p.resize = 150; }},
      {"crop and border", [](Module1::photo& p) {
         p.cropleft = 7; p.croptop = 3; p.cropright = 11; p.cropbottom = 5;
         p.frame = true; p.frameThickness = 6; p.framecolor = fw::RGB(250, 250, 0);
       }},
      {"turn and tones", [](Module1::photo& p) {
         p.angle = 30; p.greyscale = true; p.invert = true; p.brillance = 20;
       }},
      {"quarter turn, mirrored", [](Module1::photo& p) {
         p.angle = 90; p.flip_horizontal = true;
       }},
      {"titles", [](Module1::photo& p) {
         p.text.Set(0, "Vacances^DejaVu Sans^8^50^85^255^255^255^0^0^0^2");
         p.text.Set(1, "Plage^DejaVu Sans^5^20^10^255^0^0^0^0^255^1");
       }},
  };
  for (const rfx::Setting& c : cases) {
    SCOPED_TRACE(c.name);
    Module1::photo p = rfx::plainRecord(kBackground);
    c.set(p);
    for (bool fromFile : {true, false}) {
      auto make = [&] {
        return fromFile ? Module1::Make_picture(path, 721, 577, p, fw::Picture())
                        : Module1::Make_picture("", 721, 577, p, rfx::banded(801, 599));
      };
      const fw::Picture white = make();
      fw::detail::PoisonUnfilledPictures(true);
      const fw::Picture poisoned = make();
      fw::detail::PoisonUnfilledPictures(false);
      ASSERT_FALSE(white.IsNull());
      EXPECT_TRUE(rfx::samePixels(white, poisoned)) << (fromFile ? "from the file" : "from a picture");
    }
  }
}

// At 100 % (and 0) only the rows of the photo that land on the canvas are decoded: the slide is
// the one the whole decoded photo gives, whatever the crop, border and effects leave showing.
// The decoded picture is poisoned, so a row read but never decoded would show.
TEST(SlideRenderer, OnlyTheRowsOnTheCanvasAreDecoded) {
  rfx::TempDir dir;
  struct Photo {
    const char* name;
    int W, H;
  };
  // Sides the decoder's scales divide, so the whole decoded photo has the file's proportions
  // and renders with the same geometry when handed over as a picture.
  const Photo photos[] = {{"landscape 4:3", 3200, 2400}, {"nearly square", 1248, 1200}, {"portrait", 2400, 3200}};
  struct Canvas {
    int w, h;
  };
  const Canvas canvases[] = {{1280, 720}, {720, 576}};
  const rfx::Setting settings[] = {
      {"plain", [](Module1::photo&) {}},
      {"zoom 0", [](Module1::photo& p) { p.resize = 0; }},
      {"crop and border", [](Module1::photo& p) {
         p.croptop = 12; p.cropbottom = 4; p.cropleft = 3;
         p.frame = true; p.frameThickness = 9; p.framecolor = fw::RGB(250, 250, 0);
       }},
      {"turned 30, grey, mirrored", [](Module1::photo& p) {
         p.angle = 30; p.greyscale = true; p.flip_vertical = true;
       }},
      {"quarter turn, inverted", [](Module1::photo& p) { p.angle = 90; p.invert = true; }},
  };
  for (const Photo& photo : photos) {
    const std::string path = dir.file(std::string(photo.name) + ".jpg");
    ASSERT_TRUE(rfx::banded(photo.W, photo.H).Save(path, "jpg", 90));
    for (const Canvas& canvas : canvases) {
      for (const rfx::Setting& setting : settings) {
        SCOPED_TRACE(testing::Message() << photo.name << " in " << canvas.w << "x" << canvas.h << ", " << setting.name);
        Module1::photo p = rfx::plainRecord(kBackground);
        setting.set(p);
        int W = 0, H = 0;
        const fw::Picture whole = render::OpenForSlide(path, canvas.w, canvas.h, p, W, H);
        ASSERT_EQ(W, photo.W);
        const fw::Picture expected = Module1::Make_picture("", canvas.w, canvas.h, p, whole);
        fw::detail::PoisonUnfilledPictures(true);
        const fw::Picture got = Module1::Make_picture(path, canvas.w, canvas.h, p, fw::Picture());
        fw::detail::PoisonUnfilledPictures(false);
        EXPECT_TRUE(rfx::samePixels(got, expected));
      }
    }
  }
}
