#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fw {

namespace items {
struct Record;
}

// Which item a path leads to, as the system tells one from another (its device and inode, the
// time it was made where the file system keeps it, and the file system's handle where it was
// asked for): two items that are not the same never compare equal while both exist.
struct ItemIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  long long birthSeconds = 0;
  long birthNanoseconds = 0;
  bool hasBirth = false;
  // The file system's handle of the item (its type, then its bytes), which tells it from an item
  // that takes its number later; "" when not asked for or not given.
  std::string handle;

  friend bool operator==(const ItemIdentity& a, const ItemIdentity& b) {
    if (a.device != b.device || a.inode != b.inode) return false;
    if (a.hasBirth && b.hasBirth &&
        (a.birthSeconds != b.birthSeconds || a.birthNanoseconds != b.birthNanoseconds))
      return false;
    return a.handle.empty() || b.handle.empty() || a.handle == b.handle;
  }
  // The item at `path` itself (a link is not followed); none when nothing is there.
  static std::optional<ItemIdentity> At(const std::string& path);
};

// An item the program makes for a while beside a user's file or in the temporary folder: a movie
// being encoded, a file being written whole, a DVD being authored, a run's own temporary folder.
//
// The item lies in a holder of its own: a folder made for it alone, private to the user (0700),
// under a name taken exclusively (created, never found free and used), so that no two runs are
// ever handed the same one, whether they run in one process or in two. From then on the program
// reaches the holder and the item only through the descriptors it holds, never again by their
// path, which anyone who may rename entries of the folder could point elsewhere: what it writes,
// renames and removes is its own item, or nothing. The holder's name stays short whatever the
// user's names: the marker ".maravel-" and six random letters or digits (Make), or one of the
// names the program shows for its work in progress (MakeNamed, VisibleWorkNames).
//
// Before the holder is made, a record is written in a folder of the program's own, in the user's
// settings folder: where the holder will lie and when it is made; once the holder and its item
// are made, the record names those very items too, and it is written again (or marked as written)
// before each step that changes what the holder holds, and marked every few seconds while the
// object holds the item (by a thread of the layer's own). The record is locked while the object
// holds the item (an flock, on a descriptor that no child process inherits); the system drops the
// lock when the process ends, however it ends, so that at every instant what a run has made is
// recorded. SweepLeftovers reads the records, never the user's folders: it tells by the lock what
// a killed run left from what a live run is using, and removes a holder only where it can show
// that its run made it, with everything in it (see SweepLeftovers).
// Where the record cannot be locked (a file system without locks), no record is kept and the
// item is used all the same: a run killed then leaves its holder, which nothing removes.
//
// On a disk that sets one owner and mode for everything (FAT, exFAT, NTFS mounted for everyone),
// the holder is the disk's as everything there is: the program cannot tell its own from another's
// by the owner there, and takes it all the same.
class ReservedName {
 public:
  enum class Kind { File, Folder };

  // An item that holds no name (and an error code of 0).
  ReservedName();
  // A new empty file (with the user's default permissions, 0666 less the umask) named "contenu"
  // and `suffix`, or a new folder ("contenu", 0777 less the umask), in a new holder named by the
  // marker and six random characters in `folder`. `suffix` is "" or a dot and 1 to 32 bytes
  // with no other dot and no "/". Holds no name when none could be made: ErrorCode() says why
  // (EINVAL for a suffix that is not of that form).
  static ReservedName Make(const std::string& folder, Kind kind, std::string_view suffix = "");
  // The same in a holder named by the first of `names` that nothing holds yet in `folder` (for
  // a name the user is meant to see); the item is named `item` ("contenu" when empty). Only the
  // program's own names are taken (VisibleWorkNames, and an item "contenu" or named as the
  // visible work's file): EINVAL for any other.
  static ReservedName MakeNamed(const std::string& folder, Kind kind, const std::vector<std::string>& names,
                                const std::string& item = "");

  // Removes what it still holds (see Remove).
  ~ReservedName();
  ReservedName(ReservedName&& other) noexcept;
  ReservedName& operator=(ReservedName&& other) noexcept;
  ReservedName(const ReservedName&) = delete;
  ReservedName& operator=(const ReservedName&) = delete;

  explicit operator bool() const { return holder_ >= 0; }
  // The errno of the failure that left the item without a name (0 when it has one).
  int ErrorCode() const { return error_; }
  // Where the item was made ("" when none): for messages only, never to reach it.
  const std::string& Path() const { return path_; }
  // Where its holder was made ("" when none): for messages only.
  std::string HolderPath() const;
  // A path to the item that goes through the holder's descriptor ("/proc/self/fd/N/contenu"):
  // it leads to the program's own item whatever was done to the names in the folder. Valid in
  // this process, and in a child process that inherits HeldDescriptor() at its number
  // (Shell::KeepDescriptor). "" when none.
  std::string HeldPath() const;
  int HeldDescriptor() const { return holder_; }
  // The file, open for reading and writing, or the folder, open for reading (-1 when none).
  int Descriptor() const { return item_; }
  // Which item it now holds (after SwapWith or TakeIn: the one that came in); none when none.
  std::optional<ItemIdentity> Held() const;
  // Whether a record of it was kept (see above).
  bool Recorded() const { return record_ >= 0; }

  // Moves the item to `target` (a path in the folder the holder was made in; only its last part
  // is read), replacing what is there (a file, a link, or an empty folder for a folder) unless
  // `replace` is false, then lets the rest go: 0, or the errno of the failure (EEXIST when
  // something is there and `replace` is false); the item is then still held. `inPlace`, when
  // given, is called with the item's own descriptor once the item stands at `target`, before
  // the holder goes: what is done through it then is done to a file that is the user's.
  int RenameTo(const std::string& target, bool replace = true, const std::function<void(int item)>& inPlace = {});
  // For a folder: moves `child` (a name in it) to `target` (in the folder the holder was made in;
  // only its last part is read), replacing what is there as RenameTo does: 0, or the errno.
  int MoveOut(const std::string& child, const std::string& target);
  // Swaps the item with what is at `target` (of any kind) in one step, so that `target` never
  // goes missing: afterwards `target` holds the program's item and the holder holds the item
  // that was at `target` (Held() tells which); Remove() then removes it, and so would the next
  // sweep after a kill, unless something in it was changed after the run died. 0, or the errno
  // of the failure, nothing moved: EINVAL or EOPNOTSUPP on a file system that cannot swap,
  // EOPNOTSUPP also on one that cannot tell the item swapped in from another for good (then
  // TakeIn and RenameTo do the replacement in two steps).
  int SwapWith(const std::string& target);
  // Moves what is at `target` (of any kind) into the holder in place of its own empty item,
  // which goes: 0, or the errno of the failure, nothing moved. With `replacement`, what is taken
  // in makes way for that item, which is to be moved to `target` next (RenameTo): should the run
  // be killed before that item stands at `target`, the next sweep puts what was taken in back in
  // its place; once it stands there, what was taken in goes.
  int TakeIn(const std::string& target, const ReservedName* replacement = nullptr);
  // Lets the item and its holder go as they are: they are the user's from now on (the holder
  // gets the user's default permissions), and no sweep will take them.
  void Release();
  // Removes the holder with everything in it (links never followed, never past the file
  // system it lies on) and lets the name go. A holder that could not be removed whole keeps
  // its record for a later sweep.
  void Remove();

 private:
  std::string path_;
  std::string folderPath_;
  std::string holderName_;
  std::string itemName_;
  std::string recordFolder_;
  std::string recordName_;
  int parent_ = -1;
  int holder_ = -1;
  int item_ = -1;
  int record_ = -1;
  int error_ = 0;
  Kind kind_ = Kind::File;
  // What the record says, to write it again at a step of the run.
  std::unique_ptr<items::Record> written_;

  friend struct ReservedNameMaker;
  void Close();
  void Forget();
  // Remove, for a holder its item has just left (`emptied`): tried at once, emptied only if
  // something is still there.
  void RemoveHolder(bool emptied);
  // Where the disk keeps no identity that proves an item for good, the sweep knows the holder by
  // the times it was made and last changed by its run: the record is marked before each change.
  bool KnownByItsTimes() const;
  void MarkChange();
};

// The names the program shows for its work in progress labelled `label` beside a file named
// `base`, in order: "<base> (<label>)", then "<base> (<label> 2)"... up to 99. Only the DVD
// folder being authored ("dvd_video", "en cours") and its image ("dvd_video", "image en cours")
// have such names; none for anything else.
std::vector<std::string> VisibleWorkNames(std::string_view base, std::string_view label);

// Removes what killed runs left, as their records name it, and only where the record shows that
// its run made it: a holder of a name the program gives, the user's where the disk tells owners,
// proved the very one its run made (by its device, inode and the time it was made or the file
// system's handle, where the disk keeps them for good; else by having been made, and last
// changed, while its record was written and marked as its run lived), holding nothing but its
// run's item, with nothing in it older than the run or changed after the run died (a record is
// marked every few seconds while its run lives, and the tools a run starts die with it). The
// user's item a run swapped into its holder (SwapWith) goes with it only while nothing in it was
// changed after the run died. What the run had moved aside to make way for a new item goes back
// to its place when that place is empty, whatever else its holder holds by then (that stays, and
// the holder with it), and goes once the new item stands there; it waits while its folder cannot
// be reached. A record acts only on the disk it was written for: while its folder lies on
// another file system (a mount point with nothing mounted, another disk mounted there), or is
// missing while the disk it lay on is away, it waits for that disk; a folder removed from a disk
// that is there lets it go. Anything else stays as it is: a record that shows nothing is
// dropped; one that cannot be settled yet stays for a later sweep. Gives how many holders were
// removed whole.
int SweepLeftovers();

// Removes the item at `path` (a folder with everything in it): links are removed, never
// followed; nothing past the file system of the item is touched (a mount point inside stays,
// with what leads to it); a tree deeper than the descriptors allow is removed all the same. True
// when nothing is left of it.
bool RemoveTree(const std::string& path);

// For tests: every later lock of a record fails with `error` (0: locks work again).
void SimulateLockFailure(int error);
// For tests: SwapWith fails with EINVAL, as on a file system that cannot swap two names (false:
// it swaps again).
void SimulateNoSwap(bool refuse);
// For tests: the user's folders behave as a disk that sets one owner for everything, `owner`,
// whoever makes an item (-1: as the disk tells again).
void SimulateDiskOwner(long long owner);
// For tests: each holder is made, then its making is told as failed with `error`, as by a share
// whose server went away before it answered (0: as the disk tells again).
void SimulateMadeThenFailed(int error);
// For tests: `then` is called with the folder and the name of each holder at once after it is
// made, before anything else is done with it (someone else's doing, a kill...); none: nothing.
void SimulateAfterHolderMade(std::function<void(const std::string& folder, const std::string& name)> then);
// For tests: `then` is called with the step and the holder's name at each step that changes what a
// holder holds, once the step is done: "à moitié pris" (TakeIn: its own item gone, nothing taken
// in yet), "pris" (TakeIn done), "échangé" (SwapWith done), "sorti" (RenameTo: the item moved
// out, the holder not yet removed), "retrait" (Remove: nothing removed yet), "vidé" (Remove: the
// holder emptied, not yet removed); none: nothing.
void SimulateAtStep(std::function<void(const std::string& step, const std::string& holder)> then);

}  // namespace fw
