#include "framework/core/AtomicFile.h"

#include "framework/CoreTestUtil.h"
#include "framework/core/FolderItem.h"
#include "framework/core/RegularFile.h"
#include "support/AnotherUser.h"
#include "support/ChildProcess.h"
#include "support/UserDisks.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

using namespace fw;
using coretest::readFile;
using coretest::TempFolder;
using coretest::writeFile;

namespace {

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return st.st_mode & 07777;
}

// No temporary file of ours is left in the folder.
void ExpectNoLeftovers(const std::string& folder) {
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    EXPECT_NE(entry.path().filename().string().rfind(".maravel-", 0), 0u) << entry.path();
}

TEST(CoreAtomicFile, AppearsWholeOnCommitOnly) {
  TempFolder t;
  writeFile(t / "photo.jpg", "old");
  {
    AtomicFile out(FolderItem(t / "photo.jpg"));
    ASSERT_TRUE(out.IsOpen());
    ASSERT_TRUE(out.Write("new "));
    ASSERT_TRUE(out.Write(std::string(100000, 'x')));
    EXPECT_EQ(readFile(t / "photo.jpg"), "old") << "nothing shows before the commit";
    ASSERT_TRUE(out.Commit());
    EXPECT_FALSE(out.Commit()) << "once";
  }
  EXPECT_EQ(readFile(t / "photo.jpg"), "new " + std::string(100000, 'x'));
  {
    AtomicFile dropped(FolderItem(t / "photo.jpg"));
    ASSERT_TRUE(dropped.Write("half"));
  }
  EXPECT_EQ(readFile(t / "photo.jpg").substr(0, 4), "new ") << "a writer dropped without commit changes nothing";
  {
    AtomicFile fresh(FolderItem(t / "never.jpg"));
    ASSERT_TRUE(fresh.Write("x"));
  }
  EXPECT_FALSE(coretest::exists(t / "never.jpg"));
  ExpectNoLeftovers(t.path());
}

TEST(CoreAtomicFile, PermissionsOfNewAndReplacedFiles) {
  TempFolder t;
  const mode_t mask = ::umask(022);
  {
    AtomicFile out(FolderItem(t / "new.png"));
    ASSERT_TRUE(out.Write("x") && out.Commit());
  }
  EXPECT_EQ(ModeOf(t / "new.png"), 0644u) << "the user's default, not a private temporary file's";
  writeFile(t / "kept.png", "a");
  ::chmod((t / "kept.png").c_str(), 0640);
  {
    AtomicFile out(FolderItem(t / "kept.png"));
    ASSERT_TRUE(out.Write("b") && out.Commit());
  }
  EXPECT_EQ(ModeOf(t / "kept.png"), 0640u) << "a replaced file keeps its permissions";
  ::umask(mask);
}

TEST(CoreAtomicFile, ReplacesALinkItselfAndNeverAFolder) {
  TempFolder t;
  writeFile(t / "outside.jpg", "theirs");
  std::filesystem::create_symlink(t / "outside.jpg", t / "link.jpg");
  {
    AtomicFile out(FolderItem(t / "link.jpg"));
    ASSERT_TRUE(out.Write("ours") && out.Commit());
  }
  EXPECT_FALSE(std::filesystem::is_symlink(t / "link.jpg"));
  EXPECT_EQ(readFile(t / "link.jpg"), "ours");
  EXPECT_EQ(readFile(t / "outside.jpg"), "theirs");

  std::filesystem::create_directory(t / "folder.jpg");
  writeFile(t / "folder.jpg/inside", "x");
  {
    AtomicFile out(FolderItem(t / "folder.jpg"));
    ASSERT_TRUE(out.Write("ours"));
    EXPECT_FALSE(out.Commit());
    EXPECT_EQ(out.LastErrorCode(), EISDIR);
  }
  EXPECT_EQ(readFile(t / "folder.jpg/inside"), "x");

  AtomicFile nowhere(FolderItem(t / "missing/x.jpg"));
  EXPECT_FALSE(nowhere.IsOpen());
  EXPECT_FALSE(nowhere.Write("x"));
  EXPECT_FALSE(nowhere.Commit());
  EXPECT_NE(nowhere.LastErrorCode(), 0);
  ExpectNoLeftovers(t.path());
}

TEST(CoreAtomicFile, CopiesAFileByteForByte) {
  TempFolder t;
  std::string bytes;
  for (int i = 0; i < 3 * 1024 * 1024 + 17; ++i) bytes.push_back(static_cast<char>(i * 7 + i / 251));
  writeFile(t / "source.jpg", bytes);
  std::filesystem::create_symlink(t / "source.jpg", t / "link-to-source.jpg");
  {
    AtomicFile out(FolderItem(t / "copy.jpg"));
    ASSERT_TRUE(out.CopyFrom(FolderItem(t / "link-to-source.jpg"))) << "a link to the source is followed";
    ASSERT_TRUE(out.Commit());
  }
  EXPECT_EQ(readFile(t / "copy.jpg"), bytes);

  std::filesystem::create_directory(t / "dir");
  for (const std::string& bad : {t / "dir", t / "missing.jpg"}) {
    AtomicFile out(FolderItem(t / "bad.jpg"));
    EXPECT_FALSE(out.CopyFrom(FolderItem(bad))) << bad;
    EXPECT_FALSE(out.Commit());
  }
  EXPECT_FALSE(coretest::exists(t / "bad.jpg"));
  ExpectNoLeftovers(t.path());
}

// What a file's date came to: the code of a file written whole and dated in place, and that of a
// file given the date afterwards by its name.
struct Dated {
  int inPlace = 0;
  int byName = 0;
};

Dated GiveDate(const std::string& folder, const Date& date) {
  Dated said;
  AtomicFile out(FolderItem(folder + "/copie.jpg"));
  out.DateInPlace(date);
  EXPECT_TRUE(out.Write("copie") && out.Commit()) << "a date not kept fails no file";
  said.inPlace = out.DateErrorCode();
  writeFile(folder + "/autre.jpg", "autre");
  const FolderItem other(folder + "/autre.jpg");
  const bool given = other.SetModificationDate(date);
  said.byName = other.LastErrorCode();
  EXPECT_EQ(given, said.byName == 0);
  EXPECT_EQ(readFile(folder + "/copie.jpg"), "copie");
  return said;
}

// A date is given as the disk keeps it, or said not kept. exfat-fuse drops a modification time
// given without the access time, though the call succeeds: what the key kept is read once it is
// plugged in again. An ext4 disk with the inodes of older installs keeps no time past 2038 and
// shows another at once.
TEST(CoreAtomicFile, ADateIsKeptByTheDiskOrSaidNotKept) {
  TempFolder place;
  // An odd second and a fraction: FAT keeps times to 2 seconds, which is no date lost.
  const Date taken = Date::FromTotalSeconds(Date(2023, 5, 1, 10, 0, 1).TotalSeconds() + 0.5);
  int tried = 0;
  {
    testdisk::FuseDisk key(testdisk::FuseDisk::Kind::Exfat, place / "cle");
    if (key.Mounted()) {
      ++tried;
      const Dated said = GiveDate(key.Folder(), taken);
      EXPECT_EQ(said.inPlace, 0);
      EXPECT_EQ(said.byName, 0);
      key.Unmount();
      ASSERT_TRUE(key.MountAgain());
      for (const char* name : {"copie.jpg", "autre.jpg"}) {
        const std::optional<Date> kept = FolderItem(key / name).ModificationDate();
        ASSERT_TRUE(kept) << name;
        EXPECT_LT(std::fabs(kept->TotalSeconds() - taken.TotalSeconds()), 2.0) << name << ": " << kept->SQLDateTime();
      }
    } else {
      std::printf("[ NOTE     ] not tried: %s\n", key.Why().c_str());
    }
  }
  testdisk::OldExt4Disk old(place / "ancien");
  if (old.Mounted()) {
    ++tried;
    const Dated kept = GiveDate(old.Folder(), taken);
    EXPECT_EQ(kept.inPlace, 0);
    EXPECT_EQ(kept.byName, 0);
    const Dated beyond = GiveDate(old.Folder(), Date(2040, 1, 1, 12, 0, 0));
    EXPECT_EQ(beyond.inPlace, kDateNotKept);
    EXPECT_EQ(beyond.byName, kDateNotKept);
  } else {
    std::printf("[ NOTE     ] not tried: %s\n", old.Why().c_str());
  }
  if (tried == 0) GTEST_SKIP() << "no disk could be mounted here";
}

}  // namespace

// Run in a process of its own by the test below, which starts it as root: becomes "nobody", then
// saves a file whole and copies one into MARAVEL_TEST_SHARE, and says how it went.
TEST(CoreAtomicFileChild, DISABLED_WritesAsAnotherUser) {
  const char* share = std::getenv("MARAVEL_TEST_SHARE");
  if (!share) GTEST_SKIP() << "run by the test of shares only";
  if (!testuser::BecomeAnotherUser()) return std::printf("pas d'autre utilisateur\n"), void();
  const std::string folder = share;
  fw::AtomicFile project(fw::FolderItem(folder + "/projet.xml"));
  const bool saved = project.IsOpen() && project.Write("<projet/>") && project.Commit();
  const bool copied = fw::FolderItem(folder + "/../photo.jpg").CopyFileTo(fw::FolderItem(folder + "/photo.jpg"));
  std::printf("%s\n", saved && copied ? "bien" : ("échec : " + std::string(std::strerror(project.LastErrorCode()))).c_str());
}

// A key that gives every file to root, shared back through sshfs by a server that serves it as
// another user: that user's files are written there, though their modes cannot be set (the share
// says EACCES, not EPERM).
TEST(CoreAtomicFile, WrittenOnAShareOfAKeyThatSetsEveryOwner) {
  coretest::TempFolder place, config;
  // The server and the child, as that user, reach the key and the share through here.
  ::chmod(place.path().c_str(), 0755);
  ASSERT_EQ(::chown(config.path().c_str(), 65534, 65534), 0);
  testdisk::FuseDisk key(testdisk::FuseDisk::Kind::Exfat, place / "cle", "umask=000");
  if (!key.Mounted()) GTEST_SKIP() << key.Why();
  testdisk::SshfsView share(key.Folder(), place / "partage", place / "serveur", "nobody");
  if (!share.Mounted()) GTEST_SKIP() << share.Why();
  coretest::writeFile(place / "photo.jpg", "photo");
  ::chmod((place / "photo.jpg").c_str(), 0644);
  const std::string said = place / "dit";
  testchild::TestChild child("CoreAtomicFileChild.DISABLED_WritesAsAnotherUser",
                             {{"MARAVEL_TEST_SHARE", share.Folder()}, {"XDG_CONFIG_HOME", config.path()}}, said);
  ASSERT_TRUE(child.Started());
  child.Wait();
  const std::string out = coretest::readFile(said);
  if (out.find("pas d'autre utilisateur") != std::string::npos) GTEST_SKIP() << "no other user here";
  EXPECT_NE(out.find("\nbien\n"), std::string::npos) << out;
  EXPECT_EQ(coretest::readFile(key / "projet.xml"), "<projet/>");
  EXPECT_EQ(coretest::readFile(key / "photo.jpg"), "photo");
}
