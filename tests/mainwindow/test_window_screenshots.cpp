// Pictures of every tab of the main window, for a person to look at. Runs only when
// MARAVEL_SHOT_DIR names a folder and a real display is there, for example under xvfb-run with
// QT_QPA_PLATFORM=xcb and --gtest_filter='*Screenshots*'.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "framework/core/Shell.h"
#include "mainwindow/MainWindowFixture.h"

namespace {

using testmw::MainWindowTest;

TEST_F(MainWindowTest, Screenshots) {
  const char* dir = std::getenv("MARAVEL_SHOT_DIR");
  if (!dir || !*dir) GTEST_SKIP() << "MARAVEL_SHOT_DIR not set";
  Window1& w = Window();
  w.SetPosition(0, 0);
  w.Show();
  auto* app = fw::Application::Instance();
  auto shoot = [&](const std::string& name) {
    for (int i = 0; i < 20; ++i) app->DoEvents(20);
    fw::Shell shell;
    ASSERT_TRUE(shell.Execute("/usr/bin/import", {"-window", "root", "-crop", "800x720+0+0",
                                                  std::string(dir) + "/" + name + ".png"}));
  };
  // The panel opens disabled; enabled it shows its captions as a photo would.
  C<fw::TabPanel>("TabPanel1").SetEnabled(true);
  Check("CheckBox10").SetValue(true);
  Check("Make_ISO").SetValue(true);
  for (int tab = 0; tab < 5; ++tab) {
    C<fw::TabPanel>("TabPanel1").SetValue(tab);
    C<fw::TabPanel>("TabPanel2").SetValue(tab);
    shoot("tabs-" + std::to_string(tab + 1));
  }
  C<fw::TabPanel>("TabPanel2").SetValue(3);
  for (int tab = 0; tab < 4; ++tab) {
    C<fw::TabPanel>("TabPanel3").SetValue(tab);
    shoot("exporter-" + std::to_string(tab + 1));
  }
}

}  // namespace
