/*
 * Checks the picture class through its public calls only. New pictures start white at 32 bits and
 * refuse bad sizes. Copies of a handle share one picture and its drawing settings. Fills and draws
 * clip to the surface, and a mask's grey gives partial opacity. Scaled draws keep a solid colour,
 * and channel maps reach all three channels. Files save and open again, with reduced JPEG decodes.
 * Text is measured, drawn and shortened in pixels.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "framework/core/Picture.h"

using fw::Picture;

namespace {

// Joins the name to the system's temporary folder; the same name always gives the same path, so a
// later run overwrites an earlier file.
std::string tempPath(const std::string& name) {
  return (std::filesystem::temp_directory_path() / name).string();
}

// The fill spans 0..w by 0..h, so every pixel takes c and the helper gives a uniform picture of
// any size.
Picture solid(int w, int h, fw::Color c) {
  Picture p(w, h);
  p.Graphics().SetForeColor(c);
  p.Graphics().FillRect(0, 0, w, h);
  return p;
}

}  // namespace

TEST(Picture, NewPicturesAreWhiteAndRefuseBadSizes) {
  Picture p(3, 2);
  ASSERT_FALSE(p.IsNull());
  EXPECT_EQ(p.Depth(), 32);
  // Pixel gives the 24-bit colour without the top byte, so white reads as 0xFFFFFF.
  EXPECT_EQ(p.RGBSurface().Pixel(2, 1), 0xFFFFFFu);
  // Each pair must give a null picture: a zero or negative side, one side just past
  // kMaxPictureSide, and a square far larger than the other cases.
  for (auto [w, h] : {std::pair{0, 5}, {5, 0}, {-1, 5}, {fw::kMaxPictureSide + 1, 1}, {30000, 30000}})
    EXPECT_TRUE(Picture(w, h).IsNull()) << w << "x" << h;
}

TEST(Picture, HandlesShareOnePictureAndCompareByIdentity) {
  Picture a(4, 4);
  // Copying copies the handle, not the pixels; == compares identity, so two fresh 4 x 4 white
  // pictures are still unequal.
  Picture b = a;
  Picture c(4, 4);
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a == c);
  b.RGBSurface().SetPixel(1, 1, fw::RGB(1, 2, 3));
  EXPECT_EQ(a.RGBSurface().Pixel(1, 1), fw::RGB(1, 2, 3));
  // Drawing settings belong to the picture and persist between uses of its context.
  a.Graphics().SetTextSize(33);
  EXPECT_EQ(b.Graphics().TextSize(), 33);
}

TEST(Picture, FillRectClipsAndScanlinesKeepOpaqueTopByte) {
  Picture p(10, 10);
  p.Graphics().SetForeColor(fw::RGB(255, 0, 0));
  // The rectangle is clipped to x 0..9 and y 8..9, so only the last two rows turn red and row 7
  // stays white.
  p.Graphics().FillRect(-5, 8, 100, 100);
  EXPECT_EQ(p.RGBSurface().Pixel(0, 8), 0xFF0000u);
  EXPECT_EQ(p.RGBSurface().Pixel(9, 9), 0xFF0000u);
  EXPECT_EQ(p.RGBSurface().Pixel(0, 7), 0xFFFFFFu);
  // ScanLine gives the raw 32-bit word with an opaque top byte; one row past the end gives nullptr
  // instead of a pointer.
  EXPECT_EQ(p.ScanLine(9)[0], 0xFFFF0000u);
  EXPECT_EQ(p.ScanLine(10), nullptr);
}

TEST(Picture, DrawAtOwnSizeCopiesExactlyWithClipping) {
  Picture dst(8, 8);
  Picture src = solid(4, 4, fw::RGB(10, 20, 30));
  src.RGBSurface().SetPixel(0, 0, fw::RGB(1, 1, 1));
  // Placed at (-1, 6), source column 0 falls off the left and rows 2..3 fall off the bottom.
  // Destination columns 0..2 of rows 6..7 get source columns 1..3, so the dark pixel at source (0,
  // 0) never lands; column 3 and row 5 stay white.
  dst.Graphics().DrawPicture(src, -1, 6);
  auto s = dst.RGBSurface();
  EXPECT_EQ(s.Pixel(0, 6), fw::RGB(10, 20, 30));  // source (1,0)
  EXPECT_EQ(s.Pixel(2, 7), fw::RGB(10, 20, 30));
  EXPECT_EQ(s.Pixel(3, 6), 0xFFFFFFu);
  EXPECT_EQ(s.Pixel(0, 5), 0xFFFFFFu);
}

TEST(Picture, MaskGreyIsPartialOpacityByTheBlendRule) {
  Picture dst = solid(2, 1, fw::RGB(255, 255, 255));
  Picture src = solid(2, 1, fw::RGB(0, 0, 0));
  Picture m = src.Mask();
  EXPECT_EQ(m.RGBSurface().Pixel(0, 0), 0u);  // a new mask leaves the picture opaque
  m.Graphics().SetForeColor(fw::RGB(127, 127, 127));
  m.Graphics().FillRect(0, 0, 1, 1);
  m.RGBSurface().SetPixel(1, 0, 0xFFFFFF);  // fully transparent
  dst.Graphics().DrawPicture(src, 0, 0);
  // The red is checked against the library's own blend helper and against a fixed 127, so a change
  // to either shows.
  EXPECT_EQ(fw::Red(dst.RGBSurface().Pixel(0, 0)), fw::BlendChannel(0, 255, 128));
  EXPECT_EQ(fw::Red(dst.RGBSurface().Pixel(0, 0)), 127);
  EXPECT_EQ(dst.RGBSurface().Pixel(1, 0), 0xFFFFFFu);
}

TEST(Picture, ScaledDrawKeepsSolidColourAndCoversTheDestination) {
  Picture src = solid(400, 300, fw::RGB(0, 128, 255));
  // A shrink, an enlargement and a change of aspect, each drawn inside a one-pixel white border.
  // The corners (1, 1) and (w, h) must be filled and the border corners untouched, which catches a
  // draw one pixel short or one pixel over.
  for (auto [w, h] : {std::pair{100, 75}, {800, 600}, {50, 600}}) {
    Picture dst(w + 2, h + 2);
    dst.Graphics().DrawPicture(src, 1, 1, w, h, 0, 0, 400, 300);
    auto s = dst.RGBSurface();
    EXPECT_EQ(s.Pixel(1, 1), fw::RGB(0, 128, 255)) << w;
    EXPECT_EQ(s.Pixel(w, h), fw::RGB(0, 128, 255)) << w;
    EXPECT_EQ(s.Pixel(0, 0), 0xFFFFFFu) << w;
    EXPECT_EQ(s.Pixel(w + 1, h + 1), 0xFFFFFFu) << w;
  }
}

TEST(Picture, TransformAppliesOneMapToEveryChannel) {
  Picture p = solid(3, 3, fw::RGB(0, 100, 255));
  std::array<int, 256> inv{};
  // The map sends i to 255 - i, so (0, 100, 255) becomes (255, 155, 0).
  for (int i = 0; i < 256; ++i) inv[i] = 255 - i;
  p.RGBSurface().Transform(inv);
  EXPECT_EQ(p.RGBSurface().Pixel(2, 2), fw::RGB(255, 155, 0));
}

TEST(Picture, SaveOpenAndReducedJpegDecode) {
  Picture p = solid(1000, 600, fw::RGB(200, 40, 40));
  const std::string jpg = tempPath("fw_picture_test.jpg");
  const std::string png = tempPath("fw_picture_test.png");
  ASSERT_TRUE(p.Save(jpg, "", 90));
  ASSERT_TRUE(p.Save(png));
  int w = 0, h = 0;
  ASSERT_TRUE(Picture::ImageSize(jpg, w, h));
  EXPECT_EQ(w, 1000);
  EXPECT_EQ(h, 600);
  Picture full = Picture::Open(png);
  ASSERT_FALSE(full.IsNull());
  EXPECT_EQ(full.RGBSurface().Pixel(500, 300), fw::RGB(200, 40, 40));
  // The smallest decoder scale that still covers the request: 1/4 gives 250 x 150.
  Picture reduced = Picture::OpenReduced(jpg, 200, 100);
  ASSERT_FALSE(reduced.IsNull());
  EXPECT_EQ(reduced.Width(), 250);
  EXPECT_EQ(reduced.Height(), 150);
  // A width of 400 rules out 1/4, which gives only 250, so the decoder uses 1/2 and gives 500 x
  // 300.
  Picture half = Picture::OpenReduced(jpg, 400, 100);
  EXPECT_EQ(half.Width(), 500);
  // Bounds are ignored for PNG: it always decodes at full size.
  EXPECT_EQ(Picture::OpenReduced(png, 10, 10).Width(), 1000);
  EXPECT_TRUE(Picture::Open(tempPath("does-not-exist.jpg")).IsNull());
  // Reached only when every ASSERT passed; an earlier failure leaves both files in the temporary
  // folder.
  std::remove(jpg.c_str());
  std::remove(png.c_str());
}

TEST(Picture, TextIsMeasuredInPixels) {
  Picture p(200, 50);
  auto g = p.Graphics();
  g.SetTextFont("Arial");
  g.SetTextSize(10);
  const double h10 = g.TextHeight();
  g.SetTextSize(40);
  // Four times the size should give about four times the height; the loose tolerance allows for
  // the font's own rounding.
  EXPECT_NEAR(g.TextHeight() / h10, 4.0, 0.6);
  EXPECT_GT(g.StringWidth("Maravel"), 40);
  // At a width of 60 the five words must wrap to more than one line, so the wrapped height exceeds
  // one and a half lines.
  EXPECT_GT(g.StringHeight("un deux trois quatre cinq", 60), g.TextHeight() * 1.5);
  g.SetForeColor(0);
  g.DrawString("Maravel", 5, 40);
  bool dark = false;
  // Colour 0 is black, so any pixel whose red is below 100 proves that text was drawn; the outer
  // condition stops the scan after the row where one is found.
  for (int y = 0; y < 50 && !dark; ++y)
    for (int x = 0; x < 200; ++x)
      if (fw::Red(p.RGBSurface().Pixel(x, y)) < 100) dark = true;
  EXPECT_TRUE(dark);
}

TEST(Picture, TextTooWideIsShortenedToItsRoom) {
  Picture p(10, 10);
  auto g = p.Graphics();
  g.SetTextSize(9);
  const std::string name = "IMG_20230714_182205_vacances_en_bretagne.jpg";
  const double whole = g.StringWidth(name);
  EXPECT_EQ(g.ElidedString(name, whole), name) << "fits: as it is";
  for (const double room : {whole * 0.75, whole / 2, 40.0}) {
    const std::string end = g.ElidedString(name, room);
    const std::string middle = g.ElidedString(name, room, fw::Graphics::Elide::Middle);
    EXPECT_LE(g.StringWidth(end), room) << end;
    EXPECT_LE(g.StringWidth(middle), room) << middle;
    EXPECT_EQ(end.rfind("IMG", 0), 0u) << end;
    // The ellipsis is three bytes in UTF-8, which is why the last three bytes are compared.
    EXPECT_EQ(end.substr(end.size() - 3), "…") << end;
    EXPECT_EQ(middle.substr(middle.size() - 3), "jpg") << "the middle goes, the extension stays: " << middle;
    EXPECT_NE(middle.find("…"), std::string::npos) << middle;
  }
  // Even a room of 2 pixels, narrower than any character, must give a result that fits.
  EXPECT_LE(g.StringWidth(g.ElidedString(name, 2)), 2.0);
}
