// The batch dialogs: durations, transition, event and place set on every ticked photo.

#include <functional>
#include <string>
#include <vector>

#include "editing/BatchDialogs.h"
#include "framework/ui/ComboBox.h"
#include "framework/ui/EditField.h"
#include "framework/ui/PopupMenu.h"
#include "framework/ui/PushButton.h"
#include "framework/ui/StaticText.h"
#include "framework/ui_test_support.h"
#include "movie/AdjustTime.h"
#include "movie/CompressionDialog.h"
#include "persist/Setup.h"
#include "photolist/PhotoListFixture.h"

using fw::DialogAnswer;
using fw::DialogScript;
using pltest::PhotoListTest;

namespace {

// Four photo rows whose records differ only in their durations: rows 1 and 3 are ticked, each row
// gets durations 7+r and 11+r, transition 2, event "avant" and place "ailleurs". Row 1 therefore
// starts with duration 8 and transition duration 12, the values later checks expect to stay
// untouched.
class BatchTest : public PhotoListTest {
 public:
  void SetUp() override {
    PhotoListTest::SetUp();
    AddPhotos({"0", "1", "2", "3"});
    for (int r = 0; r < 4; ++r) {
      // Ticking only rows 1 and 3 means each dialog must change those two rows and leave rows 0
      // and 2 alone.
      List().SetCellCheck(r, 0, r == 1 || r == 3);
      Edit(r, [r](Module1::photo& p) {
        p.duration = 7 + r;
        p.duration_transition = 11 + r;
        p.transition = 2;
        p.evenement.Set("avant");
        p.lieu.Set("ailleurs");
      });
    }
    // Snapshot of each whole record, taken after the edits, so that a change to any field of an
    // unticked row shows up.
    for (int r = 0; r < 4; ++r) images.push_back(Rec(r).StringValue(true));
  }

  // Runs `act` in the dialog while it is shown modally.
  template <class Dialog>
  void Show(std::function<void(Dialog&)> act) {
    // The answer is queued before ShowModal because ShowModal does not return until the dialog
    // closes. The queued action runs inside the modal loop, and the dynamic_cast to a reference
    // throws if the shown window is not a `Dialog`.
    DialogScript::Queue(DialogAnswer::InWindow([act](fw::Window& w) { act(dynamic_cast<Dialog&>(w)); }));
    Dialog::instance().ShowModal();
  }

  // The rows that changed, as (row, what differs is checked by the caller).
  void ExpectUntickedUnchanged() {
    // Only the unticked rows 0 and 2 are compared here; each test checks the ticked rows 1 and 3
    // itself.
    EXPECT_EQ(Rec(0).StringValue(true), images[0]);
    EXPECT_EQ(Rec(2).StringValue(true), images[2]);
  }

  std::vector<std::string> images;
};

// PushButton1 is Continuer and PushButton2 is Annuler in every batch dialog, as the design test
// checks.
void Press(fw::Window& w, const char* button) { w.Control<fw::PushButton>(button).Push(); }

}  // namespace

TEST_F(BatchTest, DesignOfTheFiveDialogs) {
  struct Case {
    std::function<fw::Window&()> open;
    const char* title;
    int width, height, buttonsTop, cancelLeft;
  };
  const Case cases[] = {
      {[]() -> fw::Window& { return Windows_Time::instance(); }, "Durée image", 300, 94, 54, 200},
      {[]() -> fw::Window& { return Windows_TimeTransition::instance(); }, "Durée transition", 300, 94, 54, 200},
      {[]() -> fw::Window& { return Windows_Transition::instance(); }, "Transition", 359, 86, 46, 259},
      {[]() -> fw::Window& { return Windows_Evenement::instance(); }, "Evenement", 300, 94, 54, 200},
      {[]() -> fw::Window& { return Windows_Lieu::instance(); }, "Lieu", 300, 94, 54, 200},
  };
  for (const Case& c : cases) {
    fw::Window& w = c.open();
    EXPECT_EQ(w.Title(), c.title);
    EXPECT_EQ(w.Width(), c.width) << c.title;
    EXPECT_EQ(w.Height(), c.height) << c.title;
    EXPECT_FALSE(w.Resizable());
    // While the dialog is open, each call to instance() returns the same window.
    EXPECT_EQ(&c.open(), &w) << "one instance";
    auto& ok = w.Control<fw::PushButton>("PushButton1");
    auto& cancel = w.Control<fw::PushButton>("PushButton2");
    EXPECT_EQ(ok.Caption(), "Continuer");
    EXPECT_TRUE(ok.Default());
    EXPECT_EQ(cancel.Caption(), "Annuler");
    EXPECT_TRUE(cancel.Cancel());
    EXPECT_EQ(ok.Left(), 20);
    EXPECT_EQ(ok.Top(), c.buttonsTop);
    EXPECT_EQ(cancel.Left(), c.cancelLeft) << c.title;
    EXPECT_EQ(cancel.Width(), 80);
    EXPECT_EQ(cancel.Height(), 20);
    w.Close();
    EXPECT_TRUE(w.IsClosed());
    // Once the close has gone through the event loop, instance() gives a window that is open again
    // rather than the closed one.
    TheApp().DoEvents();
    fw::Window& again = c.open();
    EXPECT_FALSE(again.IsClosed()) << "a new instance after the close";
    again.Close();
    TheApp().DoEvents();
  }
}

TEST_F(BatchTest, DurationTypedThenContinuer) {
  struct Case {
    int standard;    // row of PopupMenu6
    const char* typed;
    bool tab;        // leave the field before pressing Continuer
    const char* shown;
    int frames;
  };
  // With PopupMenu6 on row 0 the numbers are those of 25 frames a second: "80" is 3×25+5, "1:30"
  // has its 30 frames cut to 24 for 25+24 = 49, and "0:75:0:0" has its minutes cut to 59 for
  // 59×60×25 = 88500. Left unchanged, "1:2:3:4:5" reads its first four fields, 90000+2×1500+3×25+4
  // = 93079, while leaving the field keeps the last four, 2×90000+3×1500+4×25+5 = 184605.
  const Case cases[] = {
      {0, "1:30", true, "00:00:01:24", 49},
      {0, "1:30", false, "1:30", 49},  // Return: the field is read as leaving it would leave it
      {0, "80", true, "00:00:03:05", 80},
      {0, "0:75:0:0", true, "00:59:00:00", 88500},
      {0, "1:2:3:4:5", false, "1:2:3:4:5", 93079},  // four fields or more are read as they stand
      {0, "1:2:3:4:5", true, "02:03:04:05", 184605},
      {0, "1a2", false, "12", 12},
      {0, "", false, "", 0},
      {1, "100", true, "00:00:03:13", 102},  // 3 x 30000/1001 + 13, the fraction dropped
      {1, "1:0:0:0", false, "1:0:0:0", 107892},
  };
  for (const Case& c : cases) {
    // The frame rate used for the conversion comes from the main window's PopupMenu6, so it is
    // chosen before the dialog opens.
    Popup("PopupMenu6").SetListIndex(c.standard);
    Show<Windows_Time>([&](Windows_Time& d) {
      auto& field = d.Control<fw::EditField>("EditField1");
      EXPECT_EQ(field.Text(), "00:00:00:00") << "every opening starts at zero";
      field.SetText(c.typed);
      // Calling the LostFocus handler stands in for the Tab key. Without it the text stays as
      // typed, yet Continuer gives the same frames except when there are five fields.
      if (c.tab) d.EditField1_LostFocus();
      EXPECT_EQ(field.Text(), c.shown) << c.typed;
      Press(d, "PushButton1");
    });
    EXPECT_EQ(Rec(1).duration, c.frames) << c.typed;
    EXPECT_EQ(Rec(3).duration, c.frames) << c.typed;
    EXPECT_EQ(Rec(1).duration_transition, 12) << "the other duration is not touched";
    ExpectUntickedUnchanged();
  }
}

TEST_F(BatchTest, TransitionDurationAndCancel) {
  Show<Windows_TimeTransition>([](Windows_TimeTransition& d) {
    d.Control<fw::EditField>("EditField1").SetText("00:00:02:00");
    Press(d, "PushButton1");
  });
  // "00:00:02:00" is 2 seconds, or 50 frames at 25 a second.
  EXPECT_EQ(Rec(1).duration_transition, 50);
  EXPECT_EQ(Rec(3).duration_transition, 50);
  EXPECT_EQ(Rec(1).duration, 8);
  ExpectUntickedUnchanged();

  // Snapshot of row 1 taken before Annuler, which must leave it unchanged even though "5" was
  // typed.
  const std::string one = Rec(1).StringValue(true);
  Show<Windows_TimeTransition>([](Windows_TimeTransition& d) {
    d.Control<fw::EditField>("EditField1").SetText("5");
    Press(d, "PushButton2");
  });
  EXPECT_EQ(Rec(1).StringValue(true), one);
}

TEST_F(BatchTest, TransitionByFamilyAndName) {
  struct Case {
    const char* family;  // nullptr: Continuer right after opening
    const char* name;
    int rows;
    int code;
  };
  // The family Défaut is preselected and its single name "Fondu" gives code 0. Sans gives −1, Alea
  // gives 409, and Wipe lists 35 names, the first of which gives code 1.
  const Case cases[] = {
      {nullptr, "Fondu", 1, 0}, {"Sans", "Sans", 1, -1}, {"Alea", "Random effect", 1, 409}, {"Wipe", "Slide horizontal", 35, 1},
  };
  for (const Case& c : cases) {
    Show<Windows_Transition>([&](Windows_Transition& d) {
      auto& families = d.Control<fw::PopupMenu>("PopupMenu2");
      auto& names = d.Control<fw::PopupMenu>("PopupMenu1");
      std::vector<std::string> listed;
      for (int i = 0; i < families.ListCount(); ++i) listed.push_back(families.List(i));
      EXPECT_EQ(listed, (std::vector<std::string>{"Défaut", "Wipe", "Iris", "Radial", "Matrix", "Alea", "Sans"}));
      EXPECT_EQ(families.Text(), "Défaut");
      if (c.family) {
        // get_index finds the row of the family popup whose text matches, so a case names its
        // family rather than its index.
        families.SetListIndex(Module1::get_index(families, c.family));
        // Choosing the fourth Wipe name and then going to Iris (index 2) and back to Wipe (index
        // 1) must reset the names to the first one, which the next checks verify.
        if (std::string(c.family) == "Wipe") {  // another family, then back: its first again
          names.SetListIndex(3);
          families.SetListIndex(2);
          families.SetListIndex(1);
        }
      }
      EXPECT_EQ(names.ListCount(), c.rows);
      EXPECT_EQ(names.ListIndex(), 0);
      EXPECT_EQ(names.Text(), c.name);
      Press(d, "PushButton1");
    });
    EXPECT_EQ(Rec(1).transition, c.code) << c.name;
    EXPECT_EQ(Rec(3).transition, c.code) << c.name;
    EXPECT_EQ(Rec(1).duration_transition, 12);
    ExpectUntickedUnchanged();
  }
}

TEST_F(BatchTest, EventAndPlaceFromTheMainWindowsListsOrTyped) {
  // Both dialogs fill their combo from the main window: events from ComboBox1 and places from
  // ComboBox2. These rows are added before either dialog opens.
  auto& events = C<fw::ComboBox>("ComboBox1");
  events.AddRow("Mariage");
  events.AddRow("Vacances");
  C<fw::ComboBox>("ComboBox2").AddRow("Biarritz");

  Show<Windows_Evenement>([](Windows_Evenement& d) {
    auto& combo = d.Control<fw::ComboBox>("ComboBox1");
    ASSERT_EQ(combo.ListCount(), 2);
    EXPECT_EQ(combo.List(0), "Mariage");
    EXPECT_EQ(combo.List(1), "Vacances");
    EXPECT_EQ(combo.Text(), "");
    EXPECT_EQ(d.Control<fw::StaticText>("StaticText1").Text(), "Evenement");
    combo.SetListIndex(1);
    Press(d, "PushButton1");
  });
  EXPECT_EQ(Rec(1).evenement.Get(), "Vacances");
  EXPECT_EQ(Rec(3).evenement.Get(), "Vacances");
  EXPECT_EQ(Rec(1).lieu.Get(), "ailleurs");
  ExpectUntickedUnchanged();

  Show<Windows_Lieu>([](Windows_Lieu& d) {
    auto& combo = d.Control<fw::ComboBox>("ComboBox1");
    ASSERT_EQ(combo.ListCount(), 1);
    EXPECT_EQ(combo.List(0), "Biarritz");
    combo.SetText("Plage");
    Press(d, "PushButton1");
  });
  EXPECT_EQ(Rec(3).lieu.Get(), "Plage");
  EXPECT_EQ(Rec(3).evenement.Get(), "Vacances");
  // Places typed in the dialog are written to the ticked rows but are never added to the main
  // window's list.
  EXPECT_EQ(C<fw::ComboBox>("ComboBox2").ListCount(), 1) << "a typed place is not remembered";
  Show<Windows_Lieu>([](Windows_Lieu& d) {
    EXPECT_EQ(d.Control<fw::ComboBox>("ComboBox1").ListCount(), 1);
    d.Control<fw::ComboBox>("ComboBox1").SetText(std::string(250, 'x'));
    Press(d, "PushButton1");
  });
  // 250 typed characters are stored as 200, the most a place holds.
  EXPECT_EQ(Rec(1).lieu.Get(), std::string(200, 'x')) << "cut to the field";

  // Continuer on an empty combo clears the event of both ticked rows instead of leaving the old
  // value.
  Show<Windows_Evenement>([](Windows_Evenement& d) { Press(d, "PushButton1"); });  // empty text
  EXPECT_EQ(Rec(1).evenement.Get(), "");
  EXPECT_EQ(Rec(3).evenement.Get(), "");
  ExpectUntickedUnchanged();
}

TEST_F(BatchTest, WithNoTickedRowNothingChanges) {
  for (int r = 0; r < 4; ++r) List().SetCellCheck(r, 0, false);
  Show<Windows_Lieu>([](Windows_Lieu& d) {
    d.Control<fw::ComboBox>("ComboBox1").SetText("Nice");
    Press(d, "PushButton1");
  });
  Show<Windows_Time>([](Windows_Time& d) {
    d.Control<fw::EditField>("EditField1").SetText("100");
    Press(d, "PushButton1");
  });
  // With nothing ticked, both a place and a duration leave every row's whole record as it was.
  for (int r = 0; r < 4; ++r) EXPECT_EQ(Rec(r).StringValue(true), images[static_cast<std::size_t>(r)]);
}

TEST_F(BatchTest, EventAndPlaceTakeWhatIsTypedAtOnce) {
  // What the user does: the dialog opens, they type the value and press Return.
  auto typeThenReturn = [](const std::string& text) {
    return [text](fw::Window& d) {
      // Each key must be accepted by the window on its own, so the combo has to hold the keyboard
      // from the moment the dialog opens.
      for (char c : text) EXPECT_TRUE(d.TypeKey(std::string(1, c))) << c;
      // Return presses Continuer, the default button, so the text typed is taken without the field
      // being left.
      d.TypeKey("\r");
    };
  };
  DialogScript::Queue(DialogAnswer::InWindow(typeThenReturn("Noel")));
  Windows_Evenement::instance().ShowModal();
  DialogScript::Queue(DialogAnswer::InWindow(typeThenReturn("Paris")));
  Windows_Lieu::instance().ShowModal();
  for (int r : {1, 3}) {
    EXPECT_EQ(Rec(r).evenement.Get(), "Noel") << r;
    EXPECT_EQ(Rec(r).lieu.Get(), "Paris") << r;
  }
  ExpectUntickedUnchanged();
  // The field has the keyboard once the dialog is the active window.
  Show<Windows_Lieu>([](Windows_Lieu& d) {
    // The combo takes the keyboard as soon as the dialog is activated, and Annuler then closes the
    // dialog without changing anything.
    d.Activate();
    EXPECT_TRUE(d.Control<fw::ComboBox>("ComboBox1").HasFocus());
    Press(d, "PushButton2");
  });
}

// Tab goes through every dialog's controls in reading order, whatever order they were made in:
// the fields from the top, then the buttons from the left.
TEST_F(BatchTest, TabGoesThroughEveryDialogInReadingOrder) {
  struct Case {
    const char* dialog;
    std::function<void(std::function<void(fw::Window&)>)> show;
    std::vector<std::string> order;  // from the control that has the keyboard at opening, back to it
  };
  // Wraps a singleton accessor into a function that queues the answer and then shows that dialog
  // modally, so every case is opened in the same way.
  auto shown = [](auto accessor) {
    return [accessor](std::function<void(fw::Window&)> act) {
      DialogScript::Queue(DialogAnswer::InWindow(act));
      accessor().ShowModal();
    };
  };
  const Case cases[] = {
      {"durée", shown([]() -> fw::Window& { return Windows_Time::instance(); }),
       {"EditField1", "PushButton1", "PushButton2", "EditField1"}},
      {"transition", shown([]() -> fw::Window& { return Windows_Transition::instance(); }),
       {"PopupMenu2", "PopupMenu1", "PushButton1", "PushButton2", "PopupMenu2"}},
      {"événement", shown([]() -> fw::Window& { return Windows_Evenement::instance(); }),
       {"ComboBox1", "PushButton1", "PushButton2", "ComboBox1"}},
      {"ajustement", shown([]() -> fw::Window& { return AdjustTime::instance(); }),
       {"EditField1", "PushButton1", "PushButton2", "EditField1"}},
      {"préférences", shown([]() -> fw::Window& { return Setup::instance(); }),
       {"ComboBox1", "PushButton1", "PushButton2", "ComboBox1"}},
      {"compression",
       [](std::function<void(fw::Window&)> act) {
         // The compression dialog is opened through Run with a settings object that is thrown
         // away, since only its tab order is checked.
         DialogScript::Queue(DialogAnswer::InWindow(act));
         fw::CompressionSettings settings;
         CompressionDialog::Run(settings);
       },
       {"PopupMenu1", "Slider1", "PushButton2", "PushButton1", "PopupMenu1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialog);
    std::vector<std::string> visited;
    c.show([&visited, &c](fw::Window& w) {
      w.Activate();
      // Tab is pressed one time fewer than the controls listed. Each expected list starts and ends
      // on the same control, which checks that the cycle closes back on it.
      visited = uitest::TabThrough(w, static_cast<int>(c.order.size()) - 1);
      // Escape ends each dialog, so the modal show returns before the next case opens its own
      // dialog.
      w.TypeKey("\x1b");
    });
    EXPECT_EQ(visited, c.order);
  }
}
