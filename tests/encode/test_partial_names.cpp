// Where the ffmpeg export writes until its movie is whole: two instances exporting to one name at
// once, an instance killed in the middle of an export, and names as long as a folder allows.
// The other instances are copies of this test program, each running the export case below.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "EncodeFixtures.h"
#include "framework/CoreTestUtil.h"
#include "framework/core/Picture.h"
#include "framework/core/ReservedName.h"
#include "framework/core/StandardFolders.h"
#include "support/ChildProcess.h"
#include "support/SwapWatcher.h"

namespace {

using enctest::ProbeFile;
using enctest::WatchToTheEnd;
using fw::DialogAnswer;
using fw::DialogScript;
namespace fs = std::filesystem;

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Another instance of the program: exports a one-colour slideshow to MARAVEL_TEST_TARGET with the
// ffmpeg that MARAVEL_TEST_FFMPEG describes (a script body; the real one when empty), in
// MARAVEL_TEST_PASSES passes, and writes the messages it showed to MARAVEL_TEST_RESULT.
class ExportInstance : public enctest::EncodeTest {};

TEST_F(ExportInstance, DISABLED_ExportsAsAnotherInstanceWould) {
  const std::string target = Env("MARAVEL_TEST_TARGET");
  const std::string result = Env("MARAVEL_TEST_RESULT");
  if (target.empty() || result.empty()) GTEST_SKIP() << "run by the tests of several instances only";
  // An instance that is killed cannot remove its own folders: the test does.
  std::ofstream(result + ".dossiers") << Root() << "\n" << Scratch().path() << "\n";
  // Instances of one user share the settings folder, and so the records of what they made.
  if (!Env("MARAVEL_TEST_SHARED_CONFIG").empty()) {
    setenv("XDG_CONFIG_HOME", Env("MARAVEL_TEST_SHARED_CONFIG").c_str(), 1);
    fw::RemoveRunTemporaryFolder();
  }
  AddPhoto(mvt::ColourSlide(Env("MARAVEL_TEST_COLOUR") == "bleu" ? mvt::kBlue : mvt::kRed, 25, -1, 0));
  if (!Env("MARAVEL_TEST_FFMPEG").empty()) FakeTool("ffmpeg", Env("MARAVEL_TEST_FFMPEG"));
  const int passes = Env("MARAVEL_TEST_PASSES") == "2" ? 2 : 1;
  Check("mode2pass").SetValue(passes == 2);
  // A message is seen and closed, as a person would.
  const auto previous = DialogScript::SetFailureHandler([](const std::string&) {});
  DialogScript::Queue(DialogAnswer::ChoosePath(target));
  for (int i = 0; i < passes; ++i) DialogScript::Queue(WatchToTheEnd(600));
  Window().BevelButton11_Action();
  DialogScript::SetFailureHandler(previous);
  {
    std::ofstream out(result + ".part");
    for (const std::string& message : Shown("message")) out << message << "\n--\n";
  }
  fs::rename(result + ".part", result);
  DialogScript::Reset();
}

class PartialNamesTest : public enctest::EncodeTest {
 protected:
  void SetUp() override {
    EncodeTest::SetUp();
    fs::create_directories(Tmp());
  }
  // The temporary folder of the other instances.
  std::string Tmp() const { return Root() + "/tmp"; }
  std::string Target() { return Scratch() / "film.MOV"; }

  std::unique_ptr<testchild::TestChild> StartInstance(const std::string& tag, const std::string& colour,
                                                      const std::string& ffmpeg, int passes = 1) {
    return std::make_unique<testchild::TestChild>(
        "ExportInstance.DISABLED_ExportsAsAnotherInstanceWould",
        std::map<std::string, std::string>{{"MARAVEL_TEST_TARGET", Target()},
                                           {"MARAVEL_TEST_COLOUR", colour},
                                           {"MARAVEL_TEST_FFMPEG", ffmpeg},
                                           {"MARAVEL_TEST_PASSES", std::to_string(passes)},
                                           {"MARAVEL_TEST_RESULT", Root() + "/result-" + tag},
                                           {"MARAVEL_TEST_SHARED_CONFIG", Env("XDG_CONFIG_HOME")},
                                           {"TMPDIR", Tmp()}},
        Root() + "/sortie-" + tag + ".txt");
  }
  // Removes the folders of an instance that was killed before it could (made in its temporary
  // folder, this test's Tmp()).
  void RemoveFoldersOf(const std::string& tag) {
    for (const std::string& folder : fw::Split(testmw::ReadFile(Root() + "/result-" + tag + ".dossiers"), "\n"))
      if (folder.rfind(Tmp() + "/maravel-", 0) == 0) fs::remove_all(folder);
  }
  // The messages an instance showed; "?" when it wrote none.
  std::vector<std::string> Messages(const std::string& tag) const {
    const std::string path = Root() + "/result-" + tag;
    if (!fs::exists(path)) return {"? " + testmw::ReadFile(Root() + "/sortie-" + tag + ".txt")};
    std::vector<std::string> out = fw::Split(testmw::ReadFile(path), "\n--\n");
    if (!out.empty() && out.back().empty()) out.pop_back();
    return out;
  }
  // The value after `option` in each run of a stand-in ffmpeg that recorded its arguments, one
  // per line, each run ended by "--"; the output is the last argument ("" as the option).
  std::vector<std::string> Recorded(const std::string& tag, const std::string& option) const {
    std::vector<std::string> values;
    std::vector<std::string> args;
    for (const std::string& line : fw::Split(testmw::ReadFile(Root() + "/args-" + tag), "\n")) {
      if (line != "--") {
        args.push_back(line);
        continue;
      }
      for (std::size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == option) values.push_back(args[i + 1]);
      if (option.empty() && !args.empty()) values.push_back(args.back());
      args.clear();
    }
    return values;
  }
  // A stand-in ffmpeg that records its arguments, waits until the other instance's has started
  // too, runs the real one, and then ends with the real one's status, or fails at the very end
  // of its last pass.
  std::string RacingFfmpeg(const std::string& tag, const std::string& other, bool failAtTheEnd) const {
    const std::string root = Root();
    // Paths through a descriptor it inherited are recorded as the items they lead to.
    return "for a; do case \"$a\" in /proc/self/fd/*) realpath -m \"$a\" ;; *) printf '%s\\n' \"$a\" ;; esac; done"
           " >> '" + root + "/args-" + tag + "'\necho -- >> '" + root + "/args-" + tag + "'\n" +
           ": > '" + root + "/parti-" + tag + "'\n"
           "i=0; while [ ! -e '" + root + "/parti-" + other + "' ] && [ $i -lt 1200 ]; do sleep 0.05; i=$((i+1)); done\n"
           "/usr/bin/ffmpeg \"$@\" || exit $?\n" +
           (failAtTheEnd ? "case \"$*\" in *'-pass 1 '*) exit 0 ;; esac\nexit 1" : "exit 0");
  }
  // The colour at the centre of the movie's first picture.
  fw::Color FirstPictureCentre(const std::string& movie) {
    const std::string png = Root() + "/image.png";
    fw::Shell shell;
    if (!shell.Execute("/usr/bin/ffmpeg", {"-v", "error", "-y", "-i", movie, "-frames:v", "1", png}) ||
        shell.ErrorCode() != 0)
      return fw::RGB(0, 0, 0);
    const fw::Picture picture = fw::Picture::Open(png);
    return picture ? picture.RGBSurface().Pixel(picture.Width() / 2, picture.Height() / 2) : fw::RGB(0, 0, 0);
  }
  static bool Reddish(fw::Color c) { return ((c >> 16) & 0xFF) > 150 && (c & 0xFF) < 100; }
  static bool Bluish(fw::Color c) { return (c & 0xFF) > 150 && ((c >> 16) & 0xFF) < 100; }
};

// Two instances export to one name at the same moment: each writes a file of its own, the file in
// place is whole and is the one of an instance that said nothing went wrong, and the one that
// failed says why, not that the folder is gone.
TEST_F(PartialNamesTest, TwoExportsToOneNameAtOnce) {
  {
    SCOPED_TRACE("deux passes, la seconde exportation échoue à la fin");
    auto red = StartInstance("rouge", "rouge", RacingFfmpeg("rouge", "bleu", false), 2);
    auto blue = StartInstance("bleu", "bleu", RacingFfmpeg("bleu", "rouge", true), 2);
    red->Wait();
    blue->Wait();
    const auto redOut = Recorded("rouge", ""), blueOut = Recorded("bleu", "");
    ASSERT_EQ(redOut.size(), 2u);
    ASSERT_EQ(blueOut.size(), 2u);
    EXPECT_NE(redOut[0], blueOut[0]) << "one partial file each";
    EXPECT_NE(Recorded("rouge", "-passlogfile")[0], Recorded("bleu", "-passlogfile")[0]) << "one pass log each";
    EXPECT_TRUE(Messages("rouge").empty()) << Messages("rouge")[0];
    const auto failed = Messages("bleu");
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].rfind("L'exportation a échoué : ffmpeg s'est arrêté avec le code 1.", 0), 0u) << failed[0];
    EXPECT_EQ(failed[0].find("n'existe plus"), std::string::npos) << failed[0];
    ASSERT_TRUE(ProbeFile(Target()).ok);
    EXPECT_TRUE(Reddish(FirstPictureCentre(Target()))) << std::hex << FirstPictureCentre(Target());
    EXPECT_EQ(Entries(Scratch().path()), std::vector<std::string>{"film.MOV"});
  }
  for (const char* tag : {"rouge", "bleu"})
    for (const char* file : {"args-", "parti-", "result-"}) fs::remove(Root() + "/" + file + tag);
  {
    SCOPED_TRACE("une passe, les deux réussissent");
    auto red = StartInstance("rouge", "rouge", RacingFfmpeg("rouge", "bleu", false));
    auto blue = StartInstance("bleu", "bleu", RacingFfmpeg("bleu", "rouge", false));
    red->Wait();
    blue->Wait();
    EXPECT_NE(Recorded("rouge", ""), Recorded("bleu", ""));
    EXPECT_TRUE(Messages("rouge").empty()) << Messages("rouge")[0];
    EXPECT_TRUE(Messages("bleu").empty()) << Messages("bleu")[0];
    ASSERT_TRUE(ProbeFile(Target()).ok);
    const fw::Color centre = FirstPictureCentre(Target());
    EXPECT_TRUE(Reddish(centre) || Bluish(centre)) << std::hex << centre;
    EXPECT_EQ(Entries(Scratch().path()), std::vector<std::string>{"film.MOV"});
  }
}

// An instance killed in the middle of its export leaves what it was writing: the next export
// into that folder removes it, and the next start the instance's temporary folder. What an
// instance still exporting holds stays.
TEST_F(PartialNamesTest, WhatAKilledExportLeftGoesWhatALiveOneHoldsStays) {
  auto holding = [this](const std::string& tag) {
    return "for a; do out=$a; done\nprintf 'pas fini' > \"$out\"\n"
           "printf '%s\\n%s\\n' \"$$\" \"$(realpath \"$out\")\" > '" + Root() + "/tient-" + tag + ".part'\n"
           "mv '" + Root() + "/tient-" + tag + ".part' '" + Root() + "/tient-" + tag + "'\nexec sleep 300";
  };
  auto killed = StartInstance("tué", "rouge", holding("tué"));
  auto live = StartInstance("vivant", "bleu", holding("vivant"));
  struct Held {
    pid_t ffmpeg = 0;
    std::string partial;
  };
  auto held = [this](const std::string& tag) {
    Held h;
    if (!testchild::WaitForPath(Root() + "/tient-" + tag)) return h;
    const auto lines = fw::Split(testmw::ReadFile(Root() + "/tient-" + tag), "\n");
    if (lines.size() >= 2) h = {static_cast<pid_t>(std::atoi(lines[0].c_str())), lines[1]};
    return h;
  };
  const Held k = held("tué"), l = held("vivant");
  ASSERT_FALSE(k.partial.empty() || l.partial.empty()) << "the instances did not reach their encode";
  auto runFolders = [this] {
    int n = 0;
    for (const std::string& name : Entries(Tmp())) n += name.rfind(".maravel-", 0) == 0 ? 1 : 0;
    return n;
  };
  EXPECT_EQ(runFolders(), 2);

  // Killed, as by a power cut; its encoder goes too.
  killed->Kill();
  ::kill(k.ffmpeg, SIGKILL);
  RemoveFoldersOf("tué");
  EXPECT_EQ(testmw::ReadFile(k.partial), "pas fini") << "left behind";

  AddPhoto(mvt::ColourSlide(mvt::kGreen, 25, -1, 0));
  DialogScript::Queue(DialogAnswer::ChoosePath(Target()));
  DialogScript::Queue(WatchToTheEnd());
  Window().BevelButton11_Action();
  EXPECT_TRUE(Shown("message").empty()) << Shown("message").front();
  EXPECT_TRUE(ProbeFile(Target()).ok);
  EXPECT_FALSE(fs::exists(k.partial));
  EXPECT_FALSE(fs::exists(fs::path(k.partial).parent_path().parent_path()));
  EXPECT_EQ(testmw::ReadFile(l.partial), "pas fini") << "the live instance's";
  EXPECT_EQ(Entries(Scratch().path()),
            (std::vector<std::string>{fs::path(l.partial).parent_path().parent_path().filename().string(), "film.MOV"}));

  // The next start.
  {
    const coretest::ScopedEnv startTmp("TMPDIR", Tmp());
    fw::RemoveLeftoversOfKilledRuns();
    EXPECT_EQ(runFolders(), 1) << "the live instance's";
    live->Kill();
    ::kill(l.ffmpeg, SIGKILL);
    RemoveFoldersOf("vivant");
    fw::RemoveLeftoversOfKilledRuns();
  }
  EXPECT_EQ(runFolders(), 0);
  EXPECT_EQ(Entries(Scratch().path()), std::vector<std::string>{"film.MOV"});
}

// The user's items beside the target are left as they are, whatever their names: a folder of the
// form the program gives its own, one renamed into that form by someone else, a file.
TEST_F(PartialNamesTest, TheUsersItemsBesideTheTargetStayWhateverTheirNames) {
  Slideshow();
  for (const char* name : {".maravel-backup", ".maravel-Holida", ".maravel-Ab12Cd"}) {
    fs::create_directories(Scratch() / (std::string(name) + "/album"));
    testmw::WriteFile(Scratch() / (std::string(name) + "/album/photo.jpg"), "à garder");
  }
  testmw::WriteFile(Scratch() / ".maravel-photos.jpg", "à garder");
  DialogScript::Queue(DialogAnswer::ChoosePath(Target()));
  DialogScript::Queue(WatchToTheEnd());
  Window().BevelButton11_Action();
  EXPECT_TRUE(Shown("message").empty()) << Shown("message").front();
  EXPECT_TRUE(ProbeFile(Target()).ok);
  for (const char* name : {".maravel-backup", ".maravel-Holida", ".maravel-Ab12Cd"})
    EXPECT_EQ(testmw::ReadFile(Scratch() / (std::string(name) + "/album/photo.jpg")), "à garder") << name;
  EXPECT_EQ(testmw::ReadFile(Scratch() / ".maravel-photos.jpg"), "à garder");
}

// Someone who may rename entries of a shared folder puts a link to the user's private folder,
// which holds a file of the target's name, in the place of the export's folder as soon as it
// appears: ffmpeg writes where the run holds its folder, the private file is neither written nor
// moved, and the movie in place is the export's own.
TEST_F(PartialNamesTest, AFolderSwappedForALinkIsNotFollowed) {
  Slideshow();
  movietest::ScratchDir mine;
  testmw::WriteFile(mine / "film.MOV", "mon film à moi");
  ::chmod(Scratch().path().c_str(), 02775);
  for (const int passes : {1, 2}) {
    SCOPED_TRACE(passes);
    DialogScript::Reset();
    fs::remove(Target());
    Check("mode2pass").SetValue(passes == 2);
    testswap::SwapWatcher watcher(Scratch().path(), [](std::string_view name) { return name.rfind(".maravel-", 0) == 0; },
                                  mine.path());
    ASSERT_TRUE(watcher.Watching());
    DialogScript::Queue(DialogAnswer::ChoosePath(Target()));
    for (int i = 0; i < passes; ++i) DialogScript::Queue(WatchToTheEnd());
    Window().BevelButton11_Action();
    EXPECT_TRUE(Shown("message").empty()) << Shown("message").front();
    EXPECT_EQ(testmw::ReadFile(mine / "film.MOV"), "mon film à moi");
    EXPECT_EQ(Entries(mine.path()), std::vector<std::string>{"film.MOV"});
    EXPECT_FALSE(fs::is_symlink(Target()));
    EXPECT_TRUE(ProbeFile(Target()).ok);
    EXPECT_GE(watcher.Swaps(), 1);
  }
}

// A name as long as the folder allows exports in one pass or two; a name one byte longer once the
// extension is added is refused with its reason before anything is rendered.
TEST_F(PartialNamesTest, TargetNamesAsLongAsTheFolderAllows) {
  Slideshow();
  std::vector<std::string> made = {"son.wav"};
  for (const int passes : {1, 2}) {
    SCOPED_TRACE(passes);
    DialogScript::Reset();
    Check("mode2pass").SetValue(passes == 2);
    const std::string name = std::string(251, passes == 1 ? 'a' : 'b') + ".MOV";
    DialogScript::Queue(DialogAnswer::ChoosePath(Scratch() / name));
    for (int i = 0; i < passes; ++i) DialogScript::Queue(WatchToTheEnd());
    Window().BevelButton11_Action();
    EXPECT_TRUE(Shown("message").empty()) << Shown("message").front();
    EXPECT_TRUE(ProbeFile(Scratch() / name).ok);
    made.insert(made.end() - 1, name);
    EXPECT_EQ(Entries(Scratch().path()), made);
  }
  DialogScript::Reset();
  const std::string chosen = Scratch() / std::string(252, 'c');
  DialogScript::Queue(DialogAnswer::ChoosePath(chosen));
  DialogScript::Queue(DialogAnswer::Ok());
  Window().BevelButton11_Action();
  EXPECT_EQ(Shown("message"), std::vector<std::string>{"L'exportation a échoué : le film « " + chosen +
                                                       ".MOV » n'a pas pu être écrit : son nom est trop long pour ce "
                                                       "disque."});
  EXPECT_TRUE(Shown("window").empty()) << "nothing encoded";
  EXPECT_EQ(Entries(Scratch().path()), made);
  EXPECT_TRUE(TemporaryMoviesGone());
  ExpectWindowRestored();
}

}  // namespace
