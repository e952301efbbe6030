// The canvas keeps its backdrop and repaints it itself; drawing on its surface lasts until the
// next repaint; the paint event draws on every repaint.

#include <gtest/gtest.h>

#include <QImage>

#include "framework/ui/Canvas.h"
#include "ui_test_support.h"

using namespace fw;

namespace {

Color At(Canvas& c, int x, int y) { return c.Content().RGBSurface().Pixel(x, y); }

Picture Solid(int w, int h, Color color) {
  Picture p(w, h);
  Graphics g = p.Graphics();
  g.SetForeColor(color);
  g.FillRect(0, 0, w, h);
  return p;
}

}  // namespace

TEST(UiCanvas, BackdropAndSurfaceDrawing) {
  uitest::TestWindow w;
  auto& canvas = w.AddControl<Canvas>("Canvas1");
  canvas.SetBounds(0, 0, 40, 30);
  canvas.SetBackdrop(Solid(20, 30, RGB(0, 0, 255)));
  EXPECT_EQ(At(canvas, 5, 5), RGB(0, 0, 255));
  EXPECT_NE(At(canvas, 30, 5), RGB(0, 0, 255)) << "the backdrop is drawn at its own size";

  Graphics g = canvas.Graphics();
  g.DrawPicture(Solid(10, 10, RGB(0, 255, 0)), 25, 0);
  canvas.Widget()->grab();  // the system repaints: what was drawn is still there
  EXPECT_EQ(At(canvas, 28, 5), RGB(0, 255, 0));
  canvas.Refresh();  // a repaint: the drawing is gone, the backdrop stays
  EXPECT_NE(At(canvas, 28, 5), RGB(0, 255, 0));
  EXPECT_EQ(At(canvas, 5, 5), RGB(0, 0, 255));
  canvas.Graphics().DrawPicture(Solid(10, 10, RGB(0, 255, 0)), 0, 0);
  canvas.SetBackdrop(Picture());  // no backdrop: the preview is empty again
  EXPECT_NE(At(canvas, 5, 5), RGB(0, 255, 0));
  EXPECT_NE(At(canvas, 5, 5), RGB(0, 0, 255));
}

TEST(UiCanvas, PaintEventRunsOnRepaintOnlyAndASubclassCanOverrideIt) {
  struct Swatch : Canvas {
    Swatch(Window& w, const std::string& name) : Canvas(w, name) {}
    Color buttoncolor = 0;
    int paints = 0;
    void Event_Paint(fw::Graphics& g) override {
      ++paints;
      g.SetForeColor(buttoncolor);
      g.FillRect(2, 2, g.Width() - 4, g.Height() - 4);
    }
  };
  uitest::TestWindow w;
  auto& swatch = w.AddControl<Swatch>("CustomButton1");
  swatch.SetBounds(10, 10, 39, 22);
  swatch.buttoncolor = RGB(255, 0, 0);
  EXPECT_EQ(At(swatch, 20, 10), RGB(255, 0, 0));
  swatch.buttoncolor = RGB(0, 255, 0);
  swatch.Widget()->grab();
  EXPECT_EQ(At(swatch, 20, 10), RGB(255, 0, 0)) << "a new colour shows only once the owner refreshes";
  swatch.Refresh();
  EXPECT_EQ(At(swatch, 20, 10), RGB(0, 255, 0));
  EXPECT_EQ(swatch.paints, 2);
}
