// Windows: controls found by name with a checked class, the implicit instance, the order of the
// open events, modal windows answered by the dialog script, and closing.

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

#include "framework/ui/Application.h"
#include "framework/ui/Controls.h"
#include "framework/ui/DialogScript.h"
#include "ui_test_support.h"

using namespace fw;

namespace {

// Shared by Dialog, LateApp and the tests below. Each test that checks it clears it first, because
// all the tests run in one process and entries from earlier tests would otherwise stay in it.
std::vector<std::string> g_log;

// Made only through Window::Implicit: Layout and CreateControls build it when it is first asked
// for, and its open and close events add to the static counters and the shared log.
class Dialog : public Window {
 public:
  // Returns the live implicit Dialog, making and opening it when there is none. The tests show
  // that a new one is made after the previous one closed.
  static Dialog& instance() { return Window::Implicit<Dialog>(); }
  // Static, so the counts add up across the successive instances that instance() makes; tests that
  // read them reset both first.
  static int opens;
  static int closes;

 protected:
  void Layout() override {
    SetTitle("Durée image");
    SetSize(300, 120);
    // Not shown when it opens; the tests display it only through ShowModal.
    SetVisibleAtOpen(false);
  }
  void CreateControls() override {
    auto& field = AddControl<EditField>("EditField1");
    field.SetBounds(10, 10, 100, 22);
    auto& ok = AddControl<PushButton>("PushButton1");
    ok.SetCaption("Continuer");
    ok.SetDefault(true);
    // Logs the field's text before Close, so the log records what was typed. Pressing Return on a
    // fresh instance logs "continue " with a trailing space and no text.
    ok.Action = [this] {
      g_log.push_back("continue " + Control<EditField>("EditField1").Text());
      Close();
    };
    auto& cancel = AddControl<PushButton>("PushButton2");
    cancel.SetCaption("Annuler");
    cancel.SetCancel(true);
    // Escape reaches this action through SetCancel, as the Return/Escape test shows.
    cancel.Action = [this] {
      g_log.push_back("cancel");
      Close();
    };
  }
  // In the modal tests this entry comes before anything the script's answer does, so the open
  // event runs before the answer.
  void Event_Open() override {
    ++opens;
    g_log.push_back("dialog open");
  }
  void Event_Close() override { ++closes; }
};
int Dialog::opens = 0;
int Dialog::closes = 0;

// Logs its own open event, so the order of "app open" and "dialog open" can be checked.
class LateApp : public Application {
 public:
  using Application::Application;
  void Event_Open() override { g_log.push_back("app open"); }
};

}  // namespace

// Control<T> throws TypeMismatchException for a name of another class and NilObjectException for
// an unknown name. AddControl rejects a name already used with std::invalid_argument, and the
// count stays at 2.
TEST(UiWindow, ControlLookupIsCheckedByNameAndClass) {
  uitest::TestWindow w;
  w.AddControl<PopupMenu>("PopupMenu2");
  w.AddControl<Canvas>("Canvas1");
  EXPECT_NO_THROW(w.Control<PopupMenu>("PopupMenu2"));
  EXPECT_NO_THROW(w.Control<Control>("Canvas1"));  // a base class is a valid view of it
  EXPECT_THROW(w.Control<ListBox>("PopupMenu2"), TypeMismatchException);
  EXPECT_THROW(w.Control<PopupMenu>("PopupMenu9"), NilObjectException);
  EXPECT_THROW(w.AddControl<PopupMenu>("PopupMenu2"), std::invalid_argument);
  EXPECT_EQ(w.ControlCount(), 2);
  // The Qt widget behind a control carries the control's name as its objectName.
  EXPECT_EQ(w.Control<Canvas>("Canvas1").Widget()->objectName().toStdString(), "Canvas1");
}

TEST(UiWindow, ImplicitInstanceIsMadeOnceAndAgainAfterItClosed) {
  g_log.clear();
  // Reset because earlier tests may already have opened Dialog.
  Dialog::opens = Dialog::closes = 0;
  Dialog& first = Dialog::instance();
  EXPECT_EQ(&first, &Dialog::instance());
  EXPECT_EQ(Dialog::opens, 1);
  EXPECT_EQ(first.ControlCount(), 3);
  // Close empties the implicit slot at once, so ExistingImplicit gives null even before DoEvents
  // collects the object. The next instance() then makes and opens a new window, which brings opens
  // to 2.
  first.Close();
  EXPECT_EQ(Dialog::closes, 1);
  EXPECT_EQ(Window::ExistingImplicit<Dialog>(), nullptr);
  Application::Instance()->DoEvents();  // the closed window is collected
  Dialog& second = Dialog::instance();
  EXPECT_EQ(Dialog::opens, 2);
  second.Close();
  // Lets the second instance be collected, so later tests start with no Dialog.
  Application::Instance()->DoEvents();
}

TEST(UiWindow, ModalWindowIsAnsweredByTheScriptAndClosedAfterwards) {
  g_log.clear();
  // The answer runs inside ShowModal while the window is modal. It types into the field and pushes
  // the default button, whose action closes the window.
  DialogScript::Queue(DialogAnswer::InWindow([](Window& w) {
    w.Control<EditField>("EditField1").SetText("00:00:05:00");
    w.Control<PushButton>("PushButton1").Push();
    Application::Instance()->DoEvents();  // closed, but not destroyed under the running dialog
    EXPECT_TRUE(w.IsClosed());
    EXPECT_EQ(w.Title(), "Durée image");
  }));
  // Returns only once the window is closed, so the log already holds the answer's entries.
  Dialog::instance().ShowModal();
  // This answer presses nothing, so neither button action runs.
  DialogScript::Queue(DialogAnswer::InWindow([](Window& w) { EXPECT_TRUE(w.IsModal()); }));
  Dialog::instance().ShowModal();  // left open by the answer: closed like its close box would
  // A single "continue" entry: the second modal run ended without its buttons, so the window was
  // closed without a log entry.
  EXPECT_EQ(g_log, (std::vector<std::string>{"dialog open", "continue 00:00:05:00", "dialog open"}));
  // Each answered window leaves a History entry of kind "window", with the window's title as its
  // text.
  ASSERT_GE(DialogScript::History().size(), 2u);
  EXPECT_EQ(DialogScript::History()[0].kind, "window");
  EXPECT_EQ(DialogScript::History()[0].text, "Durée image");
  EXPECT_EQ(Window::ExistingImplicit<Dialog>(), nullptr);
  Application::Instance()->DoEvents();
}

TEST(UiWindow, ReturnAndEscapePressTheDefaultAndCancelButtons) {
  g_log.clear();
  DialogScript::Queue(DialogAnswer::InWindow([](Window& w) {
    // Sent to the window widget rather than to a control; it reaches the cancel button, which logs
    // "cancel".
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(w.Widget(), &esc);
  }));
  Dialog::instance().ShowModal();
  DialogScript::Queue(DialogAnswer::InWindow([](Window& w) {
    // Return carries "\r" as its text; this new instance's field was never filled, so the default
    // action logs "continue ".
    QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(w.Widget(), &ret);
  }));
  Dialog::instance().ShowModal();
  EXPECT_EQ(g_log, (std::vector<std::string>{"dialog open", "cancel", "dialog open", "continue "}));
  Application::Instance()->DoEvents();
}

TEST(UiWindow, WindowsMadeBeforeStartOpenAfterTheApplication) {
  g_log.clear();
  int argc = 1;
  char name[] = "test";
  char* argv[] = {name, nullptr};
  {
    LateApp app(argc, argv);  // the toolkit is already up; this is a second application object
    // The newest application object becomes Application::Instance().
    EXPECT_EQ(Application::Instance(), &app);
    Dialog& d = Dialog::instance();
    // A window asked for before Start is made but not opened. Start opens the application first
    // and the waiting window after it, as the log order shows.
    EXPECT_FALSE(d.IsOpen());
    app.Start();
    EXPECT_TRUE(d.IsOpen());
    d.Close();
    app.DoEvents();
  }
  EXPECT_EQ(g_log, (std::vector<std::string>{"app open", "dialog open"}));
  // Once the second application object is gone, Application::Instance() still gives an application
  // for the later tests.
  EXPECT_NE(Application::Instance(), nullptr);
}

TEST(UiWindow, QuitCommandClosesTheWindowsWhoseCloseEndsTheLoop) {
  int argc = 1;
  char name[] = "test";
  char* argv[] = {name, nullptr};
  LateApp app(argc, argv);
  struct Main : uitest::TestWindow {
    explicit Main(Application& a) : app(a) {}
    // Quitting from the close event makes 3 the value that Run returns.
    void Event_Close() override { app.Quit(3); }
    Application& app;
  } main(app);
  main.Show();
  // A zero-delay timer so that QuitCommand runs inside Run's loop, after it has started;
  // QuitCommand closes the window, whose close event then ends the loop.
  QTimer::singleShot(0, [&] { app.QuitCommand(); });
  EXPECT_EQ(app.Run(), 3);
  EXPECT_TRUE(main.IsClosed());
  EXPECT_TRUE(app.Quitting());
}

TEST(UiWindow, CancelCloseKeepsTheWindow) {
  struct Stubborn : uitest::TestWindow {
    // While this returns true, Close leaves the window open and Event_Close does not run.
    bool CancelClose() override { return keep; }
    void Event_Close() override { ++closes; }
    bool keep = true;
    int closes = 0;
  } w;
  w.Close();
  EXPECT_FALSE(w.IsClosed());
  EXPECT_EQ(w.closes, 0);
  w.keep = false;
  w.Close();
  EXPECT_TRUE(w.IsClosed());
  EXPECT_EQ(w.closes, 1);
}

TEST(UiWindow, FixedSizeWindowHasTheContentSizeItWasGiven) {
  uitest::TestWindow w;
  // Sets the size of the content. Equal minimum and maximum sizes on the window widget mean it
  // cannot be resized.
  w.SetSize(765, 680);
  EXPECT_EQ(w.ContentWidget()->width(), 765);
  EXPECT_EQ(w.ContentWidget()->height(), 680);
  EXPECT_EQ(w.Widget()->minimumSize(), w.Widget()->maximumSize());
}

namespace {

// A dialog whose open event may choose the focus itself.
class FocusDialog : public uitest::TestWindow {
 public:
  // "" leaves the focus alone, "window" focuses the window itself, and any other value names a
  // control that must exist, because FindControl's result is used without a check.
  std::string focusAtOpen;
  void Event_Open() override {
    if (focusAtOpen == "window")
      SetFocus();
    else if (!focusAtOpen.empty())
      FindControl(focusAtOpen)->SetFocus();
  }
};

}  // namespace

TEST(UiWindow, AModalWindowGivesTheKeyboardToItsFirstField) {
  struct Case {
    const char* what;
    std::function<void(FocusDialog&)> build;
    std::string focused;
  };
  // Places a control at the given left and top; every control gets the same 100×22 size, so only
  // position decides.
  auto at = [](fw::Control& c, int left, int top) { c.SetBounds(left, top, 100, 22); };
  const Case cases[] = {
      {"the text field nearest the top, whatever was made first",
       [&](FocusDialog& d) {
         // Not a text field, although it is highest, so it is passed over. PopupMenu1 at top 20 is
         // passed over too while a text field exists. ComboBox1 at top 40 beats EditField1 at top
         // 80, although it was made later.
         at(d.AddControl<PushButton>("PushButton1"), 10, 10);
         at(d.AddControl<EditField>("EditField1"), 10, 80);
         at(d.AddControl<ComboBox>("ComboBox1"), 200, 40);
         at(d.AddControl<PopupMenu>("PopupMenu1"), 10, 20);
       },
       "ComboBox1"},
      {"on one line, the leftmost",
       [&](FocusDialog& d) {
         // Both at top 40: EditField2 at left 10 beats EditField1 at left 200.
         at(d.AddControl<EditField>("EditField1"), 200, 40);
         at(d.AddControl<EditField>("EditField2"), 10, 40);
       },
       "EditField2"},
      {"read-only, disabled and hidden fields skipped; a popup without a text field",
       [&](FocusDialog& d) {
         // The read-only, disabled and hidden fields are skipped, and so is the push button, which
         // leaves the popup at top 60 as the only choice.
         auto& readOnly = d.AddControl<EditField>("EditField1");
         at(readOnly, 10, 10);
         readOnly.SetReadOnly(true);
         auto& disabled = d.AddControl<EditField>("EditField2");
         at(disabled, 10, 20);
         disabled.SetEnabled(false);
         auto& hidden = d.AddControl<ComboBox>("ComboBox1");
         at(hidden, 10, 30);
         hidden.SetVisible(false);
         at(d.AddControl<PushButton>("PushButton1"), 10, 40);
         at(d.AddControl<PopupMenu>("PopupMenu1"), 10, 60);
       },
       "PopupMenu1"},
      {"the window itself holding the focus is no choice",
       [&](FocusDialog& d) {
         // The window holding the focus after the open event does not count, so the first field is
         // still chosen.
         at(d.AddControl<EditField>("EditField1"), 10, 10);
         d.focusAtOpen = "window";
       },
       "EditField1"},
      {"the open event's choice stays",
       [&](FocusDialog& d) {
         // The open event puts the focus on EditField2, and it is kept over EditField1, which is
         // higher.
         at(d.AddControl<EditField>("EditField1"), 10, 10);
         at(d.AddControl<EditField>("EditField2"), 10, 40);
         d.focusAtOpen = "EditField2";
       },
       "EditField2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FocusDialog d;
    c.build(d);
    // "?" shows that the answer never ran. Once it runs the string is cleared, so no focused
    // control gives "".
    std::string focused = "?";
    DialogScript::Queue(DialogAnswer::InWindow([&](Window& w) {
      w.Activate();
      focused.clear();
      // Concatenates every focused name, so two controls holding the focus would show up as one
      // joined name.
      for (int i = 0; i < w.ControlCount(); ++i)
        if (w.ControlAt(i).HasFocus()) focused += w.ControlAt(i).Name();
    }));
    d.ShowModal();
    EXPECT_EQ(focused, c.focused);
  }
}

// Both kinds of field hold "00:00:04:00" when they get the focus at open; typing "80" must leave
// exactly "80", so the old text is replaced.
TEST(UiWindow, WhatTheFirstFieldHoldsIsReplacedByTyping) {
  struct Case {
    const char* what;
    bool combo;
  };
  for (const Case& c : {Case{"text field", false}, Case{"combo box", true}}) {
    SCOPED_TRACE(c.what);
    FocusDialog d;
    fw::Control* field = nullptr;
    if (c.combo) {
      auto& combo = d.AddControl<ComboBox>("Field");
      combo.SetText("00:00:04:00");
      field = &combo;
    } else {
      auto& edit = d.AddControl<EditField>("Field");
      edit.SetText("00:00:04:00");
      field = &edit;
    }
    field->SetBounds(10, 10, 150, 22);
    DialogScript::Queue(DialogAnswer::InWindow([](Window& w) {
      for (char k : std::string("80")) w.TypeKey(std::string(1, k));
    }));
    d.ShowModal();
    // Text is read through the concrete class, so the stored base pointer is cast back to the kind
    // that was made.
    const std::string text = c.combo ? static_cast<ComboBox*>(field)->Text() : static_cast<EditField*>(field)->Text();
    EXPECT_EQ(text, "80");
  }
}

namespace {

// A dialog made as the program's small dialogs are: its buttons first, its fields after them
// and out of their order on the window, bevel buttons for "Fermer" and "Annuler".
class KeyboardDialog : public Window {
 public:
  // Returns the implicit KeyboardDialog, made and opened on first use like Dialog::instance.
  static KeyboardDialog& instance() { return Window::Implicit<KeyboardDialog>(); }
  std::vector<std::string> pressed;

 protected:
  void Layout() override {
    SetTitle("Clavier");
    SetSize(300, 140);
  }
  void CreateControls() override {
    auto& close = AddControl<BevelButton>("Fermer");
    close.SetBounds(100, 100, 80, 22);
    close.SetDefault(true);
    close.Action = [this] { Press("Fermer"); };
    auto& cancel = AddControl<BevelButton>("Annuler");
    cancel.SetBounds(190, 100, 80, 22);
    cancel.SetCancel(true);
    cancel.Action = [this] { Press("Annuler"); };
    auto& swatch = AddControl<Canvas>("Preview");  // takes no focus: never visited
    swatch.SetBounds(10, 100, 60, 22);
    AddControl<Slider>("Slider1").SetBounds(10, 60, 200, 16);
    AddControl<PopupMenu>("PopupMenu1").SetBounds(150, 10, 100, 22);
    AddControl<EditField>("EditField1").SetBounds(10, 10, 100, 22);
    AddControl<ComboBox>("ComboBox1").SetBounds(10, 34, 100, 22);
    // Bevel buttons join the Tab order only after SetAcceptFocus(true); that puts Fermer and
    // Annuler in the visit order checked below.
    for (const char* name : {"Fermer", "Annuler"}) Control<BevelButton>(name).SetAcceptFocus(true);
  }

 private:
  // Records the button's name and closes, so each key that presses a button ends the modal run.
  void Press(const std::string& name) {
    pressed.push_back(name);
    Close();
  }
};

}  // namespace

// Every window's Tab goes in reading order, however its controls were made; Return and Escape
// press a default and a cancel bevel button as they do push buttons.
TEST(UiWindow, TabGoesInReadingOrderAndBevelButtonsCanBeDefaultAndCancel) {
  std::vector<std::string> visited;
  DialogScript::Queue(DialogAnswer::InWindow([&visited](Window& w) {
    w.Activate();
    // Six Tabs give seven names. The order goes by position: EditField1 and PopupMenu1 on the top
    // row, left to right, then ComboBox1 at 34, Slider1 at 60, then Fermer and Annuler at 100.
    // Preview, at left 10 on that row, is skipped, and the seventh name wraps back to EditField1.
    visited = uitest::TabThrough(w, 6);
    // The focus has wrapped back to EditField1, so Return presses the default button, Fermer.
    w.TypeKey("\r");
  }));
  KeyboardDialog& d = KeyboardDialog::instance();
  d.ShowModal();
  EXPECT_EQ(visited, (std::vector<std::string>{"EditField1", "PopupMenu1", "ComboBox1", "Slider1", "Fermer", "Annuler",
                                               "EditField1"}));
  EXPECT_EQ(d.pressed, std::vector<std::string>{"Fermer"}) << "Return, with the focus in the text field";
  // Collects the closed dialog, so the next instance() makes a new window whose pressed list is
  // empty.
  Application::Instance()->DoEvents();

  struct Case {
    const char* focus;
    const char* key;
    const char* pressed;
  };
  // Return on a button presses that button; elsewhere the default one.
  for (const Case& c : {Case{"Slider1", "\r", "Fermer"}, Case{"Annuler", "\r", "Annuler"}, Case{"Annuler", " ", "Annuler"},
                        Case{"Fermer", "\r", "Fermer"}, Case{"ComboBox1", "\x1b", "Annuler"},
                        Case{"Fermer", "\x1b", "Annuler"}}) {
    // Return on the slider presses the default. Return or space on Annuler presses Annuler, and
    // Return on Fermer presses Fermer. Escape presses Annuler wherever the focus is, even on
    // Fermer.
    SCOPED_TRACE(std::string(c.focus) + " " + c.key);
    std::vector<std::string> pressed;
    DialogScript::Queue(DialogAnswer::InWindow([&c, &pressed](Window& w) {
      w.Activate();
      w.Control<fw::Control>(c.focus).SetFocus();
      EXPECT_TRUE(w.TypeKey(c.key));
      // Copied inside the answer, while the window still exists; DoEvents after the modal run lets
      // the closed window go.
      pressed = static_cast<KeyboardDialog&>(w).pressed;
    }));
    KeyboardDialog::instance().ShowModal();
    EXPECT_EQ(pressed, std::vector<std::string>{c.pressed});
    Application::Instance()->DoEvents();
  }
}
