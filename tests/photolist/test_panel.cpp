// The active photo: loading the settings panel, clearing it, and the list's own events.
//
// The panel's change handlers belong to per-photo editing; here they are stood in for by
// handlers that behave as those do where it matters to the loading: they store their value
// into the record of the active photo (so any write during a loading would show), the crop
// sliders keep a pair's sum to 100, and the family popup refills the transition names.

#include <algorithm>
#include <string>
#include <vector>

#include "PhotoListFixture.h"
#include "app/CustomButton.h"
#include "framework/ui/Canvas.h"
#include "framework/ui/CheckBox.h"
#include "framework/ui/ComboBox.h"
#include "framework/ui/EditField.h"
#include "framework/ui/Slider.h"
#include "framework/ui/StaticText.h"
#include "framework/ui/TabPanel.h"
#include "framework/core/Text.h"

using fw::DialogAnswer;
using fw::DialogScript;
using pltest::PhotoListTest;

namespace {

class PanelTest : public PhotoListTest {
 protected:
  void SetUp() override {
    PhotoListTest::SetUp();
    StandIns();
  }

  fw::Slider& S(const std::string& name) { return C<fw::Slider>(name); }
  std::string Text(const std::string& name) { return Field(name).Text(); }
  std::string Caption(const std::string& name) { return C<fw::StaticText>(name).Caption(); }

  // Stores through the active photo, as every handler of the panel does.
  void Store(const std::function<void(Module1::photo&)>& change) {
    ++handlerRuns;
    if (Module1::photo_active < 0) return;
    Edit(Module1::photo_active, change);
    ++writes;
  }

  void StandIns() {
    auto slider = [this](const char* name, std::function<void(Module1::photo&, int)> set) {
      fw::Slider& s = S(name);
      s.ValueChanged = [this, &s, set] { Store([&](Module1::photo& p) { set(p, s.Value()); }); };
    };
    slider("Slider5", [](Module1::photo& p, int v) { p.exposition = v; });
    slider("Slider6", [](Module1::photo& p, int v) { p.brillance = v; });
    slider("Slider7", [](Module1::photo& p, int v) { p.contraste = v; });
    slider("Slider8", [](Module1::photo& p, int v) { p.frameThickness = v; });
    slider("Slider9", [](Module1::photo& p, int v) { p.angle = v; });
    slider("Slider14", [](Module1::photo& p, int v) { p.resize = v; });
    auto crop = [this](const char* name, const char* partner, std::function<void(Module1::photo&, int)> set) {
      fw::Slider& s = S(name);
      fw::Slider& other = S(partner);
      s.ValueChanged = [this, &s, &other, set] {
        if (s.Value() + other.Value() > 100) s.SetValue(100 - other.Value());
        Store([&](Module1::photo& p) { set(p, s.Value()); });
      };
    };
    crop("Slider10", "Slider11", [](Module1::photo& p, int v) { p.cropleft = v; });
    crop("Slider11", "Slider10", [](Module1::photo& p, int v) { p.cropright = v; });
    crop("Slider12", "Slider13", [](Module1::photo& p, int v) { p.croptop = v; });
    crop("Slider13", "Slider12", [](Module1::photo& p, int v) { p.cropbottom = v; });
    auto box = [this](const char* name, bool Module1::photo::*field) {
      fw::CheckBox& b = C<fw::CheckBox>(name);
      b.Action = [this, &b, field] { Store([&](Module1::photo& p) { p.*field = b.Value(); }); };
    };
    box("CheckBox1", &Module1::photo::greyscale);
    box("CheckBox2", &Module1::photo::flip_vertical);
    box("CheckBox3", &Module1::photo::flip_horizontal);
    box("CheckBox4", &Module1::photo::frame);
    box("CheckBox5", &Module1::photo::invert);
    auto& families = Popup("PopupMenu2");
    auto& names = Popup("PopupMenu3");
    families.Change = [&families, &names] {
      names.DeleteAllRows();
      for (const std::string& e : Module1::smpte)
        if (fw::NthField(e, "*", 2) == families.Text()) names.AddRow(fw::NthField(e, "*", 3), fw::NthField(e, "*", 1));
      names.SetListIndex(Module1::photo_active == -1 ? -1 : 0);
    };
    names.Change = [this, &names] {
      if (names.ListIndex() < 0) return;
      const int code = fw::ToInt32(fw::Val(names.RowTag(names.ListIndex()).StringValue()));
      Store([code](Module1::photo& p) { p.transition = code; });
    };
  }

  int handlerRuns = 0;
  int writes = 0;
};

}  // namespace

TEST_F(PanelTest, LoadingFillsEveryControlFromTheRecord) {
  Module1::add_picture(List(), Photo("IMG.jpg", 640, 480, 6), 0);
  Edit(0, [](Module1::photo& p) {
    p.greyscale = true;
    p.flip_horizontal = true;
    p.frame = true;
    p.angle = 90;
    p.frameThickness = 12;
    p.exposition = 3;
    p.brillance = 4;
    p.contraste = 5;
    p.evenement.Set("Mariage");
    p.lieu.Set("Biarritz");
    p.cropleft = 10;
    p.cropright = 20;
    p.croptop = 30;
    p.cropbottom = 40;
    p.resize = 150;
    p.transition = 409;
    p.background = fw::RGB(1, 2, 3);
    p.framecolor = fw::RGB(4, 5, 6);
    p.text.Set(0, "Bonjour^Arial^10^50^50^255^255^255^0^0^0^0");
    p.text.Set(3, "Au revoir^Arial^12^50^80^255^0^0^0^0^0^2");
  });
  const Module1::photo before = Rec(0);
  writes = 0;
  Activate(0);

  EXPECT_EQ(Module1::photo_active, 0);
  EXPECT_TRUE(Module1::wrefresh);
  EXPECT_TRUE(C<fw::TabPanel>("TabPanel1").Enabled());
  EXPECT_EQ(Text("EditField2"), "IMG.jpg");
  EXPECT_EQ(Text("EditField3"), Photos() + "/IMG.jpg");
  EXPECT_EQ(Text("EditField1"), "00:00:04:00");
  EXPECT_EQ(Text("EditField5"), "00:00:01:05");
  EXPECT_EQ(Caption("StaticText5"), "640 x 480 (32 bits)");
  EXPECT_EQ(Caption("StaticText8"), before.creationdate.Get());
  EXPECT_TRUE(C<fw::CheckBox>("CheckBox1").Value());
  EXPECT_TRUE(C<fw::CheckBox>("CheckBox3").Value());
  EXPECT_FALSE(C<fw::CheckBox>("CheckBox2").Value());
  EXPECT_TRUE(C<fw::CheckBox>("CheckBox4").Value());
  const std::vector<std::pair<const char*, int>> sliders = {
      {"Slider9", 90},  {"Slider8", 12},  {"Slider5", 3},   {"Slider6", 4},   {"Slider7", 5},
      {"Slider10", 10}, {"Slider11", 20}, {"Slider12", 30}, {"Slider13", 40}, {"Slider14", 150}};
  for (const auto& [name, value] : sliders) EXPECT_EQ(S(name).Value(), value) << name;
  EXPECT_EQ(C<fw::ComboBox>("ComboBox1").Text(), "Mariage");
  EXPECT_EQ(C<fw::ComboBox>("ComboBox2").Text(), "Biarritz");
  EXPECT_EQ(C<fw::ComboBox>("ComboBox1").ListCount(), 0) << "only the text is set";
  EXPECT_EQ(C<CustomButton>("CustomButton1").buttoncolor, fw::RGB(1, 2, 3));
  EXPECT_EQ(C<CustomButton>("CustomButton2").buttoncolor, fw::RGB(4, 5, 6));
  EXPECT_EQ(Popup("PopupMenu2").Text(), "Alea");
  EXPECT_EQ(Popup("PopupMenu3").Text(), "Random effect");

  auto& exif = C<fw::ListBox>("Listbox2");
  ASSERT_EQ(exif.ListCount(), 1);
  EXPECT_EQ(exif.List(0), "Orientation");
  EXPECT_EQ(exif.Cell(0, 1), "90 deg CCW");
  auto& titles = C<fw::ListBox>("Listbox4");
  ASSERT_EQ(titles.ListCount(), 2);
  EXPECT_EQ(titles.List(0), "Bonjour");
  EXPECT_EQ(titles.List(1), "Au revoir");
  EXPECT_EQ(titles.CellTag(1, 0).As<std::string>(), "Au revoir^Arial^12^50^80^255^0^0^0^0^0^2");
  EXPECT_FALSE(C<fw::Canvas>("Canvas1").Backdrop().IsNull()) << "the preview is drawn at the end";

  EXPECT_GT(handlerRuns, 10) << "the controls' handlers ran while the panel was filled";
  EXPECT_EQ(writes, 0);
  EXPECT_EQ(Rec(0), before);
}

TEST_F(PanelTest, TimeCodesFollowTheVideoStandard) {
  Module1::add_picture(List(), Photo("a.jpg"), 0);
  Popup("PopupMenu6").SetListIndex(1);
  Activate(0);
  EXPECT_EQ(Text("EditField1"), "00:00:03:13");
  EXPECT_EQ(Text("EditField5"), "00:00:01:01");
}

TEST_F(PanelTest, ReloadingTheActivePhotoChangesNothingInIt) {
  Module1::add_picture(List(), Photo("a.jpg", 64, 48, 3), 0);
  Activate(0);
  C<fw::TabPanel>("TabPanel1").SetValue(3);
  // The record changes behind the panel (a batch dialog, a project file) to values the sliders
  // cannot show; loading it again shows them as well as they can and stores none of them.
  Edit(0, [](Module1::photo& p) {
    p.angle = 12.5;
    p.cropleft = 10.7;
    p.resize = 0.5;
    p.transition = 5;
    p.exposition = 9;
  });
  const Module1::photo before = Rec(0);
  writes = 0;
  Window().Listbox1_DoubleClick();  // the active row again
  EXPECT_EQ(S("Slider9").Value(), 12);
  EXPECT_EQ(S("Slider5").Value(), 9);
  EXPECT_EQ(Rec(0), before);
  EXPECT_EQ(writes, 0);
  EXPECT_EQ(C<fw::ListBox>("Listbox2").ListCount(), 1) << "each entry once";
  EXPECT_EQ(C<fw::TabPanel>("TabPanel1").Value(), 3) << "the page stays";
  EXPECT_EQ(Module1::photo_active, 0);
}

TEST_F(PanelTest, CropMarginsAreNotShortenedByThePreviousPhotos) {
  AddPhotos({"a.jpg", "b.jpg"});
  Edit(0, [](Module1::photo& p) { p.cropright = 80; });
  Edit(1, [](Module1::photo& p) { p.cropleft = 70; });
  Activate(0);
  EXPECT_EQ(S("Slider11").Value(), 80);
  Activate(1);
  EXPECT_EQ(S("Slider10").Value(), 70);
  EXPECT_EQ(S("Slider11").Value(), 0);
  EXPECT_EQ(Rec(1).cropleft, 70.0);
}

TEST_F(PanelTest, ColourSlideShowsItsNameAndNoMetadata) {
  Module1::add_picture(List(), "", fw::RGB(200, 0, 0));
  Activate(0);
  EXPECT_EQ(Text("EditField2"), "Fond de couleur");
  EXPECT_EQ(Text("EditField3"), "");
  EXPECT_EQ(C<fw::ListBox>("Listbox2").ListCount(), 0);
  EXPECT_EQ(C<CustomButton>("CustomButton1").buttoncolor, fw::RGB(200, 0, 0));
}

TEST_F(PanelTest, TransitionPopupsByCode) {
  struct Case {
    std::int32_t code;
    const char* family;
    const char* name;
  };
  const Case cases[] = {{0, "Défaut", "Fondu"}, {-1, "Sans", "Sans"}, {409, "Alea", "Random effect"},
                        {1, "Wipe", "Slide horizontal"}};
  AddPhotos({"a.jpg", "b.jpg"});
  for (const Case& c : cases) {
    Edit(1, [&](Module1::photo& p) { p.transition = c.code; });
    Activate(0);  // another photo in between
    Activate(1);
    EXPECT_EQ(Popup("PopupMenu2").Text(), c.family) << c.code;
    EXPECT_EQ(Popup("PopupMenu3").Text(), c.name) << c.code;
    EXPECT_EQ(Rec(1).transition, c.code);
  }
  // A code in no entry leaves the popups as the clearing left them.
  Edit(1, [](Module1::photo& p) { p.transition = 4242; });
  Activate(0);
  Activate(1);
  EXPECT_EQ(Popup("PopupMenu2").ListIndex(), -1);
  EXPECT_EQ(Rec(1).transition, 4242);
}

TEST_F(PanelTest, SelectingAnotherRowClearsThePanelAndKeepsTheEffects) {
  AddPhotos({"a.jpg", "b.jpg"});
  Edit(0, [](Module1::photo& p) {
    p.greyscale = true;
    p.exposition = 7;
    p.framecolor = fw::RGB(9, 9, 9);
    p.evenement.Set("Noël");
  });
  Activate(0);
  C<fw::TabPanel>("TabPanel1").SetValue(2);
  List().SetListIndex(1);

  EXPECT_EQ(Module1::photo_active, -1);
  for (const char* name : {"StaticText5", "StaticText8"}) EXPECT_EQ(Caption(name), "") << name;
  for (const char* name : {"EditField1", "EditField2", "EditField3"}) EXPECT_EQ(Text(name), "") << name;
  EXPECT_EQ(C<fw::ComboBox>("ComboBox1").Text(), "");
  EXPECT_EQ(C<fw::ComboBox>("ComboBox2").Text(), "");
  EXPECT_EQ(C<fw::ListBox>("Listbox2").ListCount(), 0);
  EXPECT_EQ(C<fw::ListBox>("Listbox4").ListCount(), 0);
  EXPECT_EQ(C<CustomButton>("CustomButton1").buttoncolor, fw::RGB(0, 0, 0));
  EXPECT_EQ(Popup("PopupMenu2").ListIndex(), -1);
  EXPECT_EQ(Popup("PopupMenu3").ListIndex(), -1);
  EXPECT_EQ(C<fw::TabPanel>("TabPanel1").Value(), 0);
  EXPECT_FALSE(C<fw::TabPanel>("TabPanel1").Enabled());
  EXPECT_TRUE(C<fw::Canvas>("Canvas1").Backdrop().IsNull());
  // Kept under the disabled panel.
  EXPECT_TRUE(C<fw::CheckBox>("CheckBox1").Value());
  EXPECT_EQ(S("Slider5").Value(), 7);
  EXPECT_EQ(Text("EditField5"), "00:00:01:05");
  EXPECT_EQ(C<CustomButton>("CustomButton2").buttoncolor, fw::RGB(9, 9, 9));
  EXPECT_EQ(writes, 0);

  // Selecting the same row again, or the active one, clears nothing.
  Activate(1);
  List().SetListIndex(1);
  EXPECT_EQ(Module1::photo_active, 1);
  EXPECT_TRUE(C<fw::TabPanel>("TabPanel1").Enabled());
}

TEST_F(PanelTest, ADoubleClickWithoutASelectedRowChangesNothing) {
  AddPhotos({"a.jpg"});
  List().SetListIndex(-1);
  Window().Listbox1_DoubleClick();
  EXPECT_EQ(Module1::photo_active, -1);
  EXPECT_TRUE(Module1::wrefresh) << "the preview gate is not left closed";
  EXPECT_FALSE(C<fw::TabPanel>("TabPanel1").Enabled());
  // The preview still draws: a click in it replaces what it showed with the empty preview.
  C<fw::Canvas>("Canvas1").SetBackdrop(fw::Picture(8, 8));
  EXPECT_FALSE(Window().Canvas1_MouseDown(3, 3));
  EXPECT_TRUE(C<fw::Canvas>("Canvas1").Backdrop().IsNull());
}

TEST_F(PanelTest, AClickInTheEmptyListImportsAndEmptyingTheListNeverDoes) {
  AddPhotos({"a.jpg", "b.jpg"});
  Activate(1);
  // Removing rows asks nothing (a dialog nobody answered would fail the test).
  PhotoList::EditionSupprimer();
  PhotoList::EditionToutsupprimer();
  EXPECT_EQ(Module1::photo_active, -1);
  EXPECT_FALSE(C<fw::TabPanel>("TabPanel1").Enabled());
  EXPECT_TRUE(DialogScript::History().empty());

  DialogScript::Queue(DialogAnswer::ChoosePath(Photo("c.jpg")));
  EXPECT_FALSE(Window().Listbox1_MouseDown(10, 10));
  EXPECT_TRUE(DialogScript::History().empty()) << "not inside the click";
  TheApp().DoEvents();
  ASSERT_EQ(DialogScript::History().size(), 1u);
  EXPECT_EQ(DialogScript::History()[0].kind, "open");
  EXPECT_EQ(List().ListCount(), 1);
  EXPECT_FALSE(Window().Listbox1_MouseDown(10, 10)) << "a click in a list with rows imports nothing";
  TheApp().DoEvents();
  EXPECT_EQ(DialogScript::History().size(), 1u);
}

// The Exif tab's tag names are read whole: their column takes what the longest one needs; a
// value still too wide for its cell shows whole in the cell's help tag.
TEST_F(PanelTest, ExifTagNamesAreReadWhole) {
  fixtures::Tiff t(true);
  auto& e = t.e;
  t.Add(e.Ascii(0x010F, "Canon"))
      .Add(e.Ascii(0x0110, "Canon EOS 5D Mark IV avec un nom de modèle vraiment très long"))
      .Add(e.Short(0x0106, {2}))
      .Add(e.Short(0x0213, {2}))
      .Add(e.SubIfdPointer());
  t.Sub(e.Rational(0xA20E, {{5616000, 1459}})).Sub(e.Short(0xA210, {2})).Sub(e.SRational(0x9204, {{-2, 3}}));
  const std::string path = Photo("exif.jpg", 80, 60);
  std::string bytes = testmw::ReadFile(path);
  bytes.insert(2, fixtures::App1Exif(t.Build()));
  testmw::WriteFile(path, bytes);
  Module1::add_picture(List(), path, 0);
  Window().Show();
  Activate(0);
  C<fw::TabPanel>("TabPanel1").SetValue(4);
  for (int i = 0; i < 3; ++i) TheApp().DoEvents(10);
  auto& exif = C<fw::ListBox>("Listbox2");
  ASSERT_GE(exif.ListCount(), 7);
  std::vector<std::string> names;
  for (int r = 0; r < exif.ListCount(); ++r) {
    names.push_back(exif.Cell(r, 0));
    EXPECT_EQ(exif.CellToolTip(r, 0), "") << exif.Cell(r, 0) << " is shown whole";
    const std::string tip = exif.CellToolTip(r, 1);
    EXPECT_TRUE(tip.empty() || tip == exif.Cell(r, 1)) << tip;
  }
  EXPECT_NE(std::find(names.begin(), names.end(), "PhotometricInterpretation"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "FocalPlaneResolutionUnit"), names.end());
  const int model = static_cast<int>(std::find(names.begin(), names.end(), "Modele") - names.begin());
  ASSERT_LT(model, exif.ListCount());
  EXPECT_EQ(exif.CellToolTip(model, 1), exif.Cell(model, 1)) << "the long model is cut, and whole in its tool tip";
}
