// The settings panel's picture settings: effects, frame, tone sliders, rotation, crop and zoom.
// Each change renders the preview again; only the rotation, which the row shows, redraws the row.
#include <set>
#include <string>

#include "EditingFixture.h"
#include "framework/ui/BevelButton.h"

using edtest::DialogAnswer;
using edtest::DialogScript;
using edtest::EditingTest;
using edtest::Near;

namespace {

// The halves photo is red at the left and blue at the right, as the baseline checks in
// EffectBoxesStoreTheirFlagAndRender confirm.
constexpr fw::Color kRed = fw::RGB(220, 20, 20);
constexpr fw::Color kBlue = fw::RGB(20, 20, 220);

// Row 0 is a plain photo, and row 1 is the halves photo added with add_picture. Row 1 is active,
// so most tests write to it and use row 0 to show that no other record changed.
class PictureTest : public EditingTest {
 protected:
  void SetUp() override {
    EditingTest::SetUp();
    AddPhotos({"a.jpg"});
    Module1::add_picture(List(), HalvesPhoto("halves.jpg", kRed, kBlue), 0);
    ASSERT_EQ(List().ListCount(), 2);
    Activate(1);
  }
  // The left and right of the slide's middle row in the preview.
  fw::Color Left() { return PreviewAt(0.3, 0.5); }
  // Right samples the preview at 70% of the width on the middle row, and Left at 30%. Each sample
  // lies well inside its half.
  fw::Color Right() { return PreviewAt(0.7, 0.5); }
};

}  // namespace

// field is a pointer to a bool member, so one loop ticks each box, compares the whole record with
// only that member changed, then unticks the box.
TEST_F(PictureTest, EffectBoxesStoreTheirFlagAndRender) {
  struct Case {
    const char* box;
    bool Module1::photo::*field;
  };
  const Case cases[] = {
      {"CheckBox1", &Module1::photo::greyscale},
      {"CheckBox2", &Module1::photo::flip_vertical},
      {"CheckBox3", &Module1::photo::flip_horizontal},
      {"CheckBox5", &Module1::photo::invert},
      {"CheckBox4", &Module1::photo::frame},
  };
  // This is the baseline before any box is ticked: the untouched slide shows red at the left and
  // blue at the right.
  Watch([&] { Window().Canvas1_MouseDown(1, 1); });
  ASSERT_TRUE(Near(Left(), kRed));
  ASSERT_TRUE(Near(Right(), kBlue));
  for (const Case& c : cases) {
    Module1::photo expected = Rec(1);
    auto refreshed = Watch([&] { Box(c.box).SetValue(true); });
    // The expected record differs from the stored one only in this member, so a box that wrote any
    // other field would fail.
    expected.*c.field = true;
    EXPECT_EQ(Rec(1), expected) << c.box << " sets its own field only";
    EXPECT_TRUE(refreshed.preview) << c.box;
    EXPECT_TRUE(refreshed.rows.empty()) << c.box;
    Watch([&] { Box(c.box).SetValue(false); });
    expected.*c.field = false;
    EXPECT_EQ(Rec(1), expected) << c.box;
  }

  // What the slide shows.
  Watch([&] { Box("CheckBox3").SetValue(true); });
  EXPECT_TRUE(Near(Left(), kBlue)) << "mirrored left to right";
  EXPECT_TRUE(Near(Right(), kRed));
  Watch([&] { Box("CheckBox3").SetValue(false); });
  Watch([&] { Box("CheckBox1").SetValue(true); });
  const fw::Color grey = Left();
  // Grey means the left sample's red and blue channels lie within 6 of each other.
  EXPECT_LE(std::abs(fw::Red(grey) - fw::Blue(grey)), 6) << "grey";
  Watch([&] { Box("CheckBox1").SetValue(false); });
  Watch([&] { Box("CheckBox5").SetValue(true); });
  // Inversion subtracts each channel from 255, so kRed (220, 20, 20) becomes (35, 235, 235).
  EXPECT_TRUE(Near(Left(), fw::RGB(255 - 220, 255 - 20, 255 - 20))) << "inverted";
}

// Unticking the frame hides its slider and swatch but keeps the thickness and colour in the record
// for a later tick.
TEST_F(PictureTest, FrameBoxShowsItsControlsAndKeepsTheirValues) {
  Edit(1, [](Module1::photo& p) {
    p.frameThickness = 12;
    p.framecolor = fw::RGB(9, 8, 7);
  });
  // Activating again loads the edited record. Because frame is still false, the controls are
  // hidden.
  Activate(1);
  EXPECT_FALSE(S("Slider8").Visible()) << "an unframed photo hides the frame controls once loaded";
  EXPECT_FALSE(Swatch("CustomButton2").Visible());
  Box("CheckBox4").SetValue(true);
  EXPECT_TRUE(S("Slider8").Visible());
  EXPECT_TRUE(Swatch("CustomButton2").Visible());
  EXPECT_TRUE(Rec(1).frame);
  Box("CheckBox4").SetValue(false);
  EXPECT_FALSE(S("Slider8").Visible());
  EXPECT_FALSE(Rec(1).frame);
  EXPECT_EQ(Rec(1).frameThickness, 12);
  EXPECT_EQ(Rec(1).framecolor, fw::RGB(9, 8, 7));

  // A framed photo loaded shows them; with no active photo the box still shows and hides.
  Edit(0, [](Module1::photo& p) { p.frame = true; });
  Activate(0);
  EXPECT_TRUE(S("Slider8").Visible());
  // Selecting a row other than the active one clears the panel. The box then only shows and hides
  // the controls.
  List().SetListIndex(1);
  const Module1::photo a = Rec(0), b = Rec(1);
  Box("CheckBox4").SetValue(false);
  EXPECT_FALSE(S("Slider8").Visible());
  EXPECT_FALSE(Swatch("CustomButton2").Visible());
  Box("CheckBox4").SetValue(true);
  EXPECT_TRUE(S("Slider8").Visible());
  EXPECT_EQ(Rec(0), a);
  EXPECT_EQ(Rec(1), b);
}

// A cancelled picker returns false and leaves framecolor at 0. A chosen green is stored, shown on
// the swatch and rendered without redrawing any row.
TEST_F(PictureTest, FrameColour) {
  Box("CheckBox4").SetValue(true);
  DialogScript::Queue(DialogAnswer::Cancel());
  auto refreshed = Watch([&] { EXPECT_FALSE(Window().CustomButton2_MouseDown(1, 1)); });
  EXPECT_FALSE(refreshed.preview);
  EXPECT_EQ(Rec(1).framecolor, 0u);
  DialogScript::Queue(DialogAnswer::ChooseColor(fw::RGB(0, 255, 0)));
  refreshed = Watch([&] { Window().CustomButton2_MouseDown(1, 1); });
  EXPECT_EQ(Rec(1).framecolor, fw::RGB(0, 255, 0));
  EXPECT_EQ(Swatch("CustomButton2").buttoncolor, fw::RGB(0, 255, 0));
  EXPECT_TRUE(refreshed.preview);
  EXPECT_TRUE(refreshed.rows.empty());
  EXPECT_EQ(DialogScript::History().back().text, "Choisir une couleur d'encadrement");
  // A thick frame shows in that colour round a cropped slide (uncropped, the slide's own edges
  // trim it away).
  for (const char* margin : {"Slider10", "Slider11", "Slider12", "Slider13"}) S(margin).SetValue(10);
  // With each margin at 10% and a thickness of 40, the frame must cover more than 2% of the
  // preview's pixels, for example more than 192 pixels of a 120 × 80 backdrop.
  Watch([&] { S("Slider8").SetValue(40); });
  const fw::Picture& pic = Preview().Backdrop();
  int green = 0;
  const fw::RGBSurface s = pic.RGBSurface();
  for (int y = 0; y < pic.Height(); ++y)
    for (int x = 0; x < pic.Width(); ++x) green += Near(s.Pixel(x, y), fw::RGB(0, 255, 0)) ? 1 : 0;
  EXPECT_GT(green, pic.Width() * pic.Height() / 50);
  // Selecting row 0 leaves the active photo, so no picker opens.
  List().SetListIndex(0);
  EXPECT_FALSE(Window().CustomButton2_MouseDown(1, 1)) << "no picker without a photo";
}

// field returns a double so that int and double members both compare with the slider's int value.
// The tag is the bare number for the tone and frame sliders, with ° for the angle and % for resize
// and the crops.
TEST_F(PictureTest, SlidersStoreTheirValueWithTheirHelpTag) {
  struct Case {
    const char* slider;
    int value;
    const char* tag;
    std::function<double(const Module1::photo&)> field;
  };
  const Case cases[] = {
      {"Slider5", 255, "255", [](const Module1::photo& p) { return p.exposition; }},
      {"Slider5", 0, "0", [](const Module1::photo& p) { return p.exposition; }},
      {"Slider6", 128, "128", [](const Module1::photo& p) { return p.brillance; }},
      {"Slider7", 40, "40", [](const Module1::photo& p) { return p.contraste; }},
      {"Slider8", 100, "100", [](const Module1::photo& p) { return p.frameThickness; }},
      {"Slider9", 45, "45°", [](const Module1::photo& p) { return p.angle; }},
      {"Slider14", 1, "1%", [](const Module1::photo& p) { return p.resize; }},
      {"Slider14", 400, "400%", [](const Module1::photo& p) { return p.resize; }},
      {"Slider10", 30, "30%", [](const Module1::photo& p) { return p.cropleft; }},
      {"Slider11", 20, "20%", [](const Module1::photo& p) { return p.cropright; }},
      {"Slider12", 10, "10%", [](const Module1::photo& p) { return p.croptop; }},
      {"Slider13", 5, "5%", [](const Module1::photo& p) { return p.cropbottom; }},
  };
  for (const Case& c : cases) {
    const auto refreshed = Watch([&] { S(c.slider).SetValue(c.value); });
    EXPECT_EQ(c.field(Rec(1)), c.value) << c.slider;
    EXPECT_EQ(S(c.slider).HelpTag(), c.tag) << c.slider;
    EXPECT_TRUE(refreshed.preview) << c.slider;
    // The row's thumbnail is turned by the angle: it is drawn again at once.
    EXPECT_EQ(refreshed.rows, std::string(c.slider) == "Slider9" ? std::set<int>{1} : std::set<int>{}) << c.slider;
  }
  // cropright still holds the 20 that its own case wrote.
  EXPECT_EQ(Rec(1).cropright, 20.0) << "Slider10 never writes the right margin";
  EXPECT_EQ(Rec(0).exposition, 0) << "no other row";

  // With no active photo the tag still follows; no record changes.
  List().SetListIndex(0);
  const Module1::photo a = Rec(0), b = Rec(1);
  S("Slider14").SetValue(250);
  EXPECT_EQ(S("Slider14").HelpTag(), "250%");
  EXPECT_EQ(Rec(0), a);
  EXPECT_EQ(Rec(1), b);
}

// From a quarter, each turn steps 90 either way and wraps at 360. From 45, a turn lands on the
// next quarter, 90 or 270. From 359 or 300, a clockwise turn gives 0 and a counter-clockwise turn
// gives 180.
TEST_F(PictureTest, QuarterTurns) {
  struct Case {
    int from;  // set with the slider
    bool clockwise;
    std::vector<int> angles;
  };
  const Case cases[] = {
      {0, true, {90, 180, 270, 0}},
      {0, false, {270, 180, 90, 0}},
      {45, true, {90}},
      {45, false, {270}},
      {359, true, {0}},
      {359, false, {180}},
      {300, true, {0}},
      {300, false, {180}},
  };
  for (const Case& c : cases) {
    S("Slider9").SetValue(c.from);
    ASSERT_EQ(Rec(1).angle, c.from);
    for (int angle : c.angles) {
      // BevelButton17 turns clockwise and BevelButton5 counter-clockwise. Each turn renders the
      // preview and redraws row 1, whose thumbnail shows the angle.
      const auto refreshed =
          Watch([&] { c.clockwise ? Window().BevelButton17_Action() : Window().BevelButton5_Action(); });
      EXPECT_EQ(Rec(1).angle, angle) << c.from << (c.clockwise ? " cw" : " ccw");
      EXPECT_EQ(S("Slider9").Value(), angle);
      EXPECT_EQ(S("Slider9").HelpTag(), std::to_string(angle) + "°");
      EXPECT_TRUE(refreshed.preview);
      EXPECT_EQ(refreshed.rows, std::set<int>{1}) << "the row shows the turned thumbnail";
    }
  }
  // A half turn shows in the slide.
  S("Slider9").SetValue(0);
  Window().BevelButton17_Action();
  Window().BevelButton17_Action();
  EXPECT_TRUE(Near(Left(), kBlue));
  EXPECT_TRUE(Near(Right(), kRed));

  // Without an active photo the buttons do nothing.
  List().SetListIndex(0);
  const int shown = S("Slider9").Value();
  Window().BevelButton17_Action();
  Window().BevelButton5_Action();
  EXPECT_EQ(S("Slider9").Value(), shown);
  // The angle stays at the 180 left by the half turn.
  EXPECT_EQ(Rec(1).angle, 180.0);
}

// Each pair of opposite margins is held to a sum of 100. With the left margin at 60, a right
// margin of 50 is cut to 40, the slider moves back and its tag follows. The margin set first keeps
// its value.
TEST_F(PictureTest, CropPairsAddUpToAtMostAHundred) {
  S("Slider10").SetValue(60);
  S("Slider11").SetValue(50);
  EXPECT_EQ(S("Slider11").Value(), 40);
  EXPECT_EQ(Rec(1).cropright, 40.0);
  EXPECT_EQ(S("Slider11").HelpTag(), "40%");
  EXPECT_EQ(S("Slider10").Value(), 60);
  EXPECT_EQ(Rec(1).cropleft, 60.0);

  // 99 + 1 is exactly 100, so the bottom margin is taken unchanged.
  S("Slider12").SetValue(99);
  S("Slider13").SetValue(1);
  EXPECT_EQ(S("Slider13").Value(), 1) << "a sum of exactly 100 is accepted";
  EXPECT_EQ(Rec(1).cropbottom, 1.0);

  // The left half cropped off leaves the right one over the whole slide.
  for (const char* name : {"Slider11", "Slider12", "Slider13"}) S(name).SetValue(0);
  // A 50% left crop leaves only the blue half, stretched over the slide, so both samples read
  // blue.
  Watch([&] { S("Slider10").SetValue(50); });
  EXPECT_TRUE(Near(Left(), kBlue));
  EXPECT_TRUE(Near(Right(), kBlue));

  // With no active photo the rule still holds; nothing is stored.
  List().SetListIndex(0);
  const Module1::photo a = Rec(0), b = Rec(1);
  S("Slider12").SetValue(70);
  S("Slider13").SetValue(50);
  // 70 + 50 is cut to 30 on the slider, even though nothing is stored.
  EXPECT_EQ(S("Slider13").Value(), 30);
  EXPECT_EQ(S("Slider13").HelpTag(), "30%");
  EXPECT_EQ(Rec(0), a);
  EXPECT_EQ(Rec(1), b);
}

// Row 0 is loaded while the slider still shows the previous photo's right margin of 80. Setting
// Slider10 to 70 beside it would break the pair rule. Even so, the loaded 70 and 30 are shown as
// stored, the tags follow the loaded values and the record is not written.
TEST_F(PictureTest, LoadingShowsTheLoadedValuesInTheTagsAndStoresNothing) {
  Edit(0, [](Module1::photo& p) {
    p.angle = 90;
    p.cropleft = 70;
    p.cropright = 30;
    p.resize = 150;
    p.exposition = 12;
  });
  S("Slider11").SetValue(80);  // the photo shown before has a large right margin
  const Module1::photo before = Rec(0);
  Activate(0);
  EXPECT_EQ(Rec(0), before);
  EXPECT_EQ(S("Slider10").Value(), 70);
  EXPECT_EQ(S("Slider11").Value(), 30);
  EXPECT_EQ(S("Slider9").HelpTag(), "90°");
  EXPECT_EQ(S("Slider10").HelpTag(), "70%");
  EXPECT_EQ(S("Slider14").HelpTag(), "150%");
  EXPECT_EQ(S("Slider5").HelpTag(), "12");
  // A second load by double-click also leaves the record as it was.
  Window().Listbox1_DoubleClick();  // again
  EXPECT_EQ(Rec(0), before);
}
