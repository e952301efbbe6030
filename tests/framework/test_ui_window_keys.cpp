// Keys typed into a window: the focused control first, then the window's own key event, then
// its default and cancel buttons. And waiting in the event loop once a quit was asked for.
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "framework/ui/Application.h"
#include "framework/ui/EditField.h"
#include "framework/ui/PushButton.h"
#include "framework/ui/Timer.h"
#include "ui_test_support.h"

namespace {

std::vector<std::string> g_keys;

class KeyWindow : public uitest::TestWindow {
 public:
  bool swallow = false;
  bool Event_KeyDown(const std::string& key) override {
    g_keys.push_back("window " + key);
    return swallow;
  }
};

TEST(UiWindowKeys, TypedKeysGoToTheFocusedControlThenToTheWindow) {
  g_keys.clear();
  KeyWindow w;
  auto& field = w.AddControl<fw::EditField>("EditField1");
  field.SetBounds(10, 10, 100, 22);
  field.KeyDown = [](const std::string& key) {
    g_keys.push_back("field " + key);
    return key == "x";  // the field swallows x
  };
  auto& cancel = w.AddControl<fw::PushButton>("PushButton1");
  cancel.SetBounds(10, 50, 80, 22);
  cancel.SetCancel(true);
  cancel.Action = [] { g_keys.push_back("cancel pressed"); };
  w.Show();
  w.Activate();

  // No control has the focus: the window's event, then the cancel button.
  w.SetFocus();
  EXPECT_TRUE(w.TypeKey("\x1b"));
  field.SetFocus();
  EXPECT_TRUE(w.TypeKey("x"));
  EXPECT_TRUE(w.TypeKey("a")) << "the field types it";
  w.TypeKey("\x1b");
  w.swallow = true;
  w.TypeKey("\x1b");
  EXPECT_FALSE(w.TypeKey("")) << "no key gives no text";
  EXPECT_EQ(g_keys, (std::vector<std::string>{"window \x1b", "cancel pressed", "field x", "field a", "field \x1b",
                                              "window \x1b", "cancel pressed", "field \x1b", "window \x1b"}));
  EXPECT_EQ(field.Text(), "a");
  w.Close();
}

TEST(UiWindowKeys, WaitingStillWorksOnceAQuitWasAskedFor) {
  uitest::TestWindow w;
  auto& timer = w.AddControl<fw::Timer>("Timer1");
  int fired = 0;
  timer.Action = [&] { ++fired; };
  timer.SetPeriod(10);
  timer.SetMode(fw::Timer::ModeMultiple);
  // What closing the main window does; event loops started afterwards end at once.
  QCoreApplication::exit(0);
  const auto start = std::chrono::steady_clock::now();
  fw::Application::Instance()->DoEvents(100);
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(95));
  EXPECT_LT(waited, std::chrono::milliseconds(2000));
  EXPECT_GE(fired, 3) << "timers ran while waiting";
  timer.SetMode(fw::Timer::ModeOff);
}

}  // namespace
