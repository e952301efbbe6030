#include "framework/core/SameEntry.h"

#include <QString>
#include <QStringDecoder>

#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>

#include "framework/core/DiskSignature.h"
#include "framework/core/ItemRecords.h"
#include "framework/core/ReservedName.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <utility>

namespace fw {

using items::Join;

namespace {

class System final : public EntryLookup {
 public:
  std::optional<Key> Identity(const std::string& path, int& error) const override {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
      error = errno;
      return std::nullopt;
    }
    error = 0;
    return Key{st.st_dev, st.st_ino};
  }

  std::optional<std::string> RealPath(const std::string& path) const override {
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    if (!real) return std::nullopt;
    return std::string(real.get());
  }

  // Read afresh every time, never from the listings FolderItem keeps: those are trusted while
  // the folder's times stand still, which a disk that does not keep them would make stale.
  std::optional<std::vector<std::string>> Names(const std::string& folder) const override {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    auto names = items::ListNames(fd);
    ::close(fd);
    return names;
  }

  int EntryAt(const std::string& path) const override {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? 0 : errno;
  }

  // A holder of the program's own (ReservedName): made exclusively, recorded so that a run
  // killed meanwhile leaves nothing after the next start, removed with the object.
  class Holder final : public Probe {
   public:
    explicit Holder(ReservedName held) : held_(std::move(held)) {
      const std::string path = held_.HolderPath();
      name_ = path.substr(path.find_last_of('/') + 1);
    }
    std::string Name() const override { return name_; }
    // Its path is only read here, never acted through: what is there now is compared with the
    // holder the object holds.
    bool StillThere() const override {
      struct stat held {}, there {};
      return ::fstat(held_.HeldDescriptor(), &held) == 0 && ::lstat(held_.HolderPath().c_str(), &there) == 0 &&
             held.st_dev == there.st_dev && held.st_ino == there.st_ino;
    }

   private:
    ReservedName held_;
    std::string name_;
  };

  // A folder: some roads make a file only some time after it was closed (rclone), where it
  // could come back after its removal; they make a folder at once.
  std::unique_ptr<Probe> MakeProbe(const std::string& folder, int& error) const override {
    ReservedName held = ReservedName::Make(folder, ReservedName::Kind::Folder);
    if (!held) {
      error = held.ErrorCode() != 0 ? held.ErrorCode() : EIO;
      return nullptr;
    }
    error = 0;
    return std::make_unique<Holder>(std::move(held));
  }

  // The file system of the mount the path lies on, as the mount table names it (found by the
  // mount's number, never by comparing paths with mount points).
  Road RoadOf(const std::string& path) const override {
    const Descriptor held(::open(path.c_str(), O_PATH | O_CLOEXEC));
    if (held.fd < 0) return Road::MayCache;
    const items::DiskSignature disk = items::SignatureOf(held.fd);
    return disk.mountType.empty() ? Road::MayCache : RoadOfFileSystem(disk.mountType);
  }

  std::optional<bool> SameWhileHeld(const std::string& a, const std::string& b) const override {
    const Descriptor fa(::open(a.c_str(), O_PATH | O_CLOEXEC));
    const Descriptor fb(::open(b.c_str(), O_PATH | O_CLOEXEC));
    struct stat sa {}, sb {};
    if (fa.fd < 0 || fb.fd < 0 || ::fstat(fa.fd, &sa) != 0 || ::fstat(fb.fd, &sb) != 0) return std::nullopt;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  }

 private:
  struct Descriptor {
    explicit Descriptor(int d) : fd(d) {}
    ~Descriptor() {
      if (fd >= 0) ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int fd;
  };
};

// What a name is once its case and its composition no longer count; none for a name that is
// not UTF-8, whose characters cannot be told.
std::optional<QString> Folded(const std::string& name) {
  QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
  const QString text = decoder.decode(QByteArrayView(name.data(), static_cast<qsizetype>(name.size())));
  if (decoder.hasError()) return std::nullopt;
  return text.normalized(QString::NormalizationForm_C)
      .toCaseFolded()
      .normalized(QString::NormalizationForm_C);
}

bool IsAscii(const std::string& name) {
  return std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Whether the listed name `listed` folds as `name` does, `key` being Folded(name) (not none).
// Two ASCII names fold to their ASCII lower case: told without folding, since a photo folder's
// names are read by thousands.
bool FoldsAs(const std::string& listed, const std::string& name, const QString& key) {
  if (IsAscii(listed) && IsAscii(name)) {
    // Not std::tolower, which follows the user's locale.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return listed.size() == name.size() &&
           std::equal(listed.begin(), listed.end(), name.begin(), [&](char x, char y) { return lower(x) == lower(y); });
  }
  const std::optional<QString> k = Folded(listed);
  return k && *k == key;
}

// The listed name `name` leads to in a folder listing `names`: itself when listed as it stands,
// else the one listed name that folds as it does; none when there is no such name or several.
std::optional<std::string> ListedName(const std::vector<std::string>& names, const std::string& name) {
  if (std::find(names.begin(), names.end(), name) != names.end()) return name;
  const std::optional<QString> key = Folded(name);
  if (!key) return std::nullopt;
  std::optional<std::string> found;
  for (const std::string& n : names) {
    if (!FoldsAs(n, name, *key)) continue;
    if (found) return std::nullopt;
    found = n;
  }
  return found;
}

std::vector<std::string> Steps(const std::string& path) {
  std::vector<std::string> steps;
  std::size_t start = 0;
  while (start < path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) steps.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return steps;
}

// Errors that say the path leads to no entry at all.
bool LeadsNowhere(int error) { return error == ENOENT || error == ENOTDIR || error == ELOOP; }

std::string FolderOf(const std::vector<std::string>& steps) {
  std::string folder = "/";
  for (std::size_t i = 0; i + 1 < steps.size(); ++i) folder = Join(folder, steps[i]);
  return folder;
}

// Whether a name that folds as `name` does stands in `folder`'s listing read now: none when the
// folder cannot be listed.
std::optional<bool> ListedFolded(const EntryLookup& disk, const std::string& folder, const std::string& name) {
  const std::optional<std::vector<std::string>> names = disk.Names(folder);
  if (!names) return std::nullopt;
  if (std::find(names->begin(), names->end(), name) != names->end()) return true;
  const std::optional<QString> key = Folded(name);
  if (!key) return false;
  return std::any_of(names->begin(), names->end(), [&](const std::string& n) { return FoldsAs(n, name, *key); });
}

// One: the very folder (one device and inode). Meet: a probe made through one road was seen
// through the other, so that a write through one may reach what the other shows; yet either
// road may show, at a name, another file than the other does (a union shows the file of one of
// its folders in front of the others', an overlay writes to its upper folder what its lower one
// shows, a cache shows what it read). Two: shown apart.
enum class Folders { One, Meet, Two, Untold };

// What looking through one folder's road for a probe made in another showed.
enum class Sight { Seen, NotSeen, Untold };

// Whether `probe`, made in another folder, is seen in `folder` through `folder`'s road. A name
// never looked up before has no answer kept by a road that looks afresh, so not finding it by its
// name tells there; a listing, which a network share may keep from an earlier reading, is only
// trusted to find it. Not seen counts only while the probe still lies in its own folder.
Sight LookFor(const EntryLookup::Probe& probe, const std::string& folder, const EntryLookup& disk) {
  const std::string name = probe.Name();
  const int looked = disk.EntryAt(Join(folder, name));
  if (looked == 0) return Sight::Seen;
  if (!LeadsNowhere(looked)) return Sight::Untold;
  const std::optional<bool> listed = ListedFolded(disk, folder, name);
  if (!listed) return Sight::Untold;
  if (*listed) return Sight::Seen;
  return probe.StillThere() ? Sight::NotSeen : Sight::Untold;
}

// Whether `folderA` and `folderB`, whose paths do not show them to be one, are one folder.
// One road may be a view of the other (bindfs, a share), a union of it with other folders (a
// pool: what is made through it may land on another of its disks, and what is written through
// it may reach the name on every one of them), or keep what it read (rclone): what either road
// sees of the other's probe shows one folder, whichever made it; not seeing shows two only where
// neither road may answer from what it read, and where the road that did not see it is not the
// only view of a union (see CompareEntries).
Folders SameFolder(const std::string& folderA, const std::string& folderB, const EntryLookup& disk, int* probeError) {
  int errorA = 0, errorB = 0;
  const std::optional<EntryLookup::Key> keyA = disk.Identity(folderA, errorA);
  const std::optional<EntryLookup::Key> keyB = disk.Identity(folderB, errorB);
  if (keyA && keyB && keyA->device == keyB->device && keyA->inode == keyB->inode) return Folders::One;

  int error = 0;
  const std::unique_ptr<EntryLookup::Probe> probeA = disk.MakeProbe(folderA, error);
  if (!probeA) {
    if (probeError) *probeError = error;
    return Folders::Untold;
  }
  const Sight inB = LookFor(*probeA, folderB, disk);
  if (inB == Sight::Seen) return Folders::Meet;

  using Road = EntryLookup::Road;
  const Road roadA = disk.RoadOf(folderA);
  const Road roadB = disk.RoadOf(folderB);
  const bool absenceTells = roadA != Road::MayCache && roadB != Road::MayCache;
  if (absenceTells && inB == Sight::NotSeen && roadA == Road::Disk) return Folders::Two;

  // `b`'s folder may be a folder below a union that `a`'s road shows: made there, a probe is
  // seen through the union. Where it cannot be made (a photo's folder the user may not write
  // into), `a`'s probe alone decides.
  const std::unique_ptr<EntryLookup::Probe> probeB = disk.MakeProbe(folderB, error);
  const Sight inA = probeB ? LookFor(*probeB, folderA, disk) : Sight::Untold;
  if (inA == Sight::Seen) return Folders::Meet;
  if (!absenceTells) return Folders::Untold;
  if (inA == Sight::NotSeen && (inB == Sight::NotSeen || roadB == Road::Disk)) return Folders::Two;
  return Folders::Untold;
}

// `mayProbe` is false once the folders are shown to be one or to meet: what is left is read
// through `b`'s road, where both were just seen, so that either missing now tells nothing.
EntryMatch Compare(const std::string& a, const std::string& b, const EntryLookup& disk, bool mayProbe,
                   int* probeError) {
  int errorA = 0, errorB = 0;
  const std::optional<EntryLookup::Key> keyA = disk.Identity(a, errorA);
  const std::optional<EntryLookup::Key> keyB = disk.Identity(b, errorB);
  const bool nowhere = (!keyA && LeadsNowhere(errorA)) || (!keyB && LeadsNowhere(errorB));
  if (nowhere && mayProbe) return EntryMatch::Different;
  if (!keyA || !keyB) return EntryMatch::Unknown;
  if (keyA->device == keyB->device && keyA->inode == keyB->inode) return EntryMatch::Same;
  // On disks the system reads itself, numbers tell, once neither can change while read.
  if (mayProbe && disk.RoadOf(a) == EntryLookup::Road::Disk && disk.RoadOf(b) == EntryLookup::Road::Disk) {
    const std::optional<bool> same = disk.SameWhileHeld(a, b);
    if (!same) return EntryMatch::Unknown;
    return *same ? EntryMatch::Same : EntryMatch::Different;
  }

  // Different numbers do not make different entries: they may follow the spelling, or the road.
  const std::optional<std::string> realA = disk.RealPath(a);
  const std::optional<std::string> realB = disk.RealPath(b);
  if (!realA || !realB) return EntryMatch::Unknown;
  const std::vector<std::string> stepsA = Steps(*realA);
  const std::vector<std::string> stepsB = Steps(*realB);
  // The root is no other entry's folder's name; nothing to compare by names.
  if (stepsA.empty() || stepsB.empty()) return EntryMatch::Unknown;

  if (stepsA.size() == stepsB.size()) {
    // The folder both reached so far, spelled as listed where their spellings parted; none once
    // their paths no longer show one folder.
    std::optional<std::string> folder = "/";
    for (std::size_t i = 0; i < stepsA.size(); ++i) {
      std::string step = stepsA[i];
      if (step != stepsB[i]) {
        const std::optional<std::vector<std::string>> names = disk.Names(*folder);
        const std::optional<std::string> listedA = names ? ListedName(*names, stepsA[i]) : std::nullopt;
        const std::optional<std::string> listedB = names ? ListedName(*names, stepsB[i]) : std::nullopt;
        const bool last = i + 1 == stepsA.size();
        // Two names listed apart in one folder are two entries; two folders listed apart may
        // still be one reached by two roads.
        if (last && (!listedA || !listedB)) return EntryMatch::Unknown;
        if (last && *listedA != *listedB) return EntryMatch::Different;
        if (!listedA || !listedB || *listedA != *listedB) {
          folder.reset();
          break;
        }
        step = *listedA;
      }
      folder = Join(*folder, step);
    }
    if (folder) return EntryMatch::Same;
  }

  if (!mayProbe) return EntryMatch::Unknown;
  const std::string folderA = FolderOf(stepsA);
  const std::string folderB = FolderOf(stepsB);
  int error = 0;
  const Folders folders = SameFolder(folderA, folderB, disk, &error);
  switch (folders) {
    case Folders::Two: return EntryMatch::Different;
    // Neither bytes nor dates tell: a road that answers from what it read may show the photo's
    // old bytes, and a union may show another file in front of the photo that a write through
    // it reaches all the same.
    case Folders::Untold:
      if (error != 0 && probeError) *probeError = error;
      return EntryMatch::Unknown;
    case Folders::One:
    case Folders::Meet: break;
  }
  // Where `a`'s name leads in `b`'s folder, through `b`'s road, compared with `b` on that road.
  const std::string nameA = stepsA.back();
  std::string there = nameA;
  if (const int looked = disk.EntryAt(Join(folderB, nameA)); looked != 0) {
    if (!LeadsNowhere(looked)) return EntryMatch::Unknown;
    const std::optional<std::vector<std::string>> names = disk.Names(folderB);
    if (!names) return EntryMatch::Unknown;
    const std::optional<std::string> listed = ListedName(*names, nameA);
    if (!listed) return EntryMatch::Unknown;
    there = *listed;
  }
  const EntryMatch match = Compare(Join(folderB, there), *realB, disk, false, probeError);
  if (folders == Folders::One) return match;
  // Folders that meet by two roads: `a`'s road may show another file at that name than `b`'s
  // does, so `b` found there shows only that the copy might reach it. Another entry there is
  // not `b`, unless `a`'s road takes the two names for one (ignoring case or composition).
  if (match != EntryMatch::Different) return EntryMatch::Unknown;
  const std::optional<std::string> foldedA = FoldedName(there);
  const std::optional<std::string> foldedB = FoldedName(stepsB.back());
  return foldedA && foldedB && *foldedA != *foldedB ? EntryMatch::Different : EntryMatch::Unknown;
}

}  // namespace

EntryLookup::Road RoadOfFileSystem(std::string_view type) {
  // Disks the kernel reads itself: every road to one of their entries gives its own numbers.
  static constexpr std::string_view kDisks[] = {
      "ext2",  "ext3", "ext4", "xfs",   "btrfs",    "bcachefs", "f2fs",    "jfs",   "reiserfs", "nilfs2",
      "zfs",   "vfat", "msdos", "exfat", "ntfs",    "ntfs3",    "hfs",     "hfsplus", "udf",    "iso9660",
      "tmpfs", "ramfs", "squashfs", "erofs", "minix"};
  // Layers known to look below them at each lookup of a new name and to write through at once:
  // a disk's own FUSE driver (exFAT, NTFS on a device), sshfs, mergerfs and unionfs-fuse.
  // bindfs and ntfs-3g on an image say no more than "fuse", as any FUSE program may: such a road
  // is not known to look afresh.
  static constexpr std::string_view kFresh[] = {"fuseblk", "fuse.sshfs", "fuse.mergerfs", "fuse.unionfs",
                                                "fuse.unionfs-fuse"};
  if (std::find(std::begin(kDisks), std::end(kDisks), type) != std::end(kDisks)) return EntryLookup::Road::Disk;
  if (std::find(std::begin(kFresh), std::end(kFresh), type) != std::end(kFresh)) return EntryLookup::Road::Fresh;
  return EntryLookup::Road::MayCache;
}

std::optional<std::string> FoldedName(const std::string& name) {
  const std::optional<QString> folded = Folded(name);
  if (!folded) return std::nullopt;
  return folded->toUtf8().toStdString();
}

const EntryLookup& SystemEntries() {
  static const System system;
  return system;
}

EntryMatch CompareEntries(const std::string& a, const std::string& b, const EntryLookup& disk, int* probeError) {
  if (probeError) *probeError = 0;
  return Compare(a, b, disk, true, probeError);
}

}  // namespace fw
