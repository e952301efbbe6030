// The "Exporter" tab's run against the real ffmpeg: every codec label in one and two passes, a
// profile, the files it leaves, and the runs that must stop (a failing ffmpeg, Escape, a
// missing ffmpeg, nothing ticked, no frame size).
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "EncodeFixtures.h"
#include "app/Module1.h"
#include "encode/EncodeRun.h"
#include "encode/FfmpegArguments.h"
#include "encode/SizeCheck.h"
#include "encode/Tools.h"
#include "framework/core/ReservedName.h"
#include "framework/core/StandardFolders.h"
#include "framework/movie/Movie.h"
#include "framework/ui/CheckBox.h"
#include "framework/ui/PopupMenu.h"
#include "persist/Project.h"
#include "support/UserDisks.h"

namespace {

using enctest::ProbeFile;
using enctest::WatchToTheEnd;
using fw::DialogAnswer;
using fw::DialogScript;

struct LabelExport {
  const char* label;
  const char* extension;
  const char* codec;  // as ffprobe names it
  int palWidth, palHeight, ntscWidth, ntscHeight;
};

// The slideshow is 64 x 48; some labels force their own frame.
const LabelExport kLabels[] = {
    {"MPEG-1", "MPG", "mpeg1video", 352, 288, 352, 240}, {"MPEG-2", "MPG", "mpeg2video", 64, 48, 64, 48},
    {"DVD", "MPG", "mpeg2video", 720, 576, 720, 48},     {"DV", "DV", "dvvideo", 720, 576, 720, 480},
    {"Flash", "FLV", "flv1", 64, 48, 64, 48},            {"H.264", "MOV", "h264", 64, 48, 64, 48},
    {"x264", "MP4", "h264", 64, 48, 64, 48},             {"XviD", "AVI", "mpeg4", 64, 48, 64, 48},
    {"DivX", "AVI", "msmpeg4v2", 64, 48, 64, 48},        {"MPEG-4", "MOV", "mpeg4", 64, 48, 64, 48},
    {"MJPEG", "AVI", "mjpeg", 64, 48, 64, 48},           {"Windows Media", "WMV", "wmv2", 64, 48, 64, 48},
};

class ExportRunTest : public enctest::EncodeTest {
 protected:
  // Exports into Scratch()/name through the save dialog, watching each pass to its end.
  void Export(const std::string& name, int passes) {
    DialogScript::Queue(DialogAnswer::ChoosePath(Scratch() / name));
    for (int i = 0; i < passes; ++i) DialogScript::Queue(WatchToTheEnd());
    Window().BevelButton11_Action();
  }
  // Exports into Scratch()/film over the "film.MOV" ("ancien") of an earlier export, for a run
  // that ends after one pass with a message: the replace question, the pass, the message.
  void FailingExportOverAnEarlierFile() {
    testmw::WriteFile(Scratch() / "film.MOV", "ancien");
    DialogScript::Queue(DialogAnswer::ChoosePath(Scratch() / "film"));
    DialogScript::Queue(DialogAnswer::Ok());  // replace "film.MOV"
    DialogScript::Queue(WatchToTheEnd());
    DialogScript::Queue(DialogAnswer::Ok());  // the message
    Window().BevelButton11_Action();
  }
  // Exports into Scratch()/name in one pass; the movie's frame and display aspect as ffprobe
  // reads them ("1280x720 16:9"), "" when it reads no movie there.
  std::string ExportedFrame(const std::string& name) {
    Export(name, 1);
    const enctest::Probe p = ProbeFile(Scratch() / (name + ".MOV"));
    return p.ok ? std::to_string(p.width) + "x" + std::to_string(p.height) + " " + p.displayAspect : "";
  }
  void ChooseCodec(const std::string& label) {
    auto& codecs = Popup("Codec_video");
    codecs.SetListIndex(Module1::get_index(codecs, label));
    ASSERT_EQ(codecs.Text(), label);
  }
};

class EveryLabel : public ExportRunTest, public testing::WithParamInterface<std::tuple<int, bool>> {};

TEST_P(EveryLabel, GivesAFileThatFfprobeReads) {
  const LabelExport& c = kLabels[std::get<0>(GetParam())];
  const bool twoPasses = std::get<1>(GetParam());
  Slideshow();
  ChooseCodec(c.label);
  ASSERT_EQ(Popup("Extension").Text(), c.extension);
  // One pass in PAL, two in NTSC.
  Popup("PopupMenu6").SetListIndex(twoPasses ? 1 : 0);
  Check("mode2pass").SetValue(twoPasses);
  Export("film", twoPasses ? 2 : 1);

  EXPECT_TRUE(Shown("message").empty()) << Shown("message").front();
  const std::string file = Scratch() / (std::string("film.") + c.extension);
  const enctest::Probe p = ProbeFile(file);
  ASSERT_TRUE(p.ok) << file;
  EXPECT_EQ(p.codec, c.codec);
  EXPECT_EQ(p.width, twoPasses ? c.ntscWidth : c.palWidth);
  EXPECT_EQ(p.height, twoPasses ? c.ntscHeight : c.palHeight);
  EXPECT_EQ(p.rate, twoPasses ? "30000/1001" : "25/1");
  EXPECT_FALSE(p.audioCodec.empty()) << "the music is in the file";
  // Nothing else: no pass logs, no unfinished file, no temporary movie.
  EXPECT_EQ(Entries(Scratch().path()), (std::vector<std::string>{std::string("film.") + c.extension, "son.wav"}));
  EXPECT_TRUE(TemporaryMoviesGone());
  const auto windows = Shown("window");
  if (twoPasses) {
    EXPECT_EQ(windows, (std::vector<std::string>{"film (pass 1)", "film (pass 2)"}));
  } else {
    EXPECT_EQ(windows, std::vector<std::string>{"film"});
  }
  EXPECT_NE(Log().find("Create_FFMPEG()="), std::string::npos);
  ExpectWindowRestored();
}

INSTANTIATE_TEST_SUITE_P(Labels, EveryLabel,
                         testing::Combine(testing::Range(0, static_cast<int>(std::size(kLabels))), testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<int, bool>>& info) {
                           std::string name = kLabels[std::get<0>(info.param)].label;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name + (std::get<1>(info.param) ? "_TwoPassesNtsc" : "_OnePassPal");
                         });

TEST_F(ExportRunTest, TheDefaultSettingsGiveAnH264MovieNamedAfterTheChosenFile) {
  Slideshow();
  ASSERT_EQ(Popup("Codec_video").Text(), "H.264");
  Export("mon film", 1);
  const enctest::Probe p = ProbeFile(Scratch() / "mon film.MOV");
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(p.codec, "h264");
  EXPECT_EQ(p.width, mvt::kW);
  // A name typed with its extension gets no second one.
  Export("autre.mov", 1);
  EXPECT_TRUE(ProbeFile(Scratch() / "autre.mov").ok);
  EXPECT_FALSE(std::filesystem::exists(Scratch() / "autre.mov.MOV"));
  const std::string log = Log();
  EXPECT_NE(log.find("Create_FFMPEG()="), std::string::npos);
  EXPECT_NE(log.find(" -vcodec h264 -b 2000kb -r 25"), std::string::npos) << "the command text as the log shows it";
  // And the arguments as they really ran: the file written first in a folder of its own beside
  // the target (reached through the descriptor the run holds; the log tells where it leads).
  const auto ran = log.find(" :: Commande lancée = /usr/bin/ffmpeg ", log.find("Create_FFMPEG()="));
  ASSERT_NE(ran, std::string::npos) << log;
  const std::string line = log.substr(ran, log.find('\n', ran) - ran);
  const std::string head = " '" + Scratch() / ".maravel-";
  const std::string tail = "/contenu/mon film.MOV'";
  ASSERT_TRUE(line.ends_with(tail)) << line;
  const auto at = line.rfind(head);
  ASSERT_NE(at, std::string::npos) << line;
  EXPECT_EQ(line.size() - tail.size() - at - head.size(), 6u) << line;
  EXPECT_NE(log.find(" :: Commande terminée, code 0 = /usr/bin/ffmpeg\n"), std::string::npos);
}

// The movie ffmpeg reads holds frames of the size it writes, the slides drawn wider for the
// shape the movie is shown in: ffmpeg has nothing to scale.
TEST_F(ExportRunTest, TheEncoderReadsFramesOfTheSizeItWrites) {
  Slideshow(10, false);
  encode::EncoderInputCleanup cleanup;
  int cause = 0;
  const std::optional<fw::FolderItem> input = encode::PrepareEncoderInput({{96, 48}, {64, 48}}, 25.0, cause);
  ASSERT_TRUE(input) << cause;
  const fw::QTVideoTrack video = fw::OpenEditableMovie(input->NativePath()).VideoTrack(1);
  EXPECT_EQ(video.Width(), 64);
  EXPECT_EQ(video.Height(), 48);
  EXPECT_EQ(video.FrameCount(), 10);
}

// A 16:9 frame chosen by its preset gives a 16:9 movie with the default settings, where it was
// flagged 4:3 and shown squeezed; a 4:3 the user chooses afterwards is his to keep.
TEST_F(ExportRunTest, AWideFramePresetGivesAWideMovie) {
  auto& sizes = Popup("PopupMenu4");
  sizes.SetListIndex(Module1::get_index(sizes, "HD720 ou HD READY"));
  Slideshow(10, false);
  EXPECT_EQ(ExportedFrame("large"), "1280x720 16:9");

  auto& aspect = Popup("Aspect_ratio");
  aspect.SetListIndex(Module1::get_index(aspect, "4:3"));
  EXPECT_EQ(ExportedFrame("choisi"), "1280x720 4:3");
}

// The movie's aspect follows its frame however the size was set: a 720 x 576 project opened
// after the wide preset was chosen gives a 4:3 movie, not one stretched to 16:9, and a wide
// size typed into the fields gives a 16:9 movie, not one squeezed to 4:3.
TEST_F(ExportRunTest, AFrameFromAProjectOrTypedGivesTheMovieItsShape) {
  auto& sizes = Popup("PopupMenu4");
  sizes.SetListIndex(Module1::get_index(sizes, "HD720 ou HD READY"));
  ASSERT_EQ(Popup("Aspect_ratio").Text(), "16:9");
  testmw::WriteFile(Scratch() / "pal.xml",
                    "<root><general><width>720</width><height>576</height><framerate>0</framerate>"
                    "<titrage></titrage></general><musiques index=\"0\"/><images nombre=\"0\"/></root>");
  ASSERT_TRUE(persist::OpenProject(fw::FolderItem(Scratch() / "pal.xml")));
  Slideshow(10, false);
  EXPECT_EQ(ExportedFrame("pal"), "720x576 4:3");

  Window1& w = Window();
  Field("video_width").SetText("1280");
  w.video_width_LostFocus();
  Field("video_height").SetText("720");
  w.video_height_LostFocus();
  EXPECT_EQ(ExportedFrame("tape"), "1280x720 16:9");
}

TEST_F(ExportRunTest, AVideoPalProfileRendersAtItsSizeAndGivesItsFile) {
  Slideshow();
  Popup("PopupMenu6").SetListIndex(1);
  Popup("Categorie").SetListIndex(2);  // "Video PAL": its first profile, "DVD PAL", is chosen
  ASSERT_EQ(Popup("Modele").Text(), "DVD PAL");
  ASSERT_EQ(Popup("Extension").Text(), "MPG");
  Export("vacances", 1);
  EXPECT_EQ(Popup("PopupMenu6").ListIndex(), 0) << "the profile's standard";
  const enctest::Probe p = ProbeFile(Scratch() / "vacances.MPG");
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(p.codec, "mpeg2video");
  EXPECT_EQ(p.width, 720);
  EXPECT_EQ(p.height, 576);
  EXPECT_EQ(p.rate, "25/1");
}

TEST_F(ExportRunTest, AFailingFfmpegGivesTheFrenchMessageAndLeavesNothing) {
  Slideshow();
  Field("otherparam").SetText("-option-inconnue 3");
  Check("mode2pass").SetValue(true);
  // The file of an earlier export stays as it was.
  FailingExportOverAnEarlierFile();

  ASSERT_EQ(Shown("question").size(), 1u);
  EXPECT_NE(Shown("question")[0].find("« film.MOV » existe déjà"), std::string::npos);
  EXPECT_EQ(Shown("window").size(), 1u) << "no second pass after a failed first one";
  const auto messages = Shown("message");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind("L'exportation a échoué : ffmpeg s'est arrêté avec le code ", 0), 0u) << messages[0];
  EXPECT_NE(messages[0].find("Dernières lignes de ffmpeg :"), std::string::npos);
  EXPECT_NE(messages[0].find("option-inconnue"), std::string::npos) << "ffmpeg's own words";
  EXPECT_EQ(Entries(Scratch().path()), (std::vector<std::string>{"film.MOV", "son.wav"}));
  EXPECT_EQ(testmw::ReadFile(Scratch() / "film.MOV"), "ancien");
  EXPECT_TRUE(TemporaryMoviesGone());
  ExpectWindowRestored();
}

TEST_F(ExportRunTest, EscapeStopsTheEncodeAndNoSecondPassStarts) {
  // Four seconds of slideshow that ffmpeg encodes at the pace of real time.
  Slideshow(100);
  Field("otherparam").SetText("-vf realtime");
  Check("mode2pass").SetValue(true);
  DialogScript::Queue(DialogAnswer::ChoosePath(Scratch() / "film"));
  DialogScript::Queue(enctest::EscapeAfter(700));
  DialogScript::Queue(DialogAnswer::Ok());
  const auto start = std::chrono::steady_clock::now();
  Window().BevelButton11_Action();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));

  EXPECT_EQ(Shown("window"), std::vector<std::string>{"film (pass 1)"});
  EXPECT_EQ(Shown("message"), std::vector<std::string>{"L'exportation a été interrompue."});
  EXPECT_EQ(Entries(Scratch().path()), std::vector<std::string>{"son.wav"});
  EXPECT_TRUE(TemporaryMoviesGone());
}

TEST_F(ExportRunTest, RunsThatAreRefusedBeforeAnythingIsRendered) {
  // An empty list: nothing at all.
  Window().BevelButton11_Action();
  EXPECT_TRUE(DialogScript::History().empty());

  // Rows, but none ticked.
  AddPhoto(mvt::ColourSlide(fw::RGB(1, 2, 3), 10, -1, 0), false);
  DialogScript::Queue(DialogAnswer::Ok());
  Window().BevelButton11_Action();
  EXPECT_EQ(Shown("message"), std::vector<std::string>{movie::kNoTickedPhoto});

  // No frame size.
  Photos().SetCellCheck(0, 0, true);
  Field("video_width").SetText("0");
  DialogScript::Queue(DialogAnswer::Ok());
  Window().BevelButton11_Action();
  ASSERT_EQ(Shown("message").size(), 2u);
  EXPECT_NE(Shown("message")[1].find("« 0 x 48 » ne convient pas"), std::string::npos) << Shown("message")[1];

  // An empty width, with an aspect that would draw from the height alone: the fields as they
  // stand are told.
  Field("video_width").SetText("");
  Popup("Codec_video").SetListIndex(Module1::get_index(Popup("Codec_video"), "MPEG-2"));
  Popup("Aspect_ratio").SetListIndex(1);
  DialogScript::Queue(DialogAnswer::Ok());
  Window().BevelButton11_Action();
  ASSERT_EQ(Shown("message").size(), 3u);
  EXPECT_NE(Shown("message")[2].find("«  x 48 »"), std::string::npos) << Shown("message")[2];
  EXPECT_TRUE(Shown("save").empty());
  EXPECT_TRUE(TemporaryMoviesGone());
}

TEST_F(ExportRunTest, CancellingTheDialogOrTheReplaceQuestionChangesNothing) {
  Slideshow();
  Popup("PopupMenu6").SetListIndex(0);
  Popup("Categorie").SetListIndex(3);  // "Video NTSC": the export would switch the standard
  DialogScript::Queue(DialogAnswer::Cancel());
  Window().BevelButton11_Action();
  EXPECT_EQ(Popup("PopupMenu6").ListIndex(), 0);

  testmw::WriteFile(Scratch() / "film.MPG", "ancien");
  DialogScript::Queue(DialogAnswer::ChoosePath(Scratch() / "film"));
  DialogScript::Queue(DialogAnswer::Cancel());
  Window().BevelButton11_Action();
  EXPECT_EQ(Shown("question").size(), 1u);
  EXPECT_EQ(testmw::ReadFile(Scratch() / "film.MPG"), "ancien");
  EXPECT_EQ(Popup("PopupMenu6").ListIndex(), 0);
  EXPECT_TRUE(Shown("window").empty());
}

TEST_F(ExportRunTest, AMissingFfmpegIsReported) {
  Slideshow();
  setenv("PATH", (Root() + "/bin").c_str(), 1);
  DialogScript::Queue(DialogAnswer::Ok());
  Window().BevelButton11_Action();
  EXPECT_EQ(Shown("message"), std::vector<std::string>{encode::MissingToolMessage("ffmpeg")});
  EXPECT_TRUE(Shown("save").empty()) << "refused before the file is chosen";
  EXPECT_EQ(Entries(Scratch().path()), std::vector<std::string>{"son.wav"});
  EXPECT_TRUE(TemporaryMoviesGone());
}

TEST_F(ExportRunTest, ASecondPressDuringARunDoesNothing) {
  Slideshow(100);
  Field("otherparam").SetText("-vf realtime");
  DialogScript::Queue(DialogAnswer::ChoosePath(Scratch() / "film"));
  DialogScript::Queue(DialogAnswer::InWindow([this](fw::Window& w) {
    // The export buttons while the encode runs.
    Window().BevelButton11_Action();
    Window().BevelButton10_Action();
    Window().BevelButton18_Action();
    Window().BevelButton4_Action();
    w.TypeKey("\x1b");
  }));
  DialogScript::Queue(DialogAnswer::Ok());
  Window().BevelButton11_Action();
  EXPECT_EQ(Shown("save").size(), 1u);
  EXPECT_EQ(Shown("window").size(), 1u);
  EXPECT_TRUE(Shown("folder").empty());
}

// ffmpeg may end with status 0 and no movie: what it wrote never takes the place of the user's
// file, and nothing of it stays.
TEST_F(ExportRunTest, AnFfmpegThatSucceedsWithoutAMovieLeavesThePreviousFile) {
  Slideshow();
  // The output is ffmpeg's last argument.
  const std::string made = "L'exportation a échoué : ffmpeg s'est terminé sans erreur, mais ";
  const struct {
    const char* body;
    std::string message;
  } cases[] = {
      {"exit 0", made + "il n'a écrit aucun fichier."},
      {"for a; do out=$a; done; : > \"$out\"; exit 0", made + "le fichier qu'il a écrit est vide."},
      {"for a; do out=$a; done; echo 'pas un film' > \"$out\"; exit 0",
       made + "le fichier qu'il a écrit n'est pas un film lisible (aucune image)."},
      // As ffmpeg ends on a disk that takes a file only in order (rclone without its cache): its
      // words tell why the file is not whole.
      {"for a; do out=$a; done; echo 'pas un film' > \"$out\"\n"
       "echo \"Error writing trailer of $out: Illegal seek\" >&2; exit 0",
       "L'exportation a échoué : le film « " + Scratch() / "film.MOV" +
           " » n'a pas pu être écrit : le disque n'accepte que les fichiers écrits d'un seul trait (enregistrez-le "
           "sur un autre disque, puis copiez-le).\n\nLe fichier qui portait déjà ce nom est resté tel quel."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    DialogScript::Reset();
    FakeTool("ffmpeg", c.body);
    FailingExportOverAnEarlierFile();
    EXPECT_EQ(Shown("message"), std::vector<std::string>{c.message});
    EXPECT_EQ(testmw::ReadFile(Scratch() / "film.MOV"), "ancien");
    EXPECT_EQ(Entries(Scratch().path()), (std::vector<std::string>{"film.MOV", "son.wav"}));
    EXPECT_TRUE(TemporaryMoviesGone());
    ExpectWindowRestored();
  }
}

// On a disk that takes a file only written in order (an rclone mount without its cache), where
// ffmpeg goes back into the movie it wrote: ffmpeg writes it in the temporary folder, and the
// whole movie is copied in and put over the old one; nothing is left on either side.
TEST_F(ExportRunTest, ADiskThatTakesFilesOnlyInOrderGetsTheWholeMovie) {
  Slideshow();
  const std::string folder = Scratch() / "nuage";
  std::filesystem::create_directories(folder);
  testmw::WriteFile(folder + "/film.MOV", "ancien");
  testdisk::RcloneView view(folder, Scratch() / "vue", Scratch() / "rclone");
  if (!view.Mounted()) GTEST_SKIP() << view.Why();
  DialogScript::Queue(DialogAnswer::ChoosePath(view / "film"));
  DialogScript::Queue(DialogAnswer::Ok());  // replace "film.MOV"
  DialogScript::Queue(WatchToTheEnd());
  Window().BevelButton11_Action();
  EXPECT_TRUE(Shown("message").empty()) << Shown("message").front();
  const enctest::Probe p = ProbeFile(folder + "/film.MOV");
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(p.codec, "h264");
  EXPECT_EQ(Entries(folder), std::vector<std::string>{"film.MOV"});
  EXPECT_TRUE(TemporaryMoviesGone());
  const std::optional<fw::FolderItem> temporary = fw::RunTemporaryFolder();
  ASSERT_TRUE(temporary);
  for (const std::string& name : Entries(temporary->NativePath())) EXPECT_NE(name.rfind(".maravel-", 0), 0u) << name;
  ExpectWindowRestored();
}

// The hidden name an encode writes under may already be taken (a folder, a file of the
// user's): the encode takes another, and what was there stays whatever the encode's end.
TEST_F(ExportRunTest, APartialNameAlreadyTakenIsLeftAlone) {
  Slideshow();
  const std::string taken = Scratch() / ".film.MOV.partiel.MOV";
  std::filesystem::create_directories(taken);
  testmw::WriteFile(taken + "/photo.jpg", "à garder");
  testmw::WriteFile(Scratch() / ".film.MOV.partiel-2.MOV", "à garder aussi");

  // A failing encode removes its own partial file only.
  Field("otherparam").SetText("-option-inconnue 3");
  DialogScript::Queue(DialogAnswer::ChoosePath(Scratch() / "film"));
  DialogScript::Queue(WatchToTheEnd());
  DialogScript::Queue(DialogAnswer::Ok());
  Window().BevelButton11_Action();
  ASSERT_EQ(Shown("message").size(), 1u);
  EXPECT_EQ(testmw::ReadFile(taken + "/photo.jpg"), "à garder");
  EXPECT_EQ(testmw::ReadFile(Scratch() / ".film.MOV.partiel-2.MOV"), "à garder aussi");
  EXPECT_EQ(Entries(Scratch().path()), (std::vector<std::string>{".film.MOV.partiel-2.MOV", ".film.MOV.partiel.MOV", "son.wav"}));

  // A successful one too: the movie is made under a third name, then put in place.
  Field("otherparam").SetText("");
  Export("film", 1);
  EXPECT_EQ(Shown("message").size(), 1u);
  EXPECT_TRUE(ProbeFile(Scratch() / "film.MOV").ok);
  EXPECT_EQ(testmw::ReadFile(taken + "/photo.jpg"), "à garder");
  EXPECT_EQ(testmw::ReadFile(Scratch() / ".film.MOV.partiel-2.MOV"), "à garder aussi");
  EXPECT_EQ(Entries(Scratch().path()),
            (std::vector<std::string>{".film.MOV.partiel-2.MOV", ".film.MOV.partiel.MOV", "film.MOV", "son.wav"}));
}

// "Désentrelacer" with a filter of the user's: ffmpeg keeps only the last -vf it is given, so
// both must reach it as one chain, the deinterlacer first.
TEST_F(ExportRunTest, DeinterlacingAndTheUsersFilterReachFfmpegAsOneChain) {
  Slideshow();
  const std::string record = Scratch() / "arguments.txt";
  FakeTool("ffmpeg", "printf '%s\\n' \"$@\" > '" + record + "'\nexec /usr/bin/ffmpeg \"$@\"");
  Check("Deinterlace").SetValue(true);
  Field("otherparam").SetText("-vf hflip -an");
  Export("film", 1);
  EXPECT_TRUE(Shown("message").empty()) << Shown("message").front();
  EXPECT_TRUE(ProbeFile(Scratch() / "film.MOV").ok);
  const std::vector<std::string> args = fw::Split(testmw::ReadFile(record), "\n");
  EXPECT_EQ(std::count(args.begin(), args.end(), "-vf"), 1);
  const auto vf = std::find(args.begin(), args.end(), "-vf");
  ASSERT_NE(vf, args.end());
  ASSERT_NE(vf + 1, args.end());
  EXPECT_EQ(*(vf + 1), "yadif,hflip");
}

// ffmpeg's words tell why it could not write: the user reads that cause, as the QuickTime export
// says it, and not ffmpeg's exit status and statistics.
TEST_F(ExportRunTest, AWriteFfmpegCouldNotMakeIsSaidWithItsCause) {
  Slideshow();
  const std::string written = "L'exportation a échoué : le film « " + Scratch() / "film.MOV" + " » n'a pas pu être écrit : ";
  const std::string kept = ".\n\nLe fichier qui portait déjà ce nom est resté tel quel.";
  const struct {
    const char* said;
    int status;
    std::string message;
  } cases[] = {
      {"av_interleaved_write_frame(): No space left on device", 1, written + "le disque est plein" + kept},
      {"Error writing trailer of film.MOV: Disk quota exceeded", 1, written + "le disque est plein" + kept},
      {"Error closing file film.MOV: File too large", 1,
       written + "le fichier dépasse la taille permise sur ce disque" + kept},
      {"Failed to inject frame into filter network: Cannot allocate memory", 1,
       "L'exportation a échoué : la mémoire a manqué à ffmpeg."},
      {"x264 [error]: malloc of size 2379452 failed", 1, "L'exportation a échoué : la mémoire a manqué à ffmpeg."},
      {"ffmpeg: error while loading shared libraries: libx264.so.164: failed to map segment from shared object", 127,
       "L'exportation a échoué : la mémoire a manqué à ffmpeg."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    DialogScript::Reset();
    FakeTool("ffmpeg", std::string("echo 'frame=   12 fps=0.0 q=2.0 size=       0kB'\necho '") + c.said +
                           "' >&2\necho 'Conversion failed!'\nexit " + std::to_string(c.status));
    FailingExportOverAnEarlierFile();
    EXPECT_EQ(Shown("message"), std::vector<std::string>{c.message});
    EXPECT_EQ(testmw::ReadFile(Scratch() / "film.MOV"), "ancien");
    EXPECT_EQ(Entries(Scratch().path()), (std::vector<std::string>{"film.MOV", "son.wav"}));
    EXPECT_TRUE(TemporaryMoviesGone());
  }
}

// The key the movie is written on is pulled out while ffmpeg writes: ffmpeg says only that it
// could not write, the key, asked afterwards, tells that it is gone; nothing of the run stays.
TEST_F(ExportRunTest, AKeyPulledOutDuringTheExportIsSaid) {
  Slideshow();
  const std::string folder = Scratch() / "cle";
  testdisk::NtfsKey key(folder);
  if (!key.Mounted()) GTEST_SKIP() << "no NTFS key without ntfs-3g and the administrator's rights";
  FakeTool("ffmpeg", "kill -9 " + std::to_string(key.Pid()) +
                         "\necho 'Error writing trailer of film.MOV: Input/output error' >&2\nexit 1");
  DialogScript::Queue(DialogAnswer::ChoosePath(folder + "/film"));
  DialogScript::Queue(WatchToTheEnd());
  DialogScript::Queue(DialogAnswer::Ok());
  Window().BevelButton11_Action();
  EXPECT_EQ(Shown("message"), std::vector<std::string>{"L'exportation a échoué : le film « " + folder +
                                                       "/film.MOV » n'a pas pu être écrit : le disque n'est plus "
                                                       "accessible."});
  EXPECT_TRUE(TemporaryMoviesGone());
}

// A name the key does not take: the real ffmpeg cannot make its file there, in words that blame
// nothing the user can see; the message says the name and what the key does not take in it.
TEST_F(ExportRunTest, ANameTheKeyRefusesIsSaid) {
  Slideshow();
  const std::string folder = Scratch() / "cle";
  testdisk::NtfsKey key(folder);
  if (!key.Mounted()) GTEST_SKIP() << "no NTFS key without ntfs-3g and the administrator's rights";
  const std::vector<std::string> before = Entries(folder);
  DialogScript::Queue(DialogAnswer::ChoosePath(folder + "/soirée 21h30?"));
  DialogScript::Queue(WatchToTheEnd());
  DialogScript::Queue(DialogAnswer::Ok());
  Window().BevelButton11_Action();
  EXPECT_EQ(Shown("message"), std::vector<std::string>{"L'exportation a échoué : le film « " + folder +
                                                       "/soirée 21h30?.MOV » n'a pas pu être écrit : le disque "
                                                       "refuse ce nom (caractère qu'il n'accepte pas : ?)."});
  EXPECT_EQ(Entries(folder), before);
  EXPECT_TRUE(TemporaryMoviesGone());
}

// The real ffmpeg writing on a disk that has no room left.
TEST_F(ExportRunTest, AFullDiskIsSaid) {
  Slideshow();
  const std::string folder = Scratch() / "petit disque";
  mvt::FullDisk disk(folder);
  if (!disk.Mounted()) GTEST_SKIP() << "no full disk without the administrator's rights";
  testmw::WriteFile(folder + "/film.MOV", "ancien");
  disk.Fill();
  DialogScript::Queue(DialogAnswer::ChoosePath(folder + "/film"));
  DialogScript::Queue(DialogAnswer::Ok());  // replace "film.MOV"
  DialogScript::Queue(WatchToTheEnd());
  DialogScript::Queue(DialogAnswer::Ok());
  Window().BevelButton11_Action();
  EXPECT_EQ(Shown("message"),
            std::vector<std::string>{"L'exportation a échoué : le film « " + folder +
                                     "/film.MOV » n'a pas pu être écrit : le disque est plein.\n\nLe fichier qui "
                                     "portait déjà ce nom est resté tel quel."});
  EXPECT_EQ(testmw::ReadFile(folder + "/film.MOV"), "ancien");
  EXPECT_EQ(Entries(folder), (std::vector<std::string>{"film.MOV", "remplissage"}));
}

// The temporary folder has no room left, the chosen file's disk has: the message names the
// temporary folder, as the user set it, and nothing is written beside the chosen file.
TEST_F(ExportRunTest, AFullTemporaryFolderIsSaidWithItsPlace) {
  Slideshow();
  mvt::FullDisk disk(fw::FolderItem(TemporaryMoviePath()).Parent()->NativePath());
  if (!disk.Mounted()) GTEST_SKIP() << "no full disk without the administrator's rights";
  disk.Fill();
  DialogScript::Queue(DialogAnswer::ChoosePath(Scratch() / "film"));
  DialogScript::Queue(DialogAnswer::Ok());
  Window().BevelButton11_Action();
  EXPECT_EQ(Shown("message"), std::vector<std::string>{"L'exportation a échoué : le film du diaporama n'a pas pu être "
                                                       "préparé : le dossier temporaire « " +
                                                       fw::TemporaryFolder().NativePath() + " » est plein."});
  EXPECT_EQ(Entries(Scratch().path()), std::vector<std::string>{"son.wav"});
}

// A folder whose name is not UTF-8 text (written in Latin-1 by another system) takes the movie
// as the QuickTime export's does.
TEST_F(ExportRunTest, AFolderNamedInAnotherEncodingTakesTheMovie) {
  Slideshow();
  const std::string folder = Scratch() / "\xe9t\xe9 \xe0 la mer";
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  DialogScript::Queue(DialogAnswer::ChoosePath(folder + "/film"));
  DialogScript::Queue(WatchToTheEnd());
  Window().BevelButton11_Action();
  EXPECT_TRUE(Shown("message").empty()) << Shown("message").front();
  const enctest::Probe p = ProbeFile(folder + "/film.MOV");
  EXPECT_TRUE(p.ok);
  EXPECT_EQ(p.codec, "h264");
  EXPECT_EQ(Entries(folder), std::vector<std::string>{"film.MOV"});
}

// Sets how long the size check may take for the scope.
class SizeCheckLimit {
 public:
  explicit SizeCheckLimit(int ms) : old_(encode::SizeCheckTimeLimitMs()) { encode::SizeCheckTimeLimitMs() = ms; }
  ~SizeCheckLimit() { encode::SizeCheckTimeLimitMs() = old_; }
  SizeCheckLimit(const SizeCheckLimit&) = delete;
  SizeCheckLimit& operator=(const SizeCheckLimit&) = delete;

 private:
  int old_;
};

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A frame size the chosen encoder cannot take is refused before the render (no file asked for,
// nothing rendered), in French, naming the size and one it takes; a size it takes is not.
TEST_F(ExportRunTest, AFrameSizeTheEncoderRefusesIsRefusedBeforeTheRender) {
  Slideshow();
  // However busy the machine, the trials end of themselves.
  const SizeCheckLimit untilTheTrialsEnd(60000);
  Popup("Aspect_ratio").SetListIndex(0);
  const struct {
    const char* label;
    const char* width;
    const char* height;
    const char* refusal;  // "" when the export goes on to the save dialog
  } cases[] = {
      {"x264", "1279", "719",
       "La taille d'image « 1279 x 719 » ne convient pas au codec vidéo choisi : il demande une largeur et une "
       "hauteur paires. Choisissez par exemple « 1280 x 720 »."},
      {"H.264", "641", "480",
       "La taille d'image « 641 x 480 » ne convient pas au codec vidéo choisi : il demande une largeur et une "
       "hauteur paires. Choisissez par exemple « 642 x 480 »."},
      {"x264", "1280", "720", ""},
      {"MJPEG", "1279", "719", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.label) + " " + c.width + " x " + c.height);
    DialogScript::Reset();
    ChooseCodec(c.label);
    Field("video_width").SetText(c.width);
    Field("video_height").SetText(c.height);
    DialogScript::Queue(*c.refusal ? DialogAnswer::Ok() : DialogAnswer::Cancel());
    Window().BevelButton11_Action();
    if (*c.refusal) {
      EXPECT_EQ(Shown("message"), std::vector<std::string>{c.refusal});
      EXPECT_TRUE(Shown("save").empty());
    } else {
      EXPECT_TRUE(Shown("message").empty()) << Shown("message").front();
      EXPECT_EQ(Shown("save").size(), 1u);
    }
    EXPECT_TRUE(TemporaryMoviesGone());
    EXPECT_EQ(Entries(Scratch().path()), std::vector<std::string>{"son.wav"});
  }
}

// Extra options that pad the one frame of the size check into 30 s of frames held to the clock
// cost the check one frame: the save dialog comes as soon as ffmpeg has encoded it (however long
// the check may take), and the window took its events meanwhile.
TEST_F(ExportRunTest, TheSizeCheckEncodesOneFrameWhateverTheOptionsWithTheWindowAlive) {
  Slideshow();
  ChooseCodec("MPEG-4");
  Field("video_width").SetText("160");
  Field("video_height").SetText("120");
  Field("otherparam").SetText("-vf tpad=stop=750:stop_mode=clone,realtime");
  const SizeCheckLimit longerThanThePadding(60000);
  std::size_t dialogsWhenHandled = 99;
  fw::Application::CallLater([&] { dialogsWhenHandled = DialogScript::History().size(); });
  DialogScript::Queue(DialogAnswer::Cancel());
  const auto start = std::chrono::steady_clock::now();
  Window().BevelButton11_Action();
  EXPECT_LT(SecondsSince(start), 15.0);
  EXPECT_EQ(Shown("save").size(), 1u);
  EXPECT_TRUE(Shown("message").empty()) << Shown("message").front();
  EXPECT_EQ(dialogsWhenHandled, 0u) << "the event came during the check, before the save dialog";
  const std::string log = Log();
  EXPECT_NE(log.find(" -vf tpad=stop=750:stop_mode=clone,realtime -frames 1 '"), std::string::npos) << log;
  EXPECT_EQ(log.find("Essai de taille arrêté"), std::string::npos) << "ffmpeg ended of itself";
}

// An ffmpeg that never ends its trial: the check gives up at its time limit and the export goes
// on to the save dialog; Escape, or the main window closing, stops the check and the export at
// once. Either way ffmpeg is stopped.
TEST_F(ExportRunTest, TheSizeCheckEndsInTimeOrWhenTheUserStopsIt) {
  enum class Stop { None, Escape, Close };
  const struct {
    const char* name;
    Stop stop;
  } cases[] = {{"délai", Stop::None}, {"Echap", Stop::Escape}, {"fermeture", Stop::Close}};
  Slideshow();
  ChooseCodec("H.264");
  Field("video_width").SetText("100");
  Field("video_height").SetText("60");
  // Lists nothing at once, then hangs in the trial. The pid file appears whole (written aside,
  // then renamed): the poll below acts as soon as it exists.
  const std::string pidFile = Root() + "/ffmpeg.pid";
  const std::string ffmpeg = Root() + "/bin/ffmpeg";
  testmw::WriteFile(ffmpeg, "#!/bin/sh\ncase \"$*\" in *-encoders*|*-codecs*) exit 0 ;; esac\necho $$ > '" + pidFile +
                                ".tmp' && mv '" + pidFile + ".tmp' '" + pidFile + "'\nexec sleep 60\n");
  chmod(ffmpeg.c_str(), 0755);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DialogScript::Reset();
    std::filesystem::remove(pidFile);
    const SizeCheckLimit limit(c.stop == Stop::None ? 1000 : 60000);
    auto alive = std::make_shared<bool>(true);
    if (c.stop != Stop::None) {
      // As soon as the trial runs.
      struct Poll {
        Stop stop;
        std::string pidFile;
        std::shared_ptr<bool> alive;
        void operator()() const {
          if (!*alive) return;
          if (!std::filesystem::exists(pidFile)) return fw::Application::CallLater(*this);
          if (stop == Stop::Escape) Window1::instance().TypeKey("\x1b");
          else Window1::instance().Close();
        }
      };
      fw::Application::CallLater(Poll{c.stop, pidFile, alive});
    }
    if (c.stop == Stop::None) DialogScript::Queue(DialogAnswer::Cancel());
    else DialogScript::Queue(DialogAnswer::Ok());
    if (c.stop == Stop::Close) DialogScript::Queue(DialogAnswer::Press(fw::DialogButton::Alternate));
    const auto start = std::chrono::steady_clock::now();
    Window().BevelButton11_Action();
    *alive = false;
    EXPECT_LT(SecondsSince(start), 10.0);
    if (c.stop == Stop::None) {
      EXPECT_EQ(Shown("save").size(), 1u);
      EXPECT_TRUE(Shown("message").empty()) << Shown("message").front();
    } else {
      EXPECT_TRUE(Shown("save").empty());
      EXPECT_EQ(Shown("message"), std::vector<std::string>{"L'exportation a été interrompue."});
    }
    const int pid = std::atoi(testmw::ReadFile(pidFile).c_str());
    ASSERT_GT(pid, 0) << "the trial ran";
    EXPECT_NE(::kill(pid, 0), 0) << "ffmpeg was stopped";
    if (c.stop == Stop::Close) {
      enctest::App().DoEvents();
      EXPECT_EQ(Window1::existing(), nullptr) << "the window closes once the export is over";
      Window1::AllowNewWindowForTesting();
    }
  }
}

// Under a file-size limit (ulimit -f) ffmpeg's own write fails as on a full disk: the program
// goes on and says why. The export runs in a process of its own, started as the program
// starts: with the signal's default action, which only the program's own start sets aside (and
// the programs it starts then inherit).
TEST_F(ExportRunTest, AFileSizeLimitEndsTheEncodeWithAMessageNotTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const mvt::DefaultFileSizeSignal asTheProgramStarts;
  // The death test's process ends by _exit: what its fixture made goes with this folder.
  const coretest::ScopedTemporaryFolder children;
  EXPECT_EXIT(
      {
        Slideshow(25, false);
        // ffmpeg writes more than the limit lets any file hold (the slideshow's own movie is
        // smaller).
        FakeTool("ffmpeg", "for a; do out=$a; done; head -c 400000 /dev/zero > \"$out\" || exit 1");
        rlimit small{};
        getrlimit(RLIMIT_FSIZE, &small);
        small.rlim_cur = 150000;
        setrlimit(RLIMIT_FSIZE, &small);
        DialogScript::Queue(DialogAnswer::ChoosePath(Scratch() / "film"));
        DialogScript::Queue(WatchToTheEnd());
        DialogScript::Queue(DialogAnswer::Ok());
        Window().BevelButton11_Action();
        const std::string said = DialogScript::History().empty() ? "" : DialogScript::History().back().text;
        std::fprintf(stderr, "%s\n", said.c_str());
        std::fflush(stderr);
        std::_Exit(0);
      },
      testing::ExitedWithCode(0),
      // (A regular expression: each accented letter stands as ".*".)
      "L'exportation a .*chou.* : le film .*film\\.MOV.* n'a pas pu .*tre .*crit : le fichier d.*passe la taille permise "
      "sur ce disque\\.");
}

}  // namespace
