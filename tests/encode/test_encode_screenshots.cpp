// A person's session with the real main window, the real tools and the progress window on
// screen: photos imported from a folder, exported with the default settings, exported with the
// "Video PAL" model, then made into a DVD folder with its ISO image. The files and pictures of
// each step are left in MARAVEL_SHOT_DIR to be looked at and checked. Runs only when that
// variable names a folder and a real display is there, for example under xvfb-run with
// QT_QPA_PLATFORM=xcb and --gtest_filter='*Screenshots*'.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "EncodeFixtures.h"
#include "app/Module1.h"
#include "framework/core/Picture.h"
#include "framework/ui/CheckBox.h"
#include "framework/ui/EditField.h"
#include "framework/ui/TabPanel.h"
#include "photolist/PhotoList.h"

namespace {

using fw::DialogAnswer;
using fw::DialogScript;

class EncodeScreenshots : public enctest::EncodeTest {
 protected:
  void Shoot(const std::string& name) {
    for (int i = 0; i < 10; ++i) enctest::App().DoEvents(20);
    fw::Shell shell;
    ASSERT_TRUE(shell.Execute("/usr/bin/import", {"-window", "root", "-crop", "1000x760+0+0", dir_ + "/" + name + ".png"}));
  }
  // Watches an encode as a user would, with one picture of the progress window once its
  // figures have come.
  DialogAnswer WatchAndShoot(const std::string& name, int afterMs) {
    return DialogAnswer::InWindow([this, name, afterMs](fw::Window& w) {
      w.SetPosition(350, 250);
      const auto start = std::chrono::steady_clock::now();
      bool shot = false;
      while (!w.IsClosed()) {
        enctest::App().DoEvents(50);
        if (!shot && std::chrono::steady_clock::now() - start > std::chrono::milliseconds(afterMs) && !w.IsClosed()) {
          Shoot(name);
          shot = true;
        }
      }
    });
  }
  std::string dir_;
};

TEST_F(EncodeScreenshots, Screenshots) {
  const char* dir = std::getenv("MARAVEL_SHOT_DIR");
  if (!dir || !*dir) GTEST_SKIP() << "MARAVEL_SHOT_DIR not set";
  dir_ = dir;
  std::filesystem::create_directories(dir_);
  // Photos of a camera's size, each a different picture.
  const std::string photos = Scratch() / "photos";
  std::filesystem::create_directories(photos);
  for (int k = 0; k < 3; ++k) {
    fw::Picture p(1600, 1200);
    for (int y = 0; y < 1200; ++y) {
      std::uint32_t* row = p.ScanLine(y);
      for (int x = 0; x < 1600; ++x)
        row[x] = 0xFF000000u | fw::RGB((x / 7 + k * 80) & 0xFF, (y / 5 + k * 40) & 0xFF, ((x + y) / 11 + k * 120) & 0xFF);
    }
    fw::Graphics g = p.Graphics();
    g.SetForeColor(fw::RGB(255, 255, 255));
    g.FillOval(500 + k * 150, 300, 400, 400);
    ASSERT_TRUE(p.Save(photos + "/photo" + std::to_string(k + 1) + ".jpg", "jpg", 90));
  }
  Window1& win = Window();
  win.SetPosition(0, 0);
  win.Show();
  // The frame size a new user has.
  Field("video_width").SetText("720");
  Field("video_height").SetText("576");
  DialogScript::Queue(DialogAnswer::ChoosePath(photos));
  Module1::import_dir();
  ASSERT_EQ(Photos().ListCount(), 3);
  const std::string music = Scratch() / "musique.wav";
  ASSERT_TRUE(mvt::WriteLevelWav(music, 15.0, 1500));
  AddMusic(music);

  auto& outputs = C<fw::TabPanel>("TabPanel2");
  outputs.SetValue(3);
  C<fw::TabPanel>("TabPanel3").SetValue(0);
  Shoot("1-exporter-tab");
  DialogScript::Queue(DialogAnswer::ChoosePath(dir_ + "/mon film"));
  DialogScript::Queue(WatchAndShoot("2-progress-h264", 2200));
  win.BevelButton11_Action();

  C<fw::TabPanel>("TabPanel3").SetValue(2);
  Popup("Categorie").SetListIndex(2);
  Shoot("3-modeles-video-pal");
  DialogScript::Queue(DialogAnswer::ChoosePath(dir_ + "/vacances"));
  DialogScript::Queue(WatchAndShoot("4-progress-video-pal", 500));
  win.BevelButton11_Action();

  outputs.SetValue(4);
  Check("Make_ISO").SetValue(true);
  Field("ISO_Name").SetText("Vacances");
  Shoot("5-dvd-tab");
  DialogScript::Queue(DialogAnswer::ChoosePath(dir_));
  if (std::filesystem::exists(dir_ + "/dvd_video")) DialogScript::Queue(DialogAnswer::Ok());
  DialogScript::Queue(WatchAndShoot("6-progress-dvd", 500));
  win.BevelButton10_Action();
  Shoot("7-after-dvd");
  EXPECT_TRUE(Shown("message").empty());
}

}  // namespace
