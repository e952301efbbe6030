// What the system says went wrong: memory that ran short, a disk with no room left, the error
// a program's own words name.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

namespace fw {

// How many times this process has run short of memory so far: an allocation that the layer
// asked for and did not get (a picture within the size limits, a buffer of FFmpeg's libraries),
// so that some work was lost. Work that goes on without what it asked for (a helper thread that
// could not be made) is not counted. Two readings tell whether memory ran short in between.
std::uint64_t MemoryShortages();
// Counts one (the layer calls it where an allocation fails; thread-safe).
void NoteMemoryShortage();

// Whether this process could not have 256 MB more of address space now: an address-space limit
// (ulimit -v) all but reached. Asked after a failure that gave no cause of its own; without such
// a limit, it is false.
bool MemoryIsShort();

// Whether an exception is the system running short of memory: std::bad_alloc, or a thread or
// other resource that could not be had (std::system_error with ENOMEM or EAGAIN).
bool IsMemoryFailure(std::exception_ptr error);

// The first of `codes` (system error numbers, in order of preference) whose message stands in
// `text`: the C library's message in English, as a program run in the C locale writes it, or
// in this process's language, as a program that follows the user's locale writes it. 0 when
// none does.
int ErrorNamedIn(const std::string& text, const std::vector<int>& codes);

// Whether `text` tells of memory that ran short: the system's message for ENOMEM (ErrorNamedIn),
// or the words that libraries and programs use of their own (x264's "malloc of size … failed",
// "out of memory", the loader's "failed to map segment from shared object").
bool SaysMemoryRanShort(const std::string& text);

// Why a write or a program failed, as `text` (a program's output, the layer's words for a
// failed call) names it: the first of a full disk, a full quota, a file-size limit, a read-only
// disk, a disk that went away (ENOSPC, EDQUOT, EFBIG, EROFS, ENOTCONN, ENXIO, ENODEV, ESTALE), a
// disk error (EIO), a disk that takes a file only written in order (ESPIPE), else ENOMEM when it
// tells of memory that ran short (SaysMemoryRanShort); 0 when it names none of these.
int FailureCauseNamedIn(const std::string& text);

// Whether the error number `code` tells of a disk that can no longer be reached: a FUSE disk
// whose program ended (a key pulled out: ENOTCONN), a device gone (ENODEV, ENXIO), a network
// share lost (ESTALE, ESHUTDOWN, EHOSTDOWN).
bool IsDiskGone(int code);

// Whether the disk that holds `path` (a folder, or a file, asked as it is now) can still be
// reached: 0 when it can or when `path` merely is not there, else the error number that says it
// cannot (IsDiskGone, or EIO: a device that answers nothing any more).
int DiskUnreachable(const std::string& path);

// The error number the disk of `folder` answers when a new file named `name` is made in it: 0
// when it takes the name, or when nothing can be tried there (a folder that is gone, though a
// share may still show it from what it read: the holder is a write, which reaches the disk
// itself). Tried in a holder of the program's own (ReservedName), removed at once with what it
// holds.
int NameRefusedIn(const std::string& folder, const std::string& name);

// Whether the disk that holds `folder` has no room left for this user (less than 64 KiB);
// false when the folder cannot be asked.
bool DiskFull(const std::string& folder);

}  // namespace fw
