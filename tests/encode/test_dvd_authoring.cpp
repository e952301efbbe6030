// The "DVD-Vidéo" tab's run with the real ffmpeg, dvdauthor and genisoimage: the DVD folder
// and its image, and an existing folder that only a complete run replaces.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "EncodeFixtures.h"
#include "encode/Dvd.h"
#include "encode/EncodeRun.h"
#include "framework/core/ReservedName.h"
#include "framework/core/StandardFolders.h"
#include "support/ChildProcess.h"
#include "support/KilledRun.h"
#include "support/UserDisks.h"
#include "support/SwapWatcher.h"
#include "framework/ui/ProgressBar.h"

namespace {

using enctest::ProbeFile;
using enctest::WatchToTheEnd;
using fw::DialogAnswer;
using fw::DialogScript;

TEST(DvdPieces, RenderSizeControlFileAndVolumeName) {
  struct Size {
    int row;
    bool pal;
    int w, h;
  };
  // Drawn for the shape the disc is shown in, and stored at the disc's 720-wide frame, which the
  // encoder writes as it gets it.
  for (const Size& s : {Size{0, true, 768, 576}, Size{0, false, 640, 480}, Size{1, true, 1024, 576},
                        Size{1, false, 854, 480}, Size{-1, true, 0, 0}}) {
    const encode::RenderSizes f = encode::DvdRenderSize(s.row, s.pal);
    EXPECT_EQ(f.drawn.width, s.w) << s.row << s.pal;
    EXPECT_EQ(f.drawn.height, s.h) << s.row << s.pal;
    EXPECT_EQ(f.stored.width, s.w > 0 ? 720 : 0) << s.row << s.pal;
    EXPECT_EQ(f.stored.height, s.h) << s.row << s.pal;
  }
  EXPECT_EQ(encode::DvdAuthorXml("/home/u/Films & \"photos\" <2009>/dvd_video/temp/movietemp.mpg"),
            "<dvdauthor>\n<vmgm />\n<titleset>\n<titles>\n<pgc>\n"
            "<vob file=\"/home/u/Films &amp; &quot;photos&quot; &lt;2009&gt;/dvd_video/temp/movietemp.mpg\" />\n"
            "<post>\njump chapter 1;\n</post>\n</pgc>\n</titles>\n</titleset>\n</dvdauthor>\n");
  EXPECT_EQ(encode::IsoVolumeName(""), "Maravel");
  EXPECT_EQ(encode::IsoVolumeName("Vacances 2009"), "Vacances 2009");
  EXPECT_EQ(encode::IsoVolumeName("123456789012345678901234567890123"), "12345678901234567890123456789012");
  // 32 bytes at most, never half an "é" (two bytes each).
  EXPECT_EQ(encode::IsoVolumeName("a" + std::string(20, 'x') + "éééééé"), "a" + std::string(20, 'x') + "ééééé");
}

// A DVD-Video folder is complete with its VIDEO_TS.IFO and one title set's IFO and VOB.
TEST(DvdPieces, ACompleteDvdVideoFolder) {
  const struct {
    std::vector<std::string> files;  // in VIDEO_TS; a name ending in "/" is an empty one
    bool complete;
  } cases[] = {
      {{}, false},
      {{"VIDEO_TS.IFO"}, false},
      {{"VIDEO_TS.IFO", "VTS_01_0.IFO"}, false},
      {{"VIDEO_TS.IFO", "VTS_01_0.IFO", "VTS_02_1.VOB"}, false},
      {{"VIDEO_TS.IFO/", "VTS_01_0.IFO", "VTS_01_1.VOB"}, false},
      {{"VIDEO_TS.IFO", "VTS_01_0.IFO", "VTS_01_1.VOB/"}, false},
      {{"VIDEO_TS.IFO", "VTS_01_0.IFO", "VTS_01_1.VOB"}, true},
      {{"VIDEO_TS.IFO", "VTS_07_0.IFO", "VTS_07_1.VOB"}, true},
  };
  for (const auto& c : cases) {
    movietest::ScratchDir dir;
    std::filesystem::create_directories(dir / "VIDEO_TS");
    for (const std::string& f : c.files) {
      const bool empty = f.back() == '/';
      testmw::WriteFile(dir / ("VIDEO_TS/" + (empty ? f.substr(0, f.size() - 1) : f)), empty ? "" : "x");
    }
    EXPECT_EQ(encode::DvdVideoComplete(dir.path()), c.complete) << fw::Join(c.files, " ");
  }
  EXPECT_FALSE(encode::DvdVideoComplete("/nulle/part"));
}

class DvdTest : public enctest::EncodeTest {
 protected:
  void SetUp() override {
    EncodeTest::SetUp();
    if (!std::filesystem::exists("/usr/bin/dvdauthor")) GTEST_SKIP() << "no dvdauthor installed";
    Popup("ARDVD").SetListIndex(1);
    Popup("BitrateVideoDVD").SetListIndex(0);
    Popup("CodecaudioDVD").SetListIndex(0);
    Popup("BitrateaudioDVD").SetListIndex(0);
    Check("Make_ISO").SetValue(false);
    Field("ISO_Name").SetText("Maravel");
  }
  std::string Target() { return Scratch() / "dvd_video"; }
  // A "dvd_video" the user made earlier.
  void OldDvd() {
    std::filesystem::create_directories(Target() + "/VIDEO_TS");
    testmw::WriteFile(Target() + "/ancien.txt", "à garder");
  }
  void ExpectOldDvdKept() {
    EXPECT_EQ(testmw::ReadFile(Target() + "/ancien.txt"), "à garder");
    EXPECT_EQ(Entries(Target()), (std::vector<std::string>{"VIDEO_TS", "ancien.txt"}));
    EXPECT_EQ(Entries(Scratch().path()), (std::vector<std::string>{"dvd_video", "son.wav"}));
    EXPECT_TRUE(TemporaryMoviesGone());
    EXPECT_FALSE(Bar().Visible());
  }
  // Over an old DVD, a run whose `tool` is a stand-in running `body` (the other tools are the
  // real ones), answered as far as its message.
  void RunWithStandIn(const std::string& tool, const std::string& body, bool iso) {
    DialogScript::Reset();
    std::filesystem::remove_all(Target());
    OldDvd();
    for (const char* name : {"ffmpeg", "dvdauthor", "mkisofs"}) std::filesystem::remove(Root() + "/bin/" + name);
    FakeTool(tool, body);
    Check("Make_ISO").SetValue(iso);
    DialogScript::Queue(DialogAnswer::ChoosePath(Scratch().path()));
    DialogScript::Queue(DialogAnswer::Ok());
    DialogScript::Queue(WatchToTheEnd());
    DialogScript::Queue(DialogAnswer::Ok());
    Window().BevelButton10_Action();
  }
  static std::string IsoListing(const std::string& image) {
    fw::Shell shell;
    if (!shell.Execute("isoinfo", {"-l", "-i", image}) || shell.ErrorCode() != 0) return "";
    return shell.Result();
  }
  static std::string IsoVolume(const std::string& image) {
    fw::Shell shell;
    if (!shell.Execute("isoinfo", {"-d", "-i", image}) || shell.ErrorCode() != 0) return "";
    for (const std::string& line : fw::Split(shell.Result(), "\n"))
      if (line.rfind("Volume id: ", 0) == 0) return line.substr(11);
    return "";
  }
};

TEST_F(DvdTest, APalDvdWithItsIsoImage) {
  Slideshow();
  Check("Make_ISO").SetValue(true);
  Field("ISO_Name").SetText("Vacances 2009 à la montagne, été");
  DialogScript::Queue(DialogAnswer::ChoosePath(Scratch().path()));
  int barMaximum = 0, barValue = -1;
  bool barShown = false;
  DialogScript::Queue(DialogAnswer::InWindow([&](fw::Window& w) {
    barMaximum = Bar().Maximum();
    barValue = Bar().Value();
    barShown = Bar().Visible();
    WatchToTheEnd().window(w);
  }));
  Window().BevelButton10_Action();

  EXPECT_TRUE(Shown("message").empty()) << Shown("message").front();
  EXPECT_EQ(Shown("window"), std::vector<std::string>{"DVD-Vidéo"});
  EXPECT_EQ(Shown("folder"), std::vector<std::string>{""});
  EXPECT_TRUE(barShown) << "the stages show on the bar";
  EXPECT_EQ(barMaximum, 5);
  EXPECT_EQ(barValue, 1);

  EXPECT_EQ(Entries(Scratch().path()), (std::vector<std::string>{"dvd_video", "son.wav"}));
  EXPECT_EQ(Entries(Target()), (std::vector<std::string>{"AUDIO_TS", "VIDEO_TS", "image.iso"}));
  const auto titles = Entries(Target() + "/VIDEO_TS");
  EXPECT_EQ(titles, (std::vector<std::string>{"VIDEO_TS.BUP", "VIDEO_TS.IFO", "VTS_01_0.BUP", "VTS_01_0.IFO",
                                              "VTS_01_1.VOB"}));
  const enctest::Probe vob = ProbeFile(Target() + "/VIDEO_TS/VTS_01_1.VOB");
  EXPECT_EQ(vob.codec, "mpeg2video");
  EXPECT_EQ(vob.width, 720);
  EXPECT_EQ(vob.height, 576);
  EXPECT_EQ(vob.audioCodec, "ac3");

  const std::string listing = IsoListing(Target() + "/image.iso");
  EXPECT_NE(listing.find("VIDEO_TS"), std::string::npos) << listing;
  EXPECT_NE(listing.find("VTS_01_1.VOB"), std::string::npos);
  EXPECT_EQ(listing.find("IMAGE.ISO"), std::string::npos) << "the image does not hold itself";
  EXPECT_EQ(IsoVolume(Target() + "/image.iso"), "Vacances 2009 à la montagne, é") << "cut to 32 bytes";

  EXPECT_TRUE(TemporaryMoviesGone());
  EXPECT_FALSE(Bar().Visible());
  const std::string log = Log();
  EXPECT_NE(log.find("Create_dvd()="), std::string::npos);
  EXPECT_NE(log.find(" -target pal-dvd -aspect 16:9 -acodec ac3 \""), std::string::npos);
  // Every tool as it really ran: ffmpeg after the line above, then dvdauthor and mkisofs.
  // The paths reach the tools through the descriptors the run holds; the log tells where they lead.
  const std::string work = Scratch() / "dvd_video (en cours)/dvd_video";
  for (const std::string& run :
       {std::string(" :: Commande lancée = /usr/bin/ffmpeg "),
        " :: Commande lancée = " + fw::Shell::CommandLine("/usr/bin/dvdauthor", {"-o", work, "-x", work + "/dvd.xml"},
                                                        {{"VIDEO_FORMAT", "PAL"}}) + "\n",
        " :: Commande lancée = " +
            fw::Shell::CommandLine("/usr/bin/mkisofs", {"-dvd-video", "-publisher", "Maravel", "-V",
                                                        "Vacances 2009 à la montagne, é", "-o",
                                                        Scratch() / "dvd_video (image en cours)/contenu/image.iso", work}) + "\n",
        std::string(" :: Commande terminée, code 0 = /usr/bin/dvdauthor\n"),
        std::string(" :: Commande terminée, code 0 = /usr/bin/mkisofs\n")})
    EXPECT_NE(log.find(run), std::string::npos) << run << "\n" << log;
  ExpectWindowRestored();
}

TEST_F(DvdTest, AnNtscDvdWithoutImageReplacesTheOldOneOnceComplete) {
  Slideshow();
  OldDvd();
  Popup("PopupMenu6").SetListIndex(1);
  Popup("ARDVD").SetListIndex(0);
  Popup("CodecaudioDVD").SetListIndex(1);
  Popup("BitrateaudioDVD").SetListIndex(3);
  Popup("BitrateVideoDVD").SetListIndex(2);
  DialogScript::Queue(DialogAnswer::ChoosePath(Scratch().path()));
  DialogScript::Queue(DialogAnswer::Ok());
  DialogScript::Queue(WatchToTheEnd());
  Window().BevelButton10_Action();

  ASSERT_EQ(Shown("question").size(), 1u);
  EXPECT_EQ(Shown("question")[0], "Le dossier de destination existe !\nIl va être supprimé.\nVoulez-vous continuer ?");
  EXPECT_TRUE(Shown("message").empty()) << Shown("message").front();
  EXPECT_EQ(Entries(Target()), (std::vector<std::string>{"AUDIO_TS", "VIDEO_TS"}));
  EXPECT_EQ(Entries(Scratch().path()), (std::vector<std::string>{"dvd_video", "son.wav"}));
  const enctest::Probe vob = ProbeFile(Target() + "/VIDEO_TS/VTS_01_1.VOB");
  EXPECT_EQ(vob.width, 720);
  EXPECT_EQ(vob.height, 480);
  EXPECT_EQ(vob.rate, "30000/1001");
  EXPECT_EQ(vob.audioCodec, "mp2");
  EXPECT_NE(Log().find(" -target ntsc-dvd -aspect 4:3 -acodec mp2 -ab 192kb -b 5500kb \""), std::string::npos);
}

// What a killed run left beside the DVD folder (its work folder, the image it was making) goes
// with the next run; what a run of another instance holds there stays, and so do the user's
// folders, whatever their names: those of a run's work folders included.
TEST_F(DvdTest, TheNextRunRemovesWhatAKilledRunLeft) {
  Slideshow();
  OldDvd();
  const std::string work = testkilled::Leftover(Scratch().path(), true, {"dvd_video (en cours)"});
  const std::string image = testkilled::Leftover(Scratch().path(), true, {"dvd_video (image en cours 2)"});
  ASSERT_EQ(work, Scratch() / "dvd_video (en cours)");
  ASSERT_EQ(image, Scratch() / "dvd_video (image en cours 2)");
  fw::ReservedName live = fw::ReservedName::MakeNamed(Scratch().path(), fw::ReservedName::Kind::Folder,
                                                      {"dvd_video (en cours 3)"});
  ASSERT_TRUE(live);
  const std::vector<std::string> users = {"dvd_video (en cours) copie", "dvd_video (ancien)", "dvd_video (en cours 4)",
                                          "dvd_video (image en cours 3)"};
  for (const std::string& name : users) {
    std::filesystem::create_directories(Scratch() / (name + "/temp"));
    testmw::WriteFile(Scratch() / (name + "/temp/photo.jpg"), "à garder");
  }
  DialogScript::Queue(DialogAnswer::ChoosePath(Scratch().path()));
  DialogScript::Queue(DialogAnswer::Ok());  // the old DVD goes
  DialogScript::Queue(WatchToTheEnd());
  Window().BevelButton10_Action();

  EXPECT_TRUE(Shown("message").empty()) << Shown("message").front();
  EXPECT_TRUE(encode::DvdVideoComplete(Target()));
  EXPECT_FALSE(std::filesystem::exists(Target() + "/ancien.txt"));
  EXPECT_EQ(Entries(Scratch().path()),
            (std::vector<std::string>{"dvd_video", "dvd_video (ancien)", "dvd_video (en cours 3)", "dvd_video (en cours 4)",
                                      "dvd_video (en cours) copie", "dvd_video (image en cours 3)", "son.wav"}));
  for (const std::string& name : users)
    EXPECT_EQ(testmw::ReadFile(Scratch() / (name + "/temp/photo.jpg")), "à garder") << name;
}

// Another run finished a DVD into the same folder while this one was running: it is asked about
// before it is replaced, as an old one is; Annuler keeps it.
TEST_F(DvdTest, ADvdFolderThatAppearedDuringTheRunIsAskedAbout) {
  Slideshow();
  FakeTool("dvdauthor", "mkdir -p '" + Target() + "/VIDEO_TS' && echo autre > '" + Target() +
                            "/autre.txt'\nexec /usr/bin/dvdauthor \"$@\"");
  for (const bool replace : {false, true}) {
    SCOPED_TRACE(replace);
    DialogScript::Reset();
    std::filesystem::remove_all(Target());
    DialogScript::Queue(DialogAnswer::ChoosePath(Scratch().path()));
    DialogScript::Queue(WatchToTheEnd());
    DialogScript::Queue(replace ? DialogAnswer::Ok() : DialogAnswer::Cancel());
    Window().BevelButton10_Action();
    ASSERT_EQ(Shown("question").size(), 1u) << "asked at the end only: there was none at the start";
    EXPECT_EQ(Shown("question")[0], "Le dossier de destination existe !\nIl va être supprimé.\nVoulez-vous continuer ?");
    EXPECT_TRUE(Shown("message").empty()) << Shown("message").front();
    if (replace) {
      EXPECT_TRUE(encode::DvdVideoComplete(Target()));
      EXPECT_FALSE(std::filesystem::exists(Target() + "/autre.txt"));
    } else {
      EXPECT_EQ(testmw::ReadFile(Target() + "/autre.txt"), "autre\n");
    }
    EXPECT_EQ(Entries(Scratch().path()), (std::vector<std::string>{"dvd_video", "son.wav"}));
    EXPECT_TRUE(TemporaryMoviesGone());
  }
}

// A "dvd_video" that is a link (to a folder of the user's) or a file is replaced, by itself, with
// or without a file system that swaps two names in one step; what the link leads to stays.
TEST_F(DvdTest, ALinkOrAFileNamedDvdVideoIsReplacedByItself) {
  Slideshow();
  std::filesystem::create_directories(Scratch() / "mes DVD/VIDEO_TS");
  testmw::WriteFile(Scratch() / "mes DVD/VIDEO_TS/VIDEO_TS.IFO", "à garder");
  for (const bool swap : {true, false}) {
    for (const bool link : {true, false}) {
      SCOPED_TRACE(std::string(swap ? "échange" : "sans échange") + (link ? ", lien" : ", fichier"));
      DialogScript::Reset();
      std::filesystem::remove_all(Target());
      if (link) std::filesystem::create_directory_symlink(Scratch() / "mes DVD", Target());
      else testmw::WriteFile(Target(), "un fichier");
      fw::SimulateNoSwap(!swap);
      DialogScript::Queue(DialogAnswer::ChoosePath(Scratch().path()));
      DialogScript::Queue(DialogAnswer::Ok());
      DialogScript::Queue(WatchToTheEnd());
      Window().BevelButton10_Action();
      fw::SimulateNoSwap(false);
      EXPECT_TRUE(Shown("message").empty()) << Shown("message").front();
      EXPECT_FALSE(std::filesystem::is_symlink(Target()));
      EXPECT_TRUE(encode::DvdVideoComplete(Target()));
      EXPECT_EQ(testmw::ReadFile(Scratch() / "mes DVD/VIDEO_TS/VIDEO_TS.IFO"), "à garder");
      EXPECT_EQ(Entries(Scratch().path()), (std::vector<std::string>{"dvd_video", "mes DVD", "son.wav"}));
    }
  }
}

// Someone who may rename entries of a shared folder puts a link to a folder of the user's in the
// place of the run's work folder as soon as it appears: the tools write where the run holds its
// folder, nothing of the user's folder is removed or written, and the new DVD is in place.
TEST_F(DvdTest, AWorkFolderSwappedForALinkLeavesTheUsersFolderAlone) {
  Slideshow();
  movietest::ScratchDir mine;
  std::filesystem::create_directories(mine / "temp");
  std::filesystem::create_directories(mine / "docs");
  testmw::WriteFile(mine / "temp/brouillon.txt", "brouillon");
  testmw::WriteFile(mine / "docs/lettre.txt", "lettre");
  ::chmod(Scratch().path().c_str(), 02775);
  Check("Make_ISO").SetValue(true);
  testswap::SwapWatcher watcher(Scratch().path(), [](std::string_view name) { return name.rfind("dvd_video (", 0) == 0; },
                                mine.path());
  ASSERT_TRUE(watcher.Watching());
  DialogScript::Queue(DialogAnswer::ChoosePath(Scratch().path()));
  DialogScript::Queue(WatchToTheEnd());
  Window().BevelButton10_Action();
  EXPECT_TRUE(Shown("message").empty()) << Shown("message").front();
  EXPECT_EQ(Entries(mine.path()), (std::vector<std::string>{"docs", "temp"}));
  EXPECT_EQ(testmw::ReadFile(mine / "temp/brouillon.txt"), "brouillon");
  EXPECT_EQ(testmw::ReadFile(mine / "docs/lettre.txt"), "lettre");
  EXPECT_FALSE(std::filesystem::is_symlink(Target()));
  EXPECT_TRUE(encode::DvdVideoComplete(Target()));
  EXPECT_TRUE(std::filesystem::exists(Target() + "/image.iso"));
  EXPECT_EQ(watcher.Swaps(), 2) << "the work folder and the image's";
}

TEST_F(DvdTest, CancelOnTheQuestionLeavesTheOldDvd) {
  Slideshow();
  OldDvd();
  DialogScript::Queue(DialogAnswer::ChoosePath(Scratch().path()));
  DialogScript::Queue(DialogAnswer::Cancel());
  Window().BevelButton10_Action();
  EXPECT_TRUE(Shown("window").empty()) << "nothing rendered or encoded";
  ExpectOldDvdKept();

  // A cancelled folder dialog, an empty list: nothing either.
  DialogScript::Queue(DialogAnswer::Cancel());
  Window().BevelButton10_Action();
  Photos().DeleteAllRows();
  Window().BevelButton10_Action();
  EXPECT_EQ(Shown("folder").size(), 2u);
  ExpectOldDvdKept();
}

TEST_F(DvdTest, AFailingDvdauthorKeepsTheOldDvd) {
  Slideshow();
  OldDvd();
  const std::string stub = Root() + "/bin/dvdauthor";
  testmw::WriteFile(stub, "#!/bin/sh\necho 'ERR:  no video format specified for VMGM' >&2\nexit 1\n");
  chmod(stub.c_str(), 0755);
  Check("Make_ISO").SetValue(true);
  DialogScript::Queue(DialogAnswer::ChoosePath(Scratch().path()));
  DialogScript::Queue(DialogAnswer::Ok());
  DialogScript::Queue(WatchToTheEnd());
  DialogScript::Queue(DialogAnswer::Ok());
  Window().BevelButton10_Action();
  EXPECT_EQ(Shown("message"),
            std::vector<std::string>{"La création du DVD a échoué : dvdauthor s'est arrêté avec le code 1.\n\n"
                                     "Dernières lignes de dvdauthor :\nERR:  no video format specified for VMGM"});
  ExpectOldDvdKept();
}

// A tool run to its end (dvdauthor, mkisofs) that floods its standard error: the message
// shows its last lines, each cut, and the log gets the end of it, no more.
TEST_F(DvdTest, ADvdauthorThatFloodsItsOutput) {
  Slideshow();
  const std::string stub = Root() + "/bin/dvdauthor";
  testmw::WriteFile(stub,
                    "#!/bin/sh\n/usr/bin/yes 'WARN: skipping sector, waiting for first VOBU...' | /usr/bin/head -c 30000000 >&2\necho >&2\n"
                    "/usr/bin/head -c 2000000 /dev/zero | /usr/bin/tr '\\0' y >&2\necho >&2\necho 'ERR:  cannot open VOB' >&2\nexit 2\n");
  chmod(stub.c_str(), 0755);
  DialogScript::Queue(DialogAnswer::ChoosePath(Scratch().path()));
  DialogScript::Queue(WatchToTheEnd());
  DialogScript::Queue(DialogAnswer::Ok());
  Window().BevelButton10_Action();
  const auto messages = Shown("message");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind("La création du DVD a échoué : dvdauthor s'est arrêté avec le code 2.\n\n"
                              "Dernières lignes de dvdauthor :\n", 0),
            0u);
  EXPECT_NE(messages[0].find(std::string(fw::Shell::kLineBytes, 'y') + "…\nERR:  cannot open VOB"), std::string::npos)
      << messages[0];
  EXPECT_LT(messages[0].size(), 8u * 1024);
  const std::string log = Root() + "/config/Maraveldbg.txt";
  EXPECT_LE(std::filesystem::file_size(log), 1u << 20) << "the output logged is what was kept";
  EXPECT_NE(testmw::ReadFile(log).find("ERR:  cannot open VOB"), std::string::npos);
  EXPECT_EQ(Entries(Scratch().path()), std::vector<std::string>{"son.wav"});
}

TEST_F(DvdTest, EscapeDuringTheEncodeKeepsTheOldDvd) {
  Slideshow(100);
  OldDvd();
  // The encode runs at the pace of real time, so that Escape comes while it runs.
  const std::string stub = Root() + "/bin/ffmpeg";
  testmw::WriteFile(stub, "#!/bin/sh\nexec /usr/bin/ffmpeg -re \"$@\"\n");
  chmod(stub.c_str(), 0755);
  DialogScript::Queue(DialogAnswer::ChoosePath(Scratch().path()));
  DialogScript::Queue(DialogAnswer::Ok());
  DialogScript::Queue(enctest::EscapeAfter(500));
  DialogScript::Queue(DialogAnswer::Ok());
  Window().BevelButton10_Action();
  EXPECT_EQ(Shown("message"), std::vector<std::string>{"La création du DVD a été interrompue."});
  ExpectOldDvdKept();
}

TEST_F(DvdTest, MissingToolsAreReportedBeforeAnythingIsRendered) {
  Slideshow();
  Check("Make_ISO").SetValue(true);
  setenv("PATH", (Root() + "/bin").c_str(), 1);
  const std::string ffmpeg = Root() + "/bin/ffmpeg";
  testmw::WriteFile(ffmpeg, "#!/bin/sh\nexit 0\n");
  chmod(ffmpeg.c_str(), 0755);
  DialogScript::Queue(DialogAnswer::ChoosePath(Scratch().path()));
  DialogScript::Queue(DialogAnswer::Ok());
  Window().BevelButton10_Action();
  EXPECT_EQ(Shown("message"), std::vector<std::string>{encode::MissingToolMessage("dvdauthor")});
  EXPECT_TRUE(Shown("window").empty());
  EXPECT_EQ(Entries(Scratch().path()), std::vector<std::string>{"son.wav"});
}

// A tool may end with status 0 and not make what it was run for: the old DVD is then kept
// and the user told which tool and what is missing.
TEST_F(DvdTest, AToolThatSucceedsWithoutItsResultKeepsTheOldDvd) {
  Slideshow();
  // The file after -o, or the last argument.
  const std::string outputOfO = "while [ $# -gt 1 ]; do if [ \"$1\" = -o ]; then out=$2; fi; shift; done; ";
  const struct {
    const char* tool;
    std::string body;
    bool iso;
    std::string message;
  } cases[] = {
      {"ffmpeg", "exit 0", false,
       "La création du DVD a échoué : ffmpeg s'est terminé sans erreur, mais il n'a écrit aucun fichier."},
      {"dvdauthor", "echo 'INFO: dvdauthor'; exit 0", false,
       "La création du DVD a échoué : dvdauthor s'est terminé sans erreur, mais le dossier VIDEO_TS qu'il a écrit "
       "n'est pas complet (VIDEO_TS.IFO ou titre manquant).\n\nDernières lignes de dvdauthor :\nINFO: dvdauthor"},
      {"dvdauthor", outputOfO + "mkdir -p \"$out/VIDEO_TS\"; echo x > \"$out/VIDEO_TS/VIDEO_TS.IFO\"; exit 0", false,
       "La création du DVD a échoué : dvdauthor s'est terminé sans erreur, mais le dossier VIDEO_TS qu'il a écrit "
       "n'est pas complet (VIDEO_TS.IFO ou titre manquant)."},
      {"mkisofs", "exit 0", true,
       "La création du DVD a échoué : mkisofs s'est terminé sans erreur, mais il n'a pas écrit d'image ISO."},
      {"mkisofs", outputOfO + ": > \"$out\"; exit 0", true,
       "La création du DVD a échoué : mkisofs s'est terminé sans erreur, mais l'image ISO qu'il a écrite est vide."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    RunWithStandIn(c.tool, c.body, c.iso);
    EXPECT_EQ(Shown("message"), std::vector<std::string>{c.message});
    ExpectOldDvdKept();
  }
}

// A tool still running at the time limit is stopped, and said to have taken too long.
TEST_F(DvdTest, AToolStoppedAtTheTimeLimitIsSaidToHaveTakenTooLong) {
  Slideshow();
  OldDvd();
  FakeTool("dvdauthor", "echo 'INFO: dvdauthor attend'; exec sleep 60");
  encode::SetToolTimeLimit(1000);
  DialogScript::Queue(DialogAnswer::ChoosePath(Scratch().path()));
  DialogScript::Queue(DialogAnswer::Ok());
  DialogScript::Queue(WatchToTheEnd());
  DialogScript::Queue(DialogAnswer::Ok());
  Window().BevelButton10_Action();
  encode::SetToolTimeLimit(0);
  EXPECT_EQ(Shown("message"),
            std::vector<std::string>{"La création du DVD a échoué : dvdauthor a pris trop de temps : il a été arrêté "
                                     "au bout de 1 seconde.\n\nDernières lignes de dvdauthor :\nINFO: dvdauthor attend"});
  ExpectOldDvdKept();
}

// Without an aspect ratio the DVD has no size: the message says so, and points to the tab's
// own control (it has no size fields).
TEST_F(DvdTest, NoAspectRatioIsSaidForWhatItIs) {
  Slideshow();
  OldDvd();
  Popup("ARDVD").SetListIndex(-1);
  DialogScript::Queue(DialogAnswer::ChoosePath(Scratch().path()));
  DialogScript::Queue(DialogAnswer::Ok());
  DialogScript::Queue(DialogAnswer::Ok());
  Window().BevelButton10_Action();
  EXPECT_EQ(Shown("message"),
            std::vector<std::string>{"La création du DVD est impossible : aucun format d'image n'est choisi. Choisissez "
                                     "4:3 ou 16:9 dans « Aspect Ratio » de l'onglet DVD-Vidéo."});
  EXPECT_TRUE(Shown("window").empty());
  ExpectOldDvdKept();
}

// A tool that could not write says why in its own words: the user reads that cause for the DVD
// as a whole, whichever tool met it, and the old DVD stays.
TEST_F(DvdTest, AToolThatCouldNotWriteIsSaidWithTheCause) {
  Slideshow();
  const std::string written = "La création du DVD a échoué : le DVD « " + Target() + " » n'a pas pu être écrit : ";
  const std::string kept = ".\n\nLe dossier qui portait déjà ce nom est resté tel quel.";
  const struct {
    const char* tool;
    const char* said;
    bool iso;
    std::string message;
  } cases[] = {
      {"ffmpeg", "av_interleaved_write_frame(): No space left on device", false, written + "le disque est plein" + kept},
      {"dvdauthor", "ERR:  Cannot write VTS_01_1.VOB: File too large", false,
       written + "le fichier dépasse la taille permise sur ce disque" + kept},
      {"mkisofs", "genisoimage: No space left on device. cannot fwrite 32768*1", true, written + "le disque est plein" + kept},
      {"ffmpeg", "Cannot allocate memory", false, "La création du DVD a échoué : la mémoire a manqué à ffmpeg."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tool);
    RunWithStandIn(c.tool, std::string("echo '") + c.said + "' >&2; exit 1", c.iso);
    EXPECT_EQ(Shown("message"), std::vector<std::string>{c.message});
    ExpectOldDvdKept();
  }
}

// A destination the run cannot make its folder in says which folder and why: a disk mounted
// read-only (which stops the administrator too), else, where no disk can be mounted, a folder
// closed to the user. Nothing is rendered first.
TEST_F(DvdTest, AFolderThatCannotBeMadeIsSaidWithTheCause) {
  Slideshow();
  const std::string folder = Scratch() / "lecture seule";
  testdisk::ReadOnlyDisk disk(folder);
  if (!disk.Mounted()) {
    if (::geteuid() == 0) GTEST_SKIP() << "no read-only disk could be mounted, and no folder stops the administrator";
    std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  }
  DialogScript::Queue(DialogAnswer::ChoosePath(folder));
  DialogScript::Queue(DialogAnswer::Ok());
  Window().BevelButton10_Action();
  EXPECT_EQ(Shown("message"),
            std::vector<std::string>{"La création du DVD a échoué : le dossier « " + folder +
                                     "/dvd_video (en cours) » n'a pas pu être créé : " +
                                     (disk.Mounted() ? "le disque est en lecture seule."
                                                     : "vous n'avez pas le droit d'écrire dans ce dossier.")});
  EXPECT_TRUE(Shown("window").empty());
  EXPECT_TRUE(TemporaryMoviesGone());
  if (!disk.Mounted()) std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
}

// The key the DVD is written on is pulled out while ffmpeg writes: ffmpeg says no more than an
// input/output error, the key, asked afterwards, tells that it is gone.
TEST_F(DvdTest, AKeyPulledOutDuringTheRunIsSaid) {
  Slideshow();
  const std::string folder = Scratch() / "cle";
  testdisk::NtfsKey key(folder);
  if (!key.Mounted()) GTEST_SKIP() << "no NTFS key without ntfs-3g and the administrator's rights";
  FakeTool("ffmpeg", "kill -9 " + std::to_string(key.Pid()) +
                         "\necho 'av_interleaved_write_frame(): Input/output error' >&2\nexit 1");
  DialogScript::Queue(DialogAnswer::ChoosePath(folder));
  DialogScript::Queue(WatchToTheEnd());
  DialogScript::Queue(DialogAnswer::Ok());
  Window().BevelButton10_Action();
  EXPECT_EQ(Shown("message"), std::vector<std::string>{"La création du DVD a échoué : le DVD « " + folder +
                                                       "/dvd_video » n'a pas pu être écrit : le disque n'est plus "
                                                       "accessible."});
  EXPECT_TRUE(TemporaryMoviesGone());
  EXPECT_FALSE(Bar().Visible());
}

// A DVD over one that lies in the lower layer of fuse-overlayfs, which cannot move that folder
// (EXDEV): the old DVD stays, the new one is kept beside it, the cause and what the user can do
// are said; done as said, the new DVD takes its place.
TEST_F(DvdTest, ADvdOverOneTheDiskCannotMoveIsKeptBesideIt) {
  Slideshow();
  testdisk::FuseOverlayView overlay(Scratch() / "couches", [](const std::string& lower, const std::string&) {
    std::filesystem::create_directories(lower + "/dvd_video/VIDEO_TS");
    testmw::WriteFile(lower + "/dvd_video/ancien.txt", "à garder");
  });
  if (!overlay.Mounted()) GTEST_SKIP() << overlay.Why();
  const std::string target = overlay / "dvd_video";
  const std::string made = overlay / "dvd_video (en cours)";
  DialogScript::Queue(DialogAnswer::ChoosePath(overlay.Folder()));
  DialogScript::Queue(DialogAnswer::Ok());
  DialogScript::Queue(WatchToTheEnd());
  DialogScript::Queue(DialogAnswer::Ok());
  Window().BevelButton10_Action();

  EXPECT_EQ(Shown("message"),
            std::vector<std::string>{"La création du DVD a échoué : « " + target +
                                     " » n'a pas pu être remplacé : le disque ne permet pas de déplacer ce dossier à "
                                     "cet endroit.\n\nLe nouveau DVD est resté dans « " + made +
                                     "/dvd_video ». Vous pouvez supprimer l'ancien, puis mettre le nouveau à sa "
                                     "place."});
  EXPECT_EQ(testmw::ReadFile(target + "/ancien.txt"), "à garder");
  EXPECT_EQ(Entries(target), (std::vector<std::string>{"VIDEO_TS", "ancien.txt"}));
  EXPECT_EQ(Entries(overlay.Folder()), (std::vector<std::string>{"dvd_video", "dvd_video (en cours)"}));
  EXPECT_TRUE(encode::DvdVideoComplete(made + "/dvd_video"));
  EXPECT_TRUE(TemporaryMoviesGone());
  ASSERT_TRUE(fw::RemoveTree(target));
  std::filesystem::rename(made + "/dvd_video", target);
  EXPECT_TRUE(encode::DvdVideoComplete(target));
}

}  // namespace

namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Another instance of the program, run by the test below: makes a DVD over the one in
// MARAVEL_TEST_DVD_IN, with the settings folder MARAVEL_TEST_SHARED_CONFIG, the two names never
// swapped in one step, and is killed at the step MARAVEL_TEST_KILL_STEP of its holder whose name
// begins with MARAVEL_TEST_KILL_HOLDER.
class DvdInstance : public DvdTest {};

TEST_F(DvdInstance, DISABLED_ReplacesTheDvdUntilKilled) {
  const std::string in = Env("MARAVEL_TEST_DVD_IN");
  const std::string step = Env("MARAVEL_TEST_KILL_STEP");
  const std::string holder = Env("MARAVEL_TEST_KILL_HOLDER");
  if (in.empty() || step.empty()) GTEST_SKIP() << "run by the tests of killed runs only";
  // A killed instance cannot remove its own folders: the test does.
  testmw::WriteFile(Env("MARAVEL_TEST_FOLDERS"), Root() + "\n" + Scratch().path() + "\n");
  setenv("XDG_CONFIG_HOME", Env("MARAVEL_TEST_SHARED_CONFIG").c_str(), 1);
  // Its temporary folder is recorded with the rest, for the next start to remove.
  fw::RemoveRunTemporaryFolder();
  Slideshow();
  fw::SimulateNoSwap(true);
  fw::SimulateAtStep([=](const std::string& s, const std::string& h) {
    if (s == step && h.rfind(holder, 0) == 0) ::raise(SIGKILL);
  });
  DialogScript::Queue(DialogAnswer::ChoosePath(in));
  DialogScript::Queue(DialogAnswer::Ok());
  DialogScript::Queue(WatchToTheEnd());
  Window().BevelButton10_Action();
  ADD_FAILURE() << "not killed";
}

// A second DVD over the first, the run killed as the old one is moved aside or as the new one
// takes its place, on the user's disk and on an exFAT key (away at a first next start): after
// the next start with the key there, a DVD stands at dvd_video, the old one whole or the new
// one, and nothing else.
TEST_F(DvdTest, ARunKilledDuringTheReplacementLeavesADvd) {
  struct Kill {
    const char* step;
    const char* holder;
    bool newOne;
  };
  std::string skipped;
  for (const bool key : {false, true}) {
    movietest::ScratchDir place;
    std::unique_ptr<testdisk::FuseDisk> disk;
    std::string in = place.path();
    if (key) {
      disk = std::make_unique<testdisk::FuseDisk>(testdisk::FuseDisk::Kind::Exfat, place / "cle", "umask=000");
      if (!disk->Mounted()) {
        skipped = disk->Why();
        continue;
      }
      in = disk->Folder();
    }
    for (const Kill& kill : {Kill{"pris", ".maravel-", false}, Kill{"sorti", "dvd_video", true}}) {
      SCOPED_TRACE(std::string(key ? "exFAT, " : "") + kill.step);
      std::filesystem::remove_all(in + "/dvd_video");
      std::filesystem::create_directories(in + "/dvd_video/VIDEO_TS");
      testmw::WriteFile(in + "/dvd_video/ancien.txt", "à garder");
      testchild::TestChild child("DvdInstance.DISABLED_ReplacesTheDvdUntilKilled",
                                 {{"MARAVEL_TEST_DVD_IN", in},
                                  {"MARAVEL_TEST_SHARED_CONFIG", Env("XDG_CONFIG_HOME")},
                                  {"MARAVEL_TEST_KILL_STEP", kill.step},
                                  {"MARAVEL_TEST_KILL_HOLDER", kill.holder},
                                  {"MARAVEL_TEST_FOLDERS", Root() + "/dossiers"}});
      ASSERT_TRUE(child.Started());
      EXPECT_EQ(child.Wait(), -1) << "killed";
      for (const std::string& folder : fw::Split(testmw::ReadFile(Root() + "/dossiers"), "\n"))
        if (folder.rfind(fw::TemporaryFolder().NativePath() + "/maravel-", 0) == 0) std::filesystem::remove_all(folder);
      if (disk && !kill.newOne) {
        // The next start comes while the key is away, its mount point empty: nothing is made
        // there, and what the run left on the key waits for it.
        disk->Unmount();
        fw::RemoveLeftoversOfKilledRuns();
        EXPECT_TRUE(Entries(in).empty());
        ASSERT_TRUE(disk->MountAgain()) << disk->Why();
      }
      fw::RemoveLeftoversOfKilledRuns();
      EXPECT_EQ(Entries(in), std::vector<std::string>{"dvd_video"});
      if (kill.newOne) {
        EXPECT_TRUE(encode::DvdVideoComplete(in + "/dvd_video"));
        EXPECT_FALSE(std::filesystem::exists(in + "/dvd_video/ancien.txt"));
      } else {
        EXPECT_EQ(testmw::ReadFile(in + "/dvd_video/ancien.txt"), "à garder");
        EXPECT_EQ(Entries(in + "/dvd_video"), (std::vector<std::string>{"VIDEO_TS", "ancien.txt"}));
      }
    }
  }
  if (!skipped.empty()) std::printf("[  SKIPPED ] on a key: %s\n", skipped.c_str());
}

}  // namespace
