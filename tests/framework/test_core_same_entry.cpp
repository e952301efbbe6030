// Whether two paths lead to one entry: the decision from the disk's answers (device and inode
// per spelling, real paths, folder listings, a probe made in one folder and looked for in
// another) as disks give them: inode numbers that follow the spelling or the road, names that
// are case-insensitive or kept apart, listings that cannot be read, one folder reached by two
// roads (bindfs, sshfs).
#include "framework/core/SameEntry.h"

#include "framework/CoreTestUtil.h"
#include "framework/core/FolderItem.h"
#include "support/UserDisks.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using fw::EntryLookup;
using fw::EntryMatch;

namespace {

// A disk given by its answers: the identity of each spelling that leads somewhere (any other
// spelling gives `missingError`), the links to resolve, the listing of each folder that can be
// read, and the folders that are reached by another road too. A probe made through one road
// lies in the folder itself: through another road it is seen as `sight` says. A union's folder
// shows the folders of its branches, and a probe made through it lands in one of them; a road
// that keeps what it read sees no probe made through another road.
struct Disk : EntryLookup {
  std::map<std::string, Key> ids;
  std::map<std::string, std::string> links;
  std::map<std::string, std::vector<std::string>> listings;
  // A folder's path by another road -> its path in `listings`.
  std::map<std::string, std::string> roads;
  // A union's folder -> the folders it shows (in `listings`), and the one a probe lands in.
  std::map<std::string, std::vector<std::string>> unions;
  std::map<std::string, std::string> landsIn;
  // Folders whose road answers from what it read earlier.
  std::set<std::string> caching;
  // The kind of road of the paths under each prefix (the longest that matches); Fresh elsewhere.
  std::map<std::string, Road> kinds;
  int missingError = ENOENT;
  // Probes: made, or refused with `probeError` (everywhere, or in `refusing` only); seen through
  // another road by their name, only in a listing (in capitals), or not at all; looked for
  // through another road with `lookError` instead of an answer; gone before they are checked.
  int probeError = 0;
  std::set<std::string> refusing;
  enum class Sight { ByName, InListing, Nowhere } sight = Sight::ByName;
  int lookError = 0;
  bool probeVanishes = false;

  mutable std::vector<std::string> listed;
  mutable std::vector<std::string> probed;
  // The probes that lie in each folder now: name -> the road it was made through.
  mutable std::map<std::string, std::map<std::string, std::string>> probes;

  std::string Held(const std::string& folder) const {
    const auto it = roads.find(folder);
    return it == roads.end() ? folder : it->second;
  }
  // The folders `folder` shows.
  std::vector<std::string> Shown(const std::string& folder) const {
    const auto it = unions.find(folder);
    return it == unions.end() ? std::vector<std::string>{Held(folder)} : it->second;
  }
  // How the probe `name` lying in `place`, if any, is seen through `folder`.
  std::optional<Sight> ProbeSight(const std::string& place, const std::string& folder, const std::string& name) const {
    const auto& here = probes[place];
    const auto it = here.find(name);
    if (it == here.end()) return std::nullopt;
    if (it->second == folder) return Sight::ByName;
    if (caching.count(folder)) return Sight::Nowhere;
    return sight;
  }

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
    std::vector<std::string> names;
    bool any = false;
    for (const std::string& place : Shown(folder)) {
      const auto it = listings.find(place);
      if (it == listings.end()) continue;
      any = true;
      names.insert(names.end(), it->second.begin(), it->second.end());
      for (const auto& [name, road] : probes[place]) {
        const std::optional<Sight> seen = ProbeSight(place, folder, name);
        if (seen == Sight::ByName) names.push_back(name);
        else if (seen == Sight::InListing) names.push_back(Capitals(name));
      }
    }
    if (!any) return std::nullopt;
    return names;
  }
  int EntryAt(const std::string& path) const override {
    const std::string folder = path.substr(0, path.rfind('/'));
    const std::string name = path.substr(path.rfind('/') + 1);
    std::optional<Sight> seen;
    for (const std::string& place : Shown(folder)) {
      const auto& here = probes[place];
      const auto it = here.find(name);
      if (it == here.end()) continue;
      if (it->second == folder) return 0;
      const Sight s = caching.count(folder) ? Sight::Nowhere : sight;
      if (!seen || s == Sight::ByName) seen = s;
    }
    if (lookError != 0 && name.rfind(".maravel-", 0) == 0) return lookError;
    if (seen) return *seen == Sight::ByName ? 0 : ENOENT;
    return ids.count(path) || links.count(path) ? 0 : missingError;
  }

  struct Probe : EntryLookup::Probe {
    const Disk& disk;
    std::string folder, name;
    Probe(const Disk& d, std::string f, std::string n) : disk(d), folder(std::move(f)), name(std::move(n)) {}
    ~Probe() override { disk.probes[folder].erase(name); }
    std::string Name() const override { return name; }
    bool StillThere() const override { return !disk.probeVanishes; }
  };
  std::unique_ptr<EntryLookup::Probe> MakeProbe(const std::string& folder, int& error) const override {
    probed.push_back(folder);
    if (probeError != 0 && (refusing.empty() || refusing.count(folder))) {
      error = probeError;
      return nullptr;
    }
    const std::string name = ".maravel-sonde" + std::to_string(probed.size());
    const auto lands = landsIn.find(folder);
    const std::string place = lands != landsIn.end() ? lands->second : Held(folder);
    probes[place][name] = folder;
    return std::make_unique<Probe>(*this, place, name);
  }
  Road RoadOf(const std::string& path) const override {
    Road road = Road::Fresh;
    std::size_t longest = 0;
    for (const auto& [prefix, kind] : kinds) {
      if (path.rfind(prefix, 0) == 0 && prefix.size() >= longest) {
        longest = prefix.size();
        road = kind;
      }
    }
    return road;
  }
  std::optional<bool> SameWhileHeld(const std::string& a, const std::string& b) const override {
    int error = 0;
    const auto ka = Identity(a, error), kb = Identity(b, error);
    if (!ka || !kb) return std::nullopt;
    return ka->device == kb->device && ka->inode == kb->inode;
  }
  // Probes that were not removed.
  std::size_t Left() const {
    std::size_t n = 0;
    for (const auto& [folder, names] : probes) n += names.size();
    return n;
  }

  static std::string Capitals(std::string name) {
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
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
  // Whether the answer is the same with `b` written over (not where only `a`'s folder takes a
  // probe: written over, `b`'s folder would be no place to write the copy).
  bool eitherWay = true;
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

Disk Nas() {
  Disk d;
  d.ids = {{"/home/u/photos/DSC0001.JPG", Ino(101)},    {"/home/u/photos/DSC0002.JPG", Ino(102)},
           {"/home/u/archives/DSC0001.JPG", Ino(103)},  {"/mnt/nas/photos/DSC0001.JPG", Ino(7, 50)},
           {"/mnt/nas/photos/DSC0002.JPG", Ino(8, 50)}, {"/mnt/nas/archives/DSC0001.JPG", Ino(10, 50)}};
  d.roads = {{"/mnt/nas/photos", "/home/u/photos"}, {"/mnt/nas/archives", "/home/u/archives"}};
  d.kinds = {{"/home/u", EntryLookup::Road::Disk}};
  d.listings = {{"/home/u", {"archives", "photos"}},
                {"/home/u/photos", {"DSC0001.JPG", "DSC0002.JPG"}},
                {"/home/u/archives", {"DSC0001.JPG"}}};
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
  twoFolders.listings = {{"/home/u", {"a", "b"}}, {"/home/u/a", {"x.jpg"}}, {"/home/u/b", {"x.jpg"}}};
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

  // The Kelvin sign folds to a plain "k".
  Disk kelvin;
  kelvin.ids = {{"/media/key/kelvin.jpg", Ino(70)}, {"/media/key/\xe2\x84\xaa" "elvin.jpg", Ino(71)}};
  kelvin.listings = {{"/media/key", {"\xe2\x84\xaa" "elvin.jpg"}}};
  cases.push_back({"plain letters and a listed name that folds to them", "/media/key/kelvin.jpg",
                   "/media/key/\xe2\x84\xaa" "elvin.jpg", kelvin, EntryMatch::Same});

  Disk notText;
  notText.ids = {{"/media/key/\xe9t\xe9.jpg", Ino(50)}, {"/media/key/\xc9T\xc9.JPG", Ino(51)}};
  notText.listings = {{"/media/key", {"\xe9t\xe9.jpg"}}};
  cases.push_back({"a name that is not UTF-8 and not listed", "/media/key/\xc9T\xc9.JPG", "/media/key/\xe9t\xe9.jpg",
                   notText, EntryMatch::Unknown});

  Disk deeper = FuseKey();
  deeper.ids["/media/key/DCIM/vacances/vacances.JPG"] = Ino(60);
  deeper.listings["/media/key/DCIM"].push_back("vacances");
  deeper.listings["/media/key/DCIM/vacances"] = {"vacances.JPG"};
  cases.push_back({"paths of different depths", "/media/key/DCIM/vacances/vacances.JPG",
                   "/media/key/DCIM/vacances.jpg", deeper, EntryMatch::Different});

  // The photo folder of a home, shared by a NAS and mounted back through the network at
  // /mnt/nas: the NAS's road has its own device and inode numbers, and its paths part from
  // the home's at the first step.
  const std::string home = "/home/u/photos/DSC0001.JPG", nas = "/mnt/nas/photos/DSC0001.JPG";
  // A probe seen through the other road shows that the folders meet, not which file each road
  // shows at a name: the photo there by one road may be another file by the other.
  cases.push_back({"a folder reached by two roads", nas, home, Nas(), EntryMatch::Unknown});
  cases.push_back({"another photo of that folder by the other road", "/mnt/nas/photos/DSC0002.JPG", home, Nas(),
                   EntryMatch::Different});
  cases.push_back({"that name in another folder by another road", nas, "/home/u/archives/DSC0001.JPG", Nas(),
                   EntryMatch::Different});
  Disk listedOnly = Nas();
  listedOnly.sight = Disk::Sight::InListing;
  cases.push_back({"a probe seen only in a listing, in another case", nas, home, listedOnly, EntryMatch::Unknown});
  cases.push_back({"another photo of that folder, a probe seen only in a listing", "/mnt/nas/photos/DSC0002.JPG", home,
                   listedOnly, EntryMatch::Different});
  Disk readOnly = Nas();
  readOnly.probeError = EROFS;
  cases.push_back({"no probe can be made", nas, home, readOnly, EntryMatch::Unknown});
  cases.push_back({"no probe can be made, another folder", nas, "/home/u/archives/DSC0001.JPG", readOnly,
                   EntryMatch::Unknown});
  Disk unlooked = Nas();
  unlooked.lookError = EIO;
  unlooked.sight = Disk::Sight::Nowhere;
  cases.push_back({"a probe that cannot be looked for", nas, "/home/u/archives/DSC0001.JPG", unlooked,
                   EntryMatch::Unknown});
  Disk vanished = Nas();
  vanished.probeVanishes = true;
  cases.push_back({"a probe not found that went meanwhile", nas, "/home/u/archives/DSC0001.JPG", vanished,
                   EntryMatch::Unknown});
  Disk closed = Nas();
  closed.listings.erase("/home/u/archives");
  closed.listings.erase("/home/u/photos");
  cases.push_back({"a probe not found by its name in a folder that cannot be listed", nas,
                   "/home/u/archives/DSC0001.JPG", closed, EntryMatch::Unknown});

  // The NAS's disk takes names whatever their case, the home's road only as listed.
  Disk folded = Nas();
  folded.ids = {{nas, Ino(7, 50)}, {"/mnt/nas/photos/dsc0001.jpg", Ino(9, 50)}, {"/home/u/photos/dsc0001.jpg", Ino(101)}};
  folded.listings["/home/u/photos"] = {"dsc0001.jpg"};
  cases.push_back({"a name missing by the other road but listed in another case", nas, "/home/u/photos/dsc0001.jpg",
                   folded, EntryMatch::Unknown});
  // Two names the home keeps apart that the NAS's road may take for one.
  Disk apart = folded;
  apart.ids["/home/u/photos/DSC0001.JPG"] = Ino(105);
  apart.listings["/home/u/photos"] = {"DSC0001.JPG", "dsc0001.jpg"};
  cases.push_back({"a name listed apart from the photo's in another case only", nas, "/home/u/photos/dsc0001.jpg",
                   apart, EntryMatch::Unknown});
  folded.listings["/home/u/photos"] = {"Dsc0001.jpg", "dsc0001.jpg"};
  cases.push_back({"a name that matches two listed names by the other road", nas, "/home/u/photos/dsc0001.jpg",
                   folded, EntryMatch::Unknown});

  // A view that keeps its folders' numbers: no probe needed (none could be made or seen).
  Disk sameFolder = Nas();
  sameFolder.ids["/home/u/photos"] = Ino(100);
  sameFolder.ids["/mnt/nas/photos"] = Ino(100);
  sameFolder.probeError = EIO;
  cases.push_back({"a folder of one device and inode by two roads", nas, home, sameFolder, EntryMatch::Same});

  // The roads disagree: the NAS shows a photo where the home has a link out of the folder.
  Disk disagree = Nas();
  disagree.ids.erase(home);
  disagree.links = {{home, "/home/u/archives/DSC0001.JPG"}};
  disagree.ids["/home/u/photos/IMG.JPG"] = Ino(104);
  disagree.listings["/home/u/photos"] = {"DSC0001.JPG", "DSC0002.JPG", "IMG.JPG"};
  cases.push_back({"a name that leads out of the folder by the other road", nas, "/home/u/photos/IMG.JPG", disagree,
                   EntryMatch::Unknown});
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

// Photos reached through the layers people put over their folders: a pool of two disks
// (mergerfs), a union of two folders (unionfs-fuse), an overlay (fuse-overlayfs) and a mount that
// answers from what it read (rclone).
std::vector<Case> RoadCases() {
  using Road = EntryLookup::Road;
  std::vector<Case> cases;

  // The photos' folder on both disks of a pool; the photo on the first, as the pool shows it.
  Disk pool;
  pool.ids = {{"/d1/photos/DSC.JPG", Ino(11, 41)}, {"/pool/photos/DSC.JPG", Ino(5, 60)},
              {"/pool/archives/DSC.JPG", Ino(6, 60)}, {"/d2/archives/DSC.JPG", Ino(12, 42)}};
  pool.listings = {{"/d1/photos", {"DSC.JPG"}}, {"/d2/photos", {}}, {"/d2/archives", {"DSC.JPG"}}};
  pool.unions = {{"/pool/photos", {"/d1/photos", "/d2/photos"}}, {"/pool/archives", {"/d2/archives"}}};
  // Made through the pool, a probe lands on the disk with the most room.
  pool.landsIn = {{"/pool/photos", "/d2/photos"}, {"/pool/archives", "/d2/archives"}};
  pool.kinds = {{"/d1", Road::Disk}, {"/d2", Road::Disk}};
  // The pool may show another disk's file at the photo's name: the photo is never told another
  // file, nor said to be the very one.
  cases.push_back({"the photo through a pool that puts the probe on its other disk", "/pool/photos/DSC.JPG",
                   "/d1/photos/DSC.JPG", pool, EntryMatch::Unknown});
  cases.push_back({"that name in another folder of the pool", "/pool/archives/DSC.JPG", "/d1/photos/DSC.JPG", pool,
                   EntryMatch::Different});
  // The photo hidden in the pool behind another file of its name on the other disk: writing
  // over the pool's would take the name off both disks, whatever bytes the pool shows.
  Disk hidden = pool;
  hidden.ids["/d2/photos/DSC.JPG"] = Ino(13, 42);
  hidden.listings["/d2/photos"] = {"DSC.JPG"};
  hidden.unions["/pool/photos"] = {"/d2/photos", "/d1/photos"};
  cases.push_back({"the photo hidden in a pool behind another file of its name", "/pool/photos/DSC.JPG",
                   "/d1/photos/DSC.JPG", hidden, EntryMatch::Unknown});

  // A union of two writable folders, the photo in the second; new entries go to the first.
  Disk uni;
  uni.ids = {{"/b2/photos/DSC.JPG", Ino(21, 43)}, {"/union/photos/DSC.JPG", Ino(7, 61)}};
  uni.listings = {{"/b1/photos", {}}, {"/b2/photos", {"DSC.JPG"}}};
  uni.unions = {{"/union/photos", {"/b1/photos", "/b2/photos"}}};
  uni.landsIn = {{"/union/photos", "/b1/photos"}};
  uni.kinds = {{"/b1", Road::Disk}, {"/b2", Road::Disk}};
  cases.push_back({"the photo in a union's second folder", "/union/photos/DSC.JPG", "/b2/photos/DSC.JPG", uni,
                   EntryMatch::Unknown});

  // A cloud union of two folders that shows the first one's file in front of the photo in the
  // second, answering from what it read: what it made is not seen in the photo's folder, nor
  // the photo's folder's probe through it.
  Disk cloud;
  cloud.ids = {{"/A/dir/DSC.JPG", Ino(1, 71)}, {"/B/dir/DSC.JPG", Ino(2, 72)}, {"/un/dir/DSC.JPG", Ino(3, 73)}};
  cloud.listings = {{"/A/dir", {"DSC.JPG"}}, {"/B/dir", {"DSC.JPG"}}};
  cloud.unions = {{"/un/dir", {"/A/dir", "/B/dir"}}};
  cloud.landsIn = {{"/un/dir", "/A/dir"}};
  cloud.caching = {"/un/dir"};
  cloud.kinds = {{"/A", Road::Disk}, {"/B", Road::Disk}, {"/un", Road::MayCache}};
  cases.push_back({"the photo behind another file of its name in a cloud union", "/un/dir/DSC.JPG", "/B/dir/DSC.JPG",
                   cloud, EntryMatch::Unknown});

  // The kernel's overlay, the photo in its lower folder, another file of its name in the upper
  // one in front of it: a write through the overlay reaches the upper file alone, which the
  // program cannot show.
  Disk kernel;
  kernel.ids = {{"/lower/photos/DSC.JPG", Ino(31, 44)}, {"/upper/photos/DSC.JPG", Ino(32, 45)},
                {"/merged/photos/DSC.JPG", Ino(8, 62)}};
  kernel.listings = {{"/lower/photos", {"DSC.JPG"}}, {"/upper/photos", {"DSC.JPG"}}};
  kernel.unions = {{"/merged/photos", {"/upper/photos", "/lower/photos"}}};
  kernel.landsIn = {{"/merged/photos", "/upper/photos"}};
  kernel.kinds = {{"/lower", Road::Disk}, {"/upper", Road::Disk}, {"/merged", Road::MayCache}};
  cases.push_back({"another file in front of the photo in a kernel overlay", "/merged/photos/DSC.JPG",
                   "/lower/photos/DSC.JPG", kernel, EntryMatch::Unknown});

  // An overlay that keeps what it read of its lower folder: nothing made there later is seen
  // through it, and what is made through it lands in the upper folder.
  Disk overlay;
  overlay.ids = {{"/lower/photos/DSC.JPG", Ino(31, 44)}, {"/merged/photos/DSC.JPG", Ino(8, 62)},
                 {"/merged/archives/DSC.JPG", Ino(9, 62)}, {"/home/u/photos/DSC.JPG", Ino(101, 40)}};
  overlay.listings = {{"/lower/photos", {"DSC.JPG"}}, {"/upper/photos", {}}, {"/lower/archives", {"DSC.JPG"}},
                      {"/upper/archives", {}}, {"/home/u/photos", {"DSC.JPG"}}};
  overlay.unions = {{"/merged/photos", {"/upper/photos", "/lower/photos"}},
                    {"/merged/archives", {"/upper/archives", "/lower/archives"}}};
  overlay.landsIn = {{"/merged/photos", "/upper/photos"}, {"/merged/archives", "/upper/archives"}};
  overlay.caching = {"/merged/photos", "/merged/archives"};
  overlay.kinds = {{"/lower", Road::Disk}, {"/upper", Road::Disk}, {"/home", Road::Disk}, {"/merged", Road::MayCache}};
  cases.push_back({"the photo in an overlay's lower folder", "/lower/photos/DSC.JPG", "/merged/photos/DSC.JPG",
                   overlay, EntryMatch::Unknown});
  // Through a road that keeps what it read, not seeing a probe proves nothing, and other bytes
  // prove no more.
  cases.push_back({"another file through an overlay", "/merged/archives/DSC.JPG", "/home/u/photos/DSC.JPG", overlay,
                   EntryMatch::Unknown});

  // rclone over the photos' folder: a lookup is answered from the folder's listing as it read it.
  Disk cache;
  cache.ids = {{"/home/u/photos/DSC.JPG", Ino(101, 40)}, {"/home/u/archives/DSC.JPG", Ino(103, 40)},
               {"/mnt/r1/photos/DSC.JPG", Ino(2, 63)},   {"/mnt/r2/photos/DSC.JPG", Ino(2, 64)},
               {"/mnt/r1/archives/DSC.JPG", Ino(3, 63)}, {"/mnt/r1/copies/DSC.JPG", Ino(4, 63)}};
  cache.listings = {{"/home/u/photos", {"DSC.JPG"}}, {"/home/u/archives", {"DSC.JPG"}}, {"/home/u/copies", {"DSC.JPG"}}};
  cache.roads = {{"/mnt/r1/photos", "/home/u/photos"}, {"/mnt/r2/photos", "/home/u/photos"},
                 {"/mnt/r1/archives", "/home/u/archives"}, {"/mnt/r1/copies", "/home/u/copies"}};
  cache.caching = {"/mnt/r1/photos", "/mnt/r2/photos", "/mnt/r1/archives", "/mnt/r1/copies"};
  cache.kinds = {{"/home/u", Road::Disk}, {"/mnt", Road::MayCache}};
  cases.push_back({"the photo's folder through a mount that keeps what it read", "/home/u/photos/DSC.JPG",
                   "/mnt/r1/photos/DSC.JPG", cache, EntryMatch::Unknown});
  cases.push_back({"two such mounts of one folder", "/mnt/r2/photos/DSC.JPG", "/mnt/r1/photos/DSC.JPG", cache,
                   EntryMatch::Unknown});
  cases.push_back({"another file through such a mount", "/mnt/r1/archives/DSC.JPG", "/home/u/photos/DSC.JPG", cache,
                   EntryMatch::Unknown});
  // The photo added through such a mount, read-only, and changed on its disk since: the mount
  // may still show its old bytes.
  Disk readOnly = cache;
  readOnly.probeError = EROFS;
  readOnly.refusing = {"/mnt/r1/photos"};
  cases.push_back({"a converted copy into the folder a read-only cache shows", "/home/u/photos/DSC.JPG",
                   "/mnt/r1/photos/DSC.JPG", readOnly, EntryMatch::Unknown});
  cases.push_back({"an earlier copy of the photo through such a mount", "/mnt/r1/copies/DSC.JPG",
                   "/home/u/photos/DSC.JPG", cache, EntryMatch::Unknown});

  // Two folders of one disk, the photo's open to enter but not to list nor to write into.
  Disk closed;
  closed.ids = {{"/home/u/prive/DSC.JPG", Ino(111)}, {"/home/u/copies/DSC.JPG", Ino(112)}};
  closed.listings = {{"/home/u", {"copies", "prive"}}, {"/home/u/copies", {"DSC.JPG"}}};
  closed.kinds = {{"/home", Road::Disk}};
  closed.probeError = EACCES;
  closed.refusing = {"/home/u/prive"};
  cases.push_back({"a folder that cannot be listed on a disk", "/home/u/copies/DSC.JPG", "/home/u/prive/DSC.JPG",
                   closed, EntryMatch::Different});

  // A share written over, the photo in a folder of a disk that takes no probe (a card the user
  // may not write to): the share's probe unseen on the card shows nothing of what the share
  // may reach, where the card's road cannot make one to be looked for through the share.
  Disk card = Nas();
  card.ids["/media/carte/DSC0001.JPG"] = Ino(1, 45);
  card.kinds["/media/carte"] = Road::Disk;
  card.probeError = EROFS;
  card.refusing = {"/media/carte"};
  cases.push_back({"another file on a share, the photo's folder closed to probes", "/mnt/nas/archives/DSC0001.JPG",
                   "/media/carte/DSC0001.JPG", card, EntryMatch::Unknown, false});
  return cases;
}

// Whatever road makes a probe, seeing it through the other road shows that the folders meet;
// not seeing it shows two folders only through roads that look afresh and cannot hide a union's
// other disk. Where folders meet, the photo's name shows nothing of which file either road
// shows there; where the roads cannot tell, neither bytes nor dates do.
TEST(SameEntry, ThroughPoolsUnionsAndCachesOnlyWhatIsSeenOrShownTells) {
  for (const Case& c : RoadCases()) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Name(fw::CompareEntries(c.a, c.b, c.disk)), Name(c.expected)) << c.a << " / " << c.b;
    if (c.eitherWay) {
      EXPECT_EQ(Name(fw::CompareEntries(c.b, c.a, c.disk)), Name(c.expected)) << "either way round";
    }
    EXPECT_EQ(c.disk.Left(), 0u) << "every probe removed";
  }
}

TEST(SameEntry, RoadsByTheirFileSystem) {
  using Road = EntryLookup::Road;
  const struct {
    const char* type;
    Road road;
  } cases[] = {
      {"ext4", Road::Disk},           {"xfs", Road::Disk},          {"btrfs", Road::Disk},
      {"vfat", Road::Disk},           {"exfat", Road::Disk},        {"ntfs3", Road::Disk},
      {"tmpfs", Road::Disk},          {"fuseblk", Road::Fresh},     {"fuse.sshfs", Road::Fresh},
      {"fuse.mergerfs", Road::Fresh}, {"fuse.unionfs", Road::Fresh}, {"fuse", Road::MayCache},
      {"fuse.rclone", Road::MayCache}, {"fuse.fuse-overlayfs", Road::MayCache},
      {"overlay", Road::MayCache},    {"nfs4", Road::MayCache},     {"cifs", Road::MayCache},
      {"", Road::MayCache},
  };
  for (const auto& c : cases) EXPECT_EQ(fw::RoadOfFileSystem(c.type), c.road) << c.type;
}

TEST(SameEntry, DecidesFromTheListingsWhereNumbersFollowTheSpelling) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Name(fw::CompareEntries(c.a, c.b, c.disk)), Name(c.expected)) << c.a << " / " << c.b;
    EXPECT_EQ(Name(fw::CompareEntries(c.b, c.a, c.disk)), Name(c.expected)) << "either way round";
    EXPECT_EQ(c.disk.Left(), 0u) << "every probe removed";
  }
}

// A probe is made only where the paths leave the question open, once, and only in the folder of
// the entry that may be written over; why none could be made is told.
TEST(SameEntry, ProbesOnlyWhereTwoRoadsMayMeet) {
  const std::string home = "/home/u/photos/DSC0001.JPG", nas = "/mnt/nas/photos/DSC0001.JPG";
  const struct {
    const char* what;
    std::string a, b;
    std::vector<std::string> probed;
  } cases[] = {
      {"one folder by one path", "/home/u/photos/DSC0002.JPG", home, {}},
      {"one file", home, home, {}},
      {"the NAS's road written over", nas, home, {"/mnt/nas/photos"}},
      {"the home's road written over", home, nas, {"/home/u/photos"}},
      {"another folder", nas, "/home/u/archives/DSC0001.JPG", {"/mnt/nas/photos", "/home/u/archives"}},
      {"another folder of the disk written over", "/home/u/archives/DSC0001.JPG", nas, {"/home/u/archives"}},
      {"two files of the disk", "/home/u/archives/DSC0001.JPG", home, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Disk disk = Nas();
    int error = -1;
    fw::CompareEntries(c.a, c.b, disk, &error);
    EXPECT_EQ(disk.probed, c.probed);
    EXPECT_EQ(error, 0);
  }

  for (const int refused : {EROFS, EACCES, ENOSPC, ENOTCONN, ENAMETOOLONG}) {
    Disk disk = Nas();
    disk.probeError = refused;
    int error = 0;
    EXPECT_EQ(fw::CompareEntries(nas, home, disk, &error), EntryMatch::Unknown);
    EXPECT_EQ(error, refused);
  }
  // Unknown for another cause than the probe says no probe error.
  Disk unlooked = Nas();
  unlooked.lookError = EIO;
  unlooked.sight = Disk::Sight::Nowhere;
  int error = -1;
  EXPECT_EQ(fw::CompareEntries(nas, "/home/u/archives/DSC0001.JPG", unlooked, &error), EntryMatch::Unknown);
  EXPECT_EQ(error, 0);

  // Once the folders are one, the rest is read through one road: no second probe.
  Disk disagree = Nas();
  disagree.links = {{home, "/home/u/archives/DSC0001.JPG"}};
  disagree.ids.erase(home);
  disagree.ids["/home/u/photos/IMG.JPG"] = Ino(104);
  EXPECT_EQ(fw::CompareEntries(nas, "/home/u/photos/IMG.JPG", disagree), EntryMatch::Unknown);
  EXPECT_EQ(disagree.probed.size(), 1u);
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

// A folder reached directly and through another road with a device number of its own: a bindfs
// view of it, and the folder shared back to this machine by an ssh server and mounted with
// sshfs. The photo is never another file, by either road, whichever is written over, though
// nothing shows that a road shows it at its name; a file of that name in another folder is
// another file where the road looks afresh (sshfs), and cannot be told through bindfs, which
// says no more than any FUSE program. The probes leave nothing, in the folders or in the records.
TEST(SameEntry, OneFolderByTwoRoads) {
  coretest::TempFolder place("same-entry"), config("same-entry-config");
  const coretest::ScopedEnv settings("XDG_CONFIG_HOME", config.path());
  const std::string data = place / "donnees";
  ASSERT_TRUE(std::filesystem::create_directories(data + "/photos"));
  ASSERT_TRUE(std::filesystem::create_directories(data + "/archives"));
  coretest::writeFile(data + "/photos/DSC0001.JPG", "original");
  coretest::writeFile(data + "/archives/DSC0001.JPG", "older");
  const testdisk::SecondRoads roads(data, place.path());
  for (const testdisk::FuseView* view : roads.Mounted()) {
    SCOPED_TRACE(view->Folder());
    struct stat direct {}, road {};
    ASSERT_EQ(::stat((data + "/photos").c_str(), &direct), 0);
    ASSERT_EQ(::stat((*view / "photos").c_str(), &road), 0);
    ASSERT_NE(direct.st_dev, road.st_dev) << "a road of its own";
    const char* elsewhere =
        fw::SystemEntries().RoadOf(view->Folder()) == EntryLookup::Road::Fresh ? "Different" : "Unknown";
    const struct {
      std::string a, b;
      const char* expected;
    } cases[] = {
        {*view / "photos/DSC0001.JPG", data + "/photos/DSC0001.JPG", "Unknown"},
        {*view / "archives/DSC0001.JPG", data + "/photos/DSC0001.JPG", elsewhere},
        {*view / "photos/DSC0001.JPG", data + "/archives/DSC0001.JPG", elsewhere},
    };
    for (const auto& c : cases) {
      EXPECT_EQ(Name(fw::CompareEntries(c.a, c.b)), c.expected) << c.a << " / " << c.b;
      EXPECT_EQ(Name(fw::CompareEntries(c.b, c.a)), c.expected) << c.b << " / " << c.a;
    }
    for (const char* folder : {"/photos", "/archives"})
      EXPECT_EQ(fw::FolderItem(data + folder).ChildNames(), std::vector<std::string>{"DSC0001.JPG"}) << folder;
  }
  const std::string records = config / "maravel-items";
  EXPECT_TRUE(!std::filesystem::exists(records) || std::filesystem::is_empty(records)) << "no record left";
  EXPECT_EQ(coretest::readFile(data + "/photos/DSC0001.JPG"), "original");
  if (roads.Mounted().empty()) GTEST_SKIP() << "no second road to a folder here: " << roads.Skipped();
  if (!roads.Skipped().empty()) std::cout << "[ NOTE     ] one road not tried: " << roads.Skipped() << "\n";
}

}  // namespace

namespace {

// The same questions through the layers people put over their folders, as mounted here: a pool
// (mergerfs with its defaults, with "mfs" and the folder on one disk, with "ff" or "newest" and
// the photo behind another file of its name), rclone over the folder (its local backend and its
// sftp backend; two rclone mounts of one folder), fuse-overlayfs and the kernel's overlay (the
// photo in the lower or the upper layer), unionfs-fuse (the photo in its second branch) and
// rclone's union (the photo in its second folder, behind the first's file of its name). The
// photo is never another file, by either road, nor said to be the very one (a layer may show
// another file at its name); a file of that name that is really elsewhere is another file where
// the roads look afresh (the pool), and is not told through a road that keeps what it read
// (rclone, fuse-overlayfs). Nothing is left behind.
TEST(SameEntry, ThroughTheLayersOverAFolder) {
  coretest::TempFolder place("same-entry"), config("same-entry-config");
  const coretest::ScopedEnv settings("XDG_CONFIG_HOME", config.path());
  std::vector<std::string> skipped;
  int tried = 0;
  const auto check = [](const std::string& a, const std::string& b, std::vector<const char*> expected) {
    for (const auto& [x, y] : {std::pair(a, b), std::pair(b, a)}) {
      const std::string found = Name(fw::CompareEntries(x, y));
      EXPECT_TRUE(std::find(expected.begin(), expected.end(), found) != expected.end()) << x << " / " << y << ": " << found;
    }
  };

  const struct {
    const char* options;
    bool folderOnBothDisks;
    bool photoBehindAnother;
  } pools[] = {{"", true, false},
               {"category.create=mfs", false, false},
               {"category.search=ff", true, true},
               {"category.search=newest", true, true}};
  for (const auto& p : pools) {
    SCOPED_TRACE(std::string("mergerfs ") + p.options);
    const testdisk::MergerfsPool pool(place / "pool", p.options);
    if (!pool.Mounted()) {
      skipped.push_back(pool.Why());
      break;
    }
    ++tried;
    // Both disks have the same room: mergerfs makes what is new on the second. The photo on the
    // first; with "ff", on the second, found after the first disk's file; with "newest", on the
    // second, older than the first disk's file.
    const std::string disk = pool.Branch(p.photoBehindAnother ? 1 : 0);
    const std::string other = pool.Branch(p.photoBehindAnother ? 0 : 1);
    ASSERT_TRUE(std::filesystem::create_directories(disk + "/photos"));
    coretest::writeFile(disk + "/photos/DSC.JPG", "photo");
    if (p.folderOnBothDisks) {
      ASSERT_TRUE(std::filesystem::create_directories(other + "/photos"));
    }
    if (p.photoBehindAnother) {
      const std::filesystem::path photo = disk + "/photos/DSC.JPG";
      std::filesystem::last_write_time(photo, std::filesystem::last_write_time(photo) - std::chrono::hours(24));
      coretest::writeFile(other + "/photos/DSC.JPG", "autre");
    }
    ASSERT_TRUE(std::filesystem::create_directories(pool.Branch(0) + "/archives"));
    coretest::writeFile(pool.Branch(0) + "/archives/DSC.JPG", "archive");
    check(pool / "photos/DSC.JPG", disk + "/photos/DSC.JPG", {"Unknown"});
    check(pool / "archives/DSC.JPG", disk + "/photos/DSC.JPG", {"Different"});
    EXPECT_EQ(coretest::readFile(disk + "/photos/DSC.JPG"), "photo");
  }

  {
    const std::string data = place / "donnees";
    ASSERT_TRUE(std::filesystem::create_directories(data + "/photos"));
    ASSERT_TRUE(std::filesystem::create_directories(data + "/archives"));
    coretest::writeFile(data + "/photos/DSC.JPG", "photo");
    coretest::writeFile(data + "/archives/DSC.JPG", "archive");
    const testdisk::RcloneView local(data, place / "rclone", place / "rclone-local");
    const testdisk::RcloneView sftp(data, place / "rclone-sftp", place / "rclone-ssh",
                                    testdisk::RcloneView::Backend::Sftp);
    std::vector<const testdisk::RcloneView*> up;
    for (const testdisk::RcloneView* view : {&local, &sftp}) {
      if (!view->Mounted()) {
        skipped.push_back(view->Why());
        continue;
      }
      SCOPED_TRACE(view->Folder());
      ++tried;
      // Read once, as a user's file manager would: from then on it answers from that reading.
      (void)fw::FolderItem(*view / "photos").ChildNames();
      check(*view / "photos/DSC.JPG", data + "/photos/DSC.JPG", {"Unknown"});
      check(*view / "archives/DSC.JPG", data + "/photos/DSC.JPG", {"Unknown"});
      up.push_back(view);
    }
    if (up.size() == 2) check(sftp / "photos/DSC.JPG", local / "photos/DSC.JPG", {"Unknown"});
    EXPECT_EQ(coretest::readFile(data + "/photos/DSC.JPG"), "photo");
    for (const char* folder : {"/photos", "/archives"})
      EXPECT_EQ(fw::FolderItem(data + folder).ChildNames(), std::vector<std::string>{"DSC.JPG"}) << folder;
  }

  for (const bool upper : {false, true}) {
    SCOPED_TRACE(upper ? "fuse-overlayfs, the photo above" : "fuse-overlayfs, the photo below");
    const std::string scratch = place / (upper ? "overlay-haut" : "overlay-bas");
    std::filesystem::create_directories(scratch + "/bas/photos");
    std::filesystem::create_directories(scratch + "/haut/photos");
    const std::string layer = scratch + (upper ? "/haut" : "/bas");
    coretest::writeFile(layer + "/photos/DSC.JPG", "photo");
    std::filesystem::create_directories(scratch + "/bas/archives");
    coretest::writeFile(scratch + "/bas/archives/DSC.JPG", "archive");
    const testdisk::FuseOverlayView overlay(scratch);
    if (!overlay.Mounted()) {
      skipped.push_back(overlay.Why());
      break;
    }
    ++tried;
    (void)fw::FolderItem(overlay / "photos").ChildNames();
    // First: once a probe has been made in its lower layer, what fuse-overlayfs does is its own.
    check(overlay / "archives/DSC.JPG", layer + "/photos/DSC.JPG", {"Unknown"});
    check(overlay / "photos/DSC.JPG", layer + "/photos/DSC.JPG", {"Unknown"});
    EXPECT_EQ(coretest::readFile(layer + "/photos/DSC.JPG"), "photo");
  }

  {
    const testdisk::UnionfsView uni(place / "union");
    if (uni.Mounted()) {
      ++tried;
      ASSERT_TRUE(std::filesystem::create_directories(uni.Branch(0) + "/photos"));
      ASSERT_TRUE(std::filesystem::create_directories(uni.Branch(1) + "/photos"));
      coretest::writeFile(uni.Branch(1) + "/photos/DSC.JPG", "photo");
      check(uni / "photos/DSC.JPG", uni.Branch(1) + "/photos/DSC.JPG", {"Unknown"});
    } else {
      skipped.push_back(uni.Why());
    }
  }

  // The kernel's overlay: its upper folder's file shown in front of the lower one's, or the
  // photo itself, in either folder.
  for (const char* in : {"/bas", "/haut"}) {
    SCOPED_TRACE(std::string("the kernel's overlay, the photo in ") + in);
    const std::string scratch = place / (std::string("noyau") + in);
    const testdisk::KernelOverlayView overlay(scratch, [&](const std::string& lower, const std::string& upper) {
      std::filesystem::create_directories(lower + "/photos");
      std::filesystem::create_directories(upper + "/photos");
      coretest::writeFile(scratch + in + "/photos/DSC.JPG", "photo");
      if (lower == scratch + in) coretest::writeFile(upper + "/photos/DSC.JPG", "autre");
    });
    if (!overlay.Mounted()) {
      skipped.push_back(overlay.Why());
      break;
    }
    ++tried;
    check(overlay / "photos/DSC.JPG", scratch + in + "/photos/DSC.JPG", {"Unknown"});
    EXPECT_EQ(coretest::readFile(scratch + in + "/photos/DSC.JPG"), "photo");
  }

  // rclone's union, its defaults: the photo in its second folder, behind the first's file of
  // its name.
  {
    const testdisk::RcloneUnion uni(place / "union-rclone");
    if (uni.Mounted()) {
      ++tried;
      ASSERT_TRUE(std::filesystem::create_directories(uni.Branch(0) + "/photos"));
      ASSERT_TRUE(std::filesystem::create_directories(uni.Branch(1) + "/photos"));
      coretest::writeFile(uni.Branch(0) + "/photos/DSC.JPG", "autre");
      coretest::writeFile(uni.Branch(1) + "/photos/DSC.JPG", "photo");
      check(uni / "photos/DSC.JPG", uni.Branch(1) + "/photos/DSC.JPG", {"Unknown"});
      EXPECT_EQ(coretest::readFile(uni.Branch(1) + "/photos/DSC.JPG"), "photo");
    } else {
      skipped.push_back(uni.Why());
    }
  }

  const std::string records = config / "maravel-items";
  EXPECT_TRUE(!std::filesystem::exists(records) || std::filesystem::is_empty(records)) << "no record left";
  for (const std::string& why : skipped) std::cout << "[ NOTE     ] not tried: " << why << "\n";
  if (tried == 0) GTEST_SKIP() << "no layer could be mounted here";
}

}  // namespace
