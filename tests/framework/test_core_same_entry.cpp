// Whether two paths lead to one entry: the decision from the disk's answers (device and inode
// per spelling, real paths, folder listings) as disks give them: inode numbers that follow the
// spelling, names that are case-insensitive or kept apart, listings that cannot be read.
#include "framework/core/SameEntry.h"

#include "framework/CoreTestUtil.h"
#include "support/UserDisks.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

using fw::EntryLookup;
using fw::EntryMatch;

namespace {

// A disk given by its answers: the identity of each spelling that leads somewhere (any other
// spelling gives `missingError`), the links to resolve, and the listing of each folder that
// can be read.
struct Disk : EntryLookup {
  std::map<std::string, Key> ids;
  std::map<std::string, std::string> links;
  std::map<std::string, std::vector<std::string>> listings;
  int missingError = ENOENT;
  mutable std::vector<std::string> listed;

  std::optional<Key> Identity(const std::string& path, int& error) const override {
    const std::string real = RealPath(path).value_or(path);
    const auto it = ids.find(real);
    if (it == ids.end()) {
      error = missingError;
      return std::nullopt;
    }
    return it->second;
  }
  std::optional<std::string> RealPath(const std::string& path) const override {
    const auto it = links.find(path);
    return it == links.end() ? path : it->second;
  }
  std::optional<std::vector<std::string>> Names(const std::string& folder) const override {
    listed.push_back(folder);
    const auto it = listings.find(folder);
    if (it == listings.end()) return std::nullopt;
    return it->second;
  }
};

EntryLookup::Key Ino(ino_t inode, dev_t device = 40) { return {device, inode}; }

// "é" composed and decomposed.
const std::string kComposed = "\xc3\xa9";
const std::string kDecomposed = "e\xcc\x81";

struct Case {
  const char* what;
  std::string a, b;
  Disk disk;
  EntryMatch expected;
};

// A USB key's photo folder as exfat-fuse shows it: one inode number per spelling, one listed
// name per file.
Disk FuseKey() {
  Disk d;
  d.ids = {{"/media/key/DCIM/vacances.jpg", Ino(3)}, {"/media/key/DCIM/vacances.JPG", Ino(4)},
           {"/media/key/DCIM/VACANCES.JPG", Ino(5)}, {"/media/key/dcim/VACANCES.JPG", Ino(7)},
           {"/media/key/DCIM/noel.jpg", Ino(8)},      {"/media/key/DCIM/NOEL.JPG", Ino(9)}};
  d.listings = {{"/media/key", {"DCIM"}}, {"/media/key/DCIM", {"noel.jpg", "vacances.jpg"}}};
  return d;
}

std::vector<Case> Cases() {
  std::vector<Case> cases;
  cases.push_back({"case-insensitive alias with its own inode", "/media/key/DCIM/vacances.JPG",
                   "/media/key/DCIM/vacances.jpg", FuseKey(), EntryMatch::Same});
  cases.push_back({"both spelled unlike the listed name", "/media/key/DCIM/VACANCES.JPG",
                   "/media/key/DCIM/vacances.JPG", FuseKey(), EntryMatch::Same});
  cases.push_back({"folder spelled in another case", "/media/key/dcim/VACANCES.JPG",
                   "/media/key/DCIM/vacances.jpg", FuseKey(), EntryMatch::Same});
  cases.push_back({"another photo of the same folder", "/media/key/DCIM/NOEL.JPG", "/media/key/DCIM/vacances.jpg",
                   FuseKey(), EntryMatch::Different});

  Disk ext4;
  ext4.ids = {{"/home/u/DCIM/vacances.jpg", Ino(11)}, {"/home/u/DCIM/vacances.JPG", Ino(12)}};
  ext4.listings = {{"/home/u/DCIM", {"vacances.JPG", "vacances.jpg"}}};
  cases.push_back({"case-sensitive disk with both spellings", "/home/u/DCIM/vacances.JPG",
                   "/home/u/DCIM/vacances.jpg", ext4, EntryMatch::Different});

  Disk hardLink;
  hardLink.ids = {{"/home/u/a/x.jpg", Ino(20)}, {"/home/u/b/y.jpg", Ino(20)}};
  cases.push_back({"hard link", "/home/u/b/y.jpg", "/home/u/a/x.jpg", hardLink, EntryMatch::Same});

  Disk twoFolders;
  twoFolders.ids = {{"/home/u/a/x.jpg", Ino(21)}, {"/home/u/b/x.jpg", Ino(22)}};
  twoFolders.listings = {{"/home/u", {"a", "b"}}};
  cases.push_back({"same name in two folders", "/home/u/b/x.jpg", "/home/u/a/x.jpg", twoFolders,
                   EntryMatch::Different});

  Disk sameNumber = twoFolders;
  sameNumber.ids["/home/u/b/x.jpg"] = Ino(21, 41);
  cases.push_back({"same inode number on another device", "/home/u/b/x.jpg", "/home/u/a/x.jpg", sameNumber,
                   EntryMatch::Different});

  Disk link = FuseKey();
  link.links = {{"/home/u/lien.jpg", "/media/key/DCIM/VACANCES.JPG"}};
  cases.push_back({"link to another spelling of it", "/home/u/lien.jpg", "/media/key/DCIM/vacances.jpg", link,
                   EntryMatch::Same});

  Disk composition;
  composition.ids = {{"/media/share/" + kComposed + "t" + kComposed + ".jpg", Ino(30)},
                     {"/media/share/" + kDecomposed + "T" + kComposed + ".JPG", Ino(31)}};
  composition.listings = {{"/media/share", {kDecomposed + "t" + kDecomposed + ".jpg"}}};
  cases.push_back({"composed and decomposed accents, another case",
                   "/media/share/" + kDecomposed + "T" + kComposed + ".JPG",
                   "/media/share/" + kComposed + "t" + kComposed + ".jpg", composition, EntryMatch::Same});

  Disk gone = FuseKey();
  cases.push_back({"a target that leads nowhere", "/media/key/DCIM/absent.JPG", "/media/key/DCIM/vacances.jpg", gone,
                   EntryMatch::Different});
  gone.missingError = EIO;
  cases.push_back({"a target that cannot be read", "/media/key/DCIM/absent.JPG", "/media/key/DCIM/vacances.jpg",
                   gone, EntryMatch::Unknown});

  Disk unlisted = FuseKey();
  unlisted.listings.erase("/media/key/DCIM");
  cases.push_back({"a folder that cannot be listed", "/media/key/DCIM/vacances.JPG", "/media/key/DCIM/vacances.jpg",
                   unlisted, EntryMatch::Unknown});

  Disk hidden = FuseKey();
  hidden.listings["/media/key/DCIM"] = {"noel.jpg"};
  cases.push_back({"a name its folder does not list", "/media/key/DCIM/vacances.JPG", "/media/key/DCIM/vacances.jpg",
                   hidden, EntryMatch::Unknown});

  Disk twice = FuseKey();
  twice.listings["/media/key/DCIM"] = {"Vacances.jpg", "vacances.jpg"};
  cases.push_back({"a name that matches two listed names", "/media/key/DCIM/vacances.JPG",
                   "/media/key/DCIM/vacances.jpg", twice, EntryMatch::Unknown});
  cases.push_back({"two spellings listed as they stand", "/media/key/DCIM/Vacances.jpg",
                   "/media/key/DCIM/vacances.jpg", twice, EntryMatch::Different});

  Disk notText;
  notText.ids = {{"/media/key/\xe9t\xe9.jpg", Ino(50)}, {"/media/key/\xc9T\xc9.JPG", Ino(51)}};
  notText.listings = {{"/media/key", {"\xe9t\xe9.jpg"}}};
  cases.push_back({"a name that is not UTF-8 and not listed", "/media/key/\xc9T\xc9.JPG", "/media/key/\xe9t\xe9.jpg",
                   notText, EntryMatch::Unknown});

  Disk deeper = FuseKey();
  deeper.ids["/media/key/DCIM/vacances/vacances.JPG"] = Ino(60);
  cases.push_back({"paths of different depths", "/media/key/DCIM/vacances/vacances.JPG",
                   "/media/key/DCIM/vacances.jpg", deeper, EntryMatch::Different});
  return cases;
}

std::string Name(EntryMatch m) {
  switch (m) {
    case EntryMatch::Same: return "Same";
    case EntryMatch::Different: return "Different";
    case EntryMatch::Unknown: return "Unknown";
  }
  return "?";
}

TEST(SameEntry, DecidesFromTheListingsWhereNumbersFollowTheSpelling) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Name(fw::CompareEntries(c.a, c.b, c.disk)), Name(c.expected)) << c.a << " / " << c.b;
    EXPECT_EQ(Name(fw::CompareEntries(c.b, c.a, c.disk)), Name(c.expected)) << "either way round";
  }
}

// Only the folders where the spellings part are read, from the listed spelling on.
TEST(SameEntry, ListsOnlyWhereTheSpellingsPart) {
  const Disk key = FuseKey();
  EXPECT_EQ(fw::CompareEntries("/media/key/dcim/VACANCES.JPG", "/media/key/DCIM/vacances.jpg", key),
            EntryMatch::Same);
  EXPECT_EQ(key.listed, (std::vector<std::string>{"/media/key", "/media/key/DCIM"}));

  Disk hardLink;
  hardLink.ids = {{"/a/x.jpg", Ino(1)}, {"/b/y.jpg", Ino(1)}};
  EXPECT_EQ(fw::CompareEntries("/a/x.jpg", "/b/y.jpg", hardLink), EntryMatch::Same);
  EXPECT_TRUE(hardLink.listed.empty()) << "one inode settles it";
}

// The same questions asked of real disks: an exFAT key mounted through FUSE, where every
// spelling of a name is one file, and the temporary folder's disk, which keeps them apart.
TEST(SameEntry, OnRealDisks) {
  {
    coretest::TempFolder folder("same-entry");
    coretest::writeFile(folder / "vacances.jpg", "original");
    coretest::writeFile(folder / "vacances.JPG", "another");
    if (coretest::readFile(folder / "vacances.jpg") == "original") {
      EXPECT_EQ(Name(fw::CompareEntries(folder / "vacances.JPG", folder / "vacances.jpg")), "Different");
    }
    std::filesystem::create_hard_link(folder / "vacances.jpg", folder / "lien.jpg");
    EXPECT_EQ(Name(fw::CompareEntries(folder / "lien.jpg", folder / "vacances.jpg")), "Same");
    EXPECT_EQ(Name(fw::CompareEntries(folder / "absent.jpg", folder / "vacances.jpg")), "Different");
  }

  coretest::TempFolder place("same-entry");
  const testdisk::FuseDisk key(testdisk::FuseDisk::Kind::Exfat, place / "cle");
  if (!key.Mounted()) GTEST_SKIP() << "cannot mount an exFAT disk here: " << key.Why();
  const std::string dcim = key / "DCIM";
  ASSERT_TRUE(std::filesystem::create_directory(dcim));
  coretest::writeFile(dcim + "/vacances.jpg", "original");
  coretest::writeFile(dcim + "/noel.jpg", "another");
  ASSERT_EQ(coretest::readFile(dcim + "/VACANCES.JPG"), "original") << "the disk's names are case-insensitive";
  const struct {
    std::string a, b;
    const char* expected;
  } cases[] = {
      {dcim + "/vacances.JPG", dcim + "/vacances.jpg", "Same"},
      {dcim + "/VACANCES.JPG", dcim + "/vacances.JPG", "Same"},
      {key / "dcim/Vacances.Jpg", dcim + "/vacances.jpg", "Same"},
      {dcim + "/vacances.jpg", dcim + "/vacances.jpg", "Same"},
      {dcim + "/NOEL.JPG", dcim + "/vacances.jpg", "Different"},
      {dcim + "/absent.JPG", dcim + "/vacances.jpg", "Different"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Name(fw::CompareEntries(c.a, c.b)), c.expected) << c.a << " / " << c.b;
    EXPECT_EQ(Name(fw::CompareEntries(c.b, c.a)), c.expected) << c.b << " / " << c.a;
  }
  EXPECT_EQ(coretest::readFile(dcim + "/vacances.jpg"), "original");
}

}  // namespace
