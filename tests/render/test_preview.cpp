// The preview: the slide of a photo row rendered from its thumbnail at the main window's frame
// size, fitted into a canvas on black and made its backdrop; and the progress view.
#include <gtest/gtest.h>

#include "RenderFixtures.h"
#include "framework/PictureDifference.h"
#include "effects/ImageEffects.h"
#include "framework/ui/Canvas.h"
#include "framework/ui/ListBox.h"
#include "mainwindow/MainWindowFixture.h"
#include "photolist/PhotoList.h"
#include "render/Render.h"

namespace {

constexpr fw::Color kBlack = fw::RGB(0, 0, 0);
constexpr fw::Color kColour = fw::RGB(200, 60, 40);

bool notBlack(fw::Color c) { return c != kBlack; }

class Preview : public testmw::MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    Window();
    Module1::wrefresh = true;
    Module1::photo_active = -1;
    Module1::Titrage.clear();
    Module1::Titrage_Temp.clear();
    Module1::titrage_edition = -1;
  }
  void TearDown() override {
    Module1::wrefresh = true;
    Module1::photo_active = -1;
    Module1::Titrage.clear();
    MainWindowTest::TearDown();
  }

  void frameSize(int w, int h) {
    Field("video_width").SetText(std::to_string(w));
    Field("video_height").SetText(std::to_string(h));
  }
  fw::ListBox& list() { return C<fw::ListBox>("Listbox1"); }
  fw::Canvas& canvas() { return C<fw::Canvas>("Canvas1"); }

  int addRow(const Module1::photo& p, const fw::Picture& thumbnail) {
    list().AddRow("");
    const int row = list().LastIndex();
    PhotoList::SetThumbnail(list(), row, thumbnail);
    list().SetCellTag(row, 1, p);
    return row;
  }
  int addColourSlide(fw::Color colour) {
    Module1::photo p = rfx::plainRecord(colour);
    p.slidekind = 1;
    return addRow(p, rfx::solid(45, 36, colour));
  }

  rfx::TempDir dir;
};

TEST_F(Preview, CanvasIsTheSizeTheWindowGivesIt) {
  EXPECT_EQ(canvas().Width(), 317);
  EXPECT_EQ(canvas().Height(), 243);
}

struct FitCase {
  int w, h;       // frame size
  rfx::Box shown;  // where the slide lands in the 317 x 243 canvas
};

// The slide is shrunk until it fits both ways, never enlarged, and centred on black.
TEST_F(Preview, SlideIsFittedAndCentredOnBlack) {
  const FitCase cases[] = {
      {720, 576, {6, 0, 304, 243}},  {1280, 720, {0, 32, 317, 178}}, {1920, 1080, {0, 32, 317, 178}},
      {720, 480, {0, 16, 317, 211}}, {176, 144, {70, 49, 176, 144}},
  };
  const int row = addColourSlide(kColour);
  for (const FitCase& c : cases) {
    frameSize(c.w, c.h);
    Module1::refresh_preview(row);
    const fw::Picture shown = canvas().Backdrop();
    ASSERT_FALSE(shown.IsNull());
    ASSERT_EQ(shown.Width(), 317);
    ASSERT_EQ(shown.Height(), 243);
    const rfx::Box box = rfx::boxOf(shown, notBlack);
    EXPECT_EQ(box.x, c.shown.x) << c.w << "x" << c.h;
    EXPECT_EQ(box.y, c.shown.y) << c.w << "x" << c.h;
    EXPECT_EQ(box.w, c.shown.w) << c.w << "x" << c.h;
    EXPECT_EQ(box.h, c.shown.h) << c.w << "x" << c.h;
    EXPECT_TRUE(rfx::regionIs(shown, box.x + 1, box.y + 1, box.w - 2, box.h - 2, kColour));
  }
}

// The title format dialog's canvas is 270 x 194.
TEST_F(Preview, AnotherCanvasGetsItsOwnFit) {
  fw::Window dialog;
  fw::Canvas& small = dialog.AddControl<fw::Canvas>("Canvas1");
  small.SetBounds(0, 0, 270, 194);
  frameSize(720, 576);
  const int row = addColourSlide(kColour);
  Module1::refresh_preview(row, &small);
  const rfx::Box box = rfx::boxOf(small.Backdrop(), notBlack);
  EXPECT_EQ(box.x, 14);
  EXPECT_EQ(box.y, 0);
  EXPECT_EQ(box.w, 242);
  EXPECT_EQ(box.h, 194);
  EXPECT_TRUE(canvas().Backdrop().IsNull());
}

// A photo row renders from its thumbnail, not from its file.
TEST_F(Preview, PhotoRowRendersFromItsThumbnail) {
  frameSize(720, 576);
  const std::string path = dir.file("photo.jpg");
  rfx::writeBytes(path, "not decoded: the thumbnail stands in for the file");
  Module1::photo p = rfx::plainRecord(fw::RGB(0, 0, 200));
  p.shellpath.Set(path);
  const fw::Picture thumbnail = rfx::banded(360, 270);
  const int row = addRow(p, thumbnail);
  Module1::photo_active = row;
  Module1::refresh_preview(-1);

  const auto shown = [&](const fw::Picture& from) {
    const fw::Picture slide = Module1::Make_picture(path, 720, 576, p, from);
    return ImageEffects::CropAlign(ImageEffects::Resize(slide, 317, 243, 2), 317, 243, 0.0, 0.0, 1, kBlack);
  };
  // The row keeps its thumbnail packed: the preview is the one of the picture it unpacks to,
  // which looks as the original would (a few levels apart at the bands' hard edges).
  EXPECT_TRUE(rfx::samePixels(canvas().Backdrop(), shown(PhotoList::Thumbnail(list(), row))));
  EXPECT_TRUE(picdiff::Within(canvas().Backdrop(), shown(thumbnail), 2.0, 32));
}

TEST_F(Preview, ClosedGateDrawsNothing) {
  frameSize(720, 576);
  const int row = addColourSlide(kColour);
  const fw::Picture before = rfx::solid(317, 243, fw::RGB(1, 2, 3));
  canvas().SetBackdrop(before);
  Module1::wrefresh = false;
  Module1::refresh_preview(row);
  Module1::refresh_preview(-1);
  EXPECT_EQ(canvas().Backdrop(), before);
}

TEST_F(Preview, RowsThatCannotBeShownLeaveTheCanvasAsItIs) {
  frameSize(720, 576);
  const fw::Picture before = rfx::solid(317, 243, fw::RGB(1, 2, 3));
  canvas().SetBackdrop(before);
  Module1::photo p = rfx::plainRecord(kColour);
  p.shellpath.Set("/no/such/folder/photo.jpg");
  const int row = addRow(p, rfx::solid(36, 27, kColour));
  list().AddRow("");
  const int noRecord = list().LastIndex();
  for (int r : {row, noRecord, noRecord + 1, -2}) {
    Module1::refresh_preview(r);
    EXPECT_EQ(canvas().Backdrop(), before) << r;
  }
}

// Without an active photo: a black frame carrying only the slideshow title and the title
// under edit.
TEST_F(Preview, NoActivePhotoShowsTheTitlesOnBlack) {
  frameSize(720, 576);
  // Nothing to show: the preview is empty, as at start-up, not a black frame.
  canvas().SetBackdrop(rfx::solid(317, 243, fw::RGB(1, 2, 3)));
  Module1::refresh_preview(-1);
  EXPECT_TRUE(canvas().Backdrop().IsNull());

  Module1::Titrage = "Bonjour^DejaVu Sans^10^50^50^255^255^255^0^0^0^0";
  Module1::refresh_preview(-1);
  const rfx::Box title = rfx::boxOf(canvas().Backdrop(), notBlack);
  EXPECT_GT(title.w, 40);
  EXPECT_LE(std::abs(title.x + title.w / 2 - 158), 3);

  Module1::Titrage.clear();
  Module1::Titrage_Temp = "%S%F%A Édition^DejaVu Sans^10^50^20^255^255^0^0^0^0^0";
  Module1::refresh_preview(-1);
  const rfx::Box edited = rfx::boxOf(canvas().Backdrop(), notBlack);
  EXPECT_GT(edited.w, 40);
  EXPECT_LT(edited.bottom(), 243 / 2);
  Module1::Titrage_Temp.clear();
}

// A colour slide, and the black stand-in for a photo without file or picture, are made at the
// main window's frame size and then fitted like a photo into the slide's frame.
TEST_F(Preview, ColourSlidesAndTheBlackStandInUseTheWindowFrameSize) {
  frameSize(1000, 500);
  Module1::photo colour = rfx::plainRecord(kColour);
  colour.slidekind = 1;
  // The picture given with a colour slide is ignored.
  const fw::Picture slide = Module1::Make_picture("", 720, 576, colour, rfx::banded(360, 270));
  ASSERT_FALSE(slide.IsNull());
  EXPECT_TRUE(rfx::regionIs(slide, 0, 0, 720, 576, kColour));

  // 1000 x 500 is fitted to 720 x 360 and drawn at (0, 108) on the background.
  const Module1::photo empty = rfx::plainRecord(kColour);
  const fw::Picture black = Module1::Make_picture("", 720, 576, empty, fw::Picture());
  ASSERT_FALSE(black.IsNull());
  EXPECT_TRUE(rfx::regionIs(black, 0, 0, 720, 108, kColour));
  EXPECT_TRUE(rfx::regionIs(black, 0, 108, 720, 360, kBlack));
  EXPECT_TRUE(rfx::regionIs(black, 0, 468, 720, 108, kColour));
  // A path whose folder is missing gives no file item: the same black stand-in.
  EXPECT_TRUE(rfx::samePixels(Module1::Make_picture("/no/such/folder/a.jpg", 720, 576, empty, fw::Picture()), black));

  // An all-zero record carries only the titles on black.
  Module1::Titrage = "%S %A Titre^DejaVu Sans^10^50^50^255^255^255^0^0^0^0";
  const fw::Picture titled = Module1::Make_picture("", 1000, 500, Module1::photo(), fw::Picture());
  ASSERT_FALSE(titled.IsNull());
  const rfx::Box text = rfx::boxOf(titled, notBlack);
  EXPECT_GT(text.w, 100);
  EXPECT_LE(std::abs(text.x + text.w / 2 - 500), 4);
  Module1::Titrage.clear();

  // Empty size fields: neither a colour slide nor the stand-in can be made.
  Field("video_width").SetText("");
  EXPECT_TRUE(Module1::Make_picture("", 720, 576, colour, fw::Picture()).IsNull());
  EXPECT_TRUE(Module1::Make_picture("", 720, 576, empty, fw::Picture()).IsNull());
  EXPECT_EQ(fw::Application::Instance()->MouseCursor(), fw::Cursor::Arrow);
}

// The progress view draws over the canvas without touching its backdrop; the next refresh
// clears that drawing and shows the backdrop again.
TEST_F(Preview, ProgressPictureDrawsOverTheBackdrop) {
  frameSize(720, 576);
  const int row = addColourSlide(kColour);
  Module1::refresh_preview(row);
  const fw::Picture backdrop = canvas().Backdrop();
  ASSERT_TRUE(rfx::regionIs(canvas().Content(), 10, 10, 10, 10, kColour));

  const fw::Color frameColour = fw::RGB(20, 220, 90);
  Module1::Progress_Picture(rfx::solid(1920, 1080, frameColour));
  EXPECT_EQ(canvas().Backdrop(), backdrop);
  const fw::Picture shown = canvas().Content();
  EXPECT_TRUE(rfx::regionIs(shown, 100, 100, 10, 10, frameColour));
  EXPECT_TRUE(rfx::regionIs(shown, 100, 5, 10, 10, kBlack));  // 317 x 178 at (0, 32)

  Module1::Progress_Picture(fw::Picture());  // nothing to draw: the last frame stays
  EXPECT_TRUE(rfx::regionIs(canvas().Content(), 100, 100, 10, 10, frameColour));

  Module1::refresh_preview(row);
  EXPECT_TRUE(rfx::regionIs(canvas().Content(), 100, 100, 10, 10, kColour));
}

}  // namespace
