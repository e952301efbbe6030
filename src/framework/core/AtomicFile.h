#pragma once

#include "framework/core/Date.h"
#include "framework/core/FolderItem.h"
#include "framework/core/ReservedName.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace fw {

// A file written piece by piece that appears whole or not at all. The pieces go to a temporary
// file in the target's folder, in a holder of its own under a short name reserved for it
// (ReservedName), written through its descriptor; Commit flushes it to disk and moves it over the
// target from that holder. Until
// then the target is untouched, and a writer dropped without Commit (or whose writing failed)
// removes its temporary file and leaves the target as it was, or absent.
//
// The target is the item at the path itself: when the path holds a symbolic link, Commit
// replaces the link and never writes to what it points to. A folder or any other item that is
// not a regular file or a link is never replaced (Commit fails).
//
// Permissions: a regular file that is replaced keeps its permission bits; a new file gets the
// user's default ones (0666 less the umask).
//
// Commit(false) puts the file only where nothing bears the target's name (on a disk that does
// not say, nothing as far as one look just before can tell): a file that took the name while
// this one was written stays, and Commit fails with EEXIST.
class AtomicFile {
 public:
  explicit AtomicFile(const FolderItem& target);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Whether the temporary file could be made (false when the folder is missing or read-only).
  bool IsOpen() const { return fd_ >= 0; }
  // Appends bytes; false once anything failed (every later call fails too).
  bool Write(const void* data, std::size_t size);
  bool Write(std::string_view bytes) { return Write(bytes.data(), bytes.size()); }
  // Appends the whole content of a regular file (links followed), without decoding anything.
  bool CopyFrom(const FolderItem& source);
  // Gives the file `date` as its modification date once Commit has put it in place, through
  // its descriptor: a run killed before then leaves in its holder a file with the times of its
  // writing, which tell the next start that the run made it; a date set back would hide them.
  // The file itself is not failed by a date that cannot be given (DateErrorCode tells).
  void DateInPlace(const Date& date);
  // After Commit: 0 when the date asked for was given (or none was), kDateNotKept when the disk
  // took it without an error but shows another, else the system's error number.
  int DateErrorCode() const { return dateError_; }
  // Puts the file in place, over what bears the name when `replace`, else only where nothing
  // does; false (and the target unchanged) when anything failed.
  bool Commit(bool replace = true);

  // The errno of the first failure (0 when none).
  int LastErrorCode() const { return error_; }

 private:
  bool Fail(int error);
  void Discard();

  FolderItem target_;
  ReservedName temp_;
  // Written through; a second descriptor of the temporary file, so that closing it (and learning
  // of a late write error) does not let the name go before the rename.
  int fd_ = -1;
  int error_ = 0;
  std::optional<Date> date_;
  int dateError_ = 0;
  // The permission bits the disk gave the file when it was made (-1: unknown); a mode it
  // already has is not set again (on a share each change is a round trip).
  int madeMode_ = -1;
  bool committed_ = false;
};

}  // namespace fw
