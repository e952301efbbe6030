/*
 * Checks Module1's path and list helpers against fixed cases and real temporary folders.
 * Table-driven cases cover splitting a name at its last dot and finding a row by text. The
 * filesystem tests cover the last item of a path, the POSIX path of items that need not exist,
 * emptying a folder without following links, and creating the folders along a separator-delimited
 * path. Each filesystem test makes its own TempFolder, so no test depends on another's files.
 */
#include "app/Module1Utils.h"

#include "framework/CoreTestUtil.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using coretest::exists;
using coretest::TempFolder;
using coretest::writeFile;

namespace {

TEST(PathUtilities, ExtensionAndNameWithoutExtension) {
  struct Case {
    const char* s;
    const char* extension;
    const char* without;
  };
  // The split is at the last dot anywhere in the string, not only in the last path item, so
  // "Disk:Album.2008:notes" gives "2008:notes". A name with no dot gives an empty string for both
  // parts, so sans_extension of "README" is "" rather than "README".
  const Case cases[] = {
      {"photo.JPG", "JPG", "photo"},
      {"archive.tar.gz", "gz", "archive.tar"},
      {".profile", "profile", ""},
      {"name.", "", "name"},
      {"README", "", ""},
      {"", "", ""},
      {"Disk:Album.2008:notes", "2008:notes", "Disk:Album"},
      {"/home/u/Album.2008/notes", "2008/notes", "/home/u/Album"},
      {"été.jpeg", "jpeg", "été"},
  };
  for (const Case& c : cases) {
    // The streamed input names the failing case, since one test runs every row.
    EXPECT_EQ(Module1::get_extension(c.s), c.extension) << c.s;
    EXPECT_EQ(Module1::sans_extension(c.s), c.without) << c.s;
  }
}

// sans_chemin returns the text after the last separator whether or not the item exists, as the
// Photos/new.jpg and missing/deeper cases show.
TEST(PathUtilities, LastNameOfAPath) {
  TempFolder t;
  ::mkdir((t / "Photos").c_str(), 0777);
  writeFile(t / "Photos/img.jpg", "x");
  EXPECT_EQ(Module1::sans_chemin(t / "Photos/img.jpg"), "img.jpg");
  EXPECT_EQ(Module1::sans_chemin(t / "Photos/new.jpg"), "new.jpg") << "need not exist";
  EXPECT_EQ(Module1::sans_chemin(t / "missing/deeper/img.jpg"), "img.jpg");
  EXPECT_EQ(Module1::sans_chemin(t / "missing/deeper/"), "") << "no item, ends with a separator";
  // Unlike the missing folder just above, an existing folder written with a trailing separator
  // yields its own name.
  EXPECT_EQ(Module1::sans_chemin(t / "Photos/"), "Photos");
  EXPECT_EQ(Module1::sans_chemin("Photos/img.jpg"), "img.jpg");
  EXPECT_EQ(Module1::sans_chemin(""), "");
}

TEST(PathUtilities, PosixPathOfItemsThatNeedNotExist) {
  TempFolder t;
  ::mkdir((t / "out").c_str(), 0777);
  EXPECT_EQ(Module1::POSIXPath(fw::FolderItem(t / "out/movie.mp4")), t / "out/movie.mp4");
  // A FolderItem built directly keeps its path even though out/dvd_video was never created.
  EXPECT_EQ(Module1::POSIXPath(fw::FolderItem(t / "out/dvd_video/VIDEO_TS")), t / "out/dvd_video/VIDEO_TS");
  EXPECT_EQ(Module1::POSIXPath(fw::GetFolderItem(t / "out/a b.mp4")), t / "out/a b.mp4");
  // GetFolderItem under a missing parent gives no item, so POSIXPath throws NilObjectException
  // instead of returning a path.
  EXPECT_THROW(Module1::POSIXPath(fw::GetFolderItem(t / "missing/x")), fw::NilObjectException);
}

TEST(PathUtilities, DeleteFilesFromFolderStaysInside) {
  TempFolder t;
  const std::string dvd = t / "dvd_video";
  ::mkdir(dvd.c_str(), 0777);
  ::mkdir((dvd + "/VIDEO_TS").c_str(), 0777);
  ::mkdir((dvd + "/VIDEO_TS/deep").c_str(), 0777);
  writeFile(dvd + "/VIDEO_TS/VTS_01_1.VOB", "v");
  writeFile(dvd + "/VIDEO_TS/deep/f", "f");
  writeFile(dvd + "/image.iso", "i");
  ::mkdir((t / "outside").c_str(), 0777);
  writeFile(t / "outside/precious", "keep");
  // Both links lead out of the folder, so following either one while deleting would remove
  // outside/precious.
  ASSERT_EQ(::symlink((t / "outside").c_str(), (dvd + "/link-to-folder").c_str()), 0);
  ASSERT_EQ(::symlink((t / "outside/precious").c_str(), (dvd + "/VIDEO_TS/link-to-file").c_str()), 0);

  // Afterwards dvd_video must still exist but hold no entries, nested VIDEO_TS/deep included.
  Module1::DeleteFilesFromFolder(fw::FolderItem(dvd));
  EXPECT_TRUE(fw::FolderItem(dvd).Directory()) << "the folder itself stays";
  EXPECT_EQ(fw::FolderItem(dvd).Count(), 0);
  EXPECT_EQ(coretest::readFile(t / "outside/precious"), "keep") << "links are removed, not followed";

  Module1::DeleteFilesFromFolder(fw::FolderItem(dvd));  // empty: nothing happens
  EXPECT_TRUE(exists(dvd));

  // A folder that is itself a link is not emptied through it.
  ASSERT_EQ(::symlink((t / "outside").c_str(), (t / "alias").c_str()), 0);
  Module1::DeleteFilesFromFolder(fw::FolderItem(t / "alias"));
  EXPECT_TRUE(exists(t / "outside/precious"));

  // An empty optional stands for no item at all and is refused with NilObjectException.
  EXPECT_THROW(Module1::DeleteFilesFromFolder(std::optional<fw::FolderItem>()), fw::NilObjectException);
}

TEST(PathUtilities, MakeSubdirCreatesEveryFolderButTheLast) {
  TempFolder t;
  ::mkdir((t / "Out").c_str(), 0777);

  // With ":" as separator, "Out:2008:May:img.jpg" is split into Out, 2008, May and img.jpg. Every
  // piece but the last becomes a folder, giving Out/2008 and Out/2008/May, and img.jpg is not
  // created.
  Module1::Make_subdir(t / "Out:2008:May:img.jpg", ":");
  EXPECT_TRUE(fw::FolderItem(t / "Out/2008").Directory());
  EXPECT_TRUE(fw::FolderItem(t / "Out/2008/May").Directory());
  EXPECT_FALSE(exists(t / "Out/2008/May/img.jpg"));

  Module1::Make_subdir(t / "Out/a/b/c.jpg", "/");
  EXPECT_TRUE(fw::FolderItem(t / "Out/a/b").Directory());
  EXPECT_FALSE(exists(t / "Out/a/b/c.jpg"));

  Module1::Make_subdir(t / "Out:x:y:", ":");
  EXPECT_TRUE(fw::FolderItem(t / "Out/x/y").Directory()) << "a path ending in the separator: every folder";

  Module1::Make_subdir(t / "New/deeper/file", "/");
  EXPECT_TRUE(fw::FolderItem(t / "New/deeper").Directory()) << "missing folders along the way too";

  // Paths with no separator, or empty ones, must create nothing, so the entry count of the
  // temporary folder stays the same.
  const int before = fw::FolderItem(t.path()).Count();
  Module1::Make_subdir("img.jpg", ":");
  Module1::Make_subdir("", "/");
  EXPECT_EQ(fw::FolderItem(t.path()).Count(), before);

  // A file in the way is left alone and nothing fails.
  writeFile(t / "Out/blocker", "x");
  // Out/blocker is a file where a folder is needed, and Make_subdir must neither throw nor replace
  // it.
  EXPECT_NO_THROW(Module1::Make_subdir(t / "Out/blocker/sub/f.jpg", "/"));
  EXPECT_EQ(coretest::readFile(t / "Out/blocker"), "x");
}

// Gives the ListCount and List pair that get_index reads, so the same rows can be passed as a
// vector, a reference and a pointer.
struct FakePopup {
  std::vector<std::string> rows;
  int ListCount() const { return static_cast<int>(rows.size()); }
  std::string List(int i) const { return rows[static_cast<std::size_t>(i)]; }
};

TEST(PathUtilities, GetIndexTakesTheLastRowEqualIgnoringCase) {
  struct Case {
    std::vector<std::string> rows;
    const char* text;
    std::int32_t index;
  };
  // When several rows match ignoring case, the last one wins, as in the x, y, X case, which gives
  // 2. The accented pair Écran and écran also matches. No match and an empty list both give 0, the
  // same as a match on row 0.
  const Case cases[] = {
      {{"MPEG-4", "mpeg-4"}, "Mpeg-4", 1},
      {{"MPEG-4", "mpeg-4"}, "H.264", 0},
      {{}, "anything", 0},
      {{"a", "Écran", "b"}, "écran", 1},
      {{"x", "y", "X"}, "x", 2},
      {{"", "a"}, "", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Module1::get_index(c.rows, c.text), c.index) << c.text;
    const FakePopup popup{c.rows};
    EXPECT_EQ(Module1::get_index(popup, c.text), c.index);
    EXPECT_EQ(Module1::get_index(&popup, c.text), c.index);
  }
  const FakePopup* none = nullptr;
  // A null popup pointer is refused with NilObjectException rather than read.
  EXPECT_THROW(Module1::get_index(none, "x"), fw::NilObjectException);
}

}  // namespace
