// The encode with every profile, on a small profile file, with the real ffmpeg.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "EncodeFixtures.h"
#include "encode/AllProfiles.h"
#include "encode/Profiles.h"
#include "app/MenuBar1.h"
#include "framework/CoreTestUtil.h"
#include "framework/core/ReservedName.h"
#include "support/KilledRun.h"
#include "framework/ui/ProgressBar.h"
#include "mainwindow/Window1.h"
#include "framework/core/Text.h"
#include "framework/ui/PopupMenu.h"

namespace {

using enctest::ProbeFile;
using enctest::WatchToTheEnd;
using fw::DialogAnswer;
using fw::DialogScript;

TEST(ProfileFiles, NamesFromTheProfileNames) {
  std::set<std::string> taken;
  EXPECT_EQ(encode::ProfileFileName("a/b", "mp4", taken), "a_b.mp4");
  EXPECT_EQ(encode::ProfileFileName("DVD: PAL", "MPG", taken), "DVD_ PAL.MPG");
  EXPECT_EQ(encode::ProfileFileName("A/B", "MP4", taken), "A_B (2).MP4") << "two profiles, two files";
  EXPECT_EQ(encode::ProfileFileName("a:b", "mp4", taken), "a_b (3).mp4");
  EXPECT_EQ(encode::ProfileFileName("a/b", "avi", taken), "a_b.avi");
}

std::string Profile(const std::string& name, const std::string& options, const std::string& extension, int w, int h,
                    const std::string& standard) {
  return "<profile><type>video</type><intitule>" + name + "</intitule><options>" + options + "</options><extension>" +
         extension + "</extension><width>" + std::to_string(w) + "</width><height>" + std::to_string(h) +
         "</height><standard>" + standard + "</standard></profile>\n";
}

class AllProfilesTest : public enctest::EncodeTest {
 protected:
  void SetUp() override {
    EncodeTest::SetUp();
    home_ = Root() + "/home";
    std::filesystem::create_directories(home_ + "/Videos");
    homeEnv_.emplace("HOME", home_);
  }
  void TearDown() override {
    homeEnv_.reset();
    encode::SetProfileFileOverride("");
    EncodeTest::TearDown();
  }
  void UseProfiles(const std::string& profiles) {
    const std::string file = Root() + "/profils.xml";
    testmw::WriteFile(file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<profiles>\n" + profiles + "</profiles>\n");
    encode::SetProfileFileOverride(file);
  }
  std::string Out() const { return home_ + "/Videos/Maravel profils"; }

 private:
  std::string home_;
  std::optional<coretest::ScopedEnv> homeEnv_;
};

TEST_F(AllProfilesTest, OneFilePerProfileAtItsSizeAndStandard) {
  Slideshow();
  UseProfiles(Profile("a/b", "-c:v mpeg4 -q:v 5", "avi", 0, 0, "PAL") +
              Profile("NTSC petit", "-c:v mpeg2video", "MPG", 96, 64, "NTSC") +
              Profile("Autre", "-c:v libx264 -pix_fmt yuv420p", "MP4", 80, 60, "SECAM") +
              Profile("A/B", "-c:v mjpeg", "avi", 0, 0, "PAL"));
  for (int i = 0; i < 4; ++i) DialogScript::Queue(WatchToTheEnd());
  Window().BevelButton18_Action();

  EXPECT_TRUE(Shown("message").empty()) << Shown("message").front();
  EXPECT_EQ(Shown("window"), (std::vector<std::string>{"a_b.avi", "NTSC petit.MPG", "Autre.MP4", "A_B (2).avi"}));
  EXPECT_EQ(Entries(Out()), (std::vector<std::string>{"A_B (2).avi", "Autre.MP4", "NTSC petit.MPG", "a_b.avi"}));
  struct Expect {
    const char* file;
    const char* codec;
    int w, h;
    const char* rate;
  };
  // The second "a/b" takes the fields of the first, as its lookup finds the first.
  for (const Expect& e : {Expect{"a_b.avi", "mpeg4", mvt::kW, mvt::kH, "25/1"},
                          Expect{"NTSC petit.MPG", "mpeg2video", 96, 64, "30000/1001"},
                          Expect{"Autre.MP4", "h264", 80, 60, "25/1"},
                          Expect{"A_B (2).avi", "mpeg4", mvt::kW, mvt::kH, "25/1"}}) {
    const enctest::Probe p = ProbeFile(Out() + "/" + e.file);
    ASSERT_TRUE(p.ok) << e.file;
    EXPECT_EQ(p.codec, e.codec) << e.file;
    EXPECT_EQ(p.width, e.w) << e.file;
    EXPECT_EQ(p.height, e.h) << e.file;
    EXPECT_EQ(p.rate, e.rate) << e.file;
  }
  EXPECT_EQ(Popup("PopupMenu6").ListIndex(), 0) << "the standard popup is not changed";
  EXPECT_NE(Log().find("Create_FFMPEG()=\"/usr/bin/ffmpeg\" -y -i \""), std::string::npos);
  EXPECT_TRUE(TemporaryMoviesGone());
  ExpectWindowRestored();
}

TEST_F(AllProfilesTest, TwoPassesKeepTheProfilesOptions) {
  Slideshow();
  Check("mode2pass").SetValue(true);
  UseProfiles(Profile("Deux passes", "-c:v mpeg4 -b:v 300k", "AVI", 0, 0, "PAL"));
  DialogScript::Queue(WatchToTheEnd());
  DialogScript::Queue(WatchToTheEnd());
  Window().BevelButton18_Action();
  EXPECT_EQ(Shown("window"), (std::vector<std::string>{"Deux passes.AVI (pass 1)", "Deux passes.AVI (pass 2)"}));
  EXPECT_EQ(ProbeFile(Out() + "/Deux passes.AVI").codec, "mpeg4") << "not the manual settings' H.264";
  EXPECT_EQ(Entries(Out()), std::vector<std::string>{"Deux passes.AVI"}) << "no pass logs left";
  EXPECT_NE(Log().find(" -pass 2 -passlogfile " + Out() + "/Deux passes.AVI.log -y -i "), std::string::npos);
}

// A run killed in the middle of a profile's encode leaves its unfinished movie in the output
// folder: the next run removes it. What another instance's run holds there stays; a profile
// whose file name no folder can take is told, and the others still run.
TEST_F(AllProfilesTest, TheNextRunRemovesWhatAKilledRunLeft) {
  Slideshow();
  std::filesystem::create_directories(Out());
  const std::string killed = testkilled::Leftover(Out(), true);
  ASSERT_FALSE(killed.empty());
  fw::ReservedName live = fw::ReservedName::Make(Out(), fw::ReservedName::Kind::Folder);
  ASSERT_TRUE(live);
  const std::string longName(260, 'n');
  UseProfiles(Profile("Bon", "-c:v mpeg4", "AVI", 0, 0, "PAL") + Profile(longName, "-c:v mpeg4", "AVI", 0, 0, "PAL"));
  DialogScript::Queue(WatchToTheEnd());
  DialogScript::Queue(DialogAnswer::Ok());
  Window().BevelButton18_Action();
  EXPECT_EQ(Shown("message"), std::vector<std::string>{"Ces modèles n'ont pas pu être encodés :\n\n« " + longName +
                                                       " » : L'encodage a échoué : le film « " + Out() + "/" + longName +
                                                       ".AVI » n'a pas pu être écrit : son nom est trop long pour ce "
                                                       "disque."});
  EXPECT_EQ(Shown("window"), std::vector<std::string>{"Bon.AVI"}) << "nothing rendered for the long name";
  EXPECT_TRUE(ProbeFile(Out() + "/Bon.AVI").ok);
  EXPECT_EQ(Entries(Out()), (std::vector<std::string>{fw::FolderItem(live.HolderPath()).Name(), "Bon.AVI"}));
}

TEST_F(AllProfilesTest, AFailingProfileIsReportedAndTheOthersRun) {
  Slideshow();
  UseProfiles(Profile("Mauvais", "-c:v encodeur-inconnu", "AVI", 0, 0, "PAL") +
              Profile("Bon", "-c:v mpeg4", "AVI", 0, 0, "PAL"));
  DialogScript::Queue(WatchToTheEnd());
  DialogScript::Queue(WatchToTheEnd());
  DialogScript::Queue(DialogAnswer::Ok());
  Window().BevelButton18_Action();
  ASSERT_EQ(Shown("message").size(), 1u);
  EXPECT_EQ(Shown("message")[0].rfind("Ces modèles n'ont pas pu être encodés :\n\n« Mauvais » : L'encodage a échoué : ffmpeg", 0), 0u)
      << Shown("message")[0];
  EXPECT_NE(Shown("message")[0].find("encodeur-inconnu"), std::string::npos);
  EXPECT_EQ(Entries(Out()), std::vector<std::string>{"Bon.AVI"});
  EXPECT_TRUE(TemporaryMoviesGone());
}

// Escape stops the pass that runs: that profile gets no second pass, and the next profiles
// still run; the stopped one is named at the end.
TEST_F(AllProfilesTest, EscapeStopsTheCurrentProfileOnlyAndTheNextOnesStillRun) {
  Slideshow(100);
  Check("mode2pass").SetValue(true);
  UseProfiles(Profile("Lent", "-c:v mpeg4 -vf realtime", "AVI", 0, 0, "PAL") +
              Profile("Suivant", "-c:v mpeg4", "AVI", 0, 0, "PAL"));
  DialogScript::Queue(enctest::EscapeAfter(400));
  DialogScript::Queue(WatchToTheEnd());
  DialogScript::Queue(WatchToTheEnd());
  DialogScript::Queue(DialogAnswer::Ok());
  Window().BevelButton18_Action();
  EXPECT_EQ(Shown("window"),
            (std::vector<std::string>{"Lent.AVI (pass 1)", "Suivant.AVI (pass 1)", "Suivant.AVI (pass 2)"}));
  EXPECT_EQ(Shown("message"),
            std::vector<std::string>{"Ces modèles n'ont pas pu être encodés :\n\n« Lent » : L'encodage a été interrompu."});
  EXPECT_EQ(Entries(Out()), std::vector<std::string>{"Suivant.AVI"}) << "no pass log, no partial file";
  EXPECT_EQ(ProbeFile(Out() + "/Suivant.AVI").codec, "mpeg4");
  EXPECT_TRUE(TemporaryMoviesGone());
  ExpectWindowRestored();
}

// Closing the main window or Quitter, while a profile renders or encodes, stops the whole
// run: that profile's encode stops, no further profile runs, the run says so, and the window
// closes afterwards, once the unsaved photos have been asked about.
TEST_F(AllProfilesTest, ClosingTheWindowOrQuitterStopsTheWholeRun) {
  enum class When { Render, Encode };
  struct Case {
    const char* name;
    When when;
    bool quit;  // Fichier > Quitter rather than the window's close box
  };
  const Case cases[] = {{"close during the render", When::Render, false},
                        {"close during the encode", When::Encode, false},
                        {"Quitter during the render", When::Render, true},
                        {"Quitter during the encode", When::Encode, true}};
  // The program's menu bar, as the application gives it to its windows.
  enctest::App().SetMenuBar(&MenuBar1::instance());
  struct NoBarAfter {
    ~NoBarAfter() { enctest::App().SetMenuBar(nullptr); }
  } noBarAfter;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogScript::Reset();
    std::filesystem::remove_all(Out());
    Slideshow(100);
    UseProfiles(Profile("Lent", "-c:v mpeg4 -vf realtime", "AVI", 0, 0, "PAL") +
                Profile("Suivant", "-c:v mpeg4", "AVI", 0, 0, "PAL") + Profile("Dernier", "-c:v mpeg4", "AVI", 0, 0, "PAL"));
    // Quitter from the menu bar of the window in front: the main window's, or the progress
    // window's while an encode runs.
    const auto stop = [this, quit = c.quit] {
      fw::Window* front = fw::Window::ExistingImplicit<Wffmpeg>();
      if (!front || front->IsClosed()) front = &Window();
      if (quit) front->MenuItemNamed("FileQuit")->Choose();
      else Window().Close();
      EXPECT_NE(Window1::existing(), nullptr) << "not before the run is over";
    };
    auto alive = std::make_shared<bool>(true);
    if (c.when == When::Render) {
      // Once the first profile's render has made its first slide.
      struct Poll {
        std::function<void()> stop;
        std::shared_ptr<bool> alive;
        void operator()() const {
          if (!*alive) return;
          if (Window1::instance().Control<fw::ProgressBar>("ProgressBar1").Value() >= 1) return stop();
          fw::Application::CallLater(*this);
        }
      };
      fw::Application::CallLater(Poll{stop, alive});
    } else {
      DialogScript::Queue(DialogAnswer::InWindow([stop](fw::Window& w) {
        enctest::App().DoEvents(300);
        stop();
        for (int i = 0; i < 250 && !w.IsClosed(); ++i) enctest::App().DoEvents(20);
        EXPECT_TRUE(w.IsClosed()) << "the encode under way stops too";
      }));
    }
    DialogScript::Queue(DialogAnswer::Ok());
    DialogScript::Queue(DialogAnswer::Press(fw::DialogButton::Alternate));  // the photos are not saved
    Window().BevelButton18_Action();
    *alive = false;
    EXPECT_EQ(Shown("window"), c.when == When::Encode ? std::vector<std::string>{"Lent.AVI"} : std::vector<std::string>{});
    EXPECT_EQ(Shown("message"),
              std::vector<std::string>{"L'encodage avec tous les modèles a été interrompu.\n\nCes modèles n'ont pas pu "
                                       "être encodés :\n\n« Lent » : L'encodage a été interrompu."});
    EXPECT_EQ(Shown("question").size(), 1u);
    EXPECT_TRUE(Entries(Out()).empty()) << Entries(Out()).front();
    EXPECT_TRUE(TemporaryMoviesGone());
    enctest::App().DoEvents();
    EXPECT_EQ(Window1::existing(), nullptr) << "the window closes once the run is over";
    EXPECT_TRUE(enctest::App().Quitting());
    Window1::AllowNewWindowForTesting();
  }
}

// ffmpeg ends with status 0 having made no movie: the profile counts as failed, and the file
// an earlier run made for it stays.
TEST_F(AllProfilesTest, AnFfmpegThatSucceedsWithoutAMovieKeepsTheProfilesPreviousFile) {
  Slideshow();
  UseProfiles(Profile("Vide", "-c:v mpeg4", "AVI", 0, 0, "PAL"));
  std::filesystem::create_directories(Out());
  testmw::WriteFile(Out() + "/Vide.AVI", "ancien");
  FakeTool("ffmpeg", "for a; do out=$a; done; : > \"$out\"; exit 0");
  DialogScript::Queue(WatchToTheEnd());
  DialogScript::Queue(DialogAnswer::Ok());
  Window().BevelButton18_Action();
  EXPECT_EQ(Shown("message"),
            std::vector<std::string>{"Ces modèles n'ont pas pu être encodés :\n\n« Vide » : L'encodage a échoué : ffmpeg "
                                     "s'est terminé sans erreur, mais le fichier qu'il a écrit est vide."});
  EXPECT_EQ(testmw::ReadFile(Out() + "/Vide.AVI"), "ancien");
  EXPECT_EQ(Entries(Out()), std::vector<std::string>{"Vide.AVI"});
  EXPECT_TRUE(TemporaryMoviesGone());
}

// The export and the encode with every profile read a profile's standard the same way: in
// any case, "ntsc" is NTSC.
TEST_F(AllProfilesTest, AStandardInAnyCaseGivesTheSameRateInBothRuns) {
  Slideshow();
  for (const char* standard : {"ntsc", "Pal", "SECAM"}) {
    SCOPED_TRACE(standard);
    DialogScript::Reset();
    std::filesystem::remove_all(Out());
    std::filesystem::remove(Scratch() / "film.AVI");
    UseProfiles(Profile("Profil", "-c:v mpeg4", "AVI", 0, 0, standard));
    const bool ntsc = fw::EqualsNoCase(standard, "NTSC");
    const std::string rate = ntsc ? "30000/1001" : "25/1";
    DialogScript::Queue(WatchToTheEnd());
    Window().BevelButton18_Action();
    EXPECT_EQ(ProbeFile(Out() + "/Profil.AVI").rate, rate) << "every profile";

    Popup("PopupMenu6").SetListIndex(0);
    Popup("Categorie").SetListIndex(1);  // "Video générique": the profile's type
    ASSERT_EQ(Popup("Modele").Text(), "Profil");
    DialogScript::Queue(DialogAnswer::ChoosePath(Scratch() / "film"));
    DialogScript::Queue(WatchToTheEnd());
    Window().BevelButton11_Action();
    EXPECT_EQ(ProbeFile(Scratch() / "film.AVI").rate, rate) << "export";
    EXPECT_EQ(Popup("PopupMenu6").ListIndex(), ntsc ? 1 : 0);
    EXPECT_TRUE(Shown("message").empty()) << Shown("message").front();
    Popup("Categorie").SetListIndex(0);
  }
}

// A profile whose frame no movie can have is refused for that reason, not for the temporary
// folder, in both runs; the other profiles still run.
TEST_F(AllProfilesTest, AFrameTooLargeIsRefusedForItsRealCauseInBothRuns) {
  Slideshow();
  const std::string tooLarge =
      "La taille d'image « 60000 x 60000 » est trop grande : une image du diaporama a au plus 32768 pixels de côté et "
      "400 millions de pixels en tout.";
  UseProfiles(Profile("Géant", "-c:v mpeg4", "AVI", 60000, 60000, "PAL") + Profile("Bon", "-c:v mpeg4", "AVI", 0, 0, "PAL"));
  DialogScript::Queue(WatchToTheEnd());
  DialogScript::Queue(DialogAnswer::Ok());
  Window().BevelButton18_Action();
  EXPECT_EQ(Shown("message"), std::vector<std::string>{"Ces modèles n'ont pas pu être encodés :\n\n« Géant » : " + tooLarge});
  EXPECT_EQ(Shown("window"), std::vector<std::string>{"Bon.AVI"});
  EXPECT_EQ(Entries(Out()), std::vector<std::string>{"Bon.AVI"});

  // The export refuses before a file is asked for, and names the profile.
  DialogScript::Reset();
  Popup("Categorie").SetListIndex(1);
  ASSERT_EQ(Popup("Modele").Text(), "Géant");
  DialogScript::Queue(DialogAnswer::Ok());
  Window().BevelButton11_Action();
  EXPECT_EQ(Shown("message"),
            std::vector<std::string>{tooLarge + "\n\nCette taille est celle du modèle « Géant »."});
  EXPECT_TRUE(Shown("save").empty());
  EXPECT_TRUE(TemporaryMoviesGone());
}

}  // namespace
