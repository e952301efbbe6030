// Inside the layer only: what the program writes down of each item it makes beside a user's
// files, so that the next start can tell what a killed run left from what is the user's, and
// what it reads of the disk to judge.
#pragma once

#include "framework/core/DiskSignature.h"
#include "framework/core/ReservedName.h"

#include <sys/types.h>

#include <atomic>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fw::items {

// The tests' seams (see SimulateLockFailure, SimulateDiskOwner).
extern std::atomic<int> g_lockFailure;
extern std::atomic<long long> g_diskOwner;

// How far a disk's clock for what it makes may stand from the system's: FAT keeps times to two
// seconds, exFAT through FUSE to the second.
constexpr long long kTimeSlackSeconds = 2;

struct Stamp {
  long long seconds = 0;
  long nanoseconds = 0;
  friend bool operator<(const Stamp& a, const Stamp& b) {
    return a.seconds != b.seconds ? a.seconds < b.seconds : a.nanoseconds < b.nanoseconds;
  }
  Stamp Plus(long long s) const { return Stamp{seconds + s, nanoseconds}; }
};

Stamp Now();

// What the disk says of one entry (a link is not followed).
struct Entry {
  enum class Type { File, Folder, Other };
  Type type = Type::Other;
  ItemIdentity id;
  uid_t owner = 0;
  mode_t permissions = 0;  // the 07777 bits
  std::optional<Stamp> birth;
  Stamp modified;
  Stamp changed;
  // The oldest of the times it shows: none of them can be earlier than its making, unless someone
  // set them back (which the program never does to what it makes).
  Stamp Oldest() const;
  // The newest: when it was last changed.
  Stamp Newest() const;
};

// The entry `name` of the folder open at `dirfd` ("" with the descriptor of the entry itself);
// none when nothing is there. With `handle`, the identity also holds the file system's handle of
// the entry, where it gives one.
std::optional<Entry> EntryAt(int dirfd, const std::string& name, bool handle = false);
std::optional<ItemIdentity> IdentityAt(int dirfd, const std::string& name);

// Removes the entry `name` of the folder open at `dir` only if it is still the item `id`: one
// that took its name meanwhile stays. True when it went.
bool UnlinkIfSame(int dir, const std::string& name, const ItemIdentity& id, int flags);

// What the disk a folder lies on tells of the items on it.
struct DiskFacts {
  // Whether the owner an item reports is the user who made it. A disk without owners of its own
  // (FAT, exFAT, NTFS, a network share) reports one owner for everything, set when it was mounted.
  bool ownersTold = true;
  // Whether an item keeps its inode number for as long as it lives, and the handle the file
  // system gives it names it alone for good. A FUSE file system may make numbers up at each
  // lookup, for each spelling of a name, and anew after a remount; so may a share.
  bool stableIdentity = true;
};
DiskFacts FactsOf(int fd);
// The owner the disk reports for an item of the user's folders (see SimulateDiskOwner).
uid_t ReportedOwner(uid_t owner);

// Whether an identity proves which item it is for as long as the disk lives: a number the disk
// gives again once the item is gone proves nothing without the time it was made or the file
// system's handle, which changes when the number is given again.
bool Lasting(const ItemIdentity& id);
// Whether `now` is the very item `recorded` names, as far as `recorded` can prove it (see Lasting).
bool ProvenSame(const ItemIdentity& recorded, const ItemIdentity& now);

// The names the program gives what it makes: a hidden holder is the marker and six letters or
// digits (NewHiddenName); its item, "contenu" and the caller's suffix.
inline constexpr std::string_view kItemName = "contenu";
std::string NewHiddenName();
bool IsHiddenName(std::string_view name);
// Only entries of these names are ever swept. A holder
// is named by the marker ".maravel-" and six letters or digits, or by one of the visible names
// of the work a run shows beside a user's folder (WorkNamesFor); an item is "contenu", with a
// suffix (a dot and 1 to 32 bytes with no other dot) or not, or the name of the visible work.
bool OwnHolderName(std::string_view name);
bool OwnItemName(std::string_view name);
// The visible names of work in progress labelled `label` beside a file named `base`:
// "<base> (<label>)", then "<base> (<label> 2)"... up to 99; none for a work the program does not
// show (the DVD folder being authored, "dvd_video" "en cours", and its image, "image en cours").
std::vector<std::string> WorkNamesFor(std::string_view base, std::string_view label);
bool IsRecordName(std::string_view name);
bool IsUnfinishedRecordName(std::string_view name);

// What a record says of an item. It is written before the holder is made, when only where the
// holder will lie and when are known (`hasIdentity` false), and written again, whole, once the
// holder and its item are made and checked, and at each step that changes what the holder holds.
struct Record {
  int version = 4;
  bool hasIdentity = false;
  ItemIdentity holder;
  ItemIdentity itemId;  // the run's own item, as made
  bool itemIsFolder = false;
  // Whether the holder's owner told that it was this user's (else the disk sets every owner).
  bool ownersTold = true;
  bool stableIdentity = true;
  Stamp madeAfter;
  std::string folder;  // absolute
  std::string name;
  std::string item;  // "" in a record of the first version: any name of the program's
  // An item of the user's that the run swaps into its holder in its own item's place, agreed to be
  // lost: the old DVD folder that its new one replaces.
  std::optional<ItemIdentity> swapIn;
  // For an item of the user's moved aside into the holder while a new one takes its place (`place`
  // in the same folder): the record of that new one (its name in the folder of records).
  std::string place;
  std::string partner;
  // The disk `folder` lay on when the record was first written (unknown in records of earlier
  // versions): the record acts on no other.
  DiskSignature disk;
};

std::string RecordText(const Record& r);
// A record's text read back; none when it is not whole or not a record. Whatever follows the end
// of a record is not read (a rewrite over a longer text leaves its tail behind).
std::optional<Record> ParseRecord(std::string_view text);

// The folder of records, in the settings folder.
std::string RecordFolderPath();
// The folder of records open, made when `create` and missing; -1 when it is not the user's own.
int OpenRecordFolder(const std::string& path, bool create);
int LockRecord(int fd);
// Writes and locks the record of `r` in the folder of records: its descriptor (the lock) and its
// name, or -1 when no record could be kept. A record is complete and locked before it bears its
// name; one that cannot be locked is removed at once.
int WriteRecord(const std::string& recordFolder, const Record& r, std::string& recordName);
// Writes the record held at `fd` again as `r`, in one write over the old text: a run killed at
// any instant leaves the one or the other whole. False when it could not be written whole.
bool RewriteRecord(int fd, const Record& r);
// Marks the record held at `fd` as written now: its run is about to change what its holder holds.
void TouchRecord(int fd);
// While a run holds its item, its record is marked as written every kAliveSeconds, so that the
// sweep knows when at the latest the run was alive: nothing it made can be newer than a few
// seconds after that (its tools die with it). KeepAlive starts marking the record held at `fd`;
// CloseRecord stops and closes it (never close a kept record otherwise: its number could be
// another file's by the next mark).
constexpr long long kAliveSeconds = 2;
void KeepAlive(int fd);
void CloseRecord(int& fd);
// For tests: records are marked every `milliseconds` from now on.
void SetAliveMilliseconds(int milliseconds);
// Reads the record held at `fd`; none when it is not one.
std::optional<Record> ReadRecord(int fd);
// Removes the record held at `fd` (named `name` in the folder of records), if that name still
// leads to it, and lets it go.
void DropRecord(const std::string& recordFolder, const std::string& name, int& fd);

// The names in the folder open at `fd` (without "." and ".."); none when it cannot be read.
std::optional<std::vector<std::string>> ListNames(int fd);
void CloseFd(int& fd);
std::string Join(const std::string& folder, std::string_view name);

}  // namespace fw::items
