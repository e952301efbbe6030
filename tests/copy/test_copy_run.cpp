// The copy run behind "Copier": folders made from the mask, the overwrite questions, photos it
// must leave alone, and the one message that tells what it left out.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <iostream>
#include <thread>
#include <string>
#include <utility>
#include <vector>

#include "CopyFixture.h"
#include "framework/core/ReservedName.h"
#include "framework/core/SameEntry.h"
#include "support/KilledRun.h"
#include "support/UserDisks.h"
#include "framework/ui/BevelButton.h"

using copytest::CopyTest;
using fw::DialogAnswer;
using fw::DialogButton;
using fw::DialogScript;

namespace fs = std::filesystem;

namespace {

// Gives the timer of an ActLater time to be due at the run's first turn of the event loop.
void LetTimerBeDue() { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }

class CopyRun : public CopyTest {
 public:
  // Three photos: two of March 2007, one of December 2008.
  void ThreePhotos() {
    paths_ = {DatedPhoto("IMG_1.JPG", 64, 48, fw::Date(2007, 3, 5, 10, 0, 0), fw::RGB(200, 0, 0)),
              DatedPhoto("IMG_2.JPG", 48, 64, fw::Date(2007, 3, 6, 11, 0, 0), fw::RGB(0, 200, 0)),
              DatedPhoto("IMG_3.JPG", 50, 50, fw::Date(2008, 12, 31, 23, 59, 0), fw::RGB(0, 0, 200))};
    for (const auto& p : paths_) Row(p);
  }

  std::vector<std::string> paths_;
};

TEST_F(CopyRun, NothingToCopyEndsAfterTheFolderDialog) {
  Press(Dest());
  EXPECT_EQ(Shown(), std::vector<std::string>{"folder: "}) << "empty list: the dialog, then nothing";
  ThreePhotos();
  for (int r = 0; r < List().ListCount(); ++r) List().SetCellCheck(r, 0, false);
  Press(Dest());
  EXPECT_EQ(Shown(), std::vector<std::string>{"folder: "});
  List().SetCellCheck(1, 0, true);
  Press("");
  EXPECT_EQ(Shown(), std::vector<std::string>{"folder: "}) << "cancelled";
  EXPECT_TRUE(fs::is_empty(Dest()));
  EXPECT_FALSE(C<fw::ProgressBar>("ProgressBar1").Visible());
  EXPECT_EQ(TheApp().MouseCursor(), fw::Cursor::Arrow);
}

TEST_F(CopyRun, CopiesTickedPhotosIntoDatedFolders) {
  ThreePhotos();
  List().SetCellCheck(1, 0, false);
  Mask("%A:%M:%S");
  Options(0, false, false);
  ASSERT_TRUE(Check("CheckBox8").Value()) << "the window opens with the date option ticked";
  Press(Dest());
  EXPECT_EQ(Shown(), std::vector<std::string>{"folder: "}) << "no exporter dialog, no question, no message";
  EXPECT_EQ(testmw::ReadFile(Dest() + "/2007/03/IMG_1.JPG"), testmw::ReadFile(paths_[0]));
  EXPECT_EQ(testmw::ReadFile(Dest() + "/2008/12/IMG_3.JPG"), testmw::ReadFile(paths_[2]));
  EXPECT_FALSE(fs::exists(Dest() + "/2007/03/IMG_2.JPG")) << "unticked";
  EXPECT_DOUBLE_EQ(ModifiedAt(Dest() + "/2008/12/IMG_3.JPG"), fw::Date(2008, 12, 31, 23, 59, 0).TotalSeconds());
  const auto& bar = C<fw::ProgressBar>("ProgressBar1");
  EXPECT_FALSE(bar.Visible());
  EXPECT_EQ(bar.Maximum(), 2);
  EXPECT_EQ(bar.Value(), 2);
  EXPECT_EQ(TheApp().MouseCursor(), fw::Cursor::Arrow);
}

// A run killed while it wrote a copy leaves its temporary file in the folder it wrote into: the
// next run into that destination removes it, there and in the folders it writes into. A run still going in another instance keeps its own, and
// the user's files stay, however like the program's their names.
TEST_F(CopyRun, TheNextRunRemovesWhatAKilledRunLeft) {
  ThreePhotos();
  List().SetCellCheck(1, 0, false);
  Mask("%A:%S");
  Options(0, false, false);
  fs::create_directories(Dest() + "/2007");
  const std::vector<std::string> stale = {testkilled::Leftover(Dest() + "/2007", false),
                                          testkilled::Leftover(Dest(), false)};
  for (const std::string& path : stale) ASSERT_FALSE(path.empty());
  fw::ReservedName live = fw::ReservedName::Make(Dest() + "/2007", fw::ReservedName::Kind::File);
  ASSERT_TRUE(live);
  testmw::WriteFile(Dest() + "/2007/.maravel-Ab12C", "à l'utilisateur");
  testmw::WriteFile(Dest() + "/2007/.maravel-photos", "à l'utilisateur");
  std::filesystem::create_directories(Dest() + "/.maravel-backup");
  testmw::WriteFile(Dest() + "/.maravel-backup/notes.txt", "à l'utilisateur");
  Press(Dest());
  EXPECT_EQ(Shown(), std::vector<std::string>{"folder: "});
  EXPECT_EQ(testmw::ReadFile(Dest() + "/2007/IMG_1.JPG"), testmw::ReadFile(paths_[0]));
  for (const std::string& path : stale) EXPECT_FALSE(fs::exists(path)) << path;
  EXPECT_TRUE(fs::exists(live.Path()));
  EXPECT_EQ(testmw::ReadFile(Dest() + "/2007/.maravel-Ab12C"), "à l'utilisateur");
  EXPECT_EQ(testmw::ReadFile(Dest() + "/2007/.maravel-photos"), "à l'utilisateur");
  EXPECT_EQ(testmw::ReadFile(Dest() + "/.maravel-backup/notes.txt"), "à l'utilisateur");
}

TEST_F(CopyRun, ConvertsWithOneExporterMadeAtTheStart) {
  READBACK_REQUIRE_TOOLS();
  ThreePhotos();
  Mask("%S");
  Options(4, false, true);  // PNG, resized
  // The format is changed at the run's first turn of the event loop: the names follow it, the
  // files keep the exporter's format.
  pltest::ActLater later([this] { Popup("PopupMenu7").SetListIndex(2); });
  LetTimerBeDue();
  Press(Dest(), {DialogAnswer::Cancel()});  // the exporter's settings: cancelling goes on
  EXPECT_EQ(Shown(), (std::vector<std::string>{"folder: ", "window: Réglages d'exportation"}));
  for (const char* name : {"IMG_1", "IMG_2", "IMG_3"}) {
    const std::string target = Dest() + "/" + name + ".BMP";
    ASSERT_TRUE(fs::exists(target)) << target;
    EXPECT_EQ(readback::Identify(target, "PNG").substr(0, 4), "PNG ") << target;
  }
  EXPECT_EQ(readback::Identify(Dest() + "/IMG_1.BMP", "PNG"), "PNG 1280x960");
  EXPECT_EQ(readback::Identify(Dest() + "/IMG_2.BMP", "PNG"), "PNG 540x720");
  EXPECT_EQ(readback::Identify(Dest() + "/IMG_3.BMP", "PNG"), "PNG 720x720");
}

TEST_F(CopyRun, OverwriteQuestions) {
  ThreePhotos();
  paths_.push_back(DatedPhoto("IMG_4.JPG", 30, 20, fw::Date(2009, 1, 1)));
  Row(paths_.back());
  Mask("%S");
  Options(0, false, false);
  for (const char* name : {"IMG_1", "IMG_2", "IMG_3", "IMG_4"}) testmw::WriteFile(Dest() + "/" + name + ".JPG", "old");

  DialogScript::Queue(DialogAnswer::ChoosePath(Dest()));
  DialogScript::Queue(DialogAnswer::Press(DialogButton::Action));     // Ecraser
  DialogScript::Queue(DialogAnswer::Press(DialogButton::Cancel));     // Annuler
  DialogScript::Queue(DialogAnswer::Press(DialogButton::Alternate));  // Tout écraser
  C<fw::BevelButton>("BevelButton12").Push();
  EXPECT_EQ(Shown(), (std::vector<std::string>{
                         "folder: ",
                         "question: Le fichier IMG_1.JPG existe déjà.\nVoulez vous l'écraser ?",
                         "question: Le fichier IMG_2.JPG existe déjà.\nVoulez vous l'écraser ?",
                         "question: Le fichier IMG_3.JPG existe déjà.\nVoulez vous l'écraser ?",
                     }));
  EXPECT_EQ(testmw::ReadFile(Dest() + "/IMG_1.JPG"), testmw::ReadFile(paths_[0]));
  EXPECT_EQ(testmw::ReadFile(Dest() + "/IMG_2.JPG"), "old") << "Annuler";
  EXPECT_EQ(testmw::ReadFile(Dest() + "/IMG_3.JPG"), testmw::ReadFile(paths_[2]));
  EXPECT_EQ(testmw::ReadFile(Dest() + "/IMG_4.JPG"), testmw::ReadFile(paths_[3])) << "no question after Tout écraser";
  EXPECT_EQ(C<fw::ProgressBar>("ProgressBar1").Value(), 3) << "Annuler does not advance the bar";

  // The next run asks again; two photos under one name ask for the second.
  Mask("meme");
  DialogScript::Queue(DialogAnswer::ChoosePath(Dest()));
  DialogScript::Queue(DialogAnswer::Press(DialogButton::Cancel));
  DialogScript::Queue(DialogAnswer::Press(DialogButton::Cancel));
  DialogScript::Queue(DialogAnswer::Press(DialogButton::Cancel));
  C<fw::BevelButton>("BevelButton12").Push();
  EXPECT_EQ(Shown().size(), 4u);
  EXPECT_EQ(testmw::ReadFile(Dest() + "/meme.JPG"), testmw::ReadFile(paths_[0]));
}

// Return answers the question with its default button, which writes over nothing: only a click
// on "Ecraser" or "Tout écraser" replaces a file.
TEST_F(CopyRun, ReturnOnTheOverwriteQuestionKeepsTheFile) {
  ThreePhotos();
  Mask("%S");
  Options(0, false, false);
  for (const char* name : {"IMG_1", "IMG_2", "IMG_3"}) testmw::WriteFile(Dest() + "/" + name + ".JPG", "old");
  Press(Dest(), {DialogAnswer::PressReturn(), DialogAnswer::PressReturn(), DialogAnswer::PressReturn()});
  EXPECT_EQ(Shown().size(), 4u) << "the folder, then one question per existing file";
  for (const char* name : {"IMG_1", "IMG_2", "IMG_3"})
    EXPECT_EQ(testmw::ReadFile(Dest() + "/" + name + ".JPG"), "old") << name;
  EXPECT_EQ(C<fw::ProgressBar>("ProgressBar1").Value(), 0);
}

TEST_F(CopyRun, TheirOwnFolderLeavesEveryOriginalIntact) {
  ThreePhotos();
  std::vector<std::string> before;
  for (const auto& p : paths_) before.push_back(testmw::ReadFile(p));
  Mask("%S");
  for (const int format : {0, 1}) {
    SCOPED_TRACE(format);
    Options(format, false, false);
    std::vector<DialogAnswer> then;
    if (format > 0) then.push_back(DialogAnswer::Cancel());  // the exporter's settings
    then.push_back(DialogAnswer::Ok());                      // the summary
    Press(Photos(), then);
    const std::vector<std::string> shown = Shown();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(),
              "message: 3 photos n'ont pas été copiées :\n"
              "IMG_1.JPG : la copie remplacerait l'original\n"
              "IMG_2.JPG : la copie remplacerait l'original\n"
              "IMG_3.JPG : la copie remplacerait l'original\n\n"
              "La liste complète est dans le journal Maraveldbg.txt.");
    for (std::size_t i = 0; i < paths_.size(); ++i) EXPECT_EQ(testmw::ReadFile(paths_[i]), before[i]);
  }
  // Even through a link that leads to the source.
  fs::create_symlink(paths_[0], Dest() + "/IMG_1.JPG");
  Options(0, false, false);
  Press(Dest(), {DialogAnswer::Ok()});
  EXPECT_NE(Shown().back().find("1 photo n'a pas été copiée :\nIMG_1.JPG : la copie remplacerait l'original"),
            std::string::npos);
  EXPECT_TRUE(fs::is_symlink(Dest() + "/IMG_1.JPG"));
  EXPECT_EQ(testmw::ReadFile(paths_[0]), before[0]);
}

// The exporter's settings window, shown at the start of a converting run.
const char* const kSettings = "window: Réglages d'exportation";
const char* const kAskVacances = "question: Le fichier vacances.JPG existe déjà.\nVoulez vous l'écraser ?";

// Where the disk keeps "vacances.jpg" and "vacances.JPG" apart, the converted copy goes beside
// the original; the next run finds another file there and asks.
TEST_F(CopyRun, ACaseSensitiveDiskTakesTheCopyBesideTheOriginal) {
  const std::string original = DatedPhoto("vacances.jpg", 64, 48, fw::Date(2007, 3, 5, 10, 0, 0));
  const std::string before = testmw::ReadFile(original);
  Row(original);
  Mask("%S");
  Options(1, false, false);
  Press(Photos(), {DialogAnswer::Cancel()});  // the exporter's settings
  EXPECT_EQ(Shown(), (std::vector<std::string>{"folder: ", kSettings})) << "no question, nothing left out";
  EXPECT_EQ(readback::Identify(Photos() + "/vacances.JPG", "JPEG"), "JPEG 64x48");
  EXPECT_EQ(testmw::ReadFile(original), before);

  Press(Photos(), {DialogAnswer::Cancel(), DialogAnswer::Press(DialogButton::Cancel)});
  EXPECT_EQ(Shown(), (std::vector<std::string>{"folder: ", kSettings, kAskVacances}));
  EXPECT_EQ(testmw::ReadFile(original), before);
}

// On a USB key's exFAT disk, mounted through FUSE, "vacances.JPG" is the original itself, though
// the disk gives it another inode number than "vacances.jpg": the photo is left out as a copy
// over its own file, whatever the spelling of the folder; a file of that name from elsewhere is
// still asked about.
TEST_F(CopyRun, OnACaseInsensitiveKeyAnotherSpellingIsTheOriginal) {
  const testdisk::FuseDisk key(testdisk::FuseDisk::Kind::Exfat, Root() + "/cle");
  if (!key.Mounted()) GTEST_SKIP() << "cannot mount an exFAT disk here: " << key.Why();
  const std::string dcim = key / "DCIM";
  ASSERT_TRUE(fs::create_directory(dcim));
  const std::string original = dcim + "/vacances.jpg";
  pltest::WritePicture(original, 64, 48);
  Date(original, fw::Date(2007, 3, 5, 10, 0, 0));
  const std::string before = testmw::ReadFile(original);
  Row(original);
  Mask("%S");
  Options(1, false, false);
  for (const std::string& destination : {dcim, key / "dcim"}) {
    SCOPED_TRACE(destination);
    Press(destination, {DialogAnswer::Cancel(), DialogAnswer::Ok()});
    const std::vector<std::string> shown = Shown();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[2],
              "message: 1 photo n'a pas été copiée :\nvacances.jpg : la copie remplacerait l'original\n\n"
              "La liste complète est dans le journal Maraveldbg.txt.");
    EXPECT_EQ(testmw::ReadFile(original), before);
    EXPECT_EQ(fw::FolderItem(dcim).ChildNames(), std::vector<std::string>{"vacances.jpg"});
  }

  // The same name from another folder is another file: asked about, kept after "Annuler".
  ASSERT_TRUE(fs::create_directory(key / "photos"));
  const std::string other = key / "photos/vacances.jpg";
  pltest::WritePicture(other, 30, 20, fw::RGB(200, 0, 0));
  Date(other, fw::Date(2008, 1, 1));
  List().SetCellCheck(0, 0, false);
  Row(other);
  Press(dcim, {DialogAnswer::Cancel(), DialogAnswer::Press(DialogButton::Cancel)});
  EXPECT_EQ(Shown(), (std::vector<std::string>{"folder: ", kSettings, kAskVacances}));
  EXPECT_EQ(testmw::ReadFile(original), before);
}

const std::string kListed = "\n\nLa liste complète est dans le journal Maraveldbg.txt.";

// The summary of a run that left the photo `name` out, the disk showing neither that its copy
// would reach it nor that it would not.
const std::string kUntold =
    "impossible de savoir si la copie remplacerait l'original (pour la copier, choisissez un dossier où aucun "
    "fichier ne porte ce nom)";
std::string LeftOutUntold(const std::string& name) {
  return "message: 1 photo n'a pas été copiée :\n" + name + " : " + kUntold + kListed;
}

// The end of a run of layers: no record left in the settings under `root`, each layer that
// could not be mounted said, and the test skipped where none could.
void ExpectLayersDone(const std::string& root, const std::vector<std::string>& skipped, int tried) {
  const std::string records = root + "/config/maravel-items";
  EXPECT_TRUE(!fs::exists(records) || fs::is_empty(records)) << "no record left";
  for (const std::string& why : skipped) std::cout << "[ NOTE     ] not tried: " << why << "\n";
  if (tried == 0) GTEST_SKIP() << "no layer could be mounted here";
}

// Whether `folder` holds nothing of the program's: no holder, no record left.
void ExpectNothingLeftIn(const std::string& folder) {
  for (const auto& e : fs::directory_iterator(folder))
    EXPECT_NE(e.path().filename().string().rfind(".maravel-", 0), 0u) << e.path();
}

// A folder reached directly and through another road with a device number of its own: a bindfs
// view of it, or the folder shared back to this machine by an ssh server and mounted with sshfs
// (a NAS mounted twice, a home folder shared back). The photo added by one road and copied as a
// JPEG into its own folder by the other is left out, whatever the answer the question would get
// (nothing shows which file a road shows at its name). A photo copied into another folder over
// an older file of that name, by the other road, is asked about and replaces it after "Ecraser"
// where the road looks afresh (sshfs); through bindfs, which says no more than any FUSE program,
// nothing shows the older file to be another, and it stays.
TEST_F(CopyRun, AFolderReachedByTwoRoadsKeepsItsOriginal) {
  const std::string data = Root() + "/donnees";
  ASSERT_TRUE(fs::create_directories(data + "/photos"));
  ASSERT_TRUE(fs::create_directories(data + "/maison"));
  const std::string original = data + "/photos/DSC0001.JPG";
  pltest::WritePicture(original, 64, 48);
  Date(original, fw::Date(2007, 3, 5, 10, 0, 0));
  const std::string before = testmw::ReadFile(original);
  const std::string older = data + "/maison/DSC0001.JPG";
  pltest::WritePicture(older, 30, 20, fw::RGB(200, 0, 0));
  const std::string olderBytes = testmw::ReadFile(older);
  Mask("%S");
  Options(1, false, false);

  const testdisk::SecondRoads roads(data, Root());
  for (const testdisk::FuseView* view : roads.Mounted()) {
    // The photo's road, then the destination's.
    const std::pair<std::string, std::string> ways[] = {{data, view->Folder()}, {view->Folder(), data}};
    for (const auto& [from, to] : ways) {
      SCOPED_TRACE(from + " -> " + to);
      List().DeleteAllRows();
      Row(from + "/photos/DSC0001.JPG");
      // "Ecraser" if the question came; else the summary's button.
      Press(to + "/photos", {DialogAnswer::Cancel(), DialogAnswer::Press(DialogButton::Action)});
      EXPECT_EQ(Shown(), (std::vector<std::string>{"folder: ", kSettings, LeftOutUntold("DSC0001.JPG")}));
      EXPECT_TRUE(testmw::ReadFile(original) == before) << "the original's bytes changed";

      testmw::WriteFile(older, olderBytes);
      Press(to + "/maison", {DialogAnswer::Cancel(), DialogAnswer::Press(DialogButton::Action)});
      if (fw::SystemEntries().RoadOf(view->Folder()) == fw::EntryLookup::Road::Fresh) {
        EXPECT_EQ(Shown(), (std::vector<std::string>{"folder: ", kSettings,
                                                     "question: Le fichier DSC0001.JPG existe déjà.\nVoulez vous "
                                                     "l'écraser ?"}));
        EXPECT_EQ(readback::Identify(older, "JPEG"), "JPEG 64x48") << "the older file replaced";
      } else {
        EXPECT_EQ(Shown(), (std::vector<std::string>{"folder: ", kSettings, LeftOutUntold("DSC0001.JPG")}));
        EXPECT_TRUE(testmw::ReadFile(older) == olderBytes) << "the older file kept";
      }
      EXPECT_TRUE(testmw::ReadFile(original) == before) << "the original's bytes changed";
    }
    ExpectNothingLeftIn(data + "/photos");
    ExpectNothingLeftIn(data + "/maison");
  }

  // By a road that cannot be written, nothing can be told or written: the cause is said.
  const testdisk::BindfsView readOnly(data, Root() + "/lecture", testdisk::BindfsView::Access::ReadOnly);
  if (readOnly.Mounted()) {
    List().DeleteAllRows();
    Row(original);
    Press(readOnly / "photos", {DialogAnswer::Cancel(), DialogAnswer::Press(DialogButton::Action)});
    EXPECT_EQ(Shown(), (std::vector<std::string>{
                           "folder: ", kSettings,
                           "message: 1 photo n'a pas été copiée :\nDSC0001.JPG : « DSC0001.JPG » n'a pas pu être "
                           "écrit : le disque est en lecture seule\n\nLa liste complète est dans le journal "
                           "Maraveldbg.txt."}));
    EXPECT_TRUE(testmw::ReadFile(original) == before) << "the original's bytes changed";
  }
  const std::string records = Root() + "/config/maravel-items";
  EXPECT_TRUE(!fs::exists(records) || fs::is_empty(records)) << "no record left";
  if (roads.Mounted().empty()) GTEST_SKIP() << "no second road to a folder here: " << roads.Skipped();
}

// An exFAT key seen through bindfs or sshfs as well: by either road, "vacances.JPG" may be the
// original "vacances.jpg", though that road's folder does not list that spelling and gives it
// numbers of its own. No question, the original intact.
TEST_F(CopyRun, ACaseInsensitiveShareByTwoRoadsKeepsItsOriginal) {
  const testdisk::FuseDisk key(testdisk::FuseDisk::Kind::Exfat, Root() + "/cle");
  if (!key.Mounted()) GTEST_SKIP() << "cannot mount an exFAT disk here: " << key.Why();
  ASSERT_TRUE(fs::create_directory(key / "DCIM"));
  const std::string original = key / "DCIM/vacances.jpg";
  pltest::WritePicture(original, 64, 48);
  Date(original, fw::Date(2007, 3, 5, 10, 0, 0));
  const std::string before = testmw::ReadFile(original);
  Mask("%S");
  Options(1, false, false);

  const testdisk::SecondRoads roads(key.Folder(), Root());
  for (const testdisk::FuseView* view : roads.Mounted()) {
    const std::pair<std::string, std::string> ways[] = {{key.Folder(), view->Folder()},
                                                        {view->Folder(), key.Folder()}};
    for (const auto& [from, to] : ways) {
      SCOPED_TRACE(from + " -> " + to);
      List().DeleteAllRows();
      Row(from + "/DCIM/vacances.jpg");
      Press(to + "/DCIM", {DialogAnswer::Cancel(), DialogAnswer::Press(DialogButton::Action)});
      EXPECT_EQ(Shown(), (std::vector<std::string>{"folder: ", kSettings, LeftOutUntold("vacances.jpg")}));
      EXPECT_TRUE(testmw::ReadFile(original) == before) << "the original's bytes changed";
      EXPECT_EQ(fw::FolderItem(key / "DCIM").ChildNames(), std::vector<std::string>{"vacances.jpg"});
    }
  }
  if (roads.Mounted().empty()) GTEST_SKIP() << "no second road to a folder here: " << roads.Skipped();
}

// The layers people put over their photo folders: a mergerfs pool of two disks (its defaults;
// "ff" with the photo behind another file of its name), rclone over the folder (it answers from
// what it read), fuse-overlayfs (the photo in its lower layer) and unionfs-fuse (the photo in
// its second branch). The photo added by one road and copied as a JPEG into its own folder by
// the other is never written over, whatever the answer the question would get. A file of that
// name in another folder, through the layer, is asked about and replaced after "Ecraser" where
// the layer looks afresh (the pool, unionfs-fuse); through a layer that answers from what it
// read (rclone, fuse-overlayfs), nothing shows it to be another file, and it stays.
TEST_F(CopyRun, ThroughPoolsUnionsAndCachesNoPhotoIsWrittenOver) {
  Mask("%S");
  Options(1, false, false);
  const std::string kAsk = "question: Le fichier DSC0001.JPG existe déjà.\nVoulez vous l'écraser ?";
  std::vector<std::string> skipped;
  int tried = 0;

  // The photo is added from `photo` and copied into `into`; then a copy of it into `elsewhere`,
  // where `older` (the same file by the layer's road or another) holds an older picture, which
  // is asked about and replaced where `shownApart`, else kept.
  const auto tryLayer = [&](const std::string& what, const std::string& photo, const std::string& into,
                            const std::string& elsewhere, const std::string& older, bool shownApart) {
    SCOPED_TRACE(what);
    ++tried;
    const std::string before = testmw::ReadFile(photo);
    List().DeleteAllRows();
    Row(photo);
    Press(into, {DialogAnswer::Cancel(), DialogAnswer::Press(DialogButton::Action)});
    EXPECT_EQ(Shown(), (std::vector<std::string>{"folder: ", kSettings, LeftOutUntold("DSC0001.JPG")}));
    EXPECT_TRUE(testmw::ReadFile(photo) == before) << "the photo's bytes changed";

    const std::string olderBytes = testmw::ReadFile(older);
    Press(elsewhere, {DialogAnswer::Cancel(), DialogAnswer::Press(DialogButton::Action)});
    if (shownApart) {
      EXPECT_EQ(Shown(), (std::vector<std::string>{"folder: ", kSettings, kAsk}));
      EXPECT_EQ(readback::Identify(older, "JPEG"), "JPEG 64x48") << "the older file replaced";
    } else {
      EXPECT_EQ(Shown(), (std::vector<std::string>{"folder: ", kSettings, LeftOutUntold("DSC0001.JPG")}));
      EXPECT_TRUE(testmw::ReadFile(older) == olderBytes) << "the older file kept";
    }
    EXPECT_TRUE(testmw::ReadFile(photo) == before) << "the photo's bytes changed";
  };
  const auto photoAt = [](const std::string& path) {
    fs::create_directories(fs::path(path).parent_path());
    pltest::WritePicture(path, 64, 48);
    Date(path, fw::Date(2007, 3, 5, 10, 0, 0));
  };
  const auto olderAt = [](const std::string& path) {
    fs::create_directories(fs::path(path).parent_path());
    pltest::WritePicture(path, 30, 20, fw::RGB(200, 0, 0));
  };

  for (const bool behind : {false, true}) {
    const testdisk::MergerfsPool pool(Root() + (behind ? "/pool-ff" : "/pool"), behind ? "category.search=ff" : "");
    if (!pool.Mounted()) {
      skipped.push_back(pool.Why());
      break;
    }
    // Both disks have the same room: what is new lands on the second. With "ff" the photo lies
    // on the second, behind the first's file of its name.
    const std::string disk = pool.Branch(behind ? 1 : 0), other = pool.Branch(behind ? 0 : 1);
    photoAt(disk + "/photos/DSC0001.JPG");
    fs::create_directories(other + "/photos");
    if (behind) olderAt(other + "/photos/DSC0001.JPG");
    olderAt(other + "/maison/DSC0001.JPG");
    tryLayer(behind ? "mergerfs ff" : "mergerfs", disk + "/photos/DSC0001.JPG", pool / "photos", pool / "maison",
             other + "/maison/DSC0001.JPG", true);
    if (behind) {
      EXPECT_EQ(readback::Identify(other + "/photos/DSC0001.JPG", "JPEG"), "JPEG 30x20") << "the file it hid";
    }
  }

  {
    const std::string data = Root() + "/donnees";
    photoAt(data + "/photos/DSC0001.JPG");
    olderAt(data + "/maison/DSC0001.JPG");
    const testdisk::RcloneView rclone(data, Root() + "/rclone", Root() + "/rclone-fichiers");
    if (rclone.Mounted()) {
      tryLayer("rclone", rclone / "photos/DSC0001.JPG", data + "/photos", rclone / "maison",
               data + "/maison/DSC0001.JPG", false);
      ExpectNothingLeftIn(data + "/photos");
    } else {
      skipped.push_back(rclone.Why());
    }
  }

  {
    const std::string scratch = Root() + "/overlay";
    photoAt(scratch + "/bas/photos/DSC0001.JPG");
    olderAt(scratch + "/bas/maison/DSC0001.JPG");
    const testdisk::FuseOverlayView overlay(scratch);
    if (overlay.Mounted()) {
      tryLayer("fuse-overlayfs", overlay / "photos/DSC0001.JPG", overlay.Lower() + "/photos", overlay / "maison",
               overlay / "maison/DSC0001.JPG", false);
      ExpectNothingLeftIn(overlay.Lower() + "/photos");
    } else {
      skipped.push_back(overlay.Why());
    }
  }

  {
    const testdisk::UnionfsView uni(Root() + "/union");
    if (uni.Mounted()) {
      photoAt(uni.Branch(1) + "/photos/DSC0001.JPG");
      fs::create_directories(uni.Branch(0) + "/photos");
      olderAt(uni.Branch(0) + "/maison/DSC0001.JPG");
      tryLayer("unionfs-fuse", uni.Branch(1) + "/photos/DSC0001.JPG", uni / "photos", uni / "maison",
               uni.Branch(0) + "/maison/DSC0001.JPG", true);
      ExpectNothingLeftIn(uni.Branch(1) + "/photos");
    } else {
      skipped.push_back(uni.Why());
    }
  }

  ExpectLayersDone(Root(), skipped, tried);
}

// The set-ups where a copy through a layer once lost its photo, the real layers mounted, the
// photo behind another file of its name or behind bytes a cache kept:
// - rclone's union of two folders, the photo in the second, another file of its name in the
//   first, shown in front of it: a rename through the union onto that name reaches both
//   folders (with a cache of files, or none, or the union making what is new in its first
//   folder);
// - a read-only rclone mount with a full cache, the photo read through it, then changed on its
//   disk, its size and date kept: the cache still serves the bytes it read;
// - rclone over a mergerfs pool that makes what is new on its first disk, the photo on the
//   second behind another file of its name on the first: a rename through the pool clears the
//   name on every disk;
// - the kernel's overlay, the photo in its lower folder, another file of its name in the upper;
// - a mergerfs pool that shows the newest file of a name, the photo on the first disk, a newer
//   file of its name on the second.
// The photo is copied through the layer onto its own name, as a JPEG and, in some set-ups, as
// it is, "Ecraser" answering any question: it keeps its bytes, and so does the other file, and
// the run says it cannot tell whether the copy would replace the photo; nothing there shows
// that it would, nor that it would not.
TEST_F(CopyRun, APhotoBehindAnotherFileOrBehindCachedBytesKeepsItsBytes) {
  Mask("%S");
  std::vector<std::string> skipped;
  int tried = 0;
  const auto photoAt = [](const std::string& path) {
    fs::create_directories(fs::path(path).parent_path());
    pltest::WritePicture(path, 64, 48, fw::RGB(40, 90, 200), 1);
    Date(path, fw::Date(2007, 3, 5, 10, 0, 0));
  };
  // Made now: newer than the photo.
  const auto otherAt = [](const std::string& path) {
    fs::create_directories(fs::path(path).parent_path());
    pltest::WritePicture(path, 30, 20, fw::RGB(200, 0, 0));
  };

  // The photo listed as `listed` is copied into `into` in each of `formats` (1: as a JPEG, 0: as
  // it is); `added` runs once it is in the list. The files `kept` keep their bytes, for `watchMs`
  // too where a cache writes back a moment after a file is closed; their folders hold nothing of
  // the program's.
  const auto copyOver = [&](const std::string& what, const std::string& listed, const std::string& into,
                            const std::vector<std::string>& kept, const std::vector<int>& formats, int watchMs = 0,
                            const std::function<void()>& added = {}) {
    for (const int format : formats) {
      SCOPED_TRACE(what + (format == 0 ? ", as it is" : ", as a JPEG"));
      ASSERT_TRUE(fs::exists(listed)) << "lost by the run before";
      ++tried;
      List().DeleteAllRows();
      Row(listed);
      if (added) added();
      std::vector<std::string> before;
      for (const std::string& path : kept) before.push_back(testmw::ReadFile(path));
      Options(format, false, false);
      std::vector<DialogAnswer> then;
      std::vector<std::string> expected = {"folder: "};
      if (format != 0) {
        then.push_back(DialogAnswer::Cancel());
        expected.push_back(kSettings);
      }
      // "Ecraser" if the question came; else the summary's button.
      then.push_back(DialogAnswer::Press(DialogButton::Action));
      expected.push_back(LeftOutUntold("DSC0001.JPG"));
      Press(into, then);
      EXPECT_EQ(Shown(), expected);
      for (int waited = 0;; waited += 50) {
        bool same = true;
        for (std::size_t i = 0; i < kept.size(); ++i) same = same && testmw::ReadFile(kept[i]) == before[i];
        if (!same || waited >= watchMs) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      for (std::size_t i = 0; i < kept.size(); ++i) {
        EXPECT_TRUE(fs::exists(kept[i])) << kept[i] << " removed";
        EXPECT_TRUE(testmw::ReadFile(kept[i]) == before[i]) << kept[i] << ": its bytes changed";
        ExpectNothingLeftIn(fs::path(kept[i]).parent_path().string());
      }
    }
  };

  // rclone's cache writes back at once, so that what it would write is on the disk while the
  // test watches.
  const std::vector<std::string> writes = {"--vfs-cache-mode", "writes", "--vfs-write-back", "0s"};
  const std::vector<std::string> full = {"--vfs-cache-mode", "full", "--vfs-write-back", "0s"};
  const struct {
    const char* what;
    std::vector<std::string> config;
    std::vector<std::string> options;
    int format;
  } unions[] = {{"rclone union, a cache of writes", {}, writes, 1},
                {"rclone union, a full cache", {}, full, 1},
                {"rclone union, no cache", {}, {}, 1},
                {"rclone union, no cache", {}, {}, 0},
                {"rclone union making what is new in its first folder", {"create_policy = ff"}, writes, 1}};
  int made = 0;
  for (const auto& u : unions) {
    const testdisk::RcloneUnion uni(Root() + "/union-rclone" + std::to_string(made++), u.config, u.options);
    if (!uni.Mounted()) {
      skipped.push_back(uni.Why());
      break;
    }
    otherAt(uni.Branch(0) + "/dir/DSC0001.JPG");
    photoAt(uni.Branch(1) + "/dir/DSC0001.JPG");
    copyOver(u.what, uni.Branch(1) + "/dir/DSC0001.JPG", uni / "dir",
             {uni.Branch(1) + "/dir/DSC0001.JPG", uni.Branch(0) + "/dir/DSC0001.JPG"}, {u.format},
             u.options.empty() ? 0 : 1000);
  }

  {
    const std::string data = Root() + "/lues";
    const std::string photo = data + "/photos/DSC0001.JPG";
    photoAt(photo);
    const testdisk::RcloneView rclone(data, Root() + "/rclone-lues", Root() + "/rclone-lues-fichiers",
                                      testdisk::RcloneView::Backend::Local,
                                      {"--read-only", "--vfs-cache-mode", "full"});
    if (rclone.Mounted()) {
      // Read whole through the mount (as the list's import reads it), then turned on its disk:
      // its EXIF orientation changed in place, its size and date kept.
      const auto turned = [&] {
        ASSERT_FALSE(testmw::ReadFile(rclone / "photos/DSC0001.JPG").empty());
        const std::string other = Root() + "/tournee.JPG";
        pltest::WritePicture(other, 64, 48, fw::RGB(40, 90, 200), 6);
        const std::string bytes = testmw::ReadFile(other);
        fs::remove(other);
        struct stat was {};
        ASSERT_EQ(::stat(photo.c_str(), &was), 0);
        ASSERT_EQ(bytes.size(), static_cast<std::size_t>(was.st_size));
        const int fd = ::open(photo.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        const bool written = ::pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size());
        ::close(fd);
        ASSERT_TRUE(written);
        const struct timespec times[2] = {was.st_atim, was.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, photo.c_str(), times, 0), 0);
      };
      copyOver("rclone read-only, a full cache", rclone / "photos/DSC0001.JPG", data + "/photos", {photo}, {1}, 0,
               turned);
    } else {
      skipped.push_back(rclone.Why());
    }
  }

  for (const auto backend : {testdisk::RcloneView::Backend::Local, testdisk::RcloneView::Backend::Sftp}) {
    const bool local = backend == testdisk::RcloneView::Backend::Local;
    const std::string name = local ? "/pool-rclone" : "/pool-rclone-sftp";
    const testdisk::MergerfsPool pool(Root() + name, "category.create=ff");
    if (!pool.Mounted()) {
      skipped.push_back(pool.Why());
      break;
    }
    otherAt(pool.Branch(0) + "/dir/DSC0001.JPG");
    photoAt(pool.Branch(1) + "/dir/DSC0001.JPG");
    const testdisk::RcloneView rclone(pool.Folder(), Root() + name + "-vue", Root() + name + "-fichiers", backend);
    if (!rclone.Mounted()) {
      skipped.push_back(rclone.Why());
      continue;
    }
    copyOver(local ? "rclone over a pool" : "rclone's sftp over a pool", pool.Branch(1) + "/dir/DSC0001.JPG",
             rclone / "dir", {pool.Branch(1) + "/dir/DSC0001.JPG", pool.Branch(0) + "/dir/DSC0001.JPG"}, {1});
  }

  {
    const testdisk::KernelOverlayView overlay(Root() + "/overlay-noyau",
                                              [&](const std::string& lower, const std::string& upper) {
                                                photoAt(lower + "/dir/DSC0001.JPG");
                                                otherAt(upper + "/dir/DSC0001.JPG");
                                              });
    if (overlay.Mounted()) {
      copyOver("the kernel's overlay", overlay.Lower() + "/dir/DSC0001.JPG", overlay / "dir",
               {overlay.Lower() + "/dir/DSC0001.JPG", overlay.Upper() + "/dir/DSC0001.JPG"}, {1, 0});
    } else {
      skipped.push_back(overlay.Why());
    }
  }

  {
    const testdisk::MergerfsPool pool(Root() + "/pool-recent", "category.search=newest");
    if (pool.Mounted()) {
      photoAt(pool.Branch(0) + "/dir/DSC0001.JPG");
      otherAt(pool.Branch(1) + "/dir/DSC0001.JPG");
      copyOver("mergerfs showing the newest", pool.Branch(0) + "/dir/DSC0001.JPG", pool / "dir",
               {pool.Branch(0) + "/dir/DSC0001.JPG", pool.Branch(1) + "/dir/DSC0001.JPG"}, {1, 0});
    } else {
      skipped.push_back(pool.Why());
    }
  }

  ExpectLayersDone(Root(), skipped, tried);
}

TEST_F(CopyRun, LinksInTheDestinationAreNotFollowedOut) {
  ThreePhotos();
  const std::string outside = Root() + "/outside";
  fs::create_directories(outside);
  testmw::WriteFile(outside + "/IMG_2.JPG", "theirs");
  // A year folder that is a link out, and a target that is a link to a file out.
  fs::create_directory_symlink(outside, Dest() + "/2008");
  fs::create_directories(Dest() + "/2007");
  fs::create_symlink(outside + "/IMG_2.JPG", Dest() + "/2007/IMG_2.JPG");
  Mask("%A:%S");
  Options(0, false, false);
  DialogScript::Queue(DialogAnswer::ChoosePath(Dest()));
  DialogScript::Queue(DialogAnswer::Press(DialogButton::Action));  // IMG_2 exists (the link): Ecraser
  DialogScript::Queue(DialogAnswer::Ok());
  C<fw::BevelButton>("BevelButton12").Push();
  const std::vector<std::string> shown = Shown();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[2],
            "message: 1 photo n'a pas été copiée :\nIMG_3.JPG : dossier de destination impossible à créer\n\n"
            "La liste complète est dans le journal Maraveldbg.txt.");
  EXPECT_EQ(testmw::ReadFile(outside + "/IMG_2.JPG"), "theirs");
  EXPECT_FALSE(fs::is_symlink(Dest() + "/2007/IMG_2.JPG")) << "the link itself was replaced";
  EXPECT_EQ(testmw::ReadFile(Dest() + "/2007/IMG_2.JPG"), testmw::ReadFile(paths_[1]));
  EXPECT_EQ(fs::directory_iterator(outside) == fs::directory_iterator(), false);
  EXPECT_FALSE(fs::exists(outside + "/IMG_3.JPG"));
}

// A destination the user may not write into says why, for each photo, with the name it was to
// have: a disk mounted read-only (which stops the administrator too), else, where no disk can be
// mounted, a folder closed to the user.
TEST_F(CopyRun, ReadOnlyDestinationIsReported) {
  ThreePhotos();
  Mask("%S");
  Options(0, false, false);
  const std::string folder = Root() + "/lecture seule";
  testdisk::ReadOnlyDisk disk(folder);
  if (!disk.Mounted()) {
    if (::geteuid() == 0) GTEST_SKIP() << "no read-only disk could be mounted, and no folder stops the administrator";
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
  }
  Press(folder, {DialogAnswer::Ok()});
  const std::string why = disk.Mounted() ? "le disque est en lecture seule" : "vous n'avez pas le droit d'écrire dans ce dossier";
  const std::vector<std::string> shown = Shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1],
            "message: 3 photos n'ont pas été copiées :\n"
            "IMG_1.JPG : « IMG_1.JPG » n'a pas pu être écrit : " + why + "\n"
            "IMG_2.JPG : « IMG_2.JPG » n'a pas pu être écrit : " + why + "\n"
            "IMG_3.JPG : « IMG_3.JPG » n'a pas pu être écrit : " + why + "\n\n"
            "La liste complète est dans le journal Maraveldbg.txt.");
  if (!disk.Mounted()) fs::permissions(folder, fs::perms::owner_all);
}

// On a key whose disk takes Windows' names, a name from the mask that it refuses is told with the
// characters it does not take, for a file as for a folder on the way; the other photos are
// copied. Once the key is pulled out, every photo says that its disk is gone.
TEST_F(CopyRun, WhatAKeyRefusesAndAKeyPulledOutAreSaid) {
  const std::string folder = Root() + "/cle";
  testdisk::NtfsKey key(folder);
  if (!key.Mounted()) GTEST_SKIP() << "no NTFS key without ntfs-3g and the administrator's rights";
  ThreePhotos();
  const char* const events[] = {"soirée 21h30?", "plage", "fête | 2008:repas"};
  for (int row = 0; row < 3; ++row) Edit(row, [&](Module1::photo& p) { p.evenement.Set(events[row]); });
  Mask("%E");
  Options(0, false, false);
  Press(folder, {DialogAnswer::Ok()});
  std::vector<std::string> shown = Shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1],
            "message: 2 photos n'ont pas été copiées :\n"
            "IMG_1.JPG : « soirée 21h30?.JPG » n'a pas pu être écrit : le disque refuse ce nom (caractère qu'il "
            "n'accepte pas : ?)\n"
            "IMG_3.JPG : le dossier « fête | 2008 » n'a pas pu être créé : le disque refuse ce nom (caractère qu'il "
            "n'accepte pas : |)\n\n"
            "La liste complète est dans le journal Maraveldbg.txt.");
  EXPECT_EQ(testmw::ReadFile(folder + "/plage.JPG"), testmw::ReadFile(paths_[1]));

  key.Pull();
  Mask("%S");
  Press(folder, {DialogAnswer::Ok()});
  shown = Shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1],
            "message: 3 photos n'ont pas été copiées :\n"
            "IMG_1.JPG : « IMG_1.JPG » n'a pas pu être écrit : le disque n'est plus accessible\n"
            "IMG_2.JPG : « IMG_2.JPG » n'a pas pu être écrit : le disque n'est plus accessible\n"
            "IMG_3.JPG : « IMG_3.JPG » n'a pas pu être écrit : le disque n'est plus accessible\n\n"
            "La liste complète est dans le journal Maraveldbg.txt.");
}

// On an exFAT key served by exfat-fuse, which drops a modification time given without the access
// time though the call succeeds, the copies carry their photos' dates, as they are and converted:
// read once the key is plugged in again, from the key itself. On a disk that shows another date
// than the one given, the run says which copies kept the date of their writing, as it says a date
// refused: a photo of a camera whose clock was set to 2040, from its card (exFAT keeps no time a
// file was made, so that date is the photo's), copied onto an ext4 disk with the inodes of older
// installs, which keeps no time past 2038.
TEST_F(CopyRun, CopiesCarryTheirDatesOnAKeyOrTheRunSaysTheyDoNot) {
  testdisk::FuseDisk key(testdisk::FuseDisk::Kind::Exfat, Root() + "/cle");
  if (!key.Mounted()) GTEST_SKIP() << "cannot mount an exFAT disk here: " << key.Why();
  ThreePhotos();
  Mask("%S");
  const fw::Date dates[] = {fw::Date(2007, 3, 5, 10, 0, 0), fw::Date(2007, 3, 6, 11, 0, 0),
                            fw::Date(2008, 12, 31, 23, 59, 0)};
  ASSERT_TRUE(fs::create_directory(key / "copies"));
  ASSERT_TRUE(fs::create_directory(key / "jpeg"));
  Options(0, false, false);
  Press(key / "copies");
  EXPECT_EQ(Shown(), std::vector<std::string>{"folder: "});
  Options(1, false, false);
  Press(key / "jpeg", {DialogAnswer::Cancel()});
  EXPECT_EQ(Shown(), (std::vector<std::string>{"folder: ", kSettings}));
  key.Unmount();
  ASSERT_TRUE(key.MountAgain());
  for (int i = 0; i < 3; ++i) {
    const std::string name = "IMG_" + std::to_string(i + 1) + ".JPG";
    for (const std::string& copy : {key / ("copies/" + name), key / ("jpeg/" + name)}) {
      ASSERT_TRUE(fs::exists(copy)) << copy;
      EXPECT_LT(std::fabs(ModifiedAt(copy) - dates[i].TotalSeconds()), 2.0) << copy;
    }
  }

  testdisk::OldExt4Disk old(Root() + "/ancien");
  if (!old.Mounted()) GTEST_SKIP() << "no old ext4 disk here: " << old.Why();
  ASSERT_TRUE(fs::create_directory(key / "DCIM"));
  const std::string later = key / "DCIM/IMG_4.JPG";
  pltest::WritePicture(later, 40, 30);
  Date(later, fw::Date(2040, 1, 1, 12, 0, 0));
  Row(later);
  const std::string notKept =
      "message: La date de création n'a pas pu être reportée sur 1 copie :\n"
      "IMG_4.JPG : le disque n'a pas conservé la date" + kListed;
  Options(0, false, false);
  Press(old.Folder(), {DialogAnswer::Ok()});
  EXPECT_EQ(Shown(), (std::vector<std::string>{"folder: ", notKept}));
  ASSERT_TRUE(fs::create_directory(old / "jpeg"));
  Options(1, false, false);
  Press(old / "jpeg", {DialogAnswer::Cancel(), DialogAnswer::Ok()});
  EXPECT_EQ(Shown(), (std::vector<std::string>{"folder: ", kSettings, notKept}));
  for (const std::string& copy : {old / "IMG_4.JPG", old / "jpeg/IMG_4.JPG"}) EXPECT_GT(fs::file_size(copy), 0u) << copy;
  EXPECT_DOUBLE_EQ(ModifiedAt(old / "IMG_3.JPG"), dates[2].TotalSeconds()) << "a date the disk keeps";
}

// The folder copied into on a share is removed on the server, as another client of the share
// would remove it, while the share still shows it, and a copy in it, from what it read: every
// photo, over that copy as a new one, is said not written because the folder is gone, never
// for its name; nothing is left on the server or in the records.
TEST_F(CopyRun, AFolderGoneFromAShareThatStillShowsItIsSaidGone) {
  ThreePhotos();
  Mask("%S");
  Options(0, false, false);
  const std::string served = Root() + "/servi";
  fs::create_directories(served + "/photos");
  testmw::WriteFile(served + "/photos/IMG_1.JPG", "copie d'avant");
  const testdisk::SshfsView share(served, Root() + "/partage", Root() + "/ssh");
  if (!share.Mounted()) GTEST_SKIP() << "no share here: " << share.Why();
  const std::string folder = share / "photos";
  ASSERT_TRUE(fs::is_regular_file(folder + "/IMG_1.JPG"));
  fs::remove_all(served + "/photos");
  ASSERT_TRUE(fs::is_regular_file(folder + "/IMG_1.JPG")) << "the share no longer shows the folder: nothing cached";
  Press(folder, {DialogAnswer::Ok()});
  EXPECT_EQ(Shown(), (std::vector<std::string>{
                         "folder: ",
                         "message: 3 photos n'ont pas été copiées :\n"
                         "IMG_1.JPG : « IMG_1.JPG » n'a pas pu être écrit : le dossier n'existe plus\n"
                         "IMG_2.JPG : « IMG_2.JPG » n'a pas pu être écrit : le dossier n'existe plus\n"
                         "IMG_3.JPG : « IMG_3.JPG » n'a pas pu être écrit : le dossier n'existe plus" +
                             kListed}));
  EXPECT_TRUE(fs::is_empty(served));
  const std::string records = Root() + "/config/maravel-items";
  EXPECT_TRUE(!fs::exists(records) || fs::is_empty(records)) << "no record left";
}

TEST_F(CopyRun, SlidesMissingFilesAndUnreadablePhotosAreToldOnce) {
  ThreePhotos();
  Module1::add_picture(List(), "", fw::RGB(10, 20, 30));  // a colour slide
  fs::remove(paths_[1]);
  testmw::WriteFile(paths_[2], "no longer a picture");
  Mask("%S");
  Options(4, false, false);
  ClearLog();
  Press(Dest(), {DialogAnswer::Cancel(), DialogAnswer::Ok()});  // exporter settings, summary
  const std::vector<std::string> shown = Shown();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[2],
            "message: 3 photos n'ont pas été copiées :\n"
            "IMG_2.JPG : fichier introuvable\n"
            "IMG_3.JPG : image illisible\n"
            "Fond de couleur : fond de couleur, sans fichier à copier\n\n"
            "La liste complète est dans le journal Maraveldbg.txt.");
  EXPECT_TRUE(fs::exists(Dest() + "/IMG_1.PNG"));
  EXPECT_FALSE(fs::exists(Dest() + "/IMG_3.PNG"));
  const std::vector<std::string> log = Log();
  EXPECT_NE(std::find(log.begin(), log.end(), "Copie non faite : IMG_2.JPG : fichier introuvable"), log.end());
  EXPECT_EQ(C<fw::ProgressBar>("ProgressBar1").Value(), 2) << "a missing file does not advance the bar";
}

TEST_F(CopyRun, LongListsAreCutInTheMessage) {
  for (int i = 0; i < 7; ++i) Module1::add_picture(List(), "", fw::RGB(10, 20, 30));
  Press(Dest(), {DialogAnswer::Ok()});
  const std::vector<std::string> shown = Shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_NE(shown[1].find("7 photos n'ont pas été copiées"), std::string::npos);
  EXPECT_NE(shown[1].find("\n… et 2 autres.\n"), std::string::npos);
}

TEST_F(CopyRun, CopierDoesNothingWhileARunGoesOn) {
  ThreePhotos();
  Mask("%S");
  Options(0, false, false);
  int presses = 0;
  pltest::ActLater later([&] {
    ++presses;
    C<fw::BevelButton>("BevelButton12").Push();  // no second folder dialog may appear
  });
  LetTimerBeDue();
  Press(Dest());
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(Shown(), std::vector<std::string>{"folder: "});
  for (const auto& p : paths_) EXPECT_TRUE(fs::exists(Dest() + "/" + fs::path(p).filename().string()));
  EXPECT_FALSE(PhotoList::LongCommand::Running());
}

TEST_F(CopyRun, ClosingTheWindowStopsTheRun) {
  ThreePhotos();
  Mask("%S");
  Options(0, false, false);
  pltest::ActLater later([&] { Window().Close(); });
  LetTimerBeDue();
  // Once the run has stopped, the photos are not saved.
  Press(Dest(), {DialogAnswer::Press(fw::DialogButton::Alternate)});
  EXPECT_EQ(Shown(), (std::vector<std::string>{
                         "folder: ", "question: Le projet a été modifié. Voulez-vous l'enregistrer avant de quitter ?"}))
      << "no message for a run stopped by closing";
  EXPECT_TRUE(fs::is_empty(Dest()));
  EXPECT_TRUE(Window1::existing() == nullptr || Window1::existing()->IsClosed());
}

}  // namespace
