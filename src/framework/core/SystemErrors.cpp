/*
 * Classifies system failures: a counter of memory shortages, an address-space probe, and matchers
 * that find an error number in free text. They compare its strerror message in both the C locale
 * and this process's locale. FailureCauseNamedIn builds on ErrorNamedIn and SaysMemoryRanShort.
 * DiskUnreachable and NameRefusedIn instead ask the disk itself, through stat and a trial file
 * made in a ReservedName holder.
 */
#include "framework/core/SystemErrors.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <locale.h>
#include <new>
#include <system_error>

#include "framework/core/ReservedName.h"

namespace fw {

namespace {

// Relaxed order is enough: only the count is read, no other data is published with it.
std::atomic<std::uint64_t> g_shortages{0};

// The C library's message for `code` in the C locale, whatever this process's locale is.
std::string EnglishMessage(int code) {
  // Made once by thread-safe static initialisation and kept for the life of the process; when
  // newlocale fails, the message is empty and ErrorNamedIn skips it.
  static const locale_t c = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c ? ::strerror_l(code, c) : "";
}

std::string LocalMessage(int code) {
  char buffer[256];
  // This is the GNU strerror_r, which returns a pointer, to buffer or to a fixed message; the text
  // is copied into the result.
  return ::strerror_r(code, buffer, sizeof buffer);
}

}  // namespace

std::uint64_t MemoryShortages() { return g_shortages.load(std::memory_order_relaxed); }

void NoteMemoryShortage() { g_shortages.fetch_add(1, std::memory_order_relaxed); }

bool MemoryIsShort() {
  // 256 MiB: 256 << 20 bytes.
  constexpr std::size_t kRoom = std::size_t{256} << 20;
  // Room reserved and given back at once: no memory is touched.
  void* room = ::mmap(nullptr, kRoom, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  // With MAP_NORESERVE and PROT_NONE, a failure here means the address space itself has no such
  // room left.
  if (room == MAP_FAILED) return true;
  ::munmap(room, kRoom);
  return false;
}

bool IsMemoryFailure(std::exception_ptr error) {
  if (!error) return false;
  try {
    // Rethrowing is the only way to learn the type held by an exception_ptr.
    std::rethrow_exception(error);
  } catch (const std::bad_alloc&) {
    return true;
  } catch (const std::system_error& e) {
    // std::thread says EAGAIN when the system cannot give it a stack.
    return e.code() == std::errc::not_enough_memory || e.code() == std::errc::resource_unavailable_try_again;
  } catch (...) {
    return false;
  }
}

int ErrorNamedIn(const std::string& text, const std::vector<int>& codes) {
  for (const int code : codes) {
    // Codes are tried in the caller's order, each in English then in the local language, so the
    // first listed code that matches wins, not the one that appears first in text.
    for (const std::string& message : {EnglishMessage(code), LocalMessage(code)}) {
      // An empty message is skipped, since find("") would match any text.
      if (!message.empty() && text.find(message) != std::string::npos) return code;
    }
  }
  return 0;
}

bool SaysMemoryRanShort(const std::string& text) {
  if (ErrorNamedIn(text, {ENOMEM}) != 0) return true;
  for (const char* words :
       {"malloc of size", "out of memory", "Out of memory", "failed to map segment from shared object"})
    if (text.find(words) != std::string::npos) return true;
  return false;
}

int FailureCauseNamedIn(const std::string& text) {
  // ENXIO's message begins with ENODEV's: the longer one is looked for first.
  if (const int code = ErrorNamedIn(text, {ENOSPC, EDQUOT, EFBIG, EROFS, ENOTCONN, ENXIO, ENODEV, ESTALE, EIO, ESPIPE});
      code != 0)
    return code;
  // Reached only when none of the disk codes matched.
  return SaysMemoryRanShort(text) ? ENOMEM : 0;
}

bool IsDiskGone(int code) {
  return code == ENOTCONN || code == ENODEV || code == ENXIO || code == ESTALE || code == ESHUTDOWN ||
         code == EHOSTDOWN;
}

int DiskUnreachable(const std::string& path) {
  struct stat st {};
  // An empty path, or one that stat reaches, counts as reachable.
  if (path.empty() || ::stat(path.c_str(), &st) == 0) return 0;
  const int code = errno;
  // Other errors, such as ENOENT for a path that merely is not there, give 0.
  return IsDiskGone(code) || code == EIO ? code : 0;
}

int NameRefusedIn(const std::string& folder, const std::string& name) {
  // A "/" would place the file outside the holder, and an empty name cannot be tried.
  if (name.empty() || name.find('/') != std::string::npos) return EINVAL;
  ReservedName holder = ReservedName::Make(folder, ReservedName::Kind::Folder);
  // No holder means nothing could be written there: 0, as the header says.
  if (!holder) return 0;
  // O_EXCL forces a new file to be made in the holder, so the disk itself judges the name.
  const int fd = ::openat(holder.Descriptor(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  const int code = fd < 0 ? errno : 0;
  if (fd >= 0) ::close(fd);
  // Removes the holder together with the trial file.
  holder.Remove();
  return code;
}

bool DiskFull(const std::string& folder) {
  struct statvfs disk {};
  if (::statvfs(folder.c_str(), &disk) != 0) return false;
  // f_bavail counts blocks free to unprivileged users; the cast keeps the product from
  // overflowing. 10 blocks of 4096 bytes give 40960, below 65536: full.
  return static_cast<unsigned long long>(disk.f_bavail) * disk.f_frsize < 64 * 1024;
}

}  // namespace fw
