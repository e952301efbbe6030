// The settings panel's two time-code fields, and the edit cycle they follow: only the active
// photo's record changes, and its row is redrawn while the preview is not rendered again.
#include <cstdint>
#include <limits>
#include <string>

#include "EditingFixture.h"
#include "editing/BatchDialogs.h"
#include "framework/ui/PushButton.h"

using edtest::DialogAnswer;
using edtest::DialogScript;
using edtest::EditingTest;

namespace {

// Three photos, each given a duration of 7 frames and a transition of 11. Only the middle row is
// ticked in the first column and made the active photo. A record that still reads 7 and 11 shows
// that nothing was written to it.
class DurationTest : public EditingTest {
 protected:
  void SetUp() override {
    EditingTest::SetUp();
    AddPhotos({"a.jpg", "b.jpg", "c.jpg"});
    for (int r = 0; r < 3; ++r) {
      List().SetCellCheck(r, 0, r == 1);
      Edit(r, [](Module1::photo& p) {
        p.duration = 7;
        p.duration_transition = 11;
      });
    }
    Activate(1);
  }
};

}  // namespace

// Each case types a code into one field under a standard, then checks the field's reformatted
// text, the stored frame count and that only row 1 changed. At PAL (25 a second), "90" is 90
// frames, or 3 × 25 + 15, shown as 00:00:03:15. "1:2:3:4:5" keeps its last four fields: (2 × 3600
// + 3 × 60 + 4) × 25 + 5 = 184605.
TEST_F(DurationTest, TypedTimeCodesAtPalAndNtsc) {
  struct Case {
    int standard;  // row of PopupMenu6
    const char* field;
    const char* typed;
    const char* shown;
    std::int32_t frames;
  };
  // (99 × 3600 + 59 × 60 + 59) × 25 + 24 = 8999999, the largest count the four fields hold at 25
  // frames a second.
  constexpr std::int32_t kLongest = 8999999;  // 99:59:59:24
  // Frames and minutes past their range are held: "1:30" becomes 25 + 24 = 49, and "0:75:0:0"
  // becomes 59 minutes. At NTSC, "99:0:0:0" is stored as the longest count and shown at 29 a
  // second: 8999999 = 310344 × 29 + 23, and 310344 s is 86 h 12 min 24 s.
  const Case cases[] = {
      {0, "EditField1", "1:30", "00:00:01:24", 49},
      {0, "EditField1", "90", "00:00:03:15", 90},
      {0, "EditField1", "1:2:3:4:5", "02:03:04:05", 184605},
      {0, "EditField1", "0:75:0:0", "00:59:00:00", 88500},
      {0, "EditField1", "", "00:00:00:00", 0},
      // Held to the longest duration; the field then shows what was stored.
      {0, "EditField1", "99:59:59:24", "99:59:59:24", kLongest},
      {0, "EditField1", "100:0:0:0", "99:59:59:24", kLongest},
      {0, "EditField1", "23860:0:0:0", "99:59:59:24", kLongest},
      {0, "EditField5", "99999999999:0:0:0", "99:59:59:24", kLongest},
      {0, "EditField5", "1:30", "00:00:01:24", 49},
      {0, "EditField5", "0:2:0", "00:00:02:00", 50},
      // NTSC: shown at 29 frames a second, read back at the real 30000/1001.
      {1, "EditField1", "10:0", "00:00:10:00", 299},
      {1, "EditField5", "100", "00:00:03:13", 102},
      {1, "EditField1", "1:0:0:0", "01:00:00:00", 107892},
      {1, "EditField1", "99:0:0:0", "86:12:24:23", kLongest},
  };
  for (const Case& c : cases) {
    Popup("PopupMenu6").SetListIndex(c.standard);
    const bool first = std::string(c.field) == "EditField1";
    // Both counts go back to 7 and 11 before each case, so a case never starts from the previous
    // case's result and the other field's value is always known.
    Edit(1, [](Module1::photo& p) {
      p.duration = 7;
      p.duration_transition = 11;
    });
    // Watch records which list rows were redrawn and whether the preview was rendered while the
    // code was typed and the field left.
    const auto refreshed = Watch([&] { TypeAndLeave(c.field, c.typed); });
    EXPECT_EQ(Field(c.field).Text(), c.shown) << c.typed;
    EXPECT_EQ(first ? Rec(1).duration : Rec(1).duration_transition, c.frames) << c.field << " " << c.typed;
    // The field not typed into must keep the fixture's value: a duration of 7 or a transition of
    // 11.
    EXPECT_EQ(first ? Rec(1).duration_transition : Rec(1).duration, first ? 11 : 7) << "the other field";
    EXPECT_EQ(Rec(0).duration, 7);
    EXPECT_EQ(Rec(2).duration, 7);
    EXPECT_EQ(refreshed.rows, (std::set<int>{1})) << "the row shows the durations";
    EXPECT_FALSE(refreshed.preview) << c.typed;

    // The batch dialog reads the same code into the same frames.
    DialogScript::Queue(DialogAnswer::InWindow([&](fw::Window& w) {
      // A reference dynamic_cast throws std::bad_cast if the modal window is some other dialog,
      // and that fails the test.
      auto& d = dynamic_cast<Windows_Time&>(w);
      d.Control<fw::EditField>("EditField1").SetText(c.typed);
      // The code is read only when the field loses focus, so SetText alone would store nothing.
      d.EditField1_LostFocus();
      d.Control<fw::PushButton>("PushButton1").Push();
    }));
    Windows_Time::instance().ShowModal();
    // The batch dialog writes the duration even in the EditField5 cases, so its result is compared
    // with the duration every time.
    EXPECT_EQ(Rec(1).duration, c.frames) << "batch: " << c.typed;
  }
}

// The filter drops every character that is not a digit or a colon, whether the text is set whole
// or typed at the caret.
TEST_F(DurationTest, TheFilterKeepsDigitsAndColonsAndTheCaretItsIndex) {
  for (const char* name : {"EditField1", "EditField5"}) {
    auto& field = Field(name);
    field.SetText("1a2");
    EXPECT_EQ(field.Text(), "12") << name;
    field.SetText("12");
    field.SetSelStart(1);
    field.SetSelText("x");  // typed between the two digits
    EXPECT_EQ(field.Text(), "12");
    EXPECT_EQ(field.SelStart(), 2) << "the caret is not moved back for the dropped character";
    field.SetText("0:1:2");
    EXPECT_EQ(field.Text(), "0:1:2");
  }
  // Only leaving the field reads the code.
  EXPECT_EQ(Rec(1).duration, 7) << "typing stores nothing";
}

// On focus, the stored counts are shown as codes: 184605 as 02:03:04:05, and 30 as 1 second and 5
// frames at 25 a second.
TEST_F(DurationTest, FocusShowsTheStoredCountAndNoKeyIsSwallowed) {
  Edit(1, [](Module1::photo& p) {
    p.duration = 184605;
    p.duration_transition = 30;
  });
  const Module1::photo before = Rec(1);
  Window().EditField1_GotFocus();
  Window().EditField5_GotFocus();
  EXPECT_EQ(Field("EditField1").Text(), "02:03:04:05");
  EXPECT_EQ(Field("EditField5").Text(), "00:00:01:05");
  EXPECT_EQ(Rec(1), before) << "nothing written";
  EXPECT_FALSE(Window().EditField1_KeyDown("\r")) << "Return is not swallowed";
  EXPECT_FALSE(Window().EditField5_KeyDown("a"));
}

// With no active photo, gaining focus leaves the text as it was. Leaving the field then shows a
// zero code and redraws no row.
TEST_F(DurationTest, WithNoActivePhotoNothingIsStored) {
  List().SetListIndex(0);  // the selection leaves the active photo: the panel is cleared
  ASSERT_EQ(Module1::photo_active, -1);
  Field("EditField1").SetText("1:30");
  Window().EditField1_GotFocus();
  EXPECT_EQ(Field("EditField1").Text(), "1:30") << "the focus shows nothing then";
  const auto refreshed = Watch([&] { TypeAndLeave("EditField1", "2:00"); });
  EXPECT_EQ(Field("EditField1").Text(), "00:00:00:00");
  EXPECT_TRUE(refreshed.rows.empty());
  for (int r = 0; r < 3; ++r) EXPECT_EQ(Rec(r).duration, 7);
}

// 1234 frames at 25 a second make 49 s and 9 frames. Loading the fields must not store that count
// back, and neither must a second load by double-click.
TEST_F(DurationTest, LoadingThePanelStoresNothing) {
  Edit(2, [](Module1::photo& p) {
    p.duration = 1234;
    p.duration_transition = 56;
  });
  const Module1::photo before = Rec(2);
  Activate(2);
  EXPECT_EQ(Field("EditField1").Text(), "00:00:49:09");
  EXPECT_EQ(Rec(2), before);
  Window().Listbox1_DoubleClick();  // the active row again
  EXPECT_EQ(Rec(2), before);
}
