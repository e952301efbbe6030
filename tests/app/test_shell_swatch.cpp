#include <gtest/gtest.h>

#include <string>

#include "app/CustomButton.h"
#include "framework/ui/Window.h"

namespace {

class SwatchWindow : public fw::Window {
 public:
  CustomButton* swatch = nullptr;

 protected:
  void Layout() override { SetSize(120, 60); }
  void CreateControls() override {
    swatch = &AddControl<CustomButton>("CustomButton1");
    swatch->SetBounds(10, 10, 39, 22);
  }
};

constexpr fw::Color kBlack = 0;

// Every pixel of the frame and of the colour area, checked against the drawing rule.
void expectSwatch(const fw::Picture& shot, fw::Color fill) {
  ASSERT_EQ(shot.Width(), 39);
  ASSERT_EQ(shot.Height(), 22);
  const fw::RGBSurface s = shot.RGBSurface();
  for (int y = 0; y < 22; ++y)
    for (int x = 0; x < 39; ++x) {
      const bool inside = x >= 2 && x < 37 && y >= 2 && y < 20;
      const bool corner = (x < 3 || x > 35) && (y < 3 || y > 18);  // the rounding
      if (inside) {
        ASSERT_EQ(s.Pixel(x, y), fill) << x << "," << y;
      } else if (!corner) {
        ASSERT_EQ(s.Pixel(x, y), kBlack) << x << "," << y;
      }
    }
  // The outer corners are rounded: the very corner pixel is not the frame's black.
  EXPECT_NE(s.Pixel(0, 0), kBlack);
  EXPECT_NE(s.Pixel(38, 21), kBlack);
}

TEST(ShellSwatch, DrawsFrameAndColourAndRedrawsOnlyWhenAsked) {
  SwatchWindow w;
  w.Construct();
  CustomButton& b = *w.swatch;
  EXPECT_EQ(b.Width(), 39);
  EXPECT_EQ(b.Height(), 22);
  EXPECT_FALSE(b.AcceptFocus());
  EXPECT_EQ(b.buttoncolor, kBlack);
  EXPECT_EQ(b.textcolor, kBlack);
  EXPECT_EQ(b.buttontext, "");

  b.buttoncolor = fw::RGB(255, 128, 0);
  b.Refresh();
  expectSwatch(b.Content(), fw::RGB(255, 128, 0));

  // Setting the colour alone draws nothing: the old colour shows until the owner asks again.
  b.buttoncolor = fw::RGB(0, 64, 200);
  expectSwatch(b.Content(), fw::RGB(255, 128, 0));
  b.Refresh();
  expectSwatch(b.Content(), fw::RGB(0, 64, 200));
}

TEST(ShellSwatch, CaptionIsCentredAndItsHeightDoesNotFollowTheControl) {
  SwatchWindow w;
  w.Construct();
  CustomButton& b = *w.swatch;
  b.SetBounds(10, 10, 80, 40);
  b.buttoncolor = fw::RGB(255, 255, 255);
  b.textcolor = fw::RGB(255, 0, 0);
  b.buttontext = "Ab";
  b.Refresh();
  const fw::Picture shot = b.Content();
  ASSERT_EQ(shot.Width(), 80);
  int left = 80, right = -1, top = 40;
  for (int y = 2; y < 38; ++y)
    for (int x = 2; x < 78; ++x) {
      const fw::Color c = shot.RGBSurface().Pixel(x, y);
      if (c == fw::RGB(255, 255, 255)) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
    }
  ASSERT_GE(right, left) << "no caption drawn";
  EXPECT_NEAR((left + right) / 2.0, 40.0, 3.0);

  // Taller control, same caption: it starts at the same height.
  b.SetBounds(10, 10, 80, 60);
  b.Refresh();
  const fw::Picture taller = b.Content();
  int top2 = 60;
  for (int y = 2; y < 58 && top2 == 60; ++y)
    for (int x = 2; x < 78; ++x)
      if (taller.RGBSurface().Pixel(x, y) != fw::RGB(255, 255, 255)) {
        top2 = y;
        break;
      }
  EXPECT_EQ(top2, top);
}

}  // namespace
