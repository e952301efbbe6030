// Whether two paths lead to one entry of the disk, on every disk a user writes to.
//
// Device and inode numbers alone cannot tell: a disk whose names are case-insensitive (exFAT,
// FAT, a network share) takes "vacances.JPG" for "vacances.jpg", and a FUSE file system or a
// network share may give that one file another inode number for each spelling of its name. The
// folders' own listings can tell: a name leads to the entry listed under it, or, on such a disk,
// to the one listed entry its name matches ignoring case.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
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
};

const EntryLookup& SystemEntries();

// How the entries `a` and `b` lead to compare (links followed).
// Same: one device and inode (the same path, a hard link, a link to the other), or, once links
// are resolved, the same entry step by step from the root: at each step where the two
// spellings differ, both names lead in the folder's listing to one listed name (each name
// leads to itself when it is listed as it stands, else to the one listed name equal to it
// ignoring case and Unicode composition).
// Different: a path that leads to nothing (missing, a link to nothing, a loop of links), two
// resolved paths of different depths, or two names that lead to different listed names.
// Unknown: whatever the lookups do not settle: an identity or real path that cannot be read
// for another reason, a folder that cannot be listed, a name that is not listed as it stands
// and matches no listed name or several (a name that is not UTF-8 matches only itself).
// Lists only the folders where the two spellings part, and only while they lead to one entry.
EntryMatch CompareEntries(const std::string& a, const std::string& b, const EntryLookup& disk = SystemEntries());

}  // namespace fw
