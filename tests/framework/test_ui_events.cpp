// The event rules that program code relies on: a value set from code runs the control's change
// handler at once, exactly when the value changes; filling a list never does.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabWidget>

#include <stdexcept>
#include <vector>

#include "framework/ui/Application.h"
#include "framework/ui/Controls.h"
#include "ui_test_support.h"

using namespace fw;
using uitest::TestWindow;

// Rows added by code never select a row, and code selection runs Change inside SetListIndex
// itself. Repeated or out-of-range indexes are ignored without an error.
TEST(UiEvents, PopupRowsNeverSelectAndCodeSelectionRunsChangeInsideTheSetter) {
  TestWindow w;
  auto& popup = w.AddControl<PopupMenu>("PopupMenu2");
  std::vector<int> seen;  // ListIndex as the handler saw it
  popup.Change = [&] { seen.push_back(popup.ListIndex()); };

  // Row 0 does not exist yet, so nothing is selected. The three AddRow calls below leave ListIndex
  // at -1 too, so the handler has seen nothing so far.
  popup.SetListIndex(0);  // the design-time row 0 of an empty popup
  popup.AddRow("Défaut");
  popup.AddRow("Wipe");
  popup.AddRow("Iris", Tag(std::string("code 7")));
  EXPECT_EQ(popup.ListIndex(), -1);
  EXPECT_EQ(popup.Text(), "");
  // The underlying QComboBox is read as well, to confirm the toolkit widget has no current row,
  // not just the wrapper's own index.
  EXPECT_EQ(static_cast<QComboBox*>(popup.Widget())->currentIndex(), -1);
  EXPECT_TRUE(seen.empty());

  popup.SetListIndex(1);
  ASSERT_EQ(seen, std::vector<int>{1}) << "handler must have run inside the setter, with the new row";
  EXPECT_EQ(popup.Text(), "Wipe");
  popup.SetListIndex(1);  // same row: no change, no handler
  // With three rows (0 to 2), index 5 is past the end and -7 is not -1. Both are dropped: seen
  // keeps its single entry and row 1 stays selected.
  popup.SetListIndex(5);  // no such row: nothing happens, no error
  popup.SetListIndex(-7);
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_EQ(popup.ListIndex(), 1);

  popup.InsertRow(0, "Alea");  // rows come and go under the selection without an event
  // "Alea" at 0 pushes "Wipe" from row 1 to row 2, and the selection moves with it.
  EXPECT_EQ(popup.ListIndex(), 2);
  EXPECT_EQ(popup.Text(), "Wipe");
  // Row 2 is now the selected "Wipe", so its removal leaves nothing selected. "Iris" slides to row
  // 2 with its tag, leaving Alea, Défaut and Iris.
  popup.RemoveRow(2);
  EXPECT_EQ(popup.ListIndex(), -1);
  EXPECT_EQ(popup.RowTag(2).As<std::string>(), "code 7");
  // With three rows left, 3 is one past the end and throws instead of returning an empty text.
  EXPECT_THROW(popup.List(3), OutOfBoundsException);
  EXPECT_EQ(seen.size(), 1u);

  // The user picking a row raises Change like code does.
  static_cast<QComboBox*>(popup.Widget())->setCurrentIndex(2);
  // setCurrentIndex on the widget stands for the user's pick, and the handler receives 2.
  EXPECT_EQ(seen, (std::vector<int>{1, 2}));
  // Unlike -7, -1 is taken as a real change while a row is selected, so the handler runs a third
  // time and sees -1.
  popup.SetListIndex(-1);
  EXPECT_EQ(seen, (std::vector<int>{1, 2, -1}));
  // Nothing is selected, so emptying the list changes no selection and raises nothing: seen stays
  // at 3 entries.
  popup.DeleteAllRows();
  EXPECT_EQ(popup.ListCount(), 0);
  EXPECT_EQ(seen.size(), 3u);
}

// The value is split on "\r\n", a lone "\r" and "\n". The final "\n" ends "spline" and adds no
// empty fourth row.
TEST(UiEvents, PopupInitialValueSplitsLinesWithoutATrailingEmptyRow) {
  TestWindow w;
  auto& popup = w.AddControl<PopupMenu>("ResizeMethod");
  popup.SetInitialValue("Automatique\r\nbicubic\rspline\n");
  ASSERT_EQ(popup.ListCount(), 3);
  EXPECT_EQ(popup.List(2), "spline");
}

// Each control runs its handler once per actual change, whether from code or from the widget, and
// never for a value it already holds.
TEST(UiEvents, CheckBoxSliderFieldComboAndTabsRunHandlersOnlyOnChange) {
  TestWindow w;
  int checks = 0, slides = 0, texts = 0, combos = 0, tabs = 0;
  auto& box = w.AddControl<CheckBox>("CheckBox1");
  box.Action = [&] { ++checks; };
  // Only one event follows false, true, true, so the box starts unticked. The first call changes
  // nothing and the repeated true does not count.
  box.SetValue(false);
  box.SetValue(true);
  box.SetValue(true);
  EXPECT_EQ(checks, 1);
  static_cast<QCheckBox*>(box.Widget())->click();  // the user unticks it
  EXPECT_EQ(checks, 2);
  EXPECT_FALSE(box.Value());

  auto& slider = w.AddControl<Slider>("Slider9");
  slider.SetMaximum(359);
  // With 359 already set, the SetValue(359) after binding is no change and raises nothing.
  slider.SetValue(359);  // design value, before the handler is bound
  slider.ValueChanged = [&] { ++slides; };
  slider.SetValue(359);
  // 359 to 90 counts once. 1000 is clamped to the maximum 359, which differs from 90, so it counts
  // again: two events, value 359.
  slider.SetValue(90);
  slider.SetValue(1000);  // beyond the range: the maximum
  EXPECT_EQ(slides, 2);
  EXPECT_EQ(slider.Value(), 359);
  // Lowering the maximum clamps 359 down to 99, and no event is raised.
  slider.SetMaximum(99);  // the range moves the value without an event
  EXPECT_EQ(slider.Value(), 99);
  EXPECT_EQ(slides, 2);

  auto& field = w.AddControl<EditField>("EditField1");
  field.TextChange = [&] { ++texts; };
  // The same text twice raises one TextChange. Typing "x" through QLineEdit::insert is a second
  // change and lands after the cursor at the end.
  field.SetText("00:00:04:00");
  field.SetText("00:00:04:00");
  EXPECT_EQ(texts, 1);
  static_cast<QLineEdit*>(field.Widget())->insert("x");  // typed
  EXPECT_EQ(texts, 2);
  EXPECT_EQ(field.Text(), "00:00:04:00x");

  auto& combo = w.AddControl<ComboBox>("ComboBox1");
  combo.Change = [&] { ++combos; };
  // With no rows yet, the combo shows "Mariage" as free text.
  combo.SetText("Mariage");
  combo.AddRow("Vacances");  // the toolkit would select the first row and show it: not here
  combo.AddRow("Noël");
  // Adding rows neither replaces the free text nor selects a row, and raises no Change.
  EXPECT_EQ(combo.Text(), "Mariage");
  EXPECT_EQ(combo.ListIndex(), -1);
  EXPECT_EQ(combos, 0);
  // Picking row 1 raises Change once and replaces the text with that row's "Noël".
  combo.SetListIndex(1);
  EXPECT_EQ(combos, 1);
  EXPECT_EQ(combo.Text(), "Noël");

  auto& panel = w.AddControl<TabPanel>("TabPanel1");
  panel.SetPanels({"Général", "Transformation", "Effets"});
  panel.Change = [&] { ++tabs; };
  // The panel already shows page 0, so SetValue(0) is no change. SetValue(2) fires, and 9 is
  // outside 0 to 2 and ignored, leaving one event.
  panel.SetValue(0);
  panel.SetValue(2);
  panel.SetValue(9);
  EXPECT_EQ(tabs, 1);
  // A switch made through the QTabWidget, as a user would, raises Change as well.
  static_cast<QTabWidget*>(panel.Widget())->setCurrentIndex(1);
  EXPECT_EQ(tabs, 2);
  EXPECT_EQ(panel.Value(), 1);
}

// While setSliderDown(true) holds the handle, the moves to 40 and 120 report nothing. The release
// reports once, with the final 120 only.
TEST(UiEvents, SliderReportsWhenReleasedNotWhileDragged) {
  TestWindow w;
  auto& slider = w.AddControl<Slider>("Slider5");
  slider.SetMaximum(255);
  std::vector<int> reported;
  slider.ValueChanged = [&] { reported.push_back(slider.Value()); };
  auto* q = static_cast<QSlider*>(slider.Widget());
  q->setSliderDown(true);
  q->setSliderPosition(40);
  q->setSliderPosition(120);
  EXPECT_TRUE(reported.empty());
  q->setSliderDown(false);
  EXPECT_EQ(reported, std::vector<int>{120});
}

TEST(UiEvents, ControlsShowOnlyOnTheirTabAndFollowTheirContainer) {
  TestWindow w;
  auto& panel = w.AddControl<TabPanel>("TabPanel2");
  panel.SetPanels({"Diaporama", "Copier"});
  auto& group = w.AddControl<GroupBox>("GroupBox3");
  // The group is on page 0 and the button sits inside the group, so it reaches page 0 only through
  // its container. The check box is on page 1.
  group.SetParent(&panel, 0);
  auto& inGroup = w.AddControl<BevelButton>("BevelButton7");
  inGroup.SetParent(&group, 0);
  auto& onCopy = w.AddControl<CheckBox>("CheckBox8");
  onCopy.SetParent(&panel, 1);

  EXPECT_TRUE(inGroup.Shown());
  EXPECT_FALSE(onCopy.Shown());
  EXPECT_TRUE(onCopy.Visible());  // its own setting is untouched
  panel.SetValue(1);
  // Switching to page 1 hides the button through its group, although it was never placed on the
  // panel directly.
  EXPECT_FALSE(inGroup.Shown());
  EXPECT_TRUE(onCopy.Shown());
  // isVisibleTo against the window's content widget checks that the real Qt widgets agree with
  // Shown.
  EXPECT_FALSE(inGroup.Widget()->isVisibleTo(w.ContentWidget()));
  EXPECT_TRUE(onCopy.Widget()->isVisibleTo(w.ContentWidget()));

  // Disabling the panel keeps the check box's own Enabled setting but turns EffectiveEnabled and
  // the Qt widget off. Enabling the panel restores the widget.
  panel.SetEnabled(false);
  EXPECT_TRUE(onCopy.Enabled());
  EXPECT_FALSE(onCopy.EffectiveEnabled());
  EXPECT_FALSE(onCopy.Widget()->isEnabled());
  panel.SetEnabled(true);
  EXPECT_TRUE(onCopy.Widget()->isEnabled());
}

// KeyDown receives one string per key. Its return value decides whether the field still gets the
// key.
TEST(UiEvents, KeyDownGetsOneCharacterAndFalseLetsTheFieldHaveTheKey) {
  TestWindow w;
  auto& field = w.AddControl<EditField>("video_width");
  std::vector<std::string> keys;
  bool swallow = false;
  field.KeyDown = [&](const std::string& key) {
    keys.push_back(key);
    return swallow;
  };
  QWidget* q = field.Widget();
  uitest::Key(q, Qt::Key_7, "7");
  uitest::Key(q, Qt::Key_Return, "\r");
  uitest::Key(q, Qt::Key_Enter, "\r");
  uitest::Key(q, Qt::Key_Left);
  uitest::Key(q, Qt::Key_Shift);  // a lone modifier types nothing and is not reported
  // Only "7" adds text: Return, Enter and Left type nothing even though the handler returned false
  // and let the field have them.
  EXPECT_EQ(keys, (std::vector<std::string>{"7", "\r", "\r", "\x1c"}));
  EXPECT_EQ(field.Text(), "7");
  // From here the handler returns true, so "a" is reported but never reaches the field.
  swallow = true;
  uitest::Key(q, Qt::Key_A, "a");
  EXPECT_EQ(field.Text(), "7");

  // A combo box reports each key once, whichever of its parts has it.
  auto& combo = w.AddControl<ComboBox>("ComboBox2");
  keys.clear();
  swallow = false;
  // The combo shares the field's handler. With swallow back at false, "P" reaches the combo's text
  // and Return is reported only once.
  combo.KeyDown = field.KeyDown;
  uitest::Key(combo.Widget(), Qt::Key_P, "P");
  uitest::Key(combo.Widget(), Qt::Key_Return, "\r");
  EXPECT_EQ(keys, (std::vector<std::string>{"P", "\r"}));
  EXPECT_EQ(combo.Text(), "P");
}

TEST(UiEvents, MouseDownEnterExitAndTheirResults) {
  TestWindow w;
  auto& link = w.AddControl<StaticText>("StaticText3");
  // The label gets real bounds so the press below falls inside it.
  link.SetBounds(162, 134, 217, 20);
  int enters = 0, exits = 0;
  std::vector<std::pair<int, int>> downs;
  link.MouseEnter = [&] {
    ++enters;
    link.SetUnderline(true);
  };
  link.MouseExit = [&] {
    ++exits;
    link.SetUnderline(false);
  };
  link.MouseDown = [&](int x, int y) {
    downs.emplace_back(x, y);
    return false;
  };
  // The underline set by the handler reaches the widget's font, so Underline and the drawn font
  // agree.
  uitest::Send(link.Widget(), QEvent::Enter);
  EXPECT_TRUE(link.Underline());
  EXPECT_TRUE(link.Widget()->font().underline());
  uitest::Send(link.Widget(), QEvent::Leave);
  EXPECT_FALSE(link.Widget()->font().underline());
  // The press is reported in the label's own coordinates, (5, 7). The right-button press adds
  // nothing, so downs holds one pair.
  uitest::Press(link.Widget(), QPoint(5, 7));
  uitest::Press(link.Widget(), QPoint(5, 7), Qt::RightButton);  // not a MouseDown
  EXPECT_EQ(enters, 1);
  EXPECT_EQ(exits, 1);
  EXPECT_EQ(downs, (std::vector<std::pair<int, int>>{{5, 7}}));
}

TEST(UiEvents, FocusEventsAndWindowSetFocus) {
  TestWindow w;
  auto& a = w.AddControl<EditField>("EditField1");
  auto& b = w.AddControl<EditField>("EditField5");
  b.SetTop(40);
  std::vector<std::string> log;
  a.GotFocus = [&] { log.push_back("a+"); };
  a.LostFocus = [&] { log.push_back("a-"); };
  b.GotFocus = [&] { log.push_back("b+"); };
  // The window is activated and pending events are handled first. The expected log assumes each
  // SetFocus takes effect before the next call.
  w.Activate();
  QApplication::processEvents();
  // The order is a gains (a+), b takes it (a-, b+, with nothing logged when b later loses it), a
  // again (a+), then the window (a-).
  a.SetFocus();
  b.SetFocus();
  a.SetFocus();
  w.SetFocus();  // the window takes the focus: the field being edited loses it
  EXPECT_EQ(log, (std::vector<std::string>{"a+", "a-", "b+", "a+", "a-"}));
  EXPECT_FALSE(a.HasFocus());
  w.Hide();
}

TEST(UiEvents, AnExceptionInAHandlerIsReportedAndGoesNoFurther) {
  TestWindow w;
  auto& box = w.AddControl<CheckBox>("CheckBox1");
  box.Action = [] { throw std::runtime_error("boom"); };
  std::vector<std::string> reports;
  // Each exception thrown by a handler goes to this reporter as a message instead of leaving
  // SetValue or click.
  Application::SetExceptionReporter([&](const std::string& m) { reports.push_back(m); });
  EXPECT_NO_THROW(box.SetValue(true));
  EXPECT_NO_THROW(static_cast<QCheckBox*>(box.Widget())->click());
  // The reporter captures the local vector by reference, so it is cleared before the test ends.
  Application::SetExceptionReporter(nullptr);
  ASSERT_EQ(reports.size(), 2u);
  // The report carries the exception's own text.
  EXPECT_NE(reports[0].find("boom"), std::string::npos);
}

TEST(UiEvents, TimerFiresByModeAndSingleTurnsItselfOff) {
  TestWindow w;
  auto& timer = w.AddControl<Timer>("Timer1");
  int fired = 0;
  timer.Action = [&] { ++fired; };
  timer.SetPeriod(1);
  timer.SetMode(Timer::ModeSingle);
  // The loop stops at the first firing, with at most 50 rounds. The single mode must fire exactly
  // once and switch itself to ModeOff.
  for (int i = 0; i < 50 && fired == 0; ++i) Application::Instance()->DoEvents(5);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(timer.GetMode(), Timer::ModeOff);
  timer.SetMode(Timer::ModeMultiple);
  // Multiple mode keeps firing until three firings are counted or 100 rounds pass.
  for (int i = 0; i < 100 && fired < 3; ++i) Application::Instance()->DoEvents(5);
  EXPECT_GE(fired, 3);
  timer.SetMode(Timer::ModeOff);
  int now = fired;
  // After ModeOff, five further rounds of event handling must leave the count unchanged.
  for (int i = 0; i < 5; ++i) Application::Instance()->DoEvents(3);
  EXPECT_EQ(fired, now);
}

// A chosen text too wide for the popup's face is shortened there with "…", and shows whole in
// its tool tip; a help tag of the program's own stays the tool tip.
TEST(UiEvents, APopupShowsACutTextWholeInItsToolTip) {
  TestWindow w;
  auto& popup = w.AddControl<PopupMenu>("PopupMenu4");
  // At 147 wide the face is too narrow for the second row's text, but "libre" fits.
  popup.SetBounds(10, 10, 147, 24);
  popup.AddRow("libre");
  popup.AddRow("HD720 ou HD READY et encore bien plus long");
  w.Show();
  popup.SetListIndex(0);
  EXPECT_EQ(popup.FaceText(), "libre");
  // A text that fits and no help tag leave the tool tip empty.
  EXPECT_EQ(popup.ToolTipText(), "");
  popup.SetListIndex(1);
  const std::string face = popup.FaceText();
  EXPECT_NE(face, popup.Text());
  // In UTF-8 "…" takes three bytes, so the last three bytes of the face are compared with it.
  EXPECT_EQ(face.substr(face.size() - 3), "…") << face;
  // rfind from position 0 returns 0 exactly when the face begins with "HD720".
  EXPECT_EQ(face.rfind("HD720", 0), 0u) << face;
  EXPECT_EQ(popup.ToolTipText(), popup.Text());
  // Measured as the toolkit draws it: the face's text field holds the shortened text.
  auto* combo = static_cast<QComboBox*>(popup.Widget());
  // A non-editable style option built from the combo lets the style report the width of the area
  // where the face text is drawn.
  QStyleOptionComboBox option;
  option.initFrom(combo);
  option.editable = false;
  option.currentText = combo->currentText();
  const int room =
      combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo).width();
  // The shortened face fits that width, while the whole text would not.
  EXPECT_LE(combo->fontMetrics().horizontalAdvance(QString::fromStdString(face)), room);
  EXPECT_GT(combo->fontMetrics().horizontalAdvance(QString::fromStdString(popup.Text())), room);
  // A help tag set by the program replaces the whole text as the tool tip.
  popup.SetHelpTag("Taille des images du film");
  EXPECT_EQ(popup.ToolTipText(), "Taille des images du film");
  // At 600 wide the whole text fits, so it is shown unshortened.
  popup.SetWidth(600);
  EXPECT_EQ(popup.FaceText(), popup.Text()) << "room enough: the whole text";
}
