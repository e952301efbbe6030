// The own-size renderer of the photo copy: the slideshow settings applied at the picture's own
// size, without fitting or trimming.
#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>
#include <vector>

#include "RenderFixtures.h"
#include "effects/ImageEffects.h"
#include "framework/ui/Application.h"
#include "framework/ui/Timer.h"
#include "framework/ui/Window.h"
#include "render/RenderInternal.h"
#include "render/Render.h"

namespace {

using rfx::px;

constexpr fw::Color kRed = fw::RGB(255, 0, 0);

TEST(OwnSizeRenderer, NoPictureGivesNoneAndTheArrow) {
  EXPECT_TRUE(Module1::Make_picture1(rfx::plainRecord(kRed), fw::Picture()).IsNull());
  ASSERT_NE(fw::Application::Instance(), nullptr);
  EXPECT_EQ(fw::Application::Instance()->MouseCursor(), fw::Cursor::Arrow);
}

TEST(OwnSizeRenderer, PlainSettingsGiveANewCopy) {
  const fw::Picture given = rfx::banded(400, 300);
  for (double resize : {100.0, 0.0}) {
    Module1::photo p = rfx::plainRecord(kRed);
    p.resize = resize;
    const fw::Picture got = Module1::Make_picture1(p, given);
    EXPECT_NE(got, given);
    EXPECT_TRUE(rfx::samePixels(got, given)) << resize;
  }
}

struct ZoomCase {
  int w, h;
  double resize;
  int x, y;  // where the zoomed picture's corner lands
};

TEST(OwnSizeRenderer, ZoomIsCentredOnTheBackground) {
  const ZoomCase cases[] = {
      {400, 300, 50, 100, 75},     // 200 x 150 at (100, 75), red around
      {400, 300, 200, -200, -150},  // the central 200 x 150 enlarged twice
      {401, 300, 50, 100, 75},     // 200 x 150: (401 - 200) / 2 = 100.5, truncated
  };
  for (const ZoomCase& c : cases) {
    const fw::Picture given = rfx::banded(c.w, c.h);
    const std::uint64_t before = rfx::checksum(given);
    Module1::photo p = rfx::plainRecord(kRed);
    p.resize = c.resize;
    const fw::Picture got = Module1::Make_picture1(p, given);
    ASSERT_FALSE(got.IsNull());
    EXPECT_EQ(got.Width(), c.w);
    EXPECT_EQ(got.Height(), c.h);
    EXPECT_EQ(rfx::checksum(given), before);
    const fw::Picture zoomed = ImageEffects::Resize(given, c.resize, 1, false);
    EXPECT_TRUE(rfx::regionMatches(got, 0, 0, c.w, c.h, [&](int x, int y) {
      const int zx = x - c.x, zy = y - c.y;
      if (zx < 0 || zy < 0 || zx >= zoomed.Width() || zy >= zoomed.Height()) return kRed;
      return px(zoomed, zx, zy);
    })) << c.w << "x" << c.h << " at " << c.resize;
  }
}

TEST(OwnSizeRenderer, SizeComesFromCropBorderAndRotation) {
  Module1::photo p = rfx::plainRecord(kRed);
  p.cropleft = 10;
  p.frame = true;
  p.frameThickness = 20;
  p.framecolor = fw::RGB(0, 0, 255);
  p.angle = 90;
  // 3000 x 2000, then 2700 x 2000, 2740 x 2040, and turned: 2040 x 2740.
  const fw::Picture got = Module1::Make_picture1(p, rfx::solid(3000, 2000, fw::RGB(9, 9, 9)));
  ASSERT_FALSE(got.IsNull());
  EXPECT_EQ(got.Width(), 2040);
  EXPECT_EQ(got.Height(), 2740);
  EXPECT_EQ(px(got, 5, 1000), fw::RGB(0, 0, 255));
  EXPECT_EQ(px(got, 1000, 1000), fw::RGB(9, 9, 9));

  Module1::photo q = rfx::plainRecord(kRed);
  q.frame = true;  // a thickness of 0 is no border
  const fw::Picture same = Module1::Make_picture1(q, rfx::banded(300, 200));
  EXPECT_EQ(same.Width(), 300);
  EXPECT_EQ(same.Height(), 200);
}

TEST(OwnSizeRenderer, OtherAnglesGrowThePictureWithBackgroundCorners) {
  Module1::photo p = rfx::plainRecord(fw::RGB(0, 0, 200));
  p.angle = 45;
  const fw::Picture got = Module1::Make_picture1(p, rfx::solid(400, 300, fw::RGB(200, 200, 0)));
  ASSERT_FALSE(got.IsNull());
  EXPECT_GT(got.Width(), 400);
  EXPECT_GT(got.Height(), 300);
  EXPECT_EQ(px(got, 0, 0), fw::RGB(0, 0, 200));
  EXPECT_EQ(px(got, got.Width() - 1, got.Height() - 1), fw::RGB(0, 0, 200));
  EXPECT_EQ(px(got, got.Width() / 2, got.Height() / 2), fw::RGB(200, 200, 0));
}

TEST(OwnSizeRenderer, CropThatLeavesNothingGivesNoneWhateverTheTitles) {
  Module1::photo p = rfx::plainRecord(kRed);
  p.cropleft = p.cropright = 50;
  p.text.Set(2, "Titre^DejaVu Sans^10^50^50^255^255^255^0^0^0^0");
  EXPECT_TRUE(Module1::Make_picture1(p, rfx::banded(400, 300)).IsNull());
  EXPECT_EQ(fw::Application::Instance()->MouseCursor(), fw::Cursor::Arrow);
}

// The record of a colour slide given a picture renders like a photo's, from that picture.
TEST(OwnSizeRenderer, SlideKindIsNotRead) {
  const fw::Picture given = rfx::banded(320, 240);
  Module1::photo p = rfx::plainRecord(kRed);
  const fw::Picture asPhoto = Module1::Make_picture1(p, given);
  p.slidekind = 1;
  EXPECT_TRUE(rfx::samePixels(Module1::Make_picture1(p, given), asPhoto));
}

// Titles are placed and sized on the picture itself.
TEST(OwnSizeRenderer, TitlesAreDrawnAtThePictureSize) {
  Module1::photo p = rfx::plainRecord(kRed);
  p.text.Set(0, "H^DejaVu Sans^10^50^50^255^255^255^0^0^0^0");
  const fw::Picture got = Module1::Make_picture1(p, rfx::solid(3000, 2000, fw::RGB(0, 0, 0)));
  const rfx::Box h = rfx::boxOf(got, [](fw::Color c) { return fw::Green(c) > 128; });
  EXPECT_NEAR(h.h, 300 * 0.73, 8);
}

}  // namespace

namespace {

// The zoom and centring, step by step as the chain states it: the zoomed picture cut to the
// canvas around its centre, then drawn centred on the canvas. The renderer must give exactly
// these pixels for every combination of odd and even sizes, smaller and larger than the canvas.
TEST(OwnSizeRenderer, ZoomAndCentringMatchTheStepwiseChain) {
  const fw::Color bg = fw::RGB(30, 40, 250);
  for (const auto& [w, h] : std::vector<std::pair<int, int>>{{401, 301}, {400, 300}, {7, 5}, {333, 250}, {64, 480}}) {
    const fw::Picture given = rfx::banded(w, h);
    for (double zoom : {37.0, 50.0, 99.0, 101.0, 133.0, 150.0, 200.0, 250.0}) {
      fw::Picture zoomed = ImageEffects::Resize(given, zoom, 1, false);
      fw::Picture expected = ImageEffects::Generator_Basic(w, h, bg);
      zoomed = ImageEffects::CropAlign(zoomed, w, h, 0.0, 0.0, 0, bg);
      ImageEffects::DrawPicture(expected, zoomed, (w - zoomed.Width()) / 2.0, (h - zoomed.Height()) / 2.0, 0.0,
                                0.0, 0);
      Module1::photo p = rfx::plainRecord(bg);
      p.resize = zoom;
      EXPECT_TRUE(rfx::samePixels(Module1::Make_picture1(p, given), expected)) << w << "x" << h << " at " << zoom;
    }
  }
}

// The wait cursor shows while a render runs (the title stage lets events run, which see it),
// and the arrow is back when the render ends, also when it is left by an error.
TEST(RenderCursor, WaitWhileRenderingArrowOnEveryWayOut) {
  fw::Application& app = *fw::Application::Instance();
  fw::Window window;
  fw::Timer& timer = window.AddControl<fw::Timer>("probe");
  std::vector<fw::Cursor> seen;
  timer.Action = [&] { seen.push_back(app.MouseCursor()); };
  timer.SetPeriod(1);
  timer.SetMode(fw::Timer::ModeMultiple);
  app.DoEvents(5);  // the timer is running before the render starts
  seen.clear();
  Module1::photo p = rfx::plainRecord(kRed);
  p.invert = true;  // long enough for the timer to be due at the title stage's yields
  ASSERT_FALSE(Module1::Make_picture1(p, rfx::banded(1600, 1200)).IsNull());
  timer.SetMode(fw::Timer::ModeOff);
  ASSERT_FALSE(seen.empty());
  for (fw::Cursor c : seen) EXPECT_EQ(c, fw::Cursor::Wait);
  EXPECT_EQ(app.MouseCursor(), fw::Cursor::Arrow);

  EXPECT_THROW(
      {
        render::WaitCursor busy;
        EXPECT_EQ(app.MouseCursor(), fw::Cursor::Wait);
        throw std::runtime_error("failure inside a stage");
      },
      std::runtime_error);
  EXPECT_EQ(app.MouseCursor(), fw::Cursor::Arrow);
}

}  // namespace
