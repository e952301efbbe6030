// Row drawing: caption texts, the thumbnail box at each row height, and the drawn cell.

#include <map>
#include <string>
#include <vector>

#include "PhotoListFixture.h"
#include "framework/core/Text.h"
#include "framework/movie_testing.h"
#include "movie/Fitting.h"
#include "movie/TimeCode.h"

using pltest::PhotoListTest;

namespace {

Module1::photo Sample(std::int32_t transition) {
  Module1::photo p;
  p.filename.Set("IMG_1234.JPG");
  p.duration = 100;
  p.duration_transition = 30;
  p.width = 3072;
  p.height = 2304;
  p.transition = transition;
  p.creationdate.Set("05/03/2009 14:07");
  return p;
}

// The caption lines of each row as the list last drew them on screen (drawings the list makes
// itself, not ones asked for by the test). The program's own drawing comes back when it goes.
class DrawnCaptions {
 public:
  explicit DrawnCaptions(fw::ListBox& list) : list_(list), draw_(list.CellTextPaint) {
    list.CellTextPaint = [this](fw::Graphics& g, int row, int column, int x, int y) {
      if (column == 0)
        rows[row] = PhotoList::CaptionLines(PhotoList::Record(list_, row), fw::ToInt32(Module1::Frame_rate()));
      return draw_(g, row, column, x, y);
    };
  }
  ~DrawnCaptions() { list_.CellTextPaint = draw_; }
  DrawnCaptions(const DrawnCaptions&) = delete;
  DrawnCaptions& operator=(const DrawnCaptions&) = delete;

  std::map<int, std::vector<std::string>> rows;

 private:
  fw::ListBox& list_;
  decltype(fw::ListBox::CellTextPaint) draw_;
};

}  // namespace

TEST_F(PhotoListTest, CaptionTextsAtPalAndNtsc) {
  struct Case {
    std::int32_t transition;
    int fps;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {0, 25, {"IMG_1234.JPG", "Durée : 00:00:04:00 (100)", "Dimensions : 3072 x 2304",
               "Transition : Fondu Durée : 00:00:01:05 (30)", "Date creation : 05/03/2009 14:07"}},
      {-1, 25, {"IMG_1234.JPG", "Durée : 00:00:04:00 (100)", "Dimensions : 3072 x 2304",
                "Transition : Sans Durée : 00:00:01:05 (30)", "Date creation : 05/03/2009 14:07"}},
      {1, 25, {"IMG_1234.JPG", "Durée : 00:00:04:00 (100)", "Dimensions : 3072 x 2304",
               "Transition : Wipe - Slide horizontal Durée : 00:00:01:05 (30)", "Date creation : 05/03/2009 14:07"}},
      {409, 25, {"IMG_1234.JPG", "Durée : 00:00:04:00 (100)", "Dimensions : 3072 x 2304",
                 "Transition : Alea - Random effect Durée : 00:00:01:05 (30)", "Date creation : 05/03/2009 14:07"}},
      {777, 25, {"IMG_1234.JPG", "Durée : 00:00:04:00 (100)", "Dimensions : 3072 x 2304", "",
                 "Date creation : 05/03/2009 14:07"}},  // a code of no entry: no line 4
      {0, 29, {"IMG_1234.JPG", "Durée : 00:00:03:13 (100)", "Dimensions : 3072 x 2304",
               "Transition : Fondu Durée : 00:00:01:01 (30)", "Date creation : 05/03/2009 14:07"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PhotoList::CaptionLines(Sample(c.transition), c.fps), c.lines) << c.transition << " at " << c.fps;
}

TEST(PhotoRowDrawing, ThumbnailBoxAtEachRowHeight) {
  struct Case {
    double ratio;
    int h;
    PhotoList::Box box;
  };
  const Case cases[] = {
      {1.0, 64, {32, 0, 64, 64}},    {0.75, 64, {40, 0, 48, 64}},   {2.0, 64, {0, 0, 128, 64}},
      {4.0, 64, {32, 0, 64, 16}},    // a panorama: one row height wide, against the top
      {1.0, 128, {64, 0, 128, 128}}, {0.75, 128, {80, 0, 96, 128}}, {4.0, 128, {64, 0, 128, 32}},
      {1.0, 32, {16, 0, 32, 32}},    {4.0 / 3.0, 64, {21, 0, 85, 64}},
  };
  for (const Case& c : cases) {
    const PhotoList::Box b = PhotoList::ThumbnailBox(c.ratio, c.h);
    EXPECT_EQ(b.left, c.box.left) << c.ratio << " at " << c.h;
    EXPECT_EQ(b.top, c.box.top);
    EXPECT_EQ(b.width, c.box.width) << c.ratio << " at " << c.h;
    EXPECT_EQ(b.height, c.box.height) << c.ratio << " at " << c.h;
  }
}

TEST_F(PhotoListTest, TheCellIsDrawnFromTheRowAlone) {
  const fw::Color blue = fw::RGB(20, 60, 230);
  const fw::Color black = fw::RGB(0, 0, 0), yellow = fw::RGB(255, 255, 180);
  // Photos of ratio 1, 4:3 (turned a quarter), 2 and 4.
  Module1::add_picture(List(), Photo("square.png", 300, 300, std::nullopt, blue), 0);
  Module1::add_picture(List(), Photo("turned.png", 400, 300, std::nullopt, blue), 0);
  Edit(1, [](Module1::photo& p) { p.angle = 90; });
  Module1::add_picture(List(), Photo("two.png", 400, 200, std::nullopt, blue), 0);
  Module1::add_picture(List(), Photo("pano.png", 400, 100, std::nullopt, blue), 0);
  const int W = List().Width();

  struct Probe {
    int row, x, y;
    fw::Color colour;
  };
  auto paint = [&](int row, int H) {
    fw::Picture cell(W, H);
    fw::Graphics g = cell.Graphics();
    EXPECT_FALSE(Window().Listbox1_CellTextPaint(g, row, 0, 0, 0));
    return cell;
  };
  auto check = [&](int H, const std::vector<Probe>& probes) {
    List().SetDefaultRowHeight(H);
    for (const Probe& p : probes) {
      const fw::Picture cell = paint(p.row, H);
      EXPECT_EQ(cell.RGBSurface().Pixel(p.x, p.y), p.colour) << "row " << p.row << " at " << p.x << "," << p.y << " H " << H;
    }
  };
  check(64, {
                {0, 31, 32, black}, {0, 33, 32, blue}, {0, 94, 32, blue}, {0, 97, 32, black},  // square at 32..95
                {1, 39, 32, black}, {1, 41, 32, blue}, {1, 86, 32, blue}, {1, 89, 32, black},  // turned: 3:4
                {2, 1, 1, blue},    {2, 126, 62, blue},                                       // ratio 2 fills the box
                {3, 64, 8, blue},   {3, 64, 30, black},                                       // panorama at the top
                {0, 127, 1, black}, {0, 128, 1, yellow}, {0, 137, 40, yellow}, {0, W - 1, 2, yellow},
            });
  check(128, {{0, 63, 64, black}, {0, 65, 64, blue}, {0, 255, 1, black}, {0, 256, 1, yellow}});

  // The file name is red: some red pixels in the first line of text.
  List().SetDefaultRowHeight(64);
  const fw::Picture cell = paint(0, 64);
  int red = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 138; x < W; ++x) {
      const fw::Color c = cell.RGBSurface().Pixel(x, y);
      if (fw::Red(c) > 200 && fw::Green(c) < 80 && fw::Blue(c) < 80) ++red;
    }
  EXPECT_GT(red, 10);

  // A new angle is drawn at once, and back again.
  Edit(1, [](Module1::photo& p) { p.angle = 0; });
  EXPECT_EQ(paint(1, 64).RGBSurface().Pixel(25, 32), blue);
  Edit(1, [](Module1::photo& p) { p.angle = 270; });
  EXPECT_EQ(paint(1, 64).RGBSurface().Pixel(25, 32), black);

  // Cells that are not drawn: another column, a row without a thumbnail.
  fw::Picture other(W, 64);
  fw::Graphics g = other.Graphics();
  EXPECT_FALSE(Window().Listbox1_CellTextPaint(g, 0, 1, 0, 0));
  List().AddRow("plain");
  EXPECT_FALSE(Window().Listbox1_CellTextPaint(g, 4, 0, 0, 0));
  EXPECT_EQ(other.RGBSurface().Pixel(5, 5), fw::RGB(255, 255, 255)) << "nothing drawn";
}

// What the screen shows: the duration line of each row as last drawn, after the list's own
// repaints (not a drawing asked for by the test).
TEST_F(PhotoListTest, RowsAreRedrawnWhenTheirRecordOrTheStandardChanges) {
  AddPhotos({"a", "b", "c"});
  Edit(0, [](Module1::photo& p) { p.duration = 80; });
  Window().Show();
  fw::ListBox& list = List();
  DrawnCaptions drawn(list);
  auto durations = [&] {  // the duration line of each row drawn since the last clear
    std::map<int, std::string> lines;
    for (const auto& [row, caption] : drawn.rows) lines[row] = caption[1];
    return lines;
  };
  auto settle = [&] {
    for (int i = 0; i < 5; ++i) TheApp().DoEvents(10);
  };
  settle();
  ASSERT_EQ(drawn.rows.size(), 3u) << "every row on screen";
  EXPECT_EQ(durations()[0], "Durée : 00:00:03:05 (80)");

  list.SetListIndex(0);
  TheApp().EditionCopie_Action();
  list.SetListIndex(-1);
  settle();
  TheApp().EditionColler_Action();
  settle();
  ASSERT_EQ(list.ListCount(), 4);
  EXPECT_EQ(Rec(3).duration, 80);
  EXPECT_EQ(durations()[3], "Durée : 00:00:03:05 (80)") << "the pasted row shows the copied duration";

  drawn.rows.clear();
  Activate(0);  // the panel shows the first photo's 80 frames
  settle();
  ASSERT_EQ(Module1::photo_active, 0);
  Popup("PopupMenu6").SetListIndex(1);
  settle();
  EXPECT_EQ(Field("EditField1").Text(), "00:00:02:22") << "the panel's time code in the new standard too";
  EXPECT_EQ(Rec(0).duration, 80);
  const std::map<int, std::string> ntsc = {{0, "Durée : 00:00:02:22 (80)"}, {1, "Durée : 00:00:03:13 (100)"},
                                           {2, "Durée : 00:00:03:13 (100)"}, {3, "Durée : 00:00:02:22 (80)"}};
  EXPECT_EQ(durations(), ntsc) << "every row in the new standard";
}

// A fit changes every row's durations: the rows on screen and the settings panel show the new
// ones at once, and the panel's fields, left afterwards, store them rather than the old ones.
TEST_F(PhotoListTest, AfterAFitTheRowsAndThePanelShowTheNewDurations) {
  AddPhotos({"a", "b", "c"});
  Window().Show();
  DrawnCaptions drawn(List());
  std::map<int, std::vector<std::string>>& shown = drawn.rows;
  auto settle = [&] {
    for (int i = 0; i < 5; ++i) TheApp().DoEvents(10);
  };
  settle();
  Activate(1);
  settle();
  ASSERT_EQ(Field("EditField1").Text(), "00:00:04:00");

  const std::string music = Root() + "/thirty.wav";
  ASSERT_TRUE(movietest::WriteWav(music, 8000, 1, 30 * 8000));
  struct Case {
    const char* fit;
    std::function<void()> run;
    std::int32_t duration, transition;
    const char* durationShown;
    const char* transitionShown;
  };
  const Case cases[] = {
      // 3 x (100 + 30) into 1500 frames: 500 each, 384 shown and 116 of transition.
      {"A une durée", [] { Module1::Adjust2Time(1500); }, 384, 116, "00:00:15:09", "00:00:04:16"},
      // 30 s of music are 750 frames, 750 short of the 1500: 250 fewer frames for each photo.
      {"A la musique",
       [&] {
         C<fw::ListBox>("Listbox3").AddRow("thirty.wav");
         C<fw::ListBox>("Listbox3").SetCellTag(0, 0, music);
         Module1::Adjust2music();
       },
       134, 116, "00:00:05:09", "00:00:04:16"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fit);
    shown.clear();
    c.run();
    settle();
    ASSERT_EQ(Rec(1).duration, c.duration);
    EXPECT_EQ(Field("EditField1").Text(), c.durationShown);
    EXPECT_EQ(Field("EditField5").Text(), c.transitionShown);
    ASSERT_EQ(shown.size(), 3u) << "every row drawn again";
    for (int r = 0; r < 3; ++r) {
      EXPECT_EQ(shown[r][1], "Durée : " + std::string(c.durationShown) + " (" + std::to_string(c.duration) + ")");
      EXPECT_NE(shown[r][3].find("Durée : " + std::string(c.transitionShown)), std::string::npos) << shown[r][3];
    }
    // The fields are left as after an edit: what they show is stored.
    Window().EditField1_LostFocus();
    Window().EditField5_LostFocus();
    EXPECT_EQ(Rec(1).duration, c.duration);
    EXPECT_EQ(Rec(1).duration_transition, c.transition);
  }
}

// Caption lines wider than the cell are shortened where they can lose letters: the file name in
// its middle, the transition line in the transition's name, so that its duration can be read.
// What the screen shows then carries the whole caption in the row's help tag.
TEST_F(PhotoListTest, LongCaptionsAreShortenedAndTheirRowShowsThemWhole) {
  Module1::photo p = Sample(327);  // Matrix - Horizontal start right opposite matrix
  p.filename.Set("IMG_20230714_182205_vacances_en_bretagne_plage_du_sillon.jpg");
  const std::vector<std::string> whole = PhotoList::CaptionLines(p, 25);
  fw::Picture cell(10, 10);
  fw::Graphics g = cell.Graphics();
  g.SetTextSize(9);
  const std::string duration = " Durée : 00:00:01:05 (30)";
  for (const double room : {240.0, 200.0, 100.0}) {
    SCOPED_TRACE(room);
    std::vector<std::string> lines = whole;
    EXPECT_TRUE(PhotoList::FitCaptionLines(lines, g, room));
    for (const std::string& line : lines) EXPECT_LE(g.StringWidth(line), room) << line;
    EXPECT_EQ(lines[0].rfind("IMG_2023", 0), 0u) << lines[0];
    EXPECT_EQ(lines[0].substr(lines[0].size() - 4), ".jpg") << lines[0];
    EXPECT_EQ(lines[3].rfind("Transition : ", 0), 0u) << lines[3];
    if (room > g.StringWidth("Transition : …" + duration)) {
      EXPECT_EQ(lines[3].substr(lines[3].size() - duration.size()), duration) << lines[3];
      EXPECT_EQ(lines[1], whole[1]) << "short lines stay whole";
    } else {
      EXPECT_EQ(lines[3].substr(lines[3].size() - 3), "…") << "no room for the name: cut at its end";
    }
  }
  ASSERT_LT(g.StringWidth("Transition : …" + duration), 200.0) << "a row's caption has more room than that";
  std::vector<std::string> fits = PhotoList::CaptionLines(Sample(0), 25);
  const std::vector<std::string> before = fits;
  EXPECT_FALSE(PhotoList::FitCaptionLines(fits, g, 400));
  EXPECT_EQ(fits, before);

  // On screen: the long row's help tag holds its whole caption, the short row's nothing.
  AddPhotos({"court"});
  Module1::add_picture(List(), Photo("IMG_20230714_182205_vacances_en_bretagne_plage_du_sillon.jpg"), 0);
  ASSERT_EQ(List().ListCount(), 2);
  Edit(1, [](Module1::photo& r) { r.transition = 327; });
  Window().Show();
  for (int i = 0; i < 5; ++i) TheApp().DoEvents(10);
  EXPECT_EQ(List().CellToolTip(0, 0), "");
  const std::string tip = List().CellToolTip(1, 0);
  EXPECT_EQ(tip, PhotoList::CaptionHelpTag(PhotoList::CaptionLines(Rec(1), 25)));
  EXPECT_NE(tip.find("IMG_20230714_182205_vacances_en_bretagne_plage_du_sillon.jpg\nDurée : "), std::string::npos);
  EXPECT_NE(tip.find("Transition : Matrix - Horizontal start right opposite matrix Durée : 00:00:01:05 (30)"),
            std::string::npos);
}
