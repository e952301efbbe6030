// The fit-to-duration dialog.
#include <gtest/gtest.h>

#include <string>

#include "framework/ui/DialogScript.h"
#include "framework/ui/EditField.h"
#include "framework/ui/PushButton.h"
#include "framework/ui/StaticText.h"
#include "movie/AdjustTime.h"
#include "MovieFixtures.h"

namespace {

using fw::DialogAnswer;
using fw::DialogScript;

class AdjustTimeTest : public mvt::MovieTest {
 protected:
  // One photo with no transition time: it receives the whole length, rounded down.
  void OnePhoto() {
    Photos().DeleteAllRows();
    AddPhoto(mvt::ColourSlide(fw::RGB(5, 5, 5), 10, 0, 0));
  }
  // Shows the dialog as the menu command does, `act` standing for the user.
  void Show(std::function<void(AdjustTime&, fw::EditField&)> act) {
    DialogScript::Queue(DialogAnswer::InWindow([act](fw::Window& w) {
      auto& dialog = dynamic_cast<AdjustTime&>(w);
      act(dialog, dialog.Control<fw::EditField>("EditField1"));
    }));
    AdjustTime::instance().ShowModal();
  }
};

TEST_F(AdjustTimeTest, LayoutAndControls) {
  Show([](AdjustTime& d, fw::EditField& field) {
    EXPECT_EQ(d.Title(), "Ajustement la durée du diaporama");
    EXPECT_EQ(d.Width(), 272);
    EXPECT_EQ(d.Height(), 96);
    EXPECT_FALSE(d.Resizable());
    EXPECT_EQ(d.Control<fw::StaticText>("StaticText1").Text(), "Nouvelle durée");
    auto& adjust = d.Control<fw::PushButton>("PushButton1");
    auto& cancel = d.Control<fw::PushButton>("PushButton2");
    EXPECT_EQ(adjust.Caption(), "Ajuster");
    EXPECT_TRUE(adjust.Default());
    EXPECT_EQ(cancel.Caption(), "Annuler");
    EXPECT_TRUE(cancel.Cancel());
    EXPECT_EQ(field.Text(), "00:00:00:00");
    EXPECT_EQ(field.Left(), 156);
    EXPECT_EQ(field.Top(), 14);
    EXPECT_EQ(field.Width(), 96);
    EXPECT_EQ(field.Height(), 22);
    d.PushButton2_Action();
  });
}

struct LengthCase {
  const char* text;
  int standardRow;
  int duration;  // of the one photo: the length in frames, rounded down
};

TEST_F(AdjustTimeTest, AjusterHandsTheLengthOnAndCloses) {
  const LengthCase cases[] = {
      {"01:00:00:00", 0, 90000},
      {"01:00:00:00", 1, 107892},
      {"00:00:03:13", 0, 88},
      {"00:00:03:13", 1, 102},
      {"00:01:30:12", 1, 2709},
      // Return right after typing: the text is normalised first, a bare number is frames.
      {"130", 0, 130},
      {"0:90:0:0", 0, 59 * 1500},
  };
  for (const auto& c : cases) {
    OnePhoto();
    Popup("PopupMenu6").SetListIndex(c.standardRow);
    bool closed = false;
    Show([&](AdjustTime& d, fw::EditField& field) {
      field.SetText(c.text);
      d.Control<fw::PushButton>("PushButton1").Push();
      closed = d.IsClosed();
    });
    EXPECT_TRUE(closed) << c.text;
    EXPECT_EQ(PhotoAt(0).duration, c.duration) << c.text << " row " << c.standardRow;
    EXPECT_EQ(PhotoAt(0).duration_transition, 0) << c.text;
  }
}

TEST_F(AdjustTimeTest, UntouchedTextPassesZero) {
  AddPhoto(mvt::ColourSlide(fw::RGB(5, 5, 5), 100, 0, 30));
  AddPhoto(mvt::ColourSlide(fw::RGB(5, 5, 5), 100, 0, 30));
  Show([](AdjustTime& d, fw::EditField&) { d.PushButton1_Action(); });
  // Nothing to share: every photo keeps the least duration, no transition.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(PhotoAt(i).duration, 1);
    EXPECT_EQ(PhotoAt(i).duration_transition, 0);
  }
}

TEST_F(AdjustTimeTest, CancelChangesNothingAndEveryOpeningStartsAtZero) {
  OnePhoto();
  Show([](AdjustTime& d, fw::EditField& field) {
    field.SetText("01:00:00:00");
    d.Control<fw::PushButton>("PushButton2").Push();
  });
  Show([](AdjustTime&, fw::EditField& field) { field.SetText("02:00:00:00"); });  // the close box
  EXPECT_EQ(PhotoAt(0).duration, 10);
  Show([](AdjustTime& d, fw::EditField& field) {
    EXPECT_EQ(field.Text(), "00:00:00:00");
    field.SetText("00:00:04:00");
    d.PushButton1_Action();
  });
  EXPECT_EQ(PhotoAt(0).duration, 100);
  Show([](AdjustTime& d, fw::EditField& field) {
    EXPECT_EQ(field.Text(), "00:00:00:00");
    d.PushButton2_Action();
  });
}

TEST_F(AdjustTimeTest, FieldKeepsTimeCodeCharactersAndNormalisesOnFocusLoss) {
  Show([this](AdjustTime& d, fw::EditField& field) {
    field.SetText("1h30");
    EXPECT_EQ(field.Text(), "130");
    d.EditField1_LostFocus();
    EXPECT_EQ(field.Text(), "00:00:05:05");

    // A letter typed inside the text goes at once; the caret keeps the index it had after the
    // keystroke, one place right of where it stood.
    field.SetText("1234");
    field.SetSelStart(2);
    field.SetSelLength(0);
    field.SetSelText("x");
    EXPECT_EQ(field.Text(), "1234");
    EXPECT_EQ(field.SelStart(), 3);

    field.SetText("1:30");
    d.EditField1_LostFocus();
    EXPECT_EQ(field.Text(), "00:00:01:24");
    Popup("PopupMenu6").SetListIndex(1);
    field.SetText("1:30");
    d.EditField1_LostFocus();
    EXPECT_EQ(field.Text(), "00:00:01:29");
    d.PushButton2_Action();
  });
}

}  // namespace
