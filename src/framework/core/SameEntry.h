// Whether two paths lead to one entry, on every disk a user writes to.
//
// Device and inode numbers alone cannot tell: a disk whose names are case-insensitive (exFAT,
// FAT, a network share) takes "vacances.JPG" for "vacances.jpg", and a FUSE file system or a
// network share may give that one file another inode number for each spelling of its name. The
// folders' own listings can tell: a name leads to the entry listed under it, or, on such a disk,
// to the one listed entry its name matches ignoring case.
//
// Paths cannot tell either where they part before their last step: one folder may be reached by
// two roads (a FUSE layer such as bindfs over it, a network share that serves the machine's own
// folder back to it, a pool or a union of several folders), each with a device number of its
// own. There the disk is asked: items of the program's own are made in one folder and looked for
// in the other. A road may also answer from what it read earlier (rclone, an overlay) or show
// a name that a write through it reaches on several disks (a pool): what is seen through any road
// tells that the folders meet, but only roads that look afresh tell, by not seeing, that they do
// not.
#pragma once

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fw {

enum class EntryMatch {
  Same,       // the two paths lead to one entry
  Different,  // they lead to two entries, or one of them leads to nothing
  Unknown,    // the disk's answers do not tell: treat as possibly the same
};

// What the comparison asks of the disk. SystemEntries() gives the system's own answers; tests
// give others.
class EntryLookup {
 public:
  struct Key {
    dev_t device = 0;
    ino_t inode = 0;
  };
  // What a road to an entry (the file system the system reaches it through) can show.
  enum class Road {
    // A disk the system reads itself (ext4, XFS, Btrfs, FAT, exFAT, NTFS...): two paths lead to
    // one entry exactly when both, held open at once, have one device and inode.
    Disk,
    // A layer that asks what lies below it at each lookup of a new name and writes through at
    // once (sshfs, mergerfs, unionfs-fuse, a disk's FUSE driver): what it does not see is not
    // there.
    Fresh,
    // Any other road (rclone, fuse-overlayfs, an overlay, a network file system, a layer that
    // does not say what it is): it may answer from what it read earlier or write later, so only
    // what is seen through it tells.
    MayCache,
  };
  virtual ~EntryLookup() = default;
  // The device and inode of what `path` leads to (links followed); none, with the system's
  // error number in `error`, when it cannot be read.
  virtual std::optional<Key> Identity(const std::string& path, int& error) const = 0;
  // `path` made absolute with every link along it resolved and no "." or ".." step; none when
  // it cannot be resolved.
  virtual std::optional<std::string> RealPath(const std::string& path) const = 0;
  // The names `folder`'s own listing holds now (without "." and ".."), in any order; none when
  // it cannot be read.
  virtual std::optional<std::vector<std::string>> Names(const std::string& folder) const = 0;
  // 0 when an entry is at `path` itself (a link is not followed), else the system's error number
  // (ENOENT or ENOTDIR when nothing is there).
  virtual int EntryAt(const std::string& path) const = 0;

  // An item of the program's own, made for a while in one folder under a name nothing held
  // there; it goes when the object goes.
  class Probe {
   public:
    virtual ~Probe() = default;
    // Its name in the folder it was made in.
    virtual std::string Name() const = 0;
    // Whether that name in that folder still leads to it.
    virtual bool StillThere() const = 0;
  };
  // A new probe in `folder`; none, with the system's error number in `error`, when none can be
  // made there (a read-only disk, no right to write, a full disk, a disk gone...).
  virtual std::unique_ptr<Probe> MakeProbe(const std::string& folder, int& error) const = 0;

  // The road `path` is reached by (links followed); MayCache when it cannot be told.
  virtual Road RoadOf(const std::string& path) const = 0;
  // Whether `a` and `b` (links followed) lead to one entry, both held open while their device and
  // inode are read, so that neither can be given another number meanwhile; none when either
  // cannot be opened.
  virtual std::optional<bool> SameWhileHeld(const std::string& a, const std::string& b) const = 0;
};

// The road a file system of type `type` (as /proc/self/mountinfo names it: "ext4",
// "fuse.sshfs"...) makes.
EntryLookup::Road RoadOfFileSystem(std::string_view type);

const EntryLookup& SystemEntries();

// `name` (or a path) as a disk that takes names as equal ignoring case and Unicode composition
// takes it: case-folded and composed, in UTF-8; none for one that is not UTF-8, whose characters
// cannot be told.
std::optional<std::string> FoldedName(const std::string& name);

// How the entries `a` and `b` lead to compare (links followed). `a` is the one the caller may
// write over: a probe, where one is needed, is made in its folder first.
// Same: one device and inode (the same path, a hard link, a link to the other); or, once links
// are resolved, the same entry step by step from the root: at each step where the two
// spellings differ, both names lead in the folder's listing to one listed name (each name
// leads to itself when listed as it stands, else to the one listed name equal to it ignoring
// case and Unicode composition); or their folders one folder (one device and inode) and `a`'s
// name leading there to `b` by the same rule.
// Different: a path that leads to nothing (missing, a link to nothing, a loop of links); on
// Disk roads both, other numbers while both are held; two names of one folder, reached by one
// resolved path, that lead to different listed names; folders shown to be two; or folders that
// meet by two roads (below) where `a`'s name leads, through `b`'s road, to another listed name
// than `b`'s, one that does not fold as `b`'s does.
// Where the resolved paths do not show one folder (different depths, or spellings that part
// before the last step), the two folders meet when a probe made in either folder is seen in the
// other through the other's road, by its name or, in a fresh listing, by a name that folds as it
// does. They are two when neither road is a MayCache road and probes still lying in their
// folders were not seen: one made in `a`'s folder not seen in `b`'s and one made in `b`'s not
// seen in `a`'s, or only the first where `a`'s is a Disk road (a folder of a disk shows nothing
// of another's), or only the second where `b`'s is. A probe is made in `b`'s folder only where
// `a`'s did not settle it. Every probe is gone when this returns.
// Unknown: whatever the disk does not settle: an identity or real path that cannot be read for
// another reason, a folder that cannot be listed where a listing is needed, a name that is not
// listed as it stands and matches no listed name or several (a name that is not UTF-8 matches
// only itself), no probe that can be made in `a`'s folder, a probe that cannot be looked for or
// that went meanwhile, folders neither shown one, meeting, nor two; and folders that meet where
// `a`'s name leads, through `b`'s road, to `b` itself or to a name that folds as `b`'s: `a`'s
// road may show another file there (a union shows one of its folders' files in front of the
// others', an overlay writes to its upper folder what its lower one shows, a cache shows what
// it read), and neither bytes nor dates tell which. When no probe could be made in `a`'s folder,
// `probeError` (when given) gets the system's error number, else 0.
// Lists only the folders where the two spellings part, while they lead to one entry, and, in a
// folder where a probe is looked for, what is not found there by its name: the probe, `a`'s
// name.
EntryMatch CompareEntries(const std::string& a, const std::string& b, const EntryLookup& disk = SystemEntries(),
                          int* probeError = nullptr);

}  // namespace fw
