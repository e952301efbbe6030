#include "framework/core/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace fw {

RegularFile::RegularFile(const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos) {
    error_ = ENOENT;
    return;
  }
  // A look at the name first spares opening a device at all (opening some has effects of its
  // own); the check that counts is the one on the opened file below.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    error_ = errno;
    return;
  }
  if (!S_ISREG(st.st_mode)) {
    error_ = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return;
  }
  // Without O_NONBLOCK, opening a pipe waits for a writer, possibly for ever.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    error_ = errno;
    return;
  }
  if (::fstat(fd, &st) != 0) {
    error_ = errno;
    ::close(fd);
    return;
  }
  if (!S_ISREG(st.st_mode)) {
    error_ = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    return;
  }
  // Reads from a regular file never wait anyway; the flag goes so that nothing downstream sees
  // a non-blocking descriptor.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  fd_ = fd;
  size_ = static_cast<std::int64_t>(st.st_size);
}

RegularFile::~RegularFile() {
  if (fd_ >= 0) ::close(fd_);
}

RegularFile::RegularFile(RegularFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), error_(other.error_), size_(other.size_) {}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    error_ = other.error_;
    size_ = other.size_;
  }
  return *this;
}

std::int64_t RegularFile::Read(void* data, std::size_t size) {
  if (fd_ < 0) return -1;
  for (;;) {
    const ssize_t n = ::read(fd_, data, size);
    if (n >= 0) return static_cast<std::int64_t>(n);
    if (errno != EINTR) return -1;
  }
}

std::optional<std::string> RegularFile::ReadAtMost(std::size_t maxBytes) {
  if (fd_ < 0) return std::nullopt;
  std::string out;
  // The size at opening is a hint (the file may have grown or shrunk since), never a promise.
  out.reserve(std::min<std::size_t>(maxBytes, static_cast<std::size_t>(std::max<std::int64_t>(size_, 0))));
  char buffer[64 * 1024];
  while (out.size() < maxBytes) {
    const std::int64_t n = Read(buffer, std::min(sizeof buffer, maxBytes - out.size()));
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  return out;
}

std::optional<std::string> ReadRegularFile(const std::string& path, std::size_t maxBytes, bool* tooLarge) {
  if (tooLarge) *tooLarge = false;
  RegularFile file(path);
  if (!file.IsOpen()) return std::nullopt;
  const std::size_t ask = maxBytes == SIZE_MAX ? maxBytes : maxBytes + 1;
  std::optional<std::string> bytes = file.ReadAtMost(ask);
  if (bytes && bytes->size() > maxBytes) {
    if (tooLarge) *tooLarge = true;
    return std::nullopt;
  }
  return bytes;
}

int CopyDescriptorContent(int in, int out) {
  bool kernelCopy = true;
  std::vector<char> buffer;
  for (;;) {
    if (kernelCopy) {
      const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, std::size_t{1} << 30, 0);
      if (n > 0) continue;
      if (n == 0) return 0;
      if (errno == EINTR) continue;
      if (errno != ENOSYS && errno != EXDEV && errno != EINVAL && errno != EOPNOTSUPP && errno != EPERM) return errno;
      kernelCopy = false;
      buffer.resize(std::size_t{1} << 20);
    }
    const ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n == 0) return 0;
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (const int e = WriteAll(out, buffer.data(), static_cast<std::size_t>(n)); e != 0) return e;
  }
}

int CopyFileContent(const std::string& source, int out) {
  RegularFile in(source);
  if (!in.IsOpen()) return in.LastErrorCode();
  return CopyDescriptorContent(in.Descriptor(), out);
}

std::optional<std::string> DescriptorPath(int fd) {
  char target[PATH_MAX + 1];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t n = ::readlink(link.c_str(), target, PATH_MAX);
  if (n <= 0 || target[0] != '/') return std::nullopt;
  return std::string(target, static_cast<std::size_t>(n));
}

int WriteAll(int fd, const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

int TryWriteAnywhere(int fd) {
  // One byte past the start of the empty file: out of order for a disk that takes the bytes only
  // as they come.
  const char byte = 0;
  ssize_t n = -1;
  do n = ::pwrite(fd, &byte, 1, 1);
  while (n < 0 && errno == EINTR);
  if (n != 1) return n < 0 ? errno : EIO;
  return ::ftruncate(fd, 0) == 0 ? 0 : errno;
}

struct timespec TimespecOf(double seconds) {
  struct timespec ts {};
  const double whole = std::floor(seconds);
  ts.tv_sec = static_cast<time_t>(whole);
  ts.tv_nsec = static_cast<long>(std::lround((seconds - whole) * 1e9));
  if (ts.tv_nsec >= 1000000000L) ts.tv_sec += 1, ts.tv_nsec -= 1000000000L;
  return ts;
}

double SecondsOf(const struct timespec& time) {
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
}

int SetModificationTime(int folder, const char* path, double seconds) {
  struct timespec times[2] {};
  times[0].tv_nsec = UTIME_NOW;
  times[1] = TimespecOf(seconds);
  if ((path ? ::utimensat(folder, path, times, 0) : ::futimens(folder, times)) != 0) return errno;
  // Read back as any program would see it, from the kernel's copy where it keeps one: a disk
  // that dropped the time shows the time of the writing there already.
  struct stat st {};
  if ((path ? ::fstatat(folder, path, &st, 0) : ::fstat(folder, &st)) != 0) return errno;
  return std::fabs(SecondsOf(st.st_mtim) - seconds) < 2.0 ? 0 : kDateNotKept;
}

int SetFileMode(int fd, unsigned mode) {
  if (::fchmod(fd, static_cast<mode_t>(mode)) == 0) return 0;
  const int error = errno;
  struct stat st {};
  // A share refuses it as EACCES where its server may not change the file either.
  if ((error == EPERM || error == EACCES) && ::fstat(fd, &st) == 0 && st.st_uid != ::geteuid()) return 0;
  return error;
}

unsigned UserFileMask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) == 0) return static_cast<unsigned>(std::strtoul(line.c_str() + 6, nullptr, 8) & 0777);
  }
  return 022;
}

bool OpenRegularQFile(QFile& file, RegularFile& regular, const std::string& path) {
  regular = RegularFile(path);
  if (!regular.IsOpen()) return false;
  return file.open(regular.Descriptor(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle);
}

}  // namespace fw
