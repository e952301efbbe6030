#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace fw {

// A name the program makes for a while beside a user's file or in the temporary folder: a movie
// being encoded, a file being written whole, a DVD being authored, a run's own temporary folder.
//
// The name is taken exclusively (created, never found free and used), so no two runs are ever
// handed the same one, whether they run in one process or in two. It stays short whatever the
// user's names: the marker ".maravel-", six random letters or digits, and the suffix the caller
// needs (an extension: a dot and at most 32 bytes), so that beside a file of the longest name a
// folder allows there is always room for it.
//
// While the object holds the name it holds a lock on what the name leads to (an flock, on a
// descriptor that no child process inherits). The system drops the lock when the process ends,
// however it ends: a later sweep (SweepLeftovers) tells by it what a killed run left from what a
// live run is using, in this process or another.
class ReservedName {
 public:
  enum class Kind { File, Folder };

  // An item that holds no name (and an error code of 0).
  ReservedName() = default;
  // A new empty file (with the user's default permissions, 0666 less the umask) or a new folder
  // private to the user (0700), named by the marker, six random characters and `suffix` ("" or a
  // dot and 1 to 32 bytes with no other dot and no "/"), in `folder`. Holds no name when none
  // could be made: ErrorCode() says why (EINVAL for a suffix that is not of that form).
  static ReservedName Make(const std::string& folder, Kind kind, std::string_view suffix = "");
  // A new item under the first of `names` that nothing holds yet, in `folder`: for a name the
  // user is meant to see. A folder gets the user's default permissions (0777 less the umask).
  static ReservedName MakeNamed(const std::string& folder, Kind kind, const std::vector<std::string>& names);

  // Removes what it still names (see Remove).
  ~ReservedName();
  ReservedName(ReservedName&& other) noexcept;
  ReservedName& operator=(ReservedName&& other) noexcept;
  ReservedName(const ReservedName&) = delete;
  ReservedName& operator=(const ReservedName&) = delete;

  explicit operator bool() const { return fd_ >= 0; }
  // The errno of the failure that left the item without a name (0 when it has one).
  int ErrorCode() const { return error_; }
  // The absolute path of what it names ("" when none).
  const std::string& Path() const { return path_; }
  // The file, open for reading and writing, or the folder, open for reading (-1 when none). It is
  // the lock: closing it, or a descriptor duplicated from it, lets the name go only once every
  // such descriptor is closed.
  int Descriptor() const { return fd_; }

  // Moves what it names to `target`, replacing a file there (or an empty folder, for a folder),
  // and lets the name go: 0, or the errno of the failure (the name is then still held).
  int RenameTo(const std::string& target);
  // Swaps what it names with the item at `target` in one step, so that `target` never goes
  // missing: afterwards `target` holds what this object made and Path() holds the item that was
  // at `target`, no longer locked; Remove() then removes that former item. 0, or the errno of
  // the failure, nothing moved (EINVAL or EOPNOTSUPP on a file system that cannot swap).
  int SwapWith(const std::string& target);
  // Lets the name go and leaves what it names in place.
  void Release();
  // Removes what it names (a folder with everything in it, links never followed) and lets the
  // name go.
  void Remove();

 private:
  // What was taken: a descriptor and its path, or -errno.
  ReservedName(Kind kind, int fd, std::string path);

  std::string path_;
  int fd_ = -1;
  int error_ = 0;
  Kind kind_ = Kind::File;
};

// Whether `name` is of the form ReservedName::Make gives (the marker, six letters or digits, and
// nothing or a suffix of the allowed form).
bool IsReservedName(std::string_view name);

// Removes from `folder` the leftovers of runs that were killed: every file or folder (with
// everything in it) whose name `ours` accepts, that belongs to this user, and that no live
// process holds reserved. Links, items of other kinds and items of other users are left alone.
// Gives how many items were removed.
int SweepLeftovers(const std::string& folder, const std::function<bool(std::string_view)>& ours = IsReservedName);

}  // namespace fw
