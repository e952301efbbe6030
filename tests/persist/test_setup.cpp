// The preferences dialog: its design, what each text stores, and the ways to close it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

#include <functional>
#include <string>

#include "app/Module1.h"
#include "framework/ui/ComboBox.h"
#include "framework/ui/DialogScript.h"
#include "framework/ui/PushButton.h"
#include "framework/ui/StaticText.h"
#include "persist/ProjectFixture.h"
#include "persist/Setup.h"

namespace {

using fw::DialogAnswer;
using fw::DialogScript;

// Fixture for the dialog tests: the thread count Module1::nbrthread is put back to 2 before and
// after each test, so every test starts from the same count and no stored value reaches the next
// one.
class SetupTest : public testing::Test {
 protected:
  void SetUp() override { Module1::nbrthread = 2; }
  void TearDown() override {
    Module1::nbrthread = 2;
    fw::Application::Instance()->DoEvents();  // closed dialogs go
  }

  // Shows the dialog as the menu command does; `act` runs while it is shown.
  void Show(const std::function<void(::Setup&)>& act) {
    // The answer is queued before ShowModal because the modal call returns only after the dialog
    // closes; capturing `act` by reference is fine for the same reason.
    DialogScript::Queue(DialogAnswer::InWindow([&](fw::Window& w) { act(static_cast<::Setup&>(w)); }));
    ::Setup::instance().ShowModal();
    fw::Application::Instance()->DoEvents();
    // Requiring that no implicit instance remains means the next Show builds a fresh dialog, which
    // reads Module1::nbrthread again.
    EXPECT_EQ(fw::Window::ExistingImplicit<::Setup>(), nullptr) << "a closed dialog is gone";
  }
  static fw::ComboBox& Count(::Setup& s) { return s.Control<fw::ComboBox>("ComboBox1"); }
  // sendEvent delivers the press and release straight to the widget during the call, without a
  // turn of the event loop and whatever window has the focus.
  static void Key(QWidget* w, int key, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
  }
  // Expects the control's widget to be an editable QComboBox; otherwise lineEdit() has no field to
  // return.
  static QLineEdit* Line(::Setup& s) { return static_cast<QComboBox*>(Count(s).Widget())->lineEdit(); }
};

TEST_F(SetupTest, Design) {
  Show([](::Setup& s) {
    EXPECT_EQ(s.Title(), "Préférences");
    EXPECT_EQ(s.Width(), 360);
    EXPECT_EQ(s.Height(), 117);
    EXPECT_FALSE(s.Resizable());
    EXPECT_TRUE(s.IsModal());
    ASSERT_EQ(s.ControlCount(), 4);
    const char* order[] = {"PushButton1", "PushButton2", "ComboBox1", "StaticText1"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(s.ControlAt(i).Name(), order[i]);
    auto& save = s.Control<fw::PushButton>("PushButton1");
    auto& cancel = s.Control<fw::PushButton>("PushButton2");
    auto& label = s.Control<fw::StaticText>("StaticText1");
    EXPECT_EQ(save.Caption(), "Enregistrer");
    EXPECT_TRUE(save.Default());
    EXPECT_EQ(cancel.Caption(), "Annuler");
    EXPECT_TRUE(cancel.Cancel());
    EXPECT_EQ(label.Text(), "Nombre de thread");
    auto& count = Count(s);
    ASSERT_EQ(count.ListCount(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(count.List(i), std::to_string(i));
    // With the count at 2 from SetUp, the item at index 2, whose text is "2", is the one chosen.
    EXPECT_EQ(count.ListIndex(), 2);
    EXPECT_EQ(count.Text(), "2");
    EXPECT_TRUE(count.AutoComplete());
    struct Place {
      const fw::Control& c;
      int l, t, w, h;
    };
    // Each Place holds the expected left, top, width and height; a failure names the control.
    for (const Place& p : {Place{save, 20, 77, 116, 20}, Place{cancel, 224, 77, 116, 20},
                           Place{count, 147, 37, 193, 20}, Place{label, 20, 38, 116, 20}}) {
      EXPECT_EQ(p.c.Left(), p.l) << p.c.Name();
      EXPECT_EQ(p.c.Top(), p.t) << p.c.Name();
      EXPECT_EQ(p.c.Width(), p.w) << p.c.Name();
      EXPECT_EQ(p.c.Height(), p.h) << p.c.Name();
    }
  });
}

// Examples: "12abc" stores 12, "2.6" stores 2, "100" stores 64 and "-1" stores 0, while "abc",
// "-", "00" and "0.5" turn into "2" at once; "0" alone is kept.
TEST_F(SetupTest, WhatEachTextStores) {
  struct Case {
    const char* typed;
    const char* shown;  // the text right after typing
    std::int32_t stored;
  };
  const Case cases[] = {
      {"3", "3", 3},      {"0", "0", 0},     {"12abc", "12abc", 12}, {"2.6", "2.6", 2}, {"8", "8", 8},
      {"1", "1", 1},      {"-1", "-1", 0},   {"100", "100", 64},     {"", "2", 2},      {"abc", "2", 2},
      {"-", "2", 2},      {"00", "2", 2},    {"0.5", "2", 2},        {" 7", " 7", 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // A count of 5, not the 2 from SetUp, proves that the field is filled from the count when the
    // dialog is shown.
    Module1::nbrthread = 5;
    Show([&](::Setup& s) {
      EXPECT_EQ(Count(s).Text(), "5");
      Count(s).SetText(c.typed);
      EXPECT_EQ(Count(s).Text(), c.shown);
      s.Control<fw::PushButton>("PushButton1").Push();
    });
    EXPECT_EQ(Module1::nbrthread, c.stored);
  }
}

// Each showing fills the field from the current count, even 0 or a negative count, whatever the
// last showing chose.
TEST_F(SetupTest, EachShowingStartsFromTheCount) {
  Show([](::Setup& s) { EXPECT_EQ(Count(s).Text(), "2"); });
  Show([](::Setup& s) {
    Count(s).SetListIndex(3);
    s.Control<fw::PushButton>("PushButton1").Push();
  });
  EXPECT_EQ(Module1::nbrthread, 3);
  Show([](::Setup& s) {
    EXPECT_EQ(Count(s).Text(), "3");
    Count(s).SetListIndex(0);
    EXPECT_EQ(Count(s).Text(), "0") << "choosing 0 keeps it";
    s.Control<fw::PushButton>("PushButton1").Push();
  });
  EXPECT_EQ(Module1::nbrthread, 0);
  Show([](::Setup& s) { EXPECT_EQ(Count(s).Text(), "0"); });
  Module1::nbrthread = -4;  // a count restored from the settings file, shown as it is
  Show([](::Setup& s) { EXPECT_EQ(Count(s).Text(), "-4"); });
}

TEST_F(SetupTest, TypingInTheFieldAndTheKeys) {
  Module1::nbrthread = 3;
  // Deleting the digit turns the text into "2" at once; a typed digit then follows it.
  Show([](::Setup& s) {
    QLineEdit* line = Line(s);
    // Selecting all and pressing Backspace empties the field, and the dialog puts "2" back in both
    // the control and the Qt line edit.
    line->selectAll();
    Key(line, Qt::Key_Backspace);
    EXPECT_EQ(Count(s).Text(), "2");
    EXPECT_EQ(line->text(), "2");
    line->selectAll();
    Key(line, Qt::Key_7, "7");
    EXPECT_EQ(Count(s).Text(), "7");
    // Return in the field presses "Enregistrer".
    Key(line, Qt::Key_Return, "\r");
    EXPECT_TRUE(s.IsClosed());
  });
  EXPECT_EQ(Module1::nbrthread, 7);

  // "Annuler", Escape in the field and the close box leave the count, whatever was typed.
  Show([](::Setup& s) {
    // Setting the text alone stores nothing; only "Enregistrer" writes the count.
    Count(s).SetText("9");
    s.Control<fw::PushButton>("PushButton2").Push();
  });
  Show([](::Setup& s) {
    Count(s).SetText("9");
    Key(Line(s), Qt::Key_Escape);
    EXPECT_TRUE(s.IsClosed());
  });
  Show([](::Setup& s) { Count(s).SetText("9"); });  // left open: closed like its close box
  // None of the three showings that typed 9 saved it, so the count is still the 7 saved by Return.
  EXPECT_EQ(Module1::nbrthread, 7);
}

using prjtest::ProjectTest;

// Runs under the project fixture: the menu command shows the dialog modally, and the queued answer
// types "1" and saves.
TEST_F(ProjectTest, PreferencesMenuShowsTheDialog) {
  DialogScript::Queue(DialogAnswer::InWindow([](fw::Window& w) {
    EXPECT_EQ(w.Title(), "Préférences");
    w.Control<fw::ComboBox>("ComboBox1").SetText("1");
    w.Control<fw::PushButton>("PushButton1").Push();
  }));
  EXPECT_TRUE(TheApp().FichierPreferences_Action());
  EXPECT_EQ(Module1::nbrthread, 1);
  EXPECT_EQ(DialogScript::History().back().kind, "window");
  // This fixture does not reset the count the way SetupTest does, so it is put back to 2 here.
  Module1::nbrthread = 2;
}

}  // namespace
