#include "framework/core/AtomicFile.h"

#include "framework/CoreTestUtil.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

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

}  // namespace
