// The menu commands "Musique" (Insérer) and "A la musique" / "A une durée" (Ajuster longueur
// du diaporama).
#include <gtest/gtest.h>

#include "app/App.h"
#include "framework/ui/DialogScript.h"
#include "framework/ui/EditField.h"
#include "framework/ui/PushButton.h"
#include "MovieFixtures.h"

namespace {

using fw::DialogAnswer;
using fw::DialogScript;

// Gives each test an argument list for App: one argument, the program name, with argv_ ending in a
// null pointer as C's argv does; name_ has exactly room for the seven letters and their
// terminator.
class MovieCommandsTest : public mvt::MovieTest {
 protected:
  int argc_ = 1;
  char name_[8] = "maravel";
  char* argv_[2] = {name_, nullptr};
};

// The open dialog is answered by the script with the path, so the action imports it without a
// person, and the list then holds that one path.
TEST_F(MovieCommandsTest, InsertMusicImports) {
  App app(argc_, argv_);
  const std::string path = Scratch() / "air.mp3";
  testmw::WriteFile(path, "x");
  DialogScript::Queue(DialogAnswer::ChoosePath(path));
  EXPECT_TRUE(app.InsererMusique_Action());
  EXPECT_EQ(MusicPaths(), (std::vector<std::string>{path}));
}

// A path whose folder does not exist makes the fit end without changing anything, so the first
// photo keeps its 100 frames; the action still reports it was handled.
TEST_F(MovieCommandsTest, FitToTheMusicEndsSilentlyOnAMissingFolder) {
  App app(argc_, argv_);
  AddPhoto(mvt::ColourSlide(fw::RGB(1, 1, 1), 100, 0, 30));
  AddMusic(Scratch() / "gone/x.wav");
  EXPECT_TRUE(app.AjusterlongueurdudiaporamaAlamusique_Action());
  EXPECT_EQ(PhotoAt(0).duration, 100);
  // The missing path is removed before the real file is added, since while it is in the list the
  // fit leaves the photos as they were, as the first half shows.
  Music().DeleteAllRows();
  const std::string wav = Scratch() / "one.wav";
  // 8000 samples at 8000 Hz on one channel make 1 s of sound.
  ASSERT_TRUE(movietest::WriteWav(wav, 8000, 1, 8000));
  AddMusic(wav);
  EXPECT_TRUE(app.AjusterlongueurdudiaporamaAlamusique_Action());
  EXPECT_EQ(PhotoAt(0).duration, 1);  // 25 frames of music, 130 of slideshow: shortened to the least
}

// The scripted window sets a length of 10 s, which is 250 frames at 25 per second, and presses OK.
// With no transition the single photo then takes all 250 frames. The last history entry is the
// dialog's own title, which shows that the dialog was shown.
TEST_F(MovieCommandsTest, FitToADurationShowsTheDialogModally) {
  App app(argc_, argv_);
  AddPhoto(mvt::ColourSlide(fw::RGB(1, 1, 1), 100, 0, 0));
  DialogScript::Queue(DialogAnswer::InWindow([](fw::Window& w) {
    w.Control<fw::EditField>("EditField1").SetText("00:00:10:00");
    w.Control<fw::PushButton>("PushButton1").Push();
  }));
  EXPECT_TRUE(app.AjusterlongueurdudiaporamaAuneduree_Action());
  EXPECT_EQ(PhotoAt(0).duration, 250);
  ASSERT_FALSE(DialogScript::History().empty());
  EXPECT_EQ(DialogScript::History().back().text, "Ajustement la durée du diaporama");
}

}  // namespace
