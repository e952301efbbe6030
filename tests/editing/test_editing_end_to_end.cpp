// From the user's hands to the movie: two photos imported through the real window, the second
// one edited in the settings panel (duration, transition, rotation, crop, a title naming its
// file), the movie built, and its frames read back.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "EditingFixture.h"
#include "framework/core/Text.h"
#include "framework/movie_testing.h"
#include "movie/MovieBuilder.h"

using edtest::DialogAnswer;
using edtest::DialogScript;
using edtest::EditingTest;
using edtest::Near;

namespace {

constexpr int kW = 192;
constexpr int kH = 144;
constexpr fw::Color kGreen = fw::RGB(30, 160, 60);
constexpr fw::Color kRed = fw::RGB(220, 20, 20);
constexpr fw::Color kBlue = fw::RGB(20, 20, 220);
constexpr fw::Color kYellow = fw::RGB(230, 210, 20);
constexpr fw::Color kBlack = fw::RGB(0, 0, 0);

// A photo whose left half is red, and whose right half is blue above and yellow below.
void WriteQuarters(const std::string& path, int w, int h) {
  fw::Picture p(w, h);
  fw::Graphics g = p.Graphics();
  g.SetForeColor(kRed);
  g.FillRect(0, 0, w / 2, h);
  g.SetForeColor(kBlue);
  g.FillRect(w / 2, 0, w - w / 2, h / 2);
  g.SetForeColor(kYellow);
  g.FillRect(w / 2, h / 2, w - w / 2, h - h / 2);
  ASSERT_TRUE(p.Save(path, "jpg", 95));
}

int RowNamed(fw::ListBox& list, const std::string& name) {
  for (int r = 0; r < list.ListCount(); ++r)
    if (PhotoList::Record(list, r).filename.Get() == name) return r;
  return -1;
}

// How many pixels of the picture's rectangle (x0, y0)-(x1, y1) are near `colour`.
int Count(const fw::Picture& pic, fw::Color colour, int x0, int y0, int x1, int y1, int tolerance = 40) {
  int n = 0;
  const fw::RGBSurface s = pic.RGBSurface();
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += Near(s.Pixel(x, y), colour, tolerance) ? 1 : 0;
  return n;
}

bool SameFrame(const fw::Picture& a, const fw::Picture& b) {
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (!Near(a.RGBSurface().Pixel(x, y), b.RGBSurface().Pixel(x, y), 6)) return false;
  return true;
}

}  // namespace

TEST_F(EditingTest, EditedPhotoReachesTheMovie) {
  Field("video_width").SetText(std::to_string(kW));
  Field("video_height").SetText(std::to_string(kH));
  Photo("un.jpg", 160, 120, std::nullopt, kGreen);
  WriteQuarters(Photos() + "/deux.jpg", 160, 120);

  // Importation dossier, the folder chosen in its dialog.
  DialogScript::Queue(DialogAnswer::ChoosePath(Photos()));
  Window().BevelButton2_Action();
  ASSERT_EQ(List().ListCount(), 2);
  const int first = RowNamed(List(), "un.jpg");
  const int second = RowNamed(List(), "deux.jpg");
  ASSERT_GE(first, 0);
  ASSERT_GE(second, 0);
  if (second < first) List().MoveRow(second, first);  // the edited photo shows second
  const int row = RowNamed(List(), "deux.jpg");
  ASSERT_EQ(row, 1);

  // The second photo in the panel: 1 s 5 frames, an iris, a quarter turn, its left half cropped
  // away, and a title naming the file.
  Activate(row);
  TypeAndLeave("EditField1", "1:05");
  ASSERT_EQ(Field("EditField1").Text(), "00:00:01:05");
  auto& families = Popup("PopupMenu2");
  families.SetListIndex(Module1::get_index(families, "Iris"));
  const std::int32_t iris = fw::ToInt32(fw::Val(Popup("PopupMenu3").RowTag(0).StringValue()));
  Window().BevelButton17_Action();
  S("Slider10").SetValue(50);
  AnswerTitleDialog([](Titre_format& d) {
    TypeTitle(d, "%S");
    d.Control<fw::ComboBox>("ComboBox1").SetText("18");
    d.Control<fw::Slider>("Slider2").SetValue(70);
    Press(d, "BevelButton1");
  });
  Window().BevelButton14_Action();
  ASSERT_EQ(TitleList().ListCount(), 1);

  const Module1::photo edited = Rec(row);
  EXPECT_EQ(edited.duration, 30);
  EXPECT_EQ(edited.transition, iris);
  EXPECT_EQ(edited.angle, 90.0);
  EXPECT_EQ(edited.cropleft, 50.0);
  EXPECT_EQ(fw::NthField(edited.text.Get(0), "^", 1), "%S");
  const Module1::photo untouched = Rec(1 - row);
  EXPECT_EQ(untouched.duration, 100);
  EXPECT_EQ(untouched.transition, 0);

  // The movie, as every export starts it.
  ASSERT_TRUE(Module1::Make_Quicktime(kW, kH, 25.0));
  const auto file = movie::TemporaryMovie("Movietemp");
  ASSERT_TRUE(file);
  const std::vector<fw::Picture> frames = movietest::ReadFrames(file->NativePath());
  // The first photo's 100 frames, the cross-fade of 30 into the second, then the second's 30
  // typed frames; nothing follows the last slide, its iris included.
  ASSERT_EQ(frames.size(), 160u);
  if (const char* dir = std::getenv("MARAVEL_SHOT_DIR")) {
    frames[50].Save(std::string(dir) + "/e2e-first.png", "png", 100);
    frames[145].Save(std::string(dir) + "/e2e-second.png", "png", 100);
  }
  EXPECT_TRUE(Near(frames[50].RGBSurface().Pixel(kW / 2, kH / 2), kGreen));

  const fw::Picture& slide = frames[159];
  for (int f = 130; f < 160; ++f) EXPECT_TRUE(SameFrame(frames[f], slide)) << "frame " << f << " is the second slide";
  EXPECT_FALSE(SameFrame(frames[129], slide)) << "the cross-fade ends before the typed duration";
  EXPECT_FALSE(Near(slide.RGBSurface().Pixel(kW / 2, kH / 2), kGreen));

  // Turned a quarter clockwise, the photo is fitted as the portrait it then is, its middle 108
  // columns wide: what was the top (blue) is at the right, the bottom (yellow) at the left.
  // Cropped: the red left half, now the top, is gone, and what is left lies wide, with black
  // above and below it.
  EXPECT_EQ(Count(slide, kRed, 0, 0, kW, kH), 0) << "the red half is cropped away";
  const int x0 = 3 * kW / 10, x1 = 9 * kW / 20, y0 = 3 * kH / 10, y1 = kH / 2;
  const int area = (x1 - x0) * (y1 - y0);
  EXPECT_GT(Count(slide, kYellow, x0, y0, x1, y1), area * 9 / 10) << "yellow at the left";
  EXPECT_GT(Count(slide, kBlue, kW - x1, y0, kW - x0, y1), area * 9 / 10) << "blue at the right";
  EXPECT_EQ(Count(slide, kBlack, 0, 0, kW, 4), kW * 4) << "black above";
  EXPECT_EQ(Count(slide, kBlack, 0, kH - 4, kW, kH), kW * 4) << "black below";

  // The title: the file's name in white, low on the slide.
  const int white = Count(slide, fw::RGB(255, 255, 255), 0, kH / 2, kW, kH, 60);
  EXPECT_GT(white, 40) << "the title is drawn";
  EXPECT_EQ(Count(slide, fw::RGB(255, 255, 255), 0, 0, kW, kH / 3, 60), 0) << "and only there";
  // It reads "deux.jpg", not "%S": as wide as that text drawn at the title's size.
  int left = kW, right = -1;
  const fw::RGBSurface s = slide.RGBSurface();
  for (int y = kH / 2; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      if (Near(s.Pixel(x, y), fw::RGB(255, 255, 255), 60)) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  fw::Picture measure(kW, kH);
  measure.Graphics().SetTextFont(fw::NthField(edited.text.Get(0), "^", 2));
  measure.Graphics().SetBold(true);
  const double size = kW * 18 / 100.0;  // the title size is a share of the slide's width
  measure.Graphics().SetTextSize(size);
  const double wide = measure.Graphics().StringWidth("deux.jpg");
  const double narrow = measure.Graphics().StringWidth("%S");
  EXPECT_GT(right - left, (wide + narrow) / 2) << "wider than \"%S\" would be";
}
