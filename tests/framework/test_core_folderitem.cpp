/*
 * Exercises FolderItem on real temporary folders. It covers path normalisation, entries listed in
 * name order and counted from one, and links reported and deleted without being followed. It also
 * covers folder creation, deletion, length and type, creation and modification dates, whole-file
 * copies, and lookup through GetFolderItem and the volume list. Several tests change files between
 * calls on the same item and expect the next call to see the change. birthTime reads the birth
 * time through statx directly, giving a value to compare CreationDate with.
 */
#include "framework/core/FolderItem.h"

#include "framework/CoreTestUtil.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>

using namespace fw;
using coretest::exists;
using coretest::readFile;
using coretest::TempFolder;
using coretest::writeFile;

namespace {

// Normalisation drops . and .. as well as repeated and trailing slashes, and the root's name is
// "/" itself. A relative path comes back absolute.
TEST(CoreFolderItem, PathsAreAbsoluteAndNormalised) {
  struct Case {
    const char* in;
    const char* path;
    const char* name;
  };
  const Case cases[] = {
      {"/a/b/../c/", "/a/c", "c"},
      {"/a/./b//img.jpg", "/a/b/img.jpg", "img.jpg"},
      {"/", "/", "/"},
      {"/Album.2008/notes", "/Album.2008/notes", "notes"},
  };
  for (const Case& c : cases) {
    const FolderItem f(c.in);
    EXPECT_EQ(f.NativePath(), c.path) << c.in;
    EXPECT_EQ(f.AbsolutePath(), c.path);
    EXPECT_EQ(f.ShellPath(), c.path) << "no shell quoting: programs get argument lists";
    EXPECT_EQ(f.Name(), c.name);
  }
  const FolderItem relative("some/file.txt");
  EXPECT_EQ(relative.NativePath().front(), '/');
  EXPECT_EQ(relative.Name(), "file.txt");

  // A top-level item's parent is the root, and the root has no parent.
  EXPECT_EQ(FolderItem("/a/b").Parent()->NativePath(), "/a");
  EXPECT_EQ(FolderItem("/a").Parent()->NativePath(), "/");
  EXPECT_FALSE(FolderItem("/").Parent().has_value());
  EXPECT_EQ(FolderItem("/a").Child("b c.jpg").NativePath(), "/a/b c.jpg");
  // A default-built item is null: it does not exist and its name is empty.
  EXPECT_TRUE(FolderItem().IsNull());
  EXPECT_FALSE(FolderItem().Exists());
  EXPECT_EQ(FolderItem().Name(), "");
}

// Entries are ordered by bytes, so uppercase C comes before the lowercase names and the two-byte é
// comes after every ASCII name. Indexes run from 1 to Count, and both 0 and Count+1 give no value.
TEST(CoreFolderItem, ChildrenInNameOrderCountedFromOne) {
  TempFolder t;
  for (const char* n : {"b.jpg", "a.jpg", "C.jpg", "é.jpg"}) writeFile(t / n, "x");
  ::mkdir((t / "sub").c_str(), 0777);
  const FolderItem dir(t.path());
  ASSERT_EQ(dir.Count(), 5);
  const std::vector<std::string> want = {"C.jpg", "a.jpg", "b.jpg", "sub", "é.jpg"};
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(dir.Item(i)->Name(), want[static_cast<std::size_t>(i - 1)]);
    EXPECT_EQ(dir.TrueItem(i)->Name(), want[static_cast<std::size_t>(i - 1)]);
  }
  EXPECT_FALSE(dir.Item(0).has_value());
  EXPECT_FALSE(dir.Item(6).has_value());
  // In that order, entry 4 is "sub", the only folder.
  EXPECT_TRUE(dir.Item(4)->Directory());
  // Count gives 0, not an error, both for a plain file and for a path that does not exist.
  EXPECT_EQ(FolderItem(t / "a.jpg").Count(), 0) << "a file has no entries";
  EXPECT_EQ(FolderItem(t / "missing").Count(), 0);
}

TEST(CoreFolderItem, ListingFollowsChangesEvenToAnOldFolder) {
  TempFolder t;
  const std::string dirPath = t / "old";
  ::mkdir(dirPath.c_str(), 0777);
  writeFile(dirPath + "/1", "x");
  // A folder last changed long ago: its listing may be kept between calls.
  struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, dirPath.c_str(), old, 0), 0);
  const FolderItem dir(dirPath);
  ASSERT_EQ(dir.Count(), 1);
  // The second file is added after the first Count, so a listing that was not read again would
  // still give 1 here.
  writeFile(dirPath + "/2", "x");
  EXPECT_EQ(dir.Count(), 2);
  // Deleting the first entry through its item leaves "2" at index 1.
  ASSERT_TRUE(dir.Item(1)->Delete());
  EXPECT_EQ(dir.Count(), 1);
  EXPECT_EQ(dir.Item(1)->Name(), "2");
}

TEST(CoreFolderItem, LinksAreNotFollowedForKindOrDeletion) {
  TempFolder t;
  ::mkdir((t / "target").c_str(), 0777);
  writeFile(t / "target/keep.txt", "keep");
  ASSERT_EQ(::symlink((t / "target").c_str(), (t / "link").c_str()), 0);
  ASSERT_EQ(::symlink((t / "nowhere").c_str(), (t / "dangling").c_str()), 0);

  // Exists, IsAlias and Directory look at the link itself. A link to a folder exists, is an alias
  // and is not a directory, and a dangling link still exists.
  const FolderItem link(t / "link");
  EXPECT_TRUE(link.Exists());
  EXPECT_TRUE(link.IsAlias());
  EXPECT_FALSE(link.Directory()) << "a link to a folder is not a folder";
  EXPECT_TRUE(FolderItem(t / "target").Directory());
  EXPECT_TRUE(FolderItem(t / "dangling").Exists()) << "the link itself is there";

  const FolderItem dir(t.path());
  ASSERT_EQ(dir.Count(), 3);  // dangling, link, target
  // Item resolves links, so a dangling link gives no value there, while TrueItem still gives the
  // link itself.
  EXPECT_FALSE(dir.Item(1).has_value()) << "a link that leads nowhere resolves to nothing";
  EXPECT_EQ(dir.TrueItem(1)->Name(), "dangling");
  EXPECT_EQ(dir.Item(2)->NativePath(), t / "target") << "Item resolves the link";
  EXPECT_EQ(dir.TrueItem(2)->NativePath(), t / "link");

  // Deleting removes only the link. A folder that holds a file refuses deletion and leaves a
  // non-zero LastErrorCode.
  EXPECT_TRUE(link.Delete());
  EXPECT_FALSE(exists(t / "link"));
  EXPECT_EQ(readFile(t / "target/keep.txt"), "keep") << "deleting a link leaves its target";
  const FolderItem target(t / "target");
  EXPECT_FALSE(target.Delete()) << "a folder with content is not deleted";
  EXPECT_NE(target.LastErrorCode(), 0);
  EXPECT_TRUE(exists(t / "target/keep.txt"));
}

// CreateAsFolder makes one level only. It fails when the folder already exists and when its parent
// is missing.
TEST(CoreFolderItem, CreateDeleteLengthType) {
  TempFolder t;
  const FolderItem sub(t / "new");
  EXPECT_TRUE(sub.CreateAsFolder());
  EXPECT_TRUE(sub.Directory());
  EXPECT_FALSE(sub.CreateAsFolder()) << "it exists already";
  EXPECT_FALSE(FolderItem(t / "a/b/c").CreateAsFolder()) << "the parent is missing";
  EXPECT_TRUE(sub.Delete());
  EXPECT_FALSE(sub.Exists());

  // Sixteen bytes are written, so Length is 16. A missing file and a folder both give Length 0.
  writeFile(t / "pic.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
  EXPECT_EQ(FolderItem(t / "pic.png").Length(), 16);
  EXPECT_EQ(FolderItem(t / "pic.png").Type(), "image/png");
  // missing.jpg does not exist yet still has a type, so Type does not need the file to be there.
  EXPECT_EQ(FolderItem(t / "missing.jpg").Type(), "image/jpeg");
  EXPECT_EQ(FolderItem(t / "missing.jpg").Length(), 0);
  EXPECT_EQ(FolderItem(t.path()).Length(), 0);
}

// Birth time of a file as the file system records it, if it does.
std::optional<double> birthTime(const std::string& path) {
  // statx can succeed but leave STATX_BTIME out of stx_mask on a file system that keeps no birth
  // time. Both that case and a failure give no value.
  struct statx sx {};
  if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &sx) != 0 || !(sx.stx_mask & STATX_BTIME)) return std::nullopt;
  // Seconds plus nanoseconds as one fractional number, so it can be compared within 1e-6 with
  // TotalSeconds.
  return static_cast<double>(sx.stx_btime.tv_sec) + sx.stx_btime.tv_nsec * 1e-9;
}

TEST(CoreFolderItem, CreationDateIsTheEarlierOfBirthAndModification) {
  TempFolder t;
  const std::string path = t / "photo.jpg";
  writeFile(path, "x");
  const FolderItem f(path);

  // Modified after its birth: the birth time counts, where there is one.
  const Date later = Date::FromTotalSeconds(Date().TotalSeconds() + 3600);
  ASSERT_TRUE(f.SetModificationDate(later));
  // Without a birth time, the expected creation date falls back to the modification date just set.
  const std::optional<double> born = birthTime(path);
  ASSERT_TRUE(f.CreationDate().has_value());
  if (born) EXPECT_NEAR(f.CreationDate()->TotalSeconds(), *born, 1e-6);
  else EXPECT_NEAR(f.CreationDate()->TotalSeconds(), later.TotalSeconds(), 1e-6);

  // Given an older date: the modification time is earlier than the birth and counts.
  const Date old(2009, 3, 5, 14, 7, 9);
  // SetCreationDate also sets the modification time, since both read back the same value. The old
  // value is now the earlier of the two and becomes the creation date.
  ASSERT_TRUE(f.SetCreationDate(old));
  EXPECT_EQ(f.CreationDate()->SQLDateTime(), "2009-03-05 14:07:09");
  EXPECT_EQ(f.ModificationDate()->SQLDateTime(), "2009-03-05 14:07:09");

  // A missing file has no creation date and cannot be given one.
  EXPECT_FALSE(FolderItem(t / "missing").CreationDate().has_value());
  EXPECT_FALSE(FolderItem(t / "missing").SetCreationDate(old));
}

TEST(CoreFolderItem, CopyReplacesWholeAndKeepsTheDateWhenAsked) {
  TempFolder t;
  writeFile(t / "src.jpg", "photo bytes");
  const FolderItem src(t / "src.jpg");
  ASSERT_TRUE(src.SetCreationDate(Date(2008, 5, 1, 9, 30, 0)));
  ::mkdir((t / "out").c_str(), 0777);

  // Into a folder, under the same name.
  ASSERT_TRUE(src.CopyFileTo(FolderItem(t / "out")));
  // Given a folder as the target, the copy takes the source's name inside it.
  const FolderItem copy(t / "out/src.jpg");
  EXPECT_EQ(readFile(copy.NativePath()), "photo bytes");
  // The copy gets fresh dates; the source's date is carried over only by the separate
  // SetCreationDate call that follows.
  EXPECT_NE(copy.CreationDate()->SQLDateTime(), "2008-05-01 09:30:00") << "a copy is new";
  ASSERT_TRUE(copy.SetCreationDate(*src.CreationDate()));
  EXPECT_EQ(copy.CreationDate()->SQLDateTime(), "2008-05-01 09:30:00");

  // Onto an existing file: replaced whole, nothing left behind.
  writeFile(t / "out/other.jpg", "a much longer former content");
  // Replacing a longer file must leave exactly the new bytes. The folder must still hold just two
  // files, so no temporary name is left beside the target.
  ASSERT_TRUE(src.CopyFileTo(FolderItem(t / "out/other.jpg")));
  EXPECT_EQ(readFile(t / "out/other.jpg"), "photo bytes");
  EXPECT_EQ(FolderItem(t / "out").Count(), 2) << "no temporary file remains";

  // A failed copy leaves the target as it was.
  EXPECT_FALSE(FolderItem(t / "missing.jpg").CopyFileTo(FolderItem(t / "out/other.jpg")));
  // The failed copy from a missing source left the target's content as it was.
  EXPECT_EQ(readFile(t / "out/other.jpg"), "photo bytes");
  // A target whose folder is missing fails, and the error code is recorded on the source item.
  EXPECT_FALSE(src.CopyFileTo(FolderItem(t / "nofolder/x.jpg")));
  EXPECT_NE(src.LastErrorCode(), 0);
  // Copying a file onto itself fails and leaves its content intact.
  EXPECT_FALSE(src.CopyFileTo(src)) << "a file is not copied onto itself";
  EXPECT_EQ(readFile(t / "src.jpg"), "photo bytes");
}

// GetFolderItem needs every folder along the path to exist, but not the last item. An empty path
// or a file used as a folder gives no value.
TEST(CoreFolderItem, LookupNeedsTheFoldersAlongThePath) {
  TempFolder t;
  ::mkdir((t / "a").c_str(), 0777);
  writeFile(t / "a/file", "x");
  ASSERT_EQ(::symlink((t / "a").c_str(), (t / "alias").c_str()), 0);

  EXPECT_FALSE(GetFolderItem("").has_value());
  EXPECT_FALSE(GetFolderItem(t / "missing/file.jpg").has_value());
  EXPECT_FALSE(GetFolderItem(t / "a/file/deeper").has_value()) << "a file is no folder";
  ASSERT_TRUE(GetFolderItem(t / "a/new.jpg").has_value()) << "the item itself need not exist";
  EXPECT_FALSE(GetFolderItem(t / "a/new.jpg")->Exists());
  // By default, links along the way are kept in the path; passing true resolves them to the real
  // folder.
  EXPECT_EQ(GetFolderItem(t / "alias/file")->NativePath(), t / "alias/file");
  EXPECT_EQ(GetFolderItem(t / "alias/file", true)->NativePath(), t / "a/file");
  EXPECT_EQ(GetFolderItem("/")->NativePath(), "/");
}

// Volume 0 is the root and a negative index gives nothing. Volume(count), one past the last, must
// give nothing as well.
TEST(CoreFolderItem, VolumeZeroIsTheRoot) {
  ASSERT_GE(VolumeCount(), 1);
  EXPECT_EQ(Volume(0)->NativePath(), "/");
  EXPECT_FALSE(Volume(-1).has_value());
  // Other tests mount and unmount disks meanwhile: the count is read until it holds.
  for (int attempt = 0;; ++attempt) {
    // The count is read before and after Volume(count). If the two differ, a mount changed it
    // meanwhile and the check is retried. After twenty retries the result is checked whatever the
    // counts.
    const int count = VolumeCount();
    const bool beyond = Volume(count).has_value();
    if (VolumeCount() != count && attempt < 20) continue;
    EXPECT_FALSE(beyond);
    break;
  }
}

}  // namespace
