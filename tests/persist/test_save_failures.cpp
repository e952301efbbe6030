// A project that cannot be saved says why, in the words every export uses for the same failure
// (a name the disk refuses, a read-only disk, a folder the user may not write into, a key pulled
// out), and that a file of that name was left as it was, where one was there. The user who may
// not write is another process, run as another user (the tests run as the administrator).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/CoreTestUtil.h"
#include "movie/ExportMessages.h"
#include "persist/ProjectFixture.h"
#include "support/AnotherUser.h"
#include "support/ChildProcess.h"
#include "support/UserDisks.h"

namespace {

namespace fs = std::filesystem;

// The entries of a folder, hidden ones included, in order.
std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}
using fw::DialogAnswer;
using fw::DialogScript;

const std::string kKept = "Un fichier qui portait déjà ce nom n'a pas été modifié.";
const std::string kCheck =
    "Vérifiez que le dossier existe, que vous pouvez y écrire et que le disque n'est pas plein.";
const std::string kRefused = "le disque refuse ce nom (caractère qu'il n'accepte pas : ?)";
const std::string kUnionRefused =
    "le disque ne permet pas de remplacer le fichier qui porte ce nom (supprimez-le, puis recommencez)";

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The message of a save into `path` that failed with `cause` ("" for none known); `kept`: a file
// of that name was there.
std::string Expected(const std::string& path, const std::string& cause, bool kept) {
  const std::string failed = "Impossible d'enregistrer le projet dans « " + path + " »";
  if (cause.empty()) return failed + ".\n\n" + kCheck + (kept ? " " + kKept : "");
  return failed + " : " + cause + "." + (kept ? "\n\n" + kKept : "");
}

// Each error number gives the cause the movie export gives for the same file; none known, what
// to check, as before.
TEST(SaveFailedMessage, SaysTheExportsCauseOrWhatToCheck) {
  coretest::TempFolder t;
  const std::string refused = t / "projet?.xml";
  const std::string plain = t / "projet.xml";
  const std::string gone = t / "parti/projet.xml";
  const std::string existing = t / "ancien.xml";
  testmw::WriteFile(existing, "ancien");
  const struct {
    int code;
    std::string path;
    bool kept;
    std::string cause;
  } cases[] = {
      {EINVAL, refused, false, kRefused},
      // A FUSE exFAT disk answers ENOENT to a name it refuses (a real key below); this disk,
      // asked, takes the name: its ENOENT was the folder's, though the folder stands again.
      {ENOENT, refused, false, "le dossier n'existe plus"},
      {ENOENT, gone, false, "le dossier n'existe plus"},
      {EROFS, plain, false, "le disque est en lecture seule"},
      {EACCES, plain, true, "vous n'avez pas le droit d'écrire dans ce dossier"},
      {ENOTCONN, plain, false, "le disque n'est plus accessible"},
      {ENOSPC, plain, true, "le disque est plein"},
      {EFBIG, plain, true, "le fichier dépasse la taille permise sur ce disque"},
      {EISDIR, plain, false, "un dossier porte ce nom"},
      // A union of folders that cannot move the new file onto the old one.
      {EXDEV, existing, true, kUnionRefused},
      {EXDEV, plain, false, "le disque ne permet pas de le placer dans ce dossier"},
      {EINTR, plain, true, ""},
      {0, plain, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + " " + c.path);
    EXPECT_EQ(persist::SaveFailedMessage(c.path, c.code, c.kept), Expected(c.path, c.cause, c.kept));
    if (!c.cause.empty()) {
      EXPECT_NE(movie::MovieNotWrittenMessage("L'exportation", c.path, c.code, false).find(" : " + c.cause + "."),
                std::string::npos)
          << "the export says it in the same words";
    }
  }
}

class SaveFailures : public prjtest::ProjectTest {
 protected:
  // Fichier > Sauver into `path`, expected to fail: the message it showed.
  std::string SaveWithMessage(const std::string& path) {
    const std::size_t before = DialogScript::History().size();
    DialogScript::Queue(DialogAnswer::ChoosePath(path));
    DialogScript::Queue(DialogAnswer::Ok());
    EXPECT_TRUE(TheApp().FichierSauver_Action());
    const auto& history = DialogScript::History();
    if (history.size() != before + 2 || history.back().kind != "message") return "(pas de message)";
    return history.back().text;
  }
};

// Run in a process of its own by the test below, as another user: saves the project into
// projet.xml in MARAVEL_TEST_SAVE_IN and writes to MARAVEL_TEST_RESULT the path it saved to, a
// line feed, and the message it showed.
TEST_F(SaveFailures, DISABLED_SavesAsAnotherUser) {
  const std::string folder = Env("MARAVEL_TEST_SAVE_IN");
  const std::string result = Env("MARAVEL_TEST_RESULT");
  if (folder.empty() || result.empty()) GTEST_SKIP() << "run by the test of a folder the user may not write into";
  Window();  // opened as the program opens it, before the user changes
  std::FILE* out = std::fopen(result.c_str(), "w");
  ASSERT_NE(out, nullptr);
  const std::string reached = testuser::Reach(folder);
  std::string said = "pas d'autre utilisateur";
  if (!reached.empty() && testuser::BecomeAnotherUser()) {
    const std::string path = reached + "/projet.xml";
    said = path + "\n" + SaveWithMessage(path);
  }
  std::fputs(said.c_str(), out);
  std::fclose(out);
}

// Where the project cannot be written, the message says why in the exports' words: a name an
// NTFS key (Windows' names) or an exFAT key refuses, a read-only disk, a folder the user may not
// write into (the file already there stays as it was), a key pulled out, a folder of that name.
TEST_F(SaveFailures, EachDiskSaysWhyInTheExportsWords) {
  AddPhotos({"a.jpg"});
  Window();
  std::vector<std::unique_ptr<testdisk::FuseDisk>> keys;
  std::vector<std::unique_ptr<testdisk::ReadOnlyDisk>> readOnly;
  std::unique_ptr<testdisk::UnionfsView> unionfs;
  // Makes a key of `kind` at `name` under the test's folder: its folder, "" when none can be
  // mounted here (`why` then says why).
  auto key = [&](testdisk::FuseDisk::Kind kind, const std::string& name, const std::string& options,
                 std::string& why) -> std::string {
    keys.push_back(std::make_unique<testdisk::FuseDisk>(kind, File(name), options));
    if (keys.back()->Mounted()) return keys.back()->Folder();
    why = keys.back()->Why();
    return "";
  };
  const struct Case {
    std::string what;
    // Makes the place and gives the file to save to; "" when it cannot be made here, `why` then
    // saying why.
    std::function<std::string(std::string& why)> place;
    std::string cause;
    bool kept;
    bool asAnotherUser;
  } cases[] = {
      {"NTFS, Windows' names",
       [&](std::string& why) {
         const std::string folder = key(testdisk::FuseDisk::Kind::Ntfs, "ntfs", "windows_names", why);
         return folder.empty() ? folder : folder + "/projet?.xml";
       },
       kRefused, false, false},
      {"exFAT",
       [&](std::string& why) {
         const std::string folder = key(testdisk::FuseDisk::Kind::Exfat, "exfat", "", why);
         return folder.empty() ? folder : folder + "/projet?.xml";
       },
       kRefused, false, false},
      {"read-only disk",
       [&](std::string& why) {
         readOnly.push_back(std::make_unique<testdisk::ReadOnlyDisk>(File("lecture seule")));
         if (!readOnly.back()->Mounted()) why = "no read-only disk can be mounted here";
         return readOnly.back()->Mounted() ? File("lecture seule/projet.xml") : "";
       },
       "le disque est en lecture seule", false, false},
      {"no right to write",
       [&](std::string&) {
         fs::create_directories(File("sans droit"));
         testmw::WriteFile(File("sans droit/projet.xml"), "ancien");
         fs::permissions(File("sans droit"), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                                 fs::perms::group_exec | fs::perms::others_read |
                                                 fs::perms::others_exec);
         return File("sans droit");
       },
       "vous n'avez pas le droit d'écrire dans ce dossier", true, true},
      {"key pulled out",
       [&](std::string& why) {
         const std::string folder = key(testdisk::FuseDisk::Kind::Exfat, "retirée", "", why);
         if (folder.empty()) return folder;
         testmw::WriteFile(folder + "/projet.xml", "ancien");
         keys.back()->Pull();
         return folder + "/projet.xml";
       },
       // Nothing tells any more that a file was there.
       "le disque n'est plus accessible", false, false},
      {"unionfs-fuse, the old project in the second folder",
       [&](std::string& why) {
         unionfs = std::make_unique<testdisk::UnionfsView>(File("union"));
         if (!unionfs->Mounted()) {
           why = unionfs->Why();
           return std::string();
         }
         testmw::WriteFile(unionfs->Branch(1) + "/projet.xml", "ancien");
         return *unionfs / "projet.xml";
       },
       kUnionRefused, true, false},
      {"a folder of that name",
       [&](std::string&) {
         fs::create_directories(File("projet.xml"));
         return File("projet.xml");
       },
       "un dossier porte ce nom", false, false},
  };
  std::string skipped;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string why;
    const std::string place = c.place(why);
    if (place.empty()) {
      skipped += c.what + ": " + why + "; ";
      continue;
    }
    if (!c.asAnotherUser) {
      EXPECT_EQ(SaveWithMessage(place), Expected(place, c.cause, c.kept));
      continue;
    }
    const std::string result = File("résultat");
    fs::create_directories(File("autre"));
    testchild::TestChild child("SaveFailures.DISABLED_SavesAsAnotherUser",
                               {{"MARAVEL_TEST_SAVE_IN", place}, {"MARAVEL_TEST_RESULT", result}, {"TMPDIR", File("autre")}},
                               File("sortie.txt"));
    ASSERT_TRUE(child.Started());
    child.Wait();
    const std::string said = testmw::ReadFile(result);
    const std::size_t line = said.find('\n');
    ASSERT_NE(line, std::string::npos) << said << testmw::ReadFile(File("sortie.txt"));
    EXPECT_EQ(said.substr(line + 1), Expected(said.substr(0, line), c.cause, c.kept));
    EXPECT_EQ(testmw::ReadFile(place + "/projet.xml"), "ancien");
    fs::permissions(place, fs::perms::owner_all);
  }
  if (unionfs && unionfs->Mounted()) {
    // The old project stays whole in its folder, nothing is left in either; once the user has
    // removed it, as the message says, the project is saved.
    EXPECT_EQ(testmw::ReadFile(unionfs->Branch(1) + "/projet.xml"), "ancien");
    EXPECT_EQ(Entries(unionfs->Branch(0)), std::vector<std::string>{});
    EXPECT_EQ(Entries(unionfs->Branch(1)), std::vector<std::string>{"projet.xml"});
    ASSERT_EQ(::unlink((*unionfs / "projet.xml").c_str()), 0);
    const std::size_t before = DialogScript::History().size();
    DialogScript::Queue(DialogAnswer::ChoosePath(*unionfs / "projet.xml"));
    EXPECT_TRUE(TheApp().FichierSauver_Action());
    EXPECT_EQ(DialogScript::History().size(), before + 1) << "no message";
    EXPECT_NE(testmw::ReadFile(*unionfs / "projet.xml").find("<root>"), std::string::npos);
  }
  EXPECT_EQ(List().ListCount(), 1) << "the project is as it was";
  if (!skipped.empty()) GTEST_SKIP() << "not tried here: " << skipped;
}

}  // namespace
