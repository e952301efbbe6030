// The copy run of a user who is not the administrator (the tests run as the administrator, whom
// no rights stop: the runs are made by another process, as another user): folders the user may
// not enter or write into, and a key that gives every file to the administrator, where a copy
// can be written but not dated.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "CopyFixture.h"
#include "framework/core/Text.h"
#include "framework/ui/BevelButton.h"
#include "support/AnotherUser.h"
#include "support/ChildProcess.h"
#include "support/UserDisks.h"

using copytest::CopyTest;
using fw::DialogAnswer;
using fw::DialogScript;

namespace fs = std::filesystem;

namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

const std::string kList = "\n\nLa liste complète est dans le journal Maraveldbg.txt.";
const std::string kLists = "\n\nLes listes complètes sont dans le journal Maraveldbg.txt.";
const std::string kNoRight = "vous n'avez pas le droit d'écrire dans ce dossier";

class CopyAsAnotherUser : public CopyTest {
 protected:
  // One run of the child below: the destination under the folder it is given ("." for that
  // folder), the mask, the date option, and whether a colour slide is ticked too.
  struct Run {
    std::string destination, mask;
    bool dates = true;
    bool slide = false;
    // Whether the first overwrite question is answered "Tout écraser" (else it is not answered).
    bool overwrite = false;
  };

  // The runs made by another user in `folder` (a process of its own): what each showed after
  // the folder dialog ("" for nothing).
  // With `closedPhotos`, the photos' folder is the administrator's, open to enter only.
  std::vector<std::string> RunsAsAnotherUser(const std::string& folder, const std::vector<Run>& runs,
                                             bool closedPhotos = false) {
    std::string lines;
    for (const Run& r : runs)
      lines += r.destination + "\t" + r.mask + "\t" + (r.dates ? "1" : "0") + "\t" + (r.slide ? "1" : "0") + "\t" +
               (r.overwrite ? "1" : "0") + "\n";
    const std::string result = Root() + "/résultat";
    fs::create_directories(Root() + "/autre");
    testchild::TestChild child("CopyAsAnotherUser.DISABLED_CopiesAsAnotherUser",
                               {{"MARAVEL_TEST_COPY_IN", folder},
                                {"MARAVEL_TEST_COPY_RUNS", lines},
                                {"MARAVEL_TEST_CLOSED_PHOTOS", closedPhotos ? "1" : ""},
                                {"MARAVEL_TEST_RESULT", result},
                                {"TMPDIR", Root() + "/autre"}},
                               Root() + "/sortie.txt");
    EXPECT_TRUE(child.Started());
    child.Wait();
    std::vector<std::string> shown = fw::Split(testmw::ReadFile(result), "\n--\n");
    if (shown.size() != runs.size() + 1)
      ADD_FAILURE() << "the runs did not all end: " << testmw::ReadFile(Root() + "/sortie.txt");
    if (!shown.empty()) shown.pop_back();  // after the last run's end
    return shown;
  }
};

// Run in a process of its own by the tests below, as another user: three photos (two of March
// 2007, one of December 2008) and a colour slide after them, copied in plain copies by each run
// of MARAVEL_TEST_COPY_RUNS (one a line: Run's fields parted by tabs) into its destination under
// MARAVEL_TEST_COPY_IN; writes to MARAVEL_TEST_RESULT what each run showed after the folder
// dialog, each followed by "\n--\n".
TEST_F(CopyAsAnotherUser, DISABLED_CopiesAsAnotherUser) {
  const std::string in = Env("MARAVEL_TEST_COPY_IN");
  const std::string result = Env("MARAVEL_TEST_RESULT");
  if (in.empty() || result.empty()) GTEST_SKIP() << "run by the tests of a copy as another user";
  // The photos and the place are reached through descriptors: the folders above them are the
  // administrator's.
  const std::string photos = testuser::Reach(Photos());
  const std::string place = testuser::Reach(in);
  ASSERT_FALSE(photos.empty());
  ASSERT_FALSE(place.empty());
  DatedPhoto("IMG_1.JPG", 64, 48, fw::Date(2007, 3, 5, 10, 0, 0));
  DatedPhoto("IMG_2.JPG", 48, 64, fw::Date(2007, 3, 6, 11, 0, 0));
  DatedPhoto("IMG_3.JPG", 50, 50, fw::Date(2008, 12, 31, 23, 59, 0));
  for (const char* name : {"IMG_1.JPG", "IMG_2.JPG", "IMG_3.JPG"}) Row(photos + "/" + name);
  const int slide = List().ListCount();
  Module1::add_picture(List(), "", fw::RGB(10, 20, 30));
  Options(0, false, false);
  if (!Env("MARAVEL_TEST_CLOSED_PHOTOS").empty())
    fs::permissions(Photos(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  std::FILE* out = std::fopen(result.c_str(), "w");
  ASSERT_NE(out, nullptr);
  ASSERT_TRUE(testuser::BecomeAnotherUser());
  // What each run shows is recorded, whatever it is.
  const auto previous = DialogScript::SetFailureHandler([](const std::string&) {});
  for (const std::string& line : fw::Split(Env("MARAVEL_TEST_COPY_RUNS"), "\n")) {
    const std::vector<std::string> run = fw::Split(line, "\t");
    if (run.size() != 5) continue;
    Mask(run[1]);
    Check("CheckBox8").SetValue(run[2] == "1");
    List().SetCellCheck(slide, 0, run[3] == "1");
    DialogScript::Reset();
    DialogScript::Queue(DialogAnswer::ChoosePath(run[0] == "." ? place : place + "/" + run[0]));
    if (run[4] == "1") DialogScript::Queue(DialogAnswer::Press(fw::DialogButton::Alternate));
    C<fw::BevelButton>("BevelButton12").Push();
    std::string shown;
    const auto& history = DialogScript::History();
    for (std::size_t i = 1; i < history.size(); ++i)
      shown += (shown.empty() ? "" : "\n") + history[i].kind + ": " + history[i].text;
    std::fputs((shown + "\n--\n").c_str(), out);
  }
  std::fclose(out);
  DialogScript::SetFailureHandler(previous);
  DialogScript::Reset();
}

// A destination the user may not enter, or a folder of the mask on the way that the user may not
// enter or write into, says why for each photo: the file could not be written when a folder on
// the way could not be looked into (it may well be there), the folder could not be made when it
// is not there.
TEST_F(CopyAsAnotherUser, FoldersTheUserMayNotEnterOrWriteIntoAreSaid) {
  const std::string place = Root() + "/droits";
  for (const char* folder : {"fermé/dest", "fermé/2007", "ouvert/2007"}) fs::create_directories(place + "/" + folder);
  const fs::perms enter = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                          fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
  // The administrator's folders, open to the other user to enter: the test's own and "ouvert";
  // "fermé" and "ouvert/2007" are closed to all but the administrator.
  fs::permissions(place, enter);
  fs::permissions(place + "/fermé", fs::perms::none);
  fs::permissions(place + "/ouvert", enter);
  fs::permissions(place + "/ouvert/2007", fs::perms::none);
  const std::vector<std::string> shown =
      RunsAsAnotherUser(place, {{"fermé/dest", "%S"}, {"fermé", "%A:%S"}, {"ouvert", "%A:%S"}});
  auto notWritten = [](const std::string& photo, const std::string& copy) {
    return "\n" + photo + " : « " + copy + " » n'a pas pu être écrit : " + kNoRight;
  };
  const std::vector<std::string> expected = {
      "message: 3 photos n'ont pas été copiées :" + notWritten("IMG_1.JPG", "IMG_1.JPG") +
          notWritten("IMG_2.JPG", "IMG_2.JPG") + notWritten("IMG_3.JPG", "IMG_3.JPG") + kList,
      "message: 3 photos n'ont pas été copiées :" + notWritten("IMG_1.JPG", "2007/IMG_1.JPG") +
          notWritten("IMG_2.JPG", "2007/IMG_2.JPG") + notWritten("IMG_3.JPG", "2008/IMG_3.JPG") + kList,
      "message: 3 photos n'ont pas été copiées :" + notWritten("IMG_1.JPG", "2007/IMG_1.JPG") +
          notWritten("IMG_2.JPG", "2007/IMG_2.JPG") + "\nIMG_3.JPG : le dossier « 2008 » n'a pas pu être créé : " +
          kNoRight + kList,
  };
  EXPECT_EQ(shown, expected);
  fs::permissions(place + "/fermé", fs::perms::owner_all);
  fs::permissions(place + "/ouvert/2007", fs::perms::owner_all);
  for (const char* folder : {"fermé/dest", "fermé/2007", "ouvert/2007"})
    EXPECT_TRUE(fs::is_empty(place + "/" + folder)) << folder;
  EXPECT_FALSE(fs::exists(place + "/ouvert/2008"));
}

// Photos in a folder the user may enter but neither list nor write into, copied over older files
// of their names in a folder of the same disk: the disk tells the two folders apart by their
// numbers, so the user is asked, and "Tout écraser" replaces them all.
TEST_F(CopyAsAnotherUser, PhotosInAFolderTheUserMayNotListReplaceOlderCopies) {
  const std::string place = Root() + "/droits";
  fs::create_directories(place + "/copies");
  fs::permissions(place, fs::perms::all);
  fs::permissions(place + "/copies", fs::perms::all);
  for (const char* name : {"IMG_1.JPG", "IMG_2.JPG", "IMG_3.JPG"}) {
    testmw::WriteFile(place + "/copies/" + name, "ancienne copie");
    fs::permissions(place + "/copies/" + name, fs::perms::all);
  }
  const std::vector<std::string> shown = RunsAsAnotherUser(place, {{"copies", "%S", false, false, true}}, true);
  EXPECT_EQ(shown, std::vector<std::string>{"question: Le fichier IMG_1.JPG existe déjà.\nVoulez vous l'écraser ?"});
  for (const char* name : {"IMG_1.JPG", "IMG_2.JPG", "IMG_3.JPG"})
    EXPECT_NE(testmw::ReadFile(place + "/copies/" + name), "ancienne copie") << name;
}

// An exFAT key mounted by the administrator for everyone (umask=000) gives every file to the
// administrator: another user writes the copies there but may not set their dates. The end of
// the run says which copies kept the date of their writing, and why, in the one message that
// also tells the photos left out; without the date option, nothing is said.
TEST_F(CopyAsAnotherUser, CopiesThatCouldNotTakeTheirDateAreSaid) {
  testdisk::FuseDisk key(testdisk::FuseDisk::Kind::Exfat, Root() + "/cle", "umask=000");
  if (!key.Mounted())
    GTEST_SKIP() << "no exFAT key can be mounted here (" << key.Why()
                 << "); the notice's parts are tested in CopyOne.ADateNotCarriedIsSaidWithItsCause and "
                    "EndNotice.OneMessageForEveryPartThatHasLines";
  const std::vector<std::string> shown = RunsAsAnotherUser(
      key.Folder(), {{".", "%S", true, true}, {".", "%A:%S", true, false}, {".", "%A:%M:%S", false, false}});
  const std::string cause = " : le disque ne permet pas de changer sa date";
  const std::vector<std::string> expected = {
      "message: 1 photo n'a pas été copiée :\nFond de couleur : fond de couleur, sans fichier à copier\n\n"
      "La date de création n'a pas pu être reportée sur 3 copies :\nIMG_1.JPG" +
          cause + "\nIMG_2.JPG" + cause + "\nIMG_3.JPG" + cause + kLists,
      "message: La date de création n'a pas pu être reportée sur 3 copies :\n2007/IMG_1.JPG" + cause +
          "\n2007/IMG_2.JPG" + cause + "\n2008/IMG_3.JPG" + cause + kList,
      "",
  };
  EXPECT_EQ(shown, expected);
  for (const char* copy : {"IMG_1.JPG", "2007/IMG_2.JPG", "2007/03/IMG_1.JPG", "2008/12/IMG_3.JPG"})
    EXPECT_GT(fs::file_size(key / copy), 0u) << copy;
}

}  // namespace
