// The "Quicktime" tab's export into a file chosen in the save dialog, and the compression
// settings dialog.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/ReservedName.h"
#include "framework/core/Sanitizers.h"
#include "support/KilledRun.h"
#include "support/UserDisks.h"
#include "support/SwapWatcher.h"
#include "framework/core/Shell.h"
#include "framework/core/StandardFolders.h"
#include "framework/ui/Application.h"
#include "framework/ui/CheckBox.h"
#include "framework/ui/DialogScript.h"
#include "framework/ui/PopupMenu.h"
#include "framework/ui/PushButton.h"
#include "framework/ui/Slider.h"
#include "framework/ui_test_support.h"
#include "movie/CompressionDialog.h"
#include "photolist/PhotoListFixture.h"
#include "MovieFixtures.h"

namespace {

using fw::DialogAnswer;
using fw::DialogScript;
using mvt::ColourSlide;

// The entries of a folder, hidden ones included, in order.
std::vector<std::string> EntriesOf(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class QuickTimeExportTest : public mvt::MovieTest {
 protected:
  void SetUp() override {
    MovieTest::SetUp();
    Popup("PopupMenu5").SetListIndex(0);
    C<fw::Slider>("Slider1").SetValue(100);
    Check("CheckBox6").SetValue(false);
    Check("CheckBox7").SetValue(false);
  }
  void TwoSlides() {
    AddPhoto(ColourSlide(fw::RGB(200, 40, 40), 6, 0, 4));
    AddPhoto(ColourSlide(fw::RGB(40, 40, 200), 6, 0, 4));
  }
  // A picture whose every pixel differs, so that the quality shows in the file size.
  void DetailedSlides() {
    const std::string a = Scratch() / "detail.png";
    fw::Picture p(mvt::kW, mvt::kH);
    for (int y = 0; y < mvt::kH; ++y)
      for (int x = 0; x < mvt::kW; ++x) p.ScanLine(y)[x] = 0xFF000000u | fw::RGB(x * 37 % 256, y * 53 % 256, (x * y) % 256);
    ASSERT_TRUE(p.Save(a));
    AddPhoto(mvt::PhotoFile(a, 8, -1, 0));
  }
  // `then`: the answers to the dialogs that follow the save dialog.
  std::string Export(const std::string& name, std::vector<DialogAnswer> then = {}) {
    const std::string dest = Scratch() / name;
    DialogScript::Queue(DialogAnswer::ChoosePath(dest));
    for (auto& a : then) DialogScript::Queue(std::move(a));
    Window().BevelButton4_Action();
    return dest;
  }
  int Shown(const std::string& kind) {
    int n = 0;
    for (const auto& r : DialogScript::History()) n += r.kind == kind ? 1 : 0;
    return n;
  }
};

struct CodecCase {
  const char* popupText;
  const char* tag;
};

TEST_F(QuickTimeExportTest, EachCodecOfThePopupWithTheBuildersFrameCount) {
  TwoSlides();
  const CodecCase cases[] = {
      {"H.264", "avc1"}, {"MPEG-4", "mp4v"}, {"Cinepak", "cvid"}, {"MotionJPEGA", "mjpa"}, {"MotionJPEGB", "mjpa"}};
  auto& popup = Popup("PopupMenu5");
  ASSERT_EQ(popup.ListCount(), 5);
  for (int row = 0; row < 5; ++row) {
    popup.SetListIndex(row);
    ASSERT_EQ(popup.Text(), cases[row].popupText);
    const std::string dest = Export("film" + std::to_string(row) + ".mov");
    const auto m = movietest::ReadMovie(dest);
    ASSERT_TRUE(m.opened) << cases[row].popupText;
    EXPECT_EQ(m.videoTag, cases[row].tag) << cases[row].popupText;
    EXPECT_EQ(m.decodedFrames, 16) << cases[row].popupText;
    EXPECT_FALSE(movietest::Exists(TemporaryMoviePath())) << "temporary movie left";
    ExpectWindowRestored();
  }
}

TEST_F(QuickTimeExportTest, LogsTheChosenFileAndPassesTheRateOfTheStandard) {
  TwoSlides();
  Popup("PopupMenu6").SetListIndex(1);
  const std::string dest = Export("mon film.mov");
  const auto m = movietest::ReadMovie(dest, false);
  EXPECT_EQ(m.videoPackets, 16);
  EXPECT_NEAR(m.VideoSeconds(), 16 * 1001 / 30000.0, 1e-9);
  const std::string log = testmw::ReadFile(Root() + "/config/Maraveldbg.txt");
  EXPECT_NE(log.find(" :: Fichier sélectionné = " + dest + "\n"), std::string::npos);
  ASSERT_FALSE(DialogScript::History().empty());
  EXPECT_EQ(DialogScript::History().front().kind, "save");
}

TEST_F(QuickTimeExportTest, HigherQualityKeepsMoreDetail) {
  DetailedSlides();
  C<fw::Slider>("Slider1").SetValue(1);
  const std::string low = Export("low.mov");
  C<fw::Slider>("Slider1").SetValue(100);
  const std::string high = Export("high.mov");
  EXPECT_GT(movietest::FileSize(high), movietest::FileSize(low));
}

TEST_F(QuickTimeExportTest, NothingWithoutRowsOrTickedRowsOrWhenTheDialogIsCancelled) {
  Window().BevelButton4_Action();
  EXPECT_TRUE(DialogScript::History().empty());

  // Rows, none ticked: said at once, before any file is asked for; nothing is logged or written.
  AddPhoto(ColourSlide(fw::RGB(1, 2, 3), 5, 0, 5), false);
  const std::string before = testmw::ReadFile(Root() + "/config/Maraveldbg.txt");
  DialogScript::Queue(DialogAnswer::Ok());
  Window().BevelButton4_Action();
  ASSERT_EQ(DialogScript::History().size(), 1u);
  EXPECT_EQ(DialogScript::History()[0].kind, "message");
  EXPECT_EQ(DialogScript::History()[0].text, "Aucune photo cochée");
  EXPECT_EQ(testmw::ReadFile(Root() + "/config/Maraveldbg.txt"), before);
  EXPECT_TRUE(Scratch().Entries().empty());
  EXPECT_FALSE(movietest::Exists(TemporaryMoviePath()));

  // Ticked, but the save dialog cancelled: nothing either.
  Photos().SetCellCheck(0, 0, true);
  DialogScript::Queue(DialogAnswer::Cancel());
  Window().BevelButton4_Action();
  EXPECT_EQ(Shown("save"), 1);
  EXPECT_EQ(testmw::ReadFile(Root() + "/config/Maraveldbg.txt"), before);
  EXPECT_TRUE(Scratch().Entries().empty());
}

TEST_F(QuickTimeExportTest, ViewingTheResultOpensOnlyAnExistingFile) {
  TwoSlides();
  Check("CheckBox6").SetValue(true);
  const std::string dest = Export("vu.mov");
  ASSERT_EQ(Shown("url"), 1);
  EXPECT_EQ(DialogScript::History().back().text, dest);

  // A frame size of 0 builds no movie: nothing is written and nothing opens.
  Field("video_width").SetText("");
  DialogScript::Queue(DialogAnswer::Ok());
  Window().BevelButton4_Action();
  EXPECT_EQ(Shown("message"), 1);
  EXPECT_EQ(Shown("url"), 1);
  ExpectWindowRestored();

  // A movie that cannot be written there (a folder of that name) opens nothing either.
  Field("video_width").SetText(std::to_string(mvt::kW));
  const std::string folder = Scratch() / "dossier.mov";
  ASSERT_TRUE(fw::FolderItem(folder).CreateAsFolder());
  Export("dossier.mov", {DialogAnswer::Ok()});
  EXPECT_EQ(DialogScript::History().back().text,
            "L'exportation a échoué : le film « " + folder + " » n'a pas pu être écrit : un dossier porte ce nom.");
  EXPECT_EQ(Shown("url"), 1);
  EXPECT_FALSE(movietest::Exists(TemporaryMoviePath()));
}

// A size no movie can have is said before a file is asked for, with its real cause.
TEST_F(QuickTimeExportTest, AFrameSizeNoMovieCanHaveIsRefusedBeforeAFileIsAskedFor) {
  TwoSlides();
  const struct {
    const char* width;
    const char* height;
    const char* message;
  } cases[] = {
      {"", "48", "La taille d'image « 0 x 48 » ne convient pas : indiquez une largeur et une hauteur d'au moins 1 pixel."},
      {"60000", "60000",
       "La taille d'image « 60000 x 60000 » est trop grande : une image du diaporama a au plus 32768 pixels de côté et "
       "400 millions de pixels en tout."},
      {"30000", "30000",
       "La taille d'image « 30000 x 30000 » est trop grande : une image du diaporama a au plus 32768 pixels de côté et "
       "400 millions de pixels en tout."},
  };
  for (const auto& c : cases) {
    DialogScript::Reset();
    Field("video_width").SetText(c.width);
    Field("video_height").SetText(c.height);
    DialogScript::Queue(DialogAnswer::Ok());
    Window().BevelButton4_Action();
    ASSERT_EQ(DialogScript::History().size(), 1u) << c.width;
    EXPECT_EQ(DialogScript::History()[0].kind, "message");
    EXPECT_EQ(DialogScript::History()[0].text, c.message);
    EXPECT_TRUE(Scratch().Entries().empty());
    ExpectWindowRestored();
  }
}

// On a key that takes Windows' names only, a name it does not take is said with what it does not
// take in it; once the key is pulled out, that it is no longer reachable. Nothing opens.
TEST_F(QuickTimeExportTest, ANameTheKeyRefusesAndAKeyPulledOutAreSaid) {
  TwoSlides();
  const std::string folder = Scratch() / "cle";
  testdisk::NtfsKey key(folder);
  if (!key.Mounted()) GTEST_SKIP() << "no NTFS key without ntfs-3g and the administrator's rights";
  const struct {
    const char* name;
    bool pulled;
    const char* cause;
  } cases[] = {
      {"soirée 21h30?.mov", false, "le disque refuse ce nom (caractère qu'il n'accepte pas : ?)"},
      {"film.mov", true, "le disque n'est plus accessible"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DialogScript::Reset();
    if (c.pulled) key.Pull();
    const std::string dest = folder + "/" + c.name;
    DialogScript::Queue(DialogAnswer::ChoosePath(dest));
    DialogScript::Queue(DialogAnswer::Ok());
    Window().BevelButton4_Action();
    ASSERT_FALSE(DialogScript::History().empty());
    EXPECT_EQ(DialogScript::History().back().text,
              "L'exportation a échoué : le film « " + dest + " » n'a pas pu être écrit : " + c.cause + ".");
    EXPECT_EQ(Shown("url"), 0);
    EXPECT_FALSE(movietest::Exists(TemporaryMoviePath()));
  }
}

// The chosen file's disk refuses the movie: the user is told which file, and why as far as the
// system says; the movie already there stays as it was and nothing else is left beside it.
TEST_F(QuickTimeExportTest, AMovieTheDiskRefusesIsSaidWithItsCauseAndTheOldOneKept) {
  TwoSlides();
  Check("CheckBox6").SetValue(true);
  const struct {
    const char* name;
    bool fullDisk;  // else: files may not grow past 200 bytes while the movie is written
    const char* cause;
  } cases[] = {
      {"plein", true, "le disque est plein"},
      {"limite", false, "le fichier dépasse la taille permise sur ce disque"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DialogScript::Reset();
    const std::string folder = Scratch() / c.name;
    mvt::FullDisk disk(folder);
    if (c.fullDisk && !disk.Mounted()) {
      std::cout << "[ SKIPPED  ] no full disk without the administrator's rights\n";
      continue;
    }
    const std::string dest = folder + "/film.mov";
    testmw::WriteFile(dest, "ancien film");
    if (c.fullDisk) disk.Fill();
    const auto before = EntriesOf(folder);
    // The limit comes with the compression dialog, once the slideshow's own movie is written.
    std::optional<mvt::FileSizeLimit> limit;
    Check("CheckBox7").SetValue(!c.fullDisk);
    std::vector<DialogAnswer> then;
    if (!c.fullDisk) then.push_back(DialogAnswer::InWindow([&](fw::Window& w) {
      limit.emplace(200);
      w.Control<fw::PushButton>("PushButton1").Push();
    }));
    then.push_back(DialogAnswer::Ok());
    DialogScript::Queue(DialogAnswer::ChoosePath(dest));
    for (auto& a : then) DialogScript::Queue(std::move(a));
    Window().BevelButton4_Action();
    limit.reset();

    ASSERT_FALSE(DialogScript::History().empty());
    EXPECT_EQ(DialogScript::History().back().kind, "message");
    EXPECT_EQ(DialogScript::History().back().text,
              "L'exportation a échoué : le film « " + dest + " » n'a pas pu être écrit : " + c.cause +
                  ".\n\nLe fichier qui portait déjà ce nom est resté tel quel.");
    EXPECT_EQ(testmw::ReadFile(dest), "ancien film");
    EXPECT_EQ(EntriesOf(folder), before) << "nothing left beside it";
    EXPECT_EQ(Shown("url"), 0) << "no movie to view";
    EXPECT_FALSE(movietest::Exists(TemporaryMoviePath()));
    ExpectWindowRestored();
  }
}

// A disk that takes a file only written in order from its start (an rclone mount without its
// cache), where the movie's writer goes back to its start: the movie is written whole in the
// temporary folder first, then copied in order and put over the old one, which stayed whole
// until then; nothing is left on either side.
TEST_F(QuickTimeExportTest, ADiskThatTakesFilesOnlyInOrderGetsTheWholeMovie) {
  TwoSlides();
  const std::string folder = Scratch() / "nuage";
  std::filesystem::create_directories(folder);
  testmw::WriteFile(folder + "/film.mov", "ancien film");
  testdisk::RcloneView view(folder, Scratch() / "vue", Scratch() / "rclone");
  if (!view.Mounted()) GTEST_SKIP() << view.Why();
  const std::string temporary = fw::FolderItem(TemporaryMoviePath()).Parent()->NativePath();
  DialogScript::Queue(DialogAnswer::ChoosePath(view / "film.mov"));
  Window().BevelButton4_Action();
  ASSERT_EQ(DialogScript::History().size(), 1u) << DialogScript::History().back().text;
  const auto m = movietest::ReadMovie(folder + "/film.mov");
  EXPECT_TRUE(m.opened);
  EXPECT_EQ(m.decodedFrames, 16);
  EXPECT_EQ(EntriesOf(folder), std::vector<std::string>{"film.mov"});
  for (const std::string& name : EntriesOf(temporary)) EXPECT_NE(name.rfind(".maravel-", 0), 0u) << name;
  EXPECT_FALSE(movietest::Exists(TemporaryMoviePath()));
  ExpectWindowRestored();
}

// A file name as long as its folder allows is written like any other; one byte more is refused
// with its reason before anything is rendered.
TEST_F(QuickTimeExportTest, NamesAsLongAsTheFolderAllowsAndOneByteMore) {
  TwoSlides();
  const std::string longest = std::string(251, 'f') + ".mov";
  const std::string dest = Export(longest);
  EXPECT_EQ(DialogScript::History().size(), 1u) << "the save dialog, then no message";
  const movietest::MovieFacts facts = movietest::ReadMovie(dest);
  EXPECT_TRUE(facts.hasVideo);
  EXPECT_GT(facts.decodedFrames, 0);
  EXPECT_EQ(EntriesOf(Scratch().path()), std::vector<std::string>{longest});

  DialogScript::Reset();
  const std::string tooLong = std::string(252, 'f') + ".mov";
  Export(tooLong, {DialogAnswer::Ok()});
  ASSERT_EQ(DialogScript::History().size(), 2u);
  EXPECT_EQ(DialogScript::History()[1].text, "L'exportation a échoué : le film « " + Scratch() / tooLong +
                                                 " » n'a pas pu être écrit : son nom est trop long pour ce disque.");
  EXPECT_EQ(EntriesOf(Scratch().path()), std::vector<std::string>{longest});
  EXPECT_FALSE(movietest::Exists(TemporaryMoviePath())) << "nothing rendered";
  ExpectWindowRestored();
}

// An export killed while it wrote leaves its partial file beside the chosen one: the next export
// removes it. The one that another instance is writing stays, and so do the user's files,
// whatever their names.
TEST_F(QuickTimeExportTest, TheNextExportRemovesWhatAKilledOneLeft) {
  TwoSlides();
  const std::string killed = testkilled::Leftover(Scratch().path(), false);
  ASSERT_FALSE(killed.empty());
  fw::ReservedName live = fw::ReservedName::Make(Scratch().path(), fw::ReservedName::Kind::File, ".part");
  ASSERT_TRUE(live);
  testmw::WriteFile(Scratch() / ".maravel-Ab12C.part", "à l'utilisateur");
  testmw::WriteFile(Scratch() / ".maravel-photos.jpg", "à l'utilisateur");
  std::filesystem::create_directories(Scratch() / ".maravel-backup");
  testmw::WriteFile(Scratch() / ".maravel-backup/notes.txt", "à l'utilisateur");
  Export("film.mov");
  EXPECT_EQ(DialogScript::History().size(), 1u) << "no message";
  EXPECT_TRUE(movietest::ReadMovie(Scratch() / "film.mov").hasVideo);
  std::vector<std::string> expected = {".maravel-Ab12C.part", ".maravel-backup", ".maravel-photos.jpg",
                                       fw::FolderItem(live.HolderPath()).Name(), "film.mov"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(EntriesOf(Scratch().path()), expected);
  EXPECT_EQ(testmw::ReadFile(Scratch() / ".maravel-backup/notes.txt"), "à l'utilisateur");
}

// Someone who may rename entries of a shared folder puts a link to the user's private file in
// the place of the export's item as soon as it appears: the movie is written where the export
// holds it, and the link is not followed, moved into place or removed.
TEST_F(QuickTimeExportTest, AnItemSwappedForALinkIsNotFollowed) {
  TwoSlides();
  movietest::ScratchDir privateFolder;
  testmw::WriteFile(privateFolder / "thesis.txt", "ma thèse");
  ::chmod(Scratch().path().c_str(), 02775);
  testswap::SwapWatcher watcher(Scratch().path(), [](std::string_view name) { return name.rfind(".maravel-", 0) == 0; },
                                privateFolder / "thesis.txt");
  ASSERT_TRUE(watcher.Watching());
  Export("film.mov");
  EXPECT_EQ(DialogScript::History().size(), 1u) << "no message";
  EXPECT_EQ(testmw::ReadFile(privateFolder / "thesis.txt"), "ma thèse");
  EXPECT_FALSE(std::filesystem::is_symlink(Scratch() / "film.mov"));
  EXPECT_TRUE(movietest::ReadMovie(Scratch() / "film.mov").hasVideo);
  EXPECT_GE(watcher.Swaps(), 1);
}

// The temporary folder cannot take the slideshow's movie: the message is the ffmpeg export's,
// with why, and it names the temporary folder, whose disk is not the chosen file's.
TEST_F(QuickTimeExportTest, ATemporaryFolderThatCannotTakeTheMovieIsSaidAsTheFfmpegExportSaysIt) {
  TwoSlides();
  const std::string temporary = fw::FolderItem(TemporaryMoviePath()).Parent()->NativePath();
  // The folder the user knows ($TMPDIR, else /tmp), not the run's own hidden one in it.
  const std::string systemTemporary = fw::TemporaryFolder().NativePath();
  ASSERT_EQ(temporary.rfind(systemTemporary + "/", 0), 0u) << temporary;
  for (const bool fullDisk : {true, false}) {
    SCOPED_TRACE(fullDisk ? "plein" : "limite");
    DialogScript::Reset();
    std::optional<mvt::FullDisk> disk;
    std::optional<mvt::FileSizeLimit> limit;
    if (fullDisk) {
      disk.emplace(temporary);
      if (!disk->Mounted()) {
        std::cout << "[ SKIPPED  ] no full disk without the administrator's rights\n";
        continue;
      }
      disk->Fill();
    } else {
      limit.emplace(2000);
    }
    const std::string dest = Export("film.mov", {DialogAnswer::Ok()});
    limit.reset();
    disk.reset();
    ASSERT_EQ(DialogScript::History().size(), 2u);
    EXPECT_EQ(DialogScript::History()[1].text,
              "L'exportation a échoué : le film du diaporama n'a pas pu être préparé" +
                  (fullDisk ? " : le dossier temporaire « " + systemTemporary + " » est plein."
                            : " dans le dossier temporaire « " + systemTemporary +
                                  " » : le fichier dépasse la taille permise sur ce disque."));
    EXPECT_FALSE(movietest::Exists(dest));
    EXPECT_FALSE(movietest::Exists(TemporaryMoviePath()));
    ExpectWindowRestored();
  }
}

TEST_F(QuickTimeExportTest, CompressionDialogChoiceOrCancel) {
  TwoSlides();
  Check("CheckBox7").SetValue(true);
  // The dialog starts from the tab's codec and quality; OK takes its choice.
  const DialogAnswer choose = DialogAnswer::InWindow([](fw::Window& w) {
    auto& types = w.Control<fw::PopupMenu>("PopupMenu1");
    EXPECT_EQ(types.Text(), "H.264");
    EXPECT_EQ(w.Control<fw::Slider>("Slider1").Value(), 100);
    for (int i = 0; i < types.ListCount(); ++i)
      if (types.List(i) == "MPEG-4") types.SetListIndex(i);
    w.Control<fw::PushButton>("PushButton1").Push();
  });
  const auto chosen = movietest::ReadMovie(Export("choisi.mov", {choose}), false);
  EXPECT_EQ(chosen.videoTag, "mp4v");
  EXPECT_EQ(Shown("window"), 1);

  // Cancelled: the file is still written, with the tab's codec.
  const auto kept = movietest::ReadMovie(Export("annule.mov", {DialogAnswer::Cancel()}), false);
  EXPECT_EQ(kept.videoTag, "avc1");
  EXPECT_EQ(kept.videoPackets, 16);
}

TEST_F(QuickTimeExportTest, ASecondPressDuringTheExportDoesNothing) {
  TwoSlides();
  int pressed = 0;
  fw::Application::CallLater([&] {
    ++pressed;
    Window().BevelButton4_Action();  // would ask for a file if it ran
  });
  const std::string dest = Export("une fois.mov");
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(Shown("save"), 1);
  EXPECT_TRUE(movietest::Exists(dest));
  EXPECT_FALSE(movie::ExportBusy());
}

// A slow compression (Cinepak, after the compression settings dialog) runs while the window
// handles its events; Escape then stops it, and the file the user chose is left as it was.
TEST_F(QuickTimeExportTest, TheWindowLivesWhileTheMovieIsCompressedAndEscapeStopsIt) {
  Field("video_width").SetText("320");
  Field("video_height").SetText("240");
  for (int i = 0; i < 3; ++i) {
    const std::string path = Scratch() / ("photo" + std::to_string(i) + ".png");
    ASSERT_TRUE(movietest::Detailed(320, 240, i).Save(path));
    AddPhoto(mvt::PhotoFile(path, 2, 0, 40));  // every frame of the cross-fades differs
  }
  Popup("PopupMenu5").SetListIndex(2);
  ASSERT_EQ(Popup("PopupMenu5").Text(), "Cinepak");
  Check("CheckBox7").SetValue(true);
  const std::string dest = Scratch() / "mon film.mov";
  testmw::WriteFile(dest, "le film d'avant");
  const auto entries = Scratch().Entries().size();

  // While the movie is being written (its partial file is there, in a holder of its own), Escape
  // is typed.
  bool seenWhileWriting = false;
  pltest::ActLater ticker(
      [&] {
        if (seenWhileWriting) return;
        for (const std::string& name : Scratch().Entries())
          if (name.rfind(".maravel-", 0) == 0 && movietest::Exists(Scratch() / (name + "/contenu.part")))
            seenWhileWriting = true;
        if (seenWhileWriting) uitest::Key(C<fw::ListBox>("Listbox1").Widget(), Qt::Key_Escape);
      },
      5);
  Export("mon film.mov",
         {DialogAnswer::InWindow([](fw::Window& w) { w.Control<fw::PushButton>("PushButton1").Push(); })});
  ticker.Close();

  EXPECT_TRUE(seenWhileWriting) << "the event loop did not run while the movie was written";
  EXPECT_EQ(testmw::ReadFile(dest), "le film d'avant");
  EXPECT_EQ(Scratch().Entries().size(), entries) << "a partial file was left";
  EXPECT_FALSE(movietest::Exists(TemporaryMoviePath()));
  ExpectWindowRestored();
}

// Escape that cancels the compression settings dialog answers the dialog: the export goes on
// with the tab's codec.
TEST_F(QuickTimeExportTest, EscapeInTheCompressionDialogDoesNotStopTheExport) {
  TwoSlides();
  Check("CheckBox7").SetValue(true);
  const auto m = movietest::ReadMovie(Export("film.mov", {DialogAnswer::InWindow([](fw::Window& w) {
    uitest::Key(w.Control<fw::PushButton>("PushButton1").Widget(), Qt::Key_Escape);
  })}));
  ASSERT_TRUE(m.opened) << "the export was stopped";
  EXPECT_EQ(m.videoTag, "avc1");
  EXPECT_EQ(m.decodedFrames, 16);
}

TEST(CompressionDialogTest, OffersEveryTypeOfTheMovieLayer) {
  fw::CompressionSettings s{"cvid", 40};
  DialogScript::Queue(DialogAnswer::InWindow([](fw::Window& w) {
    EXPECT_EQ(w.Title(), "Réglages de compression");
    auto& types = w.Control<fw::PopupMenu>("PopupMenu1");
    ASSERT_EQ(types.ListCount(), static_cast<int>(fw::CompressionTypes().size()));
    EXPECT_EQ(types.Text(), "Cinepak");
    EXPECT_EQ(w.Control<fw::Slider>("Slider1").Value(), 40);
    w.Control<fw::Slider>("Slider1").SetValue(75);
    w.Control<fw::PushButton>("PushButton1").Push();
  }));
  EXPECT_TRUE(CompressionDialog::Run(s));
  EXPECT_EQ(s.type, "cvid");
  EXPECT_EQ(s.quality, 75);

  DialogScript::Queue(DialogAnswer::InWindow([](fw::Window& w) {
    w.Control<fw::Slider>("Slider1").SetValue(5);
    w.Control<fw::PushButton>("PushButton2").Push();
  }));
  EXPECT_FALSE(CompressionDialog::Run(s));
  EXPECT_EQ(s.quality, 75);
}

}  // namespace

namespace {

TEST_F(QuickTimeExportTest, LongMovieWorkShowsOnTheBarWhichThenGetsItsStateBack) {
  auto& bar = Bar();
  bar.SetVisible(false);
  bar.SetMaximum(5);
  bar.SetValue(2);
  movie::ShowMovieProgress(0.0);
  EXPECT_TRUE(bar.Visible());
  EXPECT_EQ(bar.Maximum(), 1000);
  EXPECT_EQ(bar.Value(), 0);
  movie::ShowMovieProgress(0.5);
  EXPECT_EQ(bar.Value(), 500);
  movie::ShowMovieProgress(1.0);
  EXPECT_FALSE(bar.Visible());
  EXPECT_EQ(bar.Maximum(), 5);
  EXPECT_EQ(bar.Value(), 2);
}

}  // namespace

namespace {

// The whole road: photo files, their transitions and an MP3 under them, written as H.264 with
// the music as the movie's sound.
TEST_F(QuickTimeExportTest, PhotosTransitionsAndAnMp3InTheChosenFile) {
  const std::string mp3 = Scratch() / "musique.mp3";
  fw::Shell shell;
  if (!shell.Execute("/usr/bin/ffmpeg", {"-nostdin", "-loglevel", "error", "-f", "lavfi", "-i",
                                         "sine=frequency=440:duration=10", "-ac", "2", "-b:a", "128k", mp3}) ||
      shell.ExitCode() != 0 || !movietest::Exists(mp3))
    GTEST_SKIP() << "no ffmpeg to make an MP3 with";
  const fw::Color colours[] = {fw::RGB(220, 40, 40), fw::RGB(40, 200, 40), fw::RGB(40, 40, 220)};
  for (int i = 0; i < 3; ++i) {
    const std::string path = Scratch() / ("photo" + std::to_string(i) + ".jpg");
    ASSERT_TRUE(movietest::Solid(400, 300, colours[i]).Save(path));
    AddPhoto(mvt::PhotoFile(path, 25, i == 0 ? 0 : 101, 10));
  }
  AddMusic(mp3);
  const auto m = movietest::ReadMovie(Export("mon film.mov"));
  ASSERT_TRUE(m.opened);
  EXPECT_EQ(m.videoTag, "avc1");
  // 3 x 25 frames and two transitions of 10; the last photo's transition is unused.
  ASSERT_EQ(m.decodedFrames, 95);
  EXPECT_TRUE(movietest::Near(m.centres[10], colours[0], 20));
  EXPECT_TRUE(movietest::Near(m.centres[50], colours[1], 20));
  EXPECT_TRUE(movietest::Near(m.centres[90], colours[2], 20));
  ASSERT_TRUE(m.hasAudio);
  // The sound ends with the video: 3.8 s.
  EXPECT_NEAR(static_cast<double>(m.audioSamples) / m.sampleRate, 3.8, 0.05);
}

}  // namespace

namespace {

// The road a user takes, with the threads a real build runs side by side: a folder of photos
// imported (its files decoded ahead, several at once), the slides rendered at a frame size whose
// transitions and frame conversion are split over the worker threads, the next photo read ahead
// while the frames before it are made, frames compressed on the compressor's threads, the
// preview following the build, music under it all, and the export's flatten into the chosen
// file. As in the program, the window ran ffmpeg for its encoder lists before any of it.
TEST_F(QuickTimeExportTest, AnImportedFolderWithTransitionsAndMusicInTheChosenFile) {
  constexpr int kWidth = 320, kHeight = 240;
  Field("video_width").SetText(std::to_string(kWidth));
  Field("video_height").SetText(std::to_string(kHeight));
  const std::string folder = Scratch() / "photos";
  ASSERT_TRUE(fw::FolderItem(folder).CreateAsFolder());
  const fw::Color colours[] = {fw::RGB(220, 40, 40), fw::RGB(40, 200, 40), fw::RGB(40, 40, 220), fw::RGB(230, 230, 40)};
  for (int i = 0; i < 4; ++i)
    ASSERT_TRUE(movietest::Solid(640, 480, colours[i]).Save(folder + "/photo" + std::to_string(i) + ".jpg"));
  Popup("PopupMenu1").SetListIndex(0);
  DialogScript::Queue(DialogAnswer::ChoosePath(folder));
  Window().BevelButton2_Action();
  ASSERT_EQ(Photos().ListCount(), 4);

  // A cross-fade, an iris, a radial wipe; each slide 20 frames, each transition 8.
  const std::int32_t transitions[] = {0, 101, 201, -1};
  for (int row = 0; row < 4; ++row) {
    EXPECT_TRUE(Photos().CellCheck(row, 0));
    Module1::photo p = PhotoAt(row);
    EXPECT_EQ(fw::FolderItem(p.shellpath.Get()).Name(), "photo" + std::to_string(row) + ".jpg");
    p.duration = 20;
    p.transition = transitions[row];
    p.duration_transition = 8;
    Photos().SetCellTag(row, 1, p);
  }
  const std::string music = Scratch() / "musique.wav";
  ASSERT_TRUE(mvt::WriteLevelWav(music, 10.0, 8000));
  AddMusic(music);

  const auto m = movietest::ReadMovie(Export("mon film.mov"));
  ASSERT_TRUE(m.opened);
  EXPECT_EQ(m.videoTag, "avc1");
  EXPECT_EQ(m.width, kWidth);
  EXPECT_EQ(m.height, kHeight);
  // 4 x 20 frames and three transitions of 8.
  ASSERT_EQ(m.decodedFrames, 104);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(movietest::Near(m.centres[10 + 28 * i], colours[i], 20)) << "slide " << i;
  // Half-way through the cross-fade, the centre is neither photo.
  EXPECT_FALSE(movietest::Near(m.centres[24], colours[0], 40));
  EXPECT_FALSE(movietest::Near(m.centres[24], colours[1], 40));
  ASSERT_TRUE(m.hasAudio);
  EXPECT_NEAR(static_cast<double>(m.audioSamples) / m.sampleRate, 104 / 25.0, 0.05);
  EXPECT_FALSE(movietest::Exists(TemporaryMoviePath()));
  ExpectWindowRestored();
}

// Under a file-size limit (ulimit -f, as shared machines set) the export's writes fail as on a
// full disk: the program is not ended by the system's signal; it says why and keeps the file
// already there. The export runs in a process of its own, started as the program starts: with
// the signal's default action, which only the program's own start sets aside.
TEST_F(QuickTimeExportTest, AFileSizeLimitEndsTheExportWithAMessageNotTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const mvt::DefaultFileSizeSignal asTheProgramStarts;
  // The death test's process ends by _exit: what its fixture made goes with this folder.
  const coretest::ScopedTemporaryFolder children;
  EXPECT_EXIT(
      {
        TwoSlides();
        const std::string dest = Scratch() / "film.mov";
        testmw::WriteFile(dest, "ancien film");
        rlimit small{};
        getrlimit(RLIMIT_FSIZE, &small);
        small.rlim_cur = 2000;
        setrlimit(RLIMIT_FSIZE, &small);
        DialogScript::Queue(DialogAnswer::ChoosePath(dest));
        DialogScript::Queue(DialogAnswer::Ok());
        Window().BevelButton4_Action();
        const std::string said = DialogScript::History().empty() ? "" : DialogScript::History().back().text;
        std::fprintf(stderr, "%s [%s]\n", said.c_str(), testmw::ReadFile(dest).c_str());
        std::fflush(stderr);
        std::_Exit(0);
      },
      testing::ExitedWithCode(0),
      // (A regular expression: each accented letter stands as ".*".)
      "L'exportation a .*chou.* : le film du diaporama n'a pas pu .*tre pr.*par.* : le fichier d.*passe la taille "
      "permise sur ce disque\\. \\[ancien film\\]");
}

// With little memory (an address-space limit) the export stops where memory ran short and says
// so in French; the program goes on, and the file already there stays as it was.
TEST_F(QuickTimeExportTest, MemoryThatRunsShortIsSaid) {
#if defined(MARAVEL_ADDRESS_SANITIZER) || defined(MARAVEL_THREAD_SANITIZER)
  GTEST_SKIP() << "the sanitizers' own memory takes the address space";
#endif
  TwoSlides();
  // A frame of 256 MB, where 128 MB are left: room for the program's threads and small needs,
  // none for a picture.
  Field("video_width").SetText("8000");
  Field("video_height").SetText("8000");
  const std::string dest = Scratch() / "film.mov";
  testmw::WriteFile(dest, "ancien film");
  DialogScript::Queue(DialogAnswer::ChoosePath(dest));
  DialogScript::Queue(DialogAnswer::Ok());
  {
    const movietest::AddressSpaceLimit limit(128 * 1024 * 1024);
    ASSERT_TRUE(limit.Set());
    Window().BevelButton4_Action();
  }
  ASSERT_EQ(DialogScript::History().size(), 2u);
  EXPECT_EQ(DialogScript::History()[1].text,
            "L'exportation a échoué : le film du diaporama n'a pas pu être préparé : la mémoire a manqué.");
  EXPECT_EQ(testmw::ReadFile(dest), "ancien film");
  EXPECT_EQ(EntriesOf(Scratch().path()), std::vector<std::string>{"film.mov"});
  EXPECT_FALSE(movietest::Exists(TemporaryMoviePath()));
  ExpectWindowRestored();
}

}  // namespace
