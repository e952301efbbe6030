#include "framework/core/ReservedName.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <system_error>

namespace fw {

namespace {

constexpr std::string_view kMarker = ".maravel-";
constexpr std::size_t kRandomLength = 6;
constexpr std::size_t kMostSuffixBytes = 32;
constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

bool ValidSuffix(std::string_view suffix) {
  if (suffix.empty()) return true;
  if (suffix.front() != '.' || suffix.size() < 2 || suffix.size() > kMostSuffixBytes + 1) return false;
  return suffix.substr(1).find_first_of(std::string_view("./\0", 3)) == std::string_view::npos;
}

std::string RandomPart() {
  unsigned char bytes[kRandomLength];
  std::size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n > 0) got += static_cast<std::size_t>(n);
    else if (errno != EINTR) break;
  }
  std::string out;
  for (std::size_t i = 0; i < kRandomLength; ++i) out += kLetters[bytes[i] % kLetters.size()];
  return out;
}

std::string Join(const std::string& folder, std::string_view name) {
  return (folder == "/" ? std::string() : folder) + "/" + std::string(name);
}

bool SameItem(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether the descriptor still leads to what the path names.
bool StillAt(int fd, const std::string& path) {
  struct stat held {}, there {};
  return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &there) == 0 && SameItem(held, there);
}

void RemoveItem(const std::string& path, ReservedName::Kind kind) {
  if (kind == ReservedName::Kind::File) {
    ::unlink(path.c_str());
  } else {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
}

// Makes the item at path and locks it: a descriptor, or -errno. EEXIST when the name is taken;
// EAGAIN when a sweep took the new item for a leftover at the moment it was made (it removes it).
int Take(const std::string& path, ReservedName::Kind kind, mode_t folderMode) {
  int fd = -1;
  if (kind == ReservedName::Kind::File) {
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return -errno;
  } else {
    if (::mkdir(path.c_str(), folderMode) != 0) return -errno;
    fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // Gone already: a sweep took it for a leftover before it could be locked.
    if (fd < 0 && errno == ENOENT) return -EAGAIN;
    if (fd < 0) {
      const int e = errno;
      ::rmdir(path.c_str());
      return -e;
    }
  }
  // Between the creation and the lock a sweep may hold the new item: it then removes it, and the
  // name is given up. Once locked, the item must still be the one at the path.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !StillAt(fd, path)) {
    ::close(fd);
    return -EAGAIN;
  }
  return fd;
}

// The first of the candidates that nothing holds, taken: `candidate(i)` gives the i-th name, ""
// after the last. A descriptor and the path, or -errno.
int TakeFirst(const std::string& folder, ReservedName::Kind kind, mode_t folderMode,
              const std::function<std::string(int)>& candidate, std::string& path) {
  for (int i = 0;; ++i) {
    const std::string name = candidate(i);
    if (name.empty()) return -EEXIST;
    path = Join(folder, name);
    const int fd = Take(path, kind, folderMode);
    if (fd != -EEXIST && fd != -EAGAIN) return fd;
  }
}

}  // namespace

ReservedName::ReservedName(Kind kind, int fd, std::string path) : kind_(kind) {
  if (fd < 0) {
    error_ = -fd;
    return;
  }
  fd_ = fd;
  path_ = std::move(path);
}

ReservedName ReservedName::Make(const std::string& folder, Kind kind, std::string_view suffix) {
  if (!ValidSuffix(suffix)) return ReservedName(kind, -EINVAL, "");
  std::string path;
  const int fd = TakeFirst(folder, kind, 0700, [&](int i) {
    return i < 100 ? std::string(kMarker) + RandomPart() + std::string(suffix) : std::string();
  }, path);
  return ReservedName(kind, fd, path);
}

ReservedName ReservedName::MakeNamed(const std::string& folder, Kind kind, const std::vector<std::string>& names) {
  std::string path;
  const int fd = TakeFirst(folder, kind, 0777, [&](int i) {
    return i < static_cast<int>(names.size()) ? names[static_cast<std::size_t>(i)] : std::string();
  }, path);
  return ReservedName(kind, fd, path);
}

ReservedName::~ReservedName() { Remove(); }

ReservedName::ReservedName(ReservedName&& other) noexcept
    : path_(std::move(other.path_)), fd_(other.fd_), error_(other.error_), kind_(other.kind_) {
  other.fd_ = -1;
  other.path_.clear();
}

ReservedName& ReservedName::operator=(ReservedName&& other) noexcept {
  if (this != &other) {
    Remove();
    path_ = std::move(other.path_);
    fd_ = other.fd_;
    error_ = other.error_;
    kind_ = other.kind_;
    other.fd_ = -1;
    other.path_.clear();
  }
  return *this;
}

int ReservedName::RenameTo(const std::string& target) {
  if (fd_ < 0) return EBADF;
  if (::rename(path_.c_str(), target.c_str()) != 0) return errno;
  // The lock went with the item; what is at `target` now is the user's.
  path_ = target;
  Release();
  return 0;
}

int ReservedName::SwapWith(const std::string& target) {
  if (fd_ < 0) return EBADF;
  if (::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) != 0) return errno;
  return 0;
}

void ReservedName::Release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  path_.clear();
}

void ReservedName::Remove() {
  // Removed while still locked, so that no sweep can meet it half removed.
  if (fd_ >= 0 && !path_.empty()) RemoveItem(path_, kind_);
  Release();
}

bool IsReservedName(std::string_view name) {
  if (!name.starts_with(kMarker) || name.size() < kMarker.size() + kRandomLength) return false;
  const std::string_view random = name.substr(kMarker.size(), kRandomLength);
  if (random.find_first_not_of(kLetters) != std::string_view::npos) return false;
  return ValidSuffix(name.substr(kMarker.size() + kRandomLength));
}

int SweepLeftovers(const std::string& folder, const std::function<bool(std::string_view)>& ours) {
  std::vector<std::string> names;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      const std::string_view name = entry->d_name;
      if (name != "." && name != ".." && ours(name)) names.emplace_back(name);
    }
    ::closedir(dir);
  }
  int removed = 0;
  for (const std::string& name : names) {
    const std::string path = Join(folder, name);
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || st.st_uid != ::geteuid()) continue;
    const bool isFolder = S_ISDIR(st.st_mode);
    if (!isFolder && !S_ISREG(st.st_mode)) continue;
    const int fd = ::open(path.c_str(), (isFolder ? O_DIRECTORY : O_NONBLOCK) | O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    // A live run holds its lock; a killed one held it until it died.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && StillAt(fd, path)) {
      RemoveItem(path, isFolder ? ReservedName::Kind::Folder : ReservedName::Kind::File);
      ++removed;
    }
    ::close(fd);
  }
  return removed;
}

}  // namespace fw
