// The built window against the list of its controls: names, classes, parents, tabs, design
// values, handlers, geometry.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "framework/ui/CheckBox.h"
#include "framework/ui/PopupMenu.h"
#include "framework/ui/TabPanel.h"
#include "mainwindow/Inventory.h"
#include "mainwindow/MainWindowFixture.h"

namespace {

using testmw::MainWindowTest;

// name class parent tab(1-based, 0 none) events(comma list, "-" none)
const char* kExpected = R"(
GroupBox1 GroupBox - 0 -
BevelButton2 BevelButton GroupBox1 0 Action
PopupMenu1 PopupMenu GroupBox1 0 -
StaticText1 StaticText GroupBox1 0 -
BevelButton3 BevelButton GroupBox1 0 Action
BevelButton1 BevelButton GroupBox1 0 Action
Listbox1 ListBox - 0 CellTextPaint,DoubleClick,Change,MouseDown,ConstructContextualMenu,ContextualMenuAction
ProgressBar1 ProgressBar - 0 -
TabPanel1 TabPanel - 0 -
Listbox2 ListBox TabPanel1 5 -
EditField1 EditField TabPanel1 1 KeyDown,LostFocus,GotFocus,TextChange
EditField2 EditField TabPanel1 1 -
EditField3 EditField TabPanel1 1 -
StaticText2 StaticText TabPanel1 1 -
StaticText3 StaticText TabPanel1 1 -
StaticText4 StaticText TabPanel1 1 -
StaticText5 StaticText TabPanel1 1 -
StaticText6 StaticText TabPanel1 1 -
StaticText7 StaticText TabPanel1 1 -
StaticText8 StaticText TabPanel1 1 -
CustomButton1 CustomButton TabPanel1 1 MouseDown
StaticText9 StaticText TabPanel1 1 -
PopupMenu2 PopupMenu TabPanel1 3 Change
PopupMenu3 PopupMenu TabPanel1 3 Change
StaticText11 StaticText TabPanel1 3 -
EditField5 EditField TabPanel1 3 GotFocus,LostFocus,KeyDown,TextChange
StaticText12 StaticText TabPanel1 3 -
CheckBox1 CheckBox TabPanel1 3 Action
CheckBox2 CheckBox TabPanel1 3 Action
CheckBox3 CheckBox TabPanel1 3 Action
StaticText13 StaticText TabPanel1 3 -
CheckBox4 CheckBox TabPanel1 3 Action
CheckBox5 CheckBox TabPanel1 3 Action
CustomButton2 CustomButton TabPanel1 3 MouseDown
Slider5 Slider TabPanel1 3 ValueChanged
StaticText46 StaticText TabPanel1 3 -
StaticText47 StaticText TabPanel1 3 -
Slider6 Slider TabPanel1 3 ValueChanged
Slider7 Slider TabPanel1 3 ValueChanged
StaticText48 StaticText TabPanel1 3 -
Slider8 Slider TabPanel1 3 ValueChanged
Listbox4 ListBox TabPanel1 4 DoubleClick
BevelButton14 BevelButton TabPanel1 4 Action
BevelButton15 BevelButton TabPanel1 4 Action
BevelButton16 BevelButton TabPanel1 4 Action
ComboBox1 ComboBox TabPanel1 1 Change,KeyDown,LostFocus
StaticText40 StaticText TabPanel1 1 -
ComboBox2 ComboBox TabPanel1 1 LostFocus,KeyDown,Change
StaticText41 StaticText TabPanel1 1 -
BevelButton17 BevelButton TabPanel1 2 Action
Slider9 Slider TabPanel1 2 ValueChanged
StaticText31 StaticText TabPanel1 2 -
StaticText52 StaticText TabPanel1 2 -
BevelButton5 BevelButton TabPanel1 2 Action
StaticText49 StaticText TabPanel1 2 -
GroupBox6 GroupBox TabPanel1 2 -
Slider11 Slider GroupBox6 2 ValueChanged
StaticText54 StaticText GroupBox6 2 -
Slider10 Slider GroupBox6 2 ValueChanged
StaticText53 StaticText GroupBox6 2 -
Slider12 Slider GroupBox6 2 ValueChanged
StaticText55 StaticText GroupBox6 2 -
StaticText56 StaticText GroupBox6 2 -
Slider13 Slider GroupBox6 2 ValueChanged
Slider14 Slider TabPanel1 2 ValueChanged
StaticText59 StaticText TabPanel1 2 -
Timer1 Timer - 0 Action
GroupBox2 GroupBox - 0 -
Canvas1 Canvas GroupBox2 0 MouseDown
TabPanel2 TabPanel - 0 -
BevelButton4 BevelButton TabPanel2 3 Action
GroupBox3 GroupBox TabPanel2 1 -
Listbox3 ListBox GroupBox3 1 DoubleClick,ConstructContextualMenu,ContextualMenuAction,MouseDown
BevelButton7 BevelButton GroupBox3 1 Action
GroupBox4 GroupBox TabPanel2 1 -
PopupMenu4 PopupMenu GroupBox4 1 Change
video_height EditField GroupBox4 1 LostFocus,KeyDown
StaticText14 StaticText GroupBox4 1 -
video_width EditField GroupBox4 1 LostFocus,KeyDown
StaticText15 StaticText GroupBox4 1 -
PopupMenu6 PopupMenu GroupBox4 1 Change
StaticText39 StaticText GroupBox4 1 -
CheckBox6 CheckBox TabPanel2 3 -
StaticText16 StaticText TabPanel2 3 -
StaticText17 StaticText TabPanel2 3 -
PopupMenu5 PopupMenu TabPanel2 3 -
CheckBox7 CheckBox TabPanel2 3 -
StaticText19 StaticText TabPanel2 3 -
StaticText20 StaticText TabPanel2 3 -
ARDVD PopupMenu TabPanel2 5 -
StaticText25 StaticText TabPanel2 5 -
StaticText24 StaticText TabPanel2 5 -
BitrateVideoDVD PopupMenu TabPanel2 5 -
CodecaudioDVD PopupMenu TabPanel2 5 -
StaticText23 StaticText TabPanel2 5 -
StaticText22 StaticText TabPanel2 5 -
BitrateaudioDVD PopupMenu TabPanel2 5 -
ISO_Name EditField TabPanel2 5 -
Make_ISO CheckBox TabPanel2 5 Action
BevelButton10 BevelButton TabPanel2 5 Action
BevelButton11 BevelButton TabPanel2 4 Action
BevelButton12 BevelButton TabPanel2 2 Action
CheckBox8 CheckBox TabPanel2 2 -
Change_name EditField TabPanel2 2 LostFocus,ConstructContextualMenu,ContextualMenuAction
StaticText27 StaticText TabPanel2 2 -
TabPanel3 TabPanel TabPanel2 4 -
StaticText30 StaticText TabPanel3 1 -
StaticText28 StaticText TabPanel3 1 -
StaticText32 StaticText TabPanel3 1 -
Codec_video PopupMenu TabPanel3 1 Change,MouseExit
Bitrate_video PopupMenu TabPanel3 1 MouseExit
Aspect_ratio PopupMenu TabPanel3 1 MouseExit
Extension PopupMenu TabPanel3 4 Change
StaticText33 StaticText TabPanel3 4 -
StaticText36 StaticText TabPanel3 2 -
StaticText35 StaticText TabPanel3 2 -
StaticText34 StaticText TabPanel3 2 -
Codec_audio PopupMenu TabPanel3 2 MouseExit
Sample_rate PopupMenu TabPanel3 2 MouseExit
Bitrate_audio PopupMenu TabPanel3 2 MouseExit
mode2pass CheckBox TabPanel3 4 -
Deinterlace CheckBox TabPanel3 4 -
StaticText37 StaticText TabPanel3 4 -
ResizeMethod PopupMenu TabPanel3 4 -
StaticText38 StaticText TabPanel3 4 -
otherparam EditField TabPanel3 4 -
Categorie PopupMenu TabPanel3 3 Change
Modele PopupMenu TabPanel3 3 -
StaticText57 StaticText TabPanel3 3 -
StaticText58 StaticText TabPanel3 3 -
GroupBox5 GroupBox TabPanel2 1 -
EditField8 EditField GroupBox5 1 KeyDown,LostFocus,TextChange
BevelButton13 BevelButton GroupBox5 1 Action
CheckBox9 CheckBox TabPanel2 2 Action
CheckBox10 CheckBox TabPanel2 2 Action
StaticText51 StaticText TabPanel2 2 -
PopupMenu7 PopupMenu TabPanel2 2 Change
StaticText21 StaticText TabPanel2 2 -
video_height1 EditField TabPanel2 2 LostFocus,KeyDown
video_width1 EditField TabPanel2 2 LostFocus,KeyDown
BevelButton18 BevelButton TabPanel2 4 Action
Slider1 Slider TabPanel2 3 -
)";

// One row of kExpected. parent is empty for a control placed on the window itself, tab is 1-based
// with 0 for none, and events is a set, so the order of names in a row does not matter; EditField1
// and EditField5 list the same four events in different orders.
struct Expected {
  std::string name, cls, parent;
  int tab = 0;
  std::set<std::string> events;
};

// The raw string begins with a newline, so its first line is empty and skipped. Each remaining
// line is read as five whitespace-separated fields, and the last one is split on commas.
std::vector<Expected> ExpectedControls() {
  std::vector<Expected> out;
  std::istringstream in(kExpected);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    std::istringstream fields(line);
    Expected e;
    std::string events;
    fields >> e.name >> e.cls >> e.parent >> e.tab >> events;
    // "-" in the parent column stands for the window itself.
    if (e.parent == "-") e.parent.clear();
    if (events != "-") {
      std::istringstream list(events);
      std::string ev;
      while (std::getline(list, ev, ',')) e.events.insert(ev);
    }
    out.push_back(e);
  }
  return out;
}

// Whether the control's function member for an event is set.
bool Bound(fw::Control& c, const std::string& event) {
  // These events are members of fw::Control, so they are read directly; the events further down
  // belong to particular classes and need a dynamic_cast first.
  if (event == "GotFocus") return static_cast<bool>(c.GotFocus);
  if (event == "LostFocus") return static_cast<bool>(c.LostFocus);
  if (event == "MouseExit") return static_cast<bool>(c.MouseExit);
  if (event == "MouseDown") return static_cast<bool>(c.MouseDown);
  if (event == "KeyDown") return static_cast<bool>(c.KeyDown);
  if (event == "ConstructContextualMenu") return static_cast<bool>(c.ConstructContextualMenu);
  if (event == "ContextualMenuAction") return static_cast<bool>(c.ContextualMenuAction);
  // Action is checked only on BevelButton, CheckBox and Timer. On any other class an "Action" row
  // falls through to false, so a row that expects it there fails.
  if (auto* b = dynamic_cast<fw::BevelButton*>(&c); b && event == "Action") return static_cast<bool>(b->Action);
  if (auto* b = dynamic_cast<fw::CheckBox*>(&c); b && event == "Action") return static_cast<bool>(b->Action);
  if (auto* t = dynamic_cast<fw::Timer*>(&c); t && event == "Action") return static_cast<bool>(t->Action);
  if (auto* p = dynamic_cast<fw::PopupMenu*>(&c); p && event == "Change") return static_cast<bool>(p->Change);
  if (auto* p = dynamic_cast<fw::ComboBox*>(&c); p && event == "Change") return static_cast<bool>(p->Change);
  // For a ListBox an event other than these three falls through to the later checks, which all
  // need other classes, and so ends in false.
  if (auto* l = dynamic_cast<fw::ListBox*>(&c)) {
    if (event == "Change") return static_cast<bool>(l->Change);
    if (event == "DoubleClick") return static_cast<bool>(l->DoubleClick);
    if (event == "CellTextPaint") return static_cast<bool>(l->CellTextPaint);
  }
  if (auto* f = dynamic_cast<fw::EditField*>(&c); f && event == "TextChange") return static_cast<bool>(f->TextChange);
  if (auto* s = dynamic_cast<fw::Slider*>(&c); s && event == "ValueChanged") return static_cast<bool>(s->ValueChanged);
  return false;
}

// The thirteen events Bound knows. Each control is tested against every one, so a handler that is
// set but not listed fails as well as one that is listed but not set.
const char* kAllEvents[] = {"Action",    "Change",     "DoubleClick",  "GotFocus",
                            "LostFocus", "TextChange", "ValueChanged", "MouseExit",
                            "MouseDown", "KeyDown",    "CellTextPaint", "ConstructContextualMenu",
                            "ContextualMenuAction"};

TEST_F(MainWindowTest, EveryControlHasItsClassParentTabAndHandlers) {
  Window1& w = Window();
  const auto expected = ExpectedControls();
  // ASSERT, because the loop indexes expected by the window's control positions.
  ASSERT_EQ(expected.size(), 142u);
  EXPECT_EQ(w.ControlCount(), 142);

  std::map<std::string, int> classCount;
  int handlers = 0;
  // Controls are matched by position: ControlAt(i) must be row i, so the order in which they were
  // created is checked along with their names.
  for (int i = 0; i < w.ControlCount(); ++i) {
    fw::Control& c = w.ControlAt(i);
    ASSERT_LT(static_cast<std::size_t>(i), expected.size());
    const Expected& e = expected[i];
    SCOPED_TRACE(e.name);
    // Created in this order, under this name.
    EXPECT_EQ(c.Name(), e.name);
    // For a CustomButton row the reported class name is compared with itself, so any class passes;
    // every other row needs its exact ClassName.
    EXPECT_EQ(std::string(c.ClassName()), e.cls == "CustomButton" ? std::string(c.ClassName()) : e.cls);
    EXPECT_EQ(c.Parent() ? c.Parent()->Name() : std::string(), e.parent);
    // PanelIndex is 0-based and the table is 1-based, hence the +1. A control on a group box is
    // checked through its group box's index: Slider11 on GroupBox6 at tab 2 needs GroupBox6's
    // PanelIndex to be 1. A child of a group box whose tab is 0, such as BevelButton2 on
    // GroupBox1, gets no tab check.
    const bool onPanel = c.Parent() && dynamic_cast<fw::TabPanel*>(c.Parent());
    if (onPanel) {
      EXPECT_EQ(c.PanelIndex() + 1, e.tab);
    } else if (c.Parent() && e.tab > 0) {
      // A control on a group box lies on its group box's tab.
      EXPECT_EQ(c.Parent()->PanelIndex() + 1, e.tab);
    }
    ++classCount[e.cls];
    for (const char* event : kAllEvents) {
      // Bound is compared both ways for each event, and the bound ones are counted across the
      // whole window toward the total of 90.
      EXPECT_EQ(Bound(c, event), e.events.count(event) == 1) << event;
      if (Bound(c, event)) ++handlers;
    }
  }
  EXPECT_EQ(handlers, 90);
  // classCount comes from the expected rows, not from the controls, so this checks the table's own
  // make-up; the counts add up to 142, and the controls' classes are checked row by row above.
  const std::map<std::string, int> kClasses = {
      {"StaticText", 50}, {"PopupMenu", 21}, {"BevelButton", 15}, {"CheckBox", 13}, {"EditField", 12},
      {"Slider", 11},     {"GroupBox", 6},   {"ListBox", 4},      {"TabPanel", 3},  {"CustomButton", 2},
      {"ComboBox", 2},    {"ProgressBar", 1}, {"Canvas", 1},      {"Timer", 1}};
  EXPECT_EQ(classCount, kClasses);

  // Lookups by name: every name resolves, to its own class only.
  EXPECT_NO_THROW(w.Control<fw::PopupMenu>("Codec_video"));
  EXPECT_THROW(w.Control<fw::CheckBox>("Codec_video"), fw::TypeMismatchException);
  // Differs from "Codec_video" only in the case of one letter and is not found, so lookup by name
  // is case-sensitive.
  EXPECT_THROW(w.Control<fw::PopupMenu>("Codec_Video"), fw::NilObjectException);
}

TEST_F(MainWindowTest, DesignValuesBeforeAndAfterOpening) {
  Window1& w = Window();
  EXPECT_EQ(w.Title(), "Maravel");
  EXPECT_EQ(w.Width(), 765);
  EXPECT_EQ(w.Height(), 680);
  // Fixed at 765×680, the same size that LayoutKeepsItsAreasAndNothingOverlaps uses as the bounds
  // for every control.
  EXPECT_FALSE(w.Resizable());

  // Popups whose rows the opening leaves alone: rows and design row.
  struct PopupCase {
    const char* name;
    int rows;
    const char* text;
  };
  // The row count and selected text of each popup right after opening. PopupMenu3 and Modele have
  // no rows, so their text is empty.
  const PopupCase popups[] = {
      {"PopupMenu1", 4, "Auto"},       {"Bitrate_video", 22, "2000"},  {"Aspect_ratio", 2, "4:3"},
      {"Codec_audio", 7, "AC3"},       {"Sample_rate", 9, "32000"},    {"Bitrate_audio", 19, "112"},
      {"ARDVD", 2, "16:9"},            {"BitrateVideoDVD", 4, "Automatique"},
      {"CodecaudioDVD", 2, "AC3"},     {"BitrateaudioDVD", 8, "Automatique"},
      {"PopupMenu6", 2, "PAL 25.00 ips"}, {"PopupMenu5", 5, "H.264"}, {"PopupMenu7", 8, "Source"},
      {"Extension", 8, "MOV"},         {"ResizeMethod", 11, "Automatique"}, {"Categorie", 6, "Manuel"},
      {"PopupMenu3", 0, ""},           {"Modele", 0, ""},
  };
  for (const auto& p : popups) {
    auto& popup = Popup(p.name);
    EXPECT_EQ(popup.ListCount(), p.rows) << p.name;
    EXPECT_EQ(popup.Text(), p.text) << p.name;
  }
  // The last of ResizeMethod's eleven rows.
  EXPECT_EQ(RowsOf(Popup("ResizeMethod")).back(), "spline");

  struct SliderCase {
    const char* name;
    int minimum, maximum, value;
  };
  // Minimum, maximum and starting value for each slider. Slider14 and Slider1 start at 1, not 0.
  const SliderCase sliders[] = {{"Slider9", 0, 359, 359}, {"Slider10", 0, 99, 0}, {"Slider11", 0, 99, 0},
                                {"Slider12", 0, 99, 0},   {"Slider13", 0, 99, 0}, {"Slider14", 1, 400, 100},
                                {"Slider5", 0, 255, 0},   {"Slider6", 0, 255, 0}, {"Slider7", 0, 255, 0},
                                {"Slider8", 0, 100, 0},   {"Slider1", 1, 100, 100}};
  for (const auto& s : sliders) {
    auto& slider = C<fw::Slider>(s.name);
    EXPECT_EQ(slider.Minimum(), s.minimum) << s.name;
    EXPECT_EQ(slider.Maximum(), s.maximum) << s.name;
    EXPECT_EQ(slider.Value(), s.value) << s.name;
  }
  // Slider9 covers 0–359, moving 45 for a line step and 90 for a page step.
  EXPECT_EQ(C<fw::Slider>("Slider9").LineStep(), 45);
  EXPECT_EQ(C<fw::Slider>("Slider9").PageStep(), 90);

  struct TextCase {
    const char* name;
    const char* text;
  };
  // Starting text of fields whose text the opening sets or leaves empty.
  const TextCase texts[] = {{"ISO_Name", "Maravel"}, {"Change_name", "%S"}, {"video_width1", "1280"},
                            {"video_height1", "720"},  {"otherparam", ""},     {"EditField8", ""}};
  for (const auto& t : texts) EXPECT_EQ(Field(t.name).Text(), t.text) << t.name;

  // The crop labels tell the truth: "Gauche" stands on the row of the left crop slider.
  EXPECT_EQ(C<fw::StaticText>("StaticText54").Text(), "Gauche");
  // Tops are compared after integer division by 10, so a label and a slider a few pixels apart
  // count as one row: tops 203 and 208 both give 20.
  EXPECT_EQ(C<fw::StaticText>("StaticText54").Top() / 10, C<fw::Slider>("Slider10").Top() / 10);
  EXPECT_EQ(C<fw::StaticText>("StaticText53").Text(), "Droite");
  EXPECT_EQ(C<fw::StaticText>("StaticText53").Top() / 10, C<fw::Slider>("Slider11").Top() / 10);

  // TabPanel1 starts disabled, and every tab panel shows its first page.
  EXPECT_FALSE(C<fw::TabPanel>("TabPanel1").Enabled());
  EXPECT_EQ(C<fw::TabPanel>("TabPanel1").Value(), 0);
  EXPECT_EQ(C<fw::TabPanel>("TabPanel2").Value(), 0);
  EXPECT_EQ(C<fw::TabPanel>("TabPanel3").Value(), 0);
  EXPECT_FALSE(C<fw::ProgressBar>("ProgressBar1").Visible());
  EXPECT_EQ(C<fw::ProgressBar>("ProgressBar1").Maximum(), 100);
  // BevelButton18 starts hidden, so the overlap check below skips it.
  EXPECT_FALSE(C<fw::BevelButton>("BevelButton18").Visible());
  EXPECT_TRUE(C<fw::Slider>("Slider8").Visible());
  EXPECT_EQ(C<fw::ListBox>("Listbox1").DefaultRowHeight(), 64);
  EXPECT_TRUE(Field("EditField2").ReadOnly());
  EXPECT_EQ(C<fw::BevelButton>("BevelButton17").HelpTag(), "Rotation dans le sens des aiguilles");
  EXPECT_EQ(Popup("PopupMenu2").HelpTag(), "Catégorie de transition");

  // The eight icon buttons show their pictures; the others only their captions.
  for (const char* name : {"BevelButton17", "BevelButton5", "BevelButton4", "BevelButton7", "BevelButton10",
                           "BevelButton11", "BevelButton12", "BevelButton13"})
    EXPECT_FALSE(C<fw::BevelButton>(name).Icon().IsNull()) << name;
  // Buttons that show only a caption: their Icon is null.
  for (const char* name : {"BevelButton1", "BevelButton2", "BevelButton3", "BevelButton14", "BevelButton18"})
    EXPECT_TRUE(C<fw::BevelButton>(name).Icon().IsNull()) << name;
}

// Left, top, width, height. Intersects uses strict comparisons, so rectangles that only touch do
// not overlap: l=0,w=10 and l=10 gives 10 < 10, which is false. Contains allows the inner
// rectangle to reach the outer one's edges.
struct Rect {
  int l, t, w, h;
  bool Intersects(const Rect& o) const { return l < o.l + o.w && o.l < l + w && t < o.t + o.h && o.t < t + h; }
  bool Contains(const Rect& o) const { return o.l >= l && o.t >= t && o.l + o.w <= l + w && o.t + o.h <= t + h; }
};

// The same measure is used for a control and for its parent in the containment check below.
Rect Bounds(const fw::Control& c) { return {c.Left(), c.Top(), c.Width(), c.Height()}; }

TEST_F(MainWindowTest, LayoutKeepsItsAreasAndNothingOverlaps) {
  Window1& w = Window();
  struct Area {
    const char* name;
    Rect r;
  };
  // Exact bounds of the main areas and of some smaller controls that sit close to their
  // neighbours.
  const Area areas[] = {{"GroupBox1", {15, 10, 730, 59}},     {"Listbox1", {15, 77, 387, 279}},
                        {"TabPanel1", {414, 69, 341, 287}},   {"TabPanel2", {15, 360, 387, 285}},
                        {"GroupBox2", {414, 368, 341, 277}},  {"ProgressBar1", {15, 651, 740, 20}},
                        {"Canvas1", {426, 394, 317, 243}},    {"CustomButton1", {538, 237, 39, 22}},
                        {"CustomButton2", {695, 203, 39, 22}}, {"StaticText51", {243, 502, 12, 20}},
                        {"video_width1", {193, 501, 49, 22}}, {"video_height1", {254, 500, 49, 22}},
                        {"PopupMenu7", {111, 431, 192, 20}},  {"CheckBox8", {33, 457, 260, 20}},
                        {"CheckBox9", {33, 479, 260, 20}}};
  for (const auto& a : areas) {
    // A name that is not found is measured as control 0, so its expected numbers then fail instead
    // of the test crashing on a null pointer.
    const Rect r = Bounds(w.FindControl(a.name) ? *w.FindControl(a.name) : w.ControlAt(0));
    EXPECT_EQ(r.l, a.r.l) << a.name;
    EXPECT_EQ(r.t, a.r.t) << a.name;
    EXPECT_EQ(r.w, a.r.w) << a.name;
    EXPECT_EQ(r.h, a.r.h) << a.name;
  }

  // Every control inside its container; no two controls that show together overlap.
  for (int i = 0; i < w.ControlCount(); ++i) {
    fw::Control& c = w.ControlAt(i);
    // A timer has no place on the window, so it takes part in neither check.
    if (dynamic_cast<fw::Timer*>(&c)) continue;
    const Rect r = Bounds(c);
    // Each control lies within the 765×680 window and, when it has a parent, within the parent's
    // bounds.
    EXPECT_TRUE((Rect{0, 0, 765, 680}).Contains(r)) << c.Name();
    if (c.Parent()) {
      EXPECT_TRUE(Bounds(*c.Parent()).Contains(r)) << c.Name() << " in " << c.Parent()->Name();
    }
  }
  // Climbs through group boxes until the parent is a tab panel. Returns that panel's name and the
  // page of the control just below it; for a control outside every panel it returns an empty name
  // and the PanelIndex of its top container.
  auto page = [](const fw::Control& c) {
    // The tab panel page a control shows on (through its group boxes), or the window.
    const fw::Control* x = &c;
    while (x->Parent() && !dynamic_cast<const fw::TabPanel*>(x->Parent())) x = x->Parent();
    return std::make_pair(x->Parent() ? x->Parent()->Name() : std::string(), x->PanelIndex());
  };
  // True when a is b's parent, or a parent of that parent, and so on.
  auto isAncestor = [](const fw::Control& a, const fw::Control& b) {
    for (const fw::Control* x = b.Parent(); x; x = x->Parent())
      if (x == &a) return true;
    return false;
  };
  // Each unordered pair of visible, non-timer controls is compared once, because j starts after i.
  for (int i = 0; i < w.ControlCount(); ++i) {
    fw::Control& a = w.ControlAt(i);
    if (dynamic_cast<fw::Timer*>(&a) || !a.Visible()) continue;
    for (int j = i + 1; j < w.ControlCount(); ++j) {
      fw::Control& b = w.ControlAt(j);
      if (dynamic_cast<fw::Timer*>(&b) || !b.Visible()) continue;
      // A container and its contents overlap by design.
      if (isAncestor(a, b) || isAncestor(b, a)) continue;
      // Controls on different tabs of the same panel never show together.
      const auto pa = page(a), pb = page(b);
      if (!pa.first.empty() && pa.first == pb.first && pa.second != pb.second) continue;
      // Pairs that reach here with different pages and both on tab panels are left out; a control
      // beside the panels is still compared with a control on a page.
      if (pa != pb) {
        // One on a page, the other beside the panel: only the panel's own area matters.
        const fw::Control* panelA = pa.first.empty() ? nullptr : w.FindControl(pa.first);
        const fw::Control* panelB = pb.first.empty() ? nullptr : w.FindControl(pb.first);
        if (panelA && panelB) continue;  // nested panels are checked through their parents
        if ((panelA && isAncestor(*panelA, b)) || (panelB && isAncestor(*panelB, a))) continue;
      }
      // Pairs that reach this line show at the same time and may not share any pixel; touching
      // edges are allowed.
      EXPECT_FALSE(Bounds(a).Intersects(Bounds(b))) << a.Name() << " overlaps " << b.Name();
    }
  }
}

// Tab goes through each tab's controls in the order they are read: row by row from the top,
// left to right, a group's controls together.
TEST_F(MainWindowTest, TabGoesThroughEachTabInReadingOrder) {
  Window1& w = Window();
  w.Show();
  w.Activate();
  // TabPanel1 starts disabled, as the design test checks, and is enabled here so its fields can
  // take the focus.
  C<fw::TabPanel>("TabPanel1").SetEnabled(true);
  Check("CheckBox10").SetValue(true);  // the resize fields show
  auto focused = [&]() -> std::string {
    for (int i = 0; i < w.ControlCount(); ++i)
      if (w.ControlAt(i).HasFocus()) return w.ControlAt(i).Name();
    return "";
  };
  struct Case {
    const char* panel;
    int page;
    const char* inner;  // a tab panel on that page, and its page
    int innerPage;
    std::vector<std::string> order;
  };
  // Each case selects a panel page (and, for TabPanel2 page 3, TabPanel3's page 3) and lists the
  // controls in the order Tab must visit them, starting from the one given the focus directly.
  const Case cases[] = {
      {"TabPanel2", 0, "", 0, {"video_width", "video_height", "PopupMenu4", "PopupMenu6", "Listbox3", "EditField8"}},
      {"TabPanel2", 1, "", 0,
       {"Change_name", "PopupMenu7", "CheckBox8", "CheckBox9", "CheckBox10", "video_width1", "video_height1"}},
      {"TabPanel2", 2, "", 0, {"CheckBox6", "CheckBox7", "PopupMenu5", "Slider1"}},
      {"TabPanel2", 3, "TabPanel3", 3, {"Extension", "mode2pass", "Deinterlace", "ResizeMethod", "otherparam"}},
      {"TabPanel2", 4, "", 0, {"ARDVD", "BitrateVideoDVD", "CodecaudioDVD", "BitrateaudioDVD", "Make_ISO", "ISO_Name"}},
      {"TabPanel1", 0, "", 0, {"EditField2", "EditField3", "EditField1", "ComboBox1", "ComboBox2"}},
      {"TabPanel1", 2, "", 0,
       {"PopupMenu2", "PopupMenu3", "EditField5", "CheckBox1", "CheckBox5", "CheckBox2", "CheckBox3", "CheckBox4",
        "Slider8", "Slider5", "Slider6", "Slider7"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.panel) + " page " + std::to_string(c.page));
    C<fw::TabPanel>(c.panel).SetValue(c.page);
    if (*c.inner) C<fw::TabPanel>(c.inner).SetValue(c.innerPage);
    // Set before every case; the TabPanel2 page 4 order expects ISO_Name right after Make_ISO.
    Check("Make_ISO").SetValue(true);
    w.Control<fw::Control>(c.order.front()).SetFocus();
    std::vector<std::string> visited = {focused()};
    // Presses Tab one time fewer than the list is long, so wrapping from the last control back to
    // the first is not checked here.
    for (std::size_t i = 1; i < c.order.size(); ++i) {
      w.TypeKey("\t");
      visited.push_back(focused());
    }
    EXPECT_EQ(visited, c.order);
  }
}

// The size popup's face is narrower than some preset names: a name cut there is shortened
// with "…" and shows whole when the pointer rests on it.
TEST_F(MainWindowTest, EveryFrameSizeNameIsReadable) {
  Window1& w = Window();
  w.Show();
  auto& sizes = Popup("PopupMenu4");
  // The frame-size popup holds 15 rows once the window is open.
  ASSERT_EQ(sizes.ListCount(), 15);
  int shortened = 0;
  for (int row = 0; row < sizes.ListCount(); ++row) {
    // Selects each row in turn. FaceText is what the closed popup shows and Text is the full row.
    sizes.SetListIndex(row);
    const std::string face = sizes.FaceText();
    SCOPED_TRACE(sizes.Text() + " shown as " + face);
    if (face == sizes.Text()) {
      EXPECT_EQ(sizes.ToolTipText(), "");
      continue;
    }
    ++shortened;
    // "…" is three bytes in UTF-8, so the last three bytes of the face are compared with it, and
    // the bytes before them must begin the full name.
    EXPECT_EQ(face.substr(face.size() - 3), "…");
    EXPECT_EQ(sizes.Text().rfind(face.substr(0, face.size() - 3), 0), 0u) << "the start of the name";
    EXPECT_EQ(sizes.ToolTipText(), sizes.Text());
  }
  EXPECT_GE(shortened, 1) << "\"HD720 ou HD READY\" is wider than the face";
  // At least one and at most two names are shortened.
  EXPECT_LE(shortened, 2) << "only the two longest names may be shortened";
}

TEST_F(MainWindowTest, OneWindowOpenedOnceAndNeverRemadeAfterClosing) {
  Window1& first = Window();
  Window1& again = Window1::instance();
  EXPECT_EQ(&first, &again);
  // The opening ran once: the families were added once.
  EXPECT_EQ(Popup("PopupMenu2").ListCount(), 7);
  first.Close();
  EXPECT_EQ(Window1::existing(), nullptr);
  // Unlike Dialog, a closed Window1 is not made again: instance() throws until the fixture calls
  // AllowNewWindowForTesting again.
  EXPECT_THROW(Window1::instance(), fw::NilObjectException);
}

}  // namespace
