// Reading a file that may be hostile: a pipe that no one writes to, a device that never ends, a
// link to either, or a file far larger than anything of its kind.
//
// A RegularFile is opened only when it is a regular file, and the check is made on the opened
// file itself, so a file swapped for a pipe between a look at its name and the opening is still
// refused. Opening never waits: a pipe is refused at once, not after a writer turns up. Links
// are followed (a photo may be a link to one), so a link to /dev/zero is refused as the device
// it leads to. The path is used as the bytes it is: no conversion, whatever its encoding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

class QFile;

namespace fw {

class RegularFile {
 public:
  RegularFile() = default;
  explicit RegularFile(const std::string& path);
  ~RegularFile();
  RegularFile(RegularFile&& other) noexcept;
  RegularFile& operator=(RegularFile&& other) noexcept;
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  // Why the opening failed (0 when it did not): the system's error number, EISDIR for a folder
  // and EINVAL for anything else that is not a regular file (a pipe, a device, a socket).
  int LastErrorCode() const { return error_; }
  // The file's size when it was opened.
  std::int64_t Size() const { return size_; }
  // The open descriptor (-1 when not open); it stays this object's.
  int Descriptor() const { return fd_; }

  // Up to `size` bytes from the current position: the count read, 0 at the end, -1 on error.
  std::int64_t Read(void* data, std::size_t size);
  // From the current position to the end, or the first `maxBytes` bytes when there are more:
  // callers that must tell a file over a limit from one at it ask for one byte more than the
  // limit. None when a read fails.
  std::optional<std::string> ReadAtMost(std::size_t maxBytes);

 private:
  int fd_ = -1;
  int error_ = 0;
  std::int64_t size_ = 0;
};

// The whole of the regular file at `path` when it holds at most `maxBytes` bytes. None when it
// is not a regular file, cannot be read, or is longer (then `tooLarge`, when given, is set).
std::optional<std::string> ReadRegularFile(const std::string& path, std::size_t maxBytes,
                                           bool* tooLarge = nullptr);

// Copies what `in` holds from its current position to its end into `out`, at out's position
// (the kernel copies or shares the blocks itself where it can, plain reads and writes
// otherwise): 0, or the system's error number.
int CopyDescriptorContent(int in, int out);
// The same from the start of the regular file at `source` (see RegularFile): 0, or the system's
// error number.
int CopyFileContent(const std::string& source, int out);

// Where the descriptor `fd` of this process leads now, as the system tells it (an absolute path,
// " (deleted)" after it once the item is gone); none when it cannot tell.
std::optional<std::string> DescriptorPath(int fd);

// Writes all `size` bytes of `data` to `fd` at its position, whatever the pieces the system
// takes at a time: 0, or the system's error number (EIO when it takes none).
int WriteAll(int fd, const void* data, std::size_t size);

// Whether the disk of the empty file open for writing at `fd` takes bytes anywhere in it, as a
// movie's writer needs (it goes back to the start once the rest is written), tried by writing one
// byte past its start and emptying it again: 0 when it does (the file is empty again, its
// position unchanged); ESPIPE when the disk takes a file only written in order from its start
// (an rclone mount without its cache: the file is still empty and can be written in order);
// else the error number of the write or of the emptying (the file may then hold that byte).
int TryWriteAnywhere(int fd);

// The moment `seconds` after the epoch as the system takes a file's time, to the nanosecond.
struct timespec TimespecOf(double seconds);
// The other way: a file's time as seconds after the epoch.
double SecondsOf(const struct timespec& time);

// What SetModificationTime says of a date the disk took without an error but does not show
// afterwards: no system error number stands for that.
inline constexpr int kDateNotKept = -1;

// Gives the item at `path` under the folder open at `folder` (the item open at `folder` itself
// when `path` is null; links followed) the modification time `seconds`, then reads it back: 0
// when the disk shows that time (within the 2 seconds to which FAT keeps times), kDateNotKept
// when it shows another, else the system's error number. The access time becomes now: exfat-fuse
// drops a modification time given alone, though the call succeeds. A time other than now may be
// given only by the item's owner (EPERM).
int SetModificationTime(int folder, const char* path, double seconds);

// Gives the file open at `fd` the permissions `mode`: 0, or the system's error number. On a disk
// that sets one owner and mode for everything (FAT, exFAT mounted for everyone), a file the user
// has just made is not the user's and its mode cannot change (EPERM, or EACCES through a share
// such as sshfs): that is no failure, the file has the disk's mode as everything there has.
int SetFileMode(int fd, unsigned mode);

// The permissions the user's umask takes away from what the program creates (0777 bits). Read
// without setting it: setting it, even back at once, would change it for every thread meanwhile.
unsigned UserFileMask();

// Layer-internal: opens `regular` on the regular file at `path` and `file` for reading through
// it (see RegularFile). Qt is never handed the path itself, whose bytes it would take for UTF-8
// text. The descriptor stays `regular`'s, closed by it: declare it before `file`. Our own code
// closes it, not Qt's: the thread checker follows descriptors as it follows memory but does not
// see Qt's calls (tests/tsan.supp), so a descriptor Qt closed on one thread and the system gave
// out again on another read as a race.
bool OpenRegularQFile(QFile& file, RegularFile& regular, const std::string& path);

}  // namespace fw
