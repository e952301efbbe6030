// Pictures of the music list, the fit-to-duration dialog and the compression dialog, for a
// person to look at. Runs only when MARAVEL_SHOT_DIR names a folder and a real display is
// there, for example under xvfb-run with QT_QPA_PLATFORM=xcb and --gtest_filter='*Screenshots*'.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "framework/core/Shell.h"
#include "framework/ui/DialogScript.h"
#include "framework/ui/EditField.h"
#include "framework/ui/TabPanel.h"
#include "movie/AdjustTime.h"
#include "movie/CompressionDialog.h"
#include "MovieFixtures.h"

namespace {

using fw::DialogAnswer;
using fw::DialogScript;

class MovieScreenshots : public mvt::MovieTest {};

TEST_F(MovieScreenshots, Screenshots) {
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
  for (const char* n : {"Vivaldi - Printemps.mp3", "Satie - Gymnopédie 1.wav", "bruit de mer.mp3"})
    AddMusic(Scratch() / n);
  C<fw::TabPanel>("TabPanel2").SetValue(0);
  shoot("music-list");
  C<fw::TabPanel>("TabPanel2").SetValue(2);
  shoot("quicktime-tab");

  DialogScript::Queue(DialogAnswer::InWindow([&](fw::Window& d) {
    d.SetPosition(100, 100);
    d.Control<fw::EditField>("EditField1").SetText("00:01:30:12");
    shoot("adjust-time");
  }));
  AdjustTime::instance().ShowModal();

  DialogScript::Queue(DialogAnswer::InWindow([&](fw::Window& d) {
    d.SetPosition(100, 100);
    shoot("compression");
  }));
  fw::CompressionSettings s{"avc1", 80};
  CompressionDialog::Run(s);
}

}  // namespace
