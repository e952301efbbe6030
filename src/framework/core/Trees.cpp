#include "framework/core/Trees.h"

#include <fcntl.h>
#include <stdio.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <set>
#include <vector>

namespace fw::items {

namespace {

// How many folders of a tree being removed stay open at once: the others are opened again on the
// way back up.
constexpr std::size_t kOpenFolders = 16;
// Deeper or larger than anything a run makes (a DVD folder is three levels, a few dozen files).
constexpr std::size_t kDeepestRead = 32;
constexpr std::size_t kMostEntriesRead = 100000;

}  // namespace

int OpenChildFolder(int dirfd, const std::string& name) {
  constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
#ifdef SYS_openat2
  open_how how {};
  how.flags = kFlags;
  how.resolve = RESOLVE_NO_XDEV | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS | RESOLVE_BENEATH;
  const long fd = ::syscall(SYS_openat2, dirfd, name.c_str(), &how, sizeof how);
  if (fd >= 0 || (errno != ENOSYS && errno != EPERM)) return static_cast<int>(fd);
#endif
  const int fd2 = ::openat(dirfd, name.c_str(), kFlags);
  if (fd2 < 0) return -1;
  struct statx inner {}, outer {};
  if (::statx(fd2, "", AT_EMPTY_PATH, STATX_MNT_ID, &inner) != 0 ||
      ::statx(dirfd, "", AT_EMPTY_PATH, STATX_MNT_ID, &outer) != 0) {
    ::close(fd2);
    return -1;
  }
  const bool known = (inner.stx_mask & STATX_MNT_ID) && (outer.stx_mask & STATX_MNT_ID);
  if ((known && inner.stx_mnt_id != outer.stx_mnt_id) || (inner.stx_attributes & STATX_ATTR_MOUNT_ROOT)) {
    ::close(fd2);
    errno = EXDEV;
    return -1;
  }
  return fd2;
}

namespace {

// The disks (by device number) that refused a rename without replacing: asked again, they would
// look both names up first and refuse again, which on a share costs round trips to the server
// for nothing. Another disk given such a number later takes the way of those that cannot say.
std::mutex g_refusingMutex;
std::set<dev_t> g_refusing;

std::optional<dev_t> DeviceOf(int dirfd) {
  struct statx sx {};
  // What the system knows of the folder already: nothing is asked of the disk.
  if (::statx(dirfd, "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, 0, &sx) != 0) return std::nullopt;
  return makedev(sx.stx_dev_major, sx.stx_dev_minor);
}

}  // namespace

int RenameNoReplace(int fromDir, const char* from, int toDir, const char* to) {
  const std::optional<dev_t> device = DeviceOf(toDir);
  bool refuses = false;
  if (device) {
    std::lock_guard lock(g_refusingMutex);
    refuses = g_refusing.count(*device) != 0;
  }
  if (!refuses) {
    if (::renameat2(fromDir, from, toDir, to, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    if (device) {
      std::lock_guard lock(g_refusingMutex);
      g_refusing.insert(*device);
    }
  }
  // A file system that cannot say: only where nothing is.
  struct stat st {};
  if (::fstatat(toDir, to, &st, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
  return ::renameat(fromDir, from, toDir, to) == 0 ? 0 : errno;
}

// Only the innermost folders of a deep tree stay open; an outer one is opened again on the way
// back up, through "..", and must be the very folder it was, else what is left stays.
bool EmptyFolder(int folder) {
  struct Frame {
    int fd = -1;
    dev_t dev = 0;
    ino_t ino = 0;
    std::string name;  // in its parent
    std::vector<std::string> names;
    std::size_t next = 0;
    bool whole = true;
  };
  struct stat root {};
  if (::fstat(folder, &root) != 0) return false;
  const auto rootNames = ListNames(folder);
  if (!rootNames) return false;
  std::vector<Frame> stack;
  stack.push_back(Frame{::fcntl(folder, F_DUPFD_CLOEXEC, 0), root.st_dev, root.st_ino, "", *rootNames});
  if (stack.back().fd < 0) return false;
  auto closeAll = [&] {
    for (Frame& f : stack) CloseFd(f.fd);
  };
  while (true) {
    Frame& f = stack.back();
    if (f.next < f.names.size()) {
      const std::string name = f.names[f.next++];
      struct stat st {};
      if (::fstatat(f.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) f.whole = false;
        continue;
      }
      if (!S_ISDIR(st.st_mode)) {
        if (::unlinkat(f.fd, name.c_str(), 0) != 0 && errno != ENOENT) f.whole = false;
        continue;
      }
      if (st.st_dev != root.st_dev) {
        f.whole = false;
        continue;
      }
      int child = OpenChildFolder(f.fd, name);
      struct stat opened {};
      if (child < 0 || ::fstat(child, &opened) != 0 || opened.st_dev != st.st_dev || opened.st_ino != st.st_ino) {
        CloseFd(child);
        f.whole = false;
        continue;
      }
      auto names = ListNames(child);
      if (!names) {
        CloseFd(child);
        f.whole = false;
        continue;
      }
      if (stack.size() >= kOpenFolders) CloseFd(stack[stack.size() - kOpenFolders].fd);
      stack.push_back(Frame{child, opened.st_dev, opened.st_ino, name, std::move(*names)});
      continue;
    }
    Frame done = std::move(stack.back());
    stack.pop_back();
    if (stack.empty()) {
      CloseFd(done.fd);
      return done.whole;
    }
    Frame& parent = stack.back();
    if (parent.fd < 0) {
      parent.fd = ::openat(done.fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      struct stat back {};
      if (parent.fd < 0 || ::fstat(parent.fd, &back) != 0 || back.st_dev != parent.dev || back.st_ino != parent.ino) {
        CloseFd(done.fd);
        closeAll();
        return false;
      }
    }
    CloseFd(done.fd);
    if (!done.whole || ::unlinkat(parent.fd, done.name.c_str(), AT_REMOVEDIR) != 0) parent.whole = false;
  }
}

bool RemoveFolderAt(int parent, const std::string& name, const std::optional<ItemIdentity>& expected) {
  int fd = OpenChildFolder(parent, name);
  if (fd < 0) return false;
  const auto opened = IdentityAt(fd, "");
  if (!opened || (expected && !(*opened == *expected))) {
    ::close(fd);
    return false;
  }
  const bool whole = EmptyFolder(fd);
  ::close(fd);
  if (!whole) return false;
  // Only an empty folder goes by this name: if another took its place meanwhile, it stays.
  return UnlinkIfSame(parent, name, *opened, AT_REMOVEDIR);
}

TreeFacts ReadTree(int folder) {
  TreeFacts facts;
  struct stat root {};
  if (::fstat(folder, &root) != 0) {
    facts.whole = false;
    return facts;
  }
  struct Frame {
    int fd = -1;
    std::vector<std::string> names;
    std::size_t next = 0;
  };
  std::vector<Frame> stack;
  std::size_t seen = 0;
  auto open = [&](int fd) {
    auto names = ListNames(fd);
    if (!names) {
      ::close(fd);
      facts.whole = false;
      return;
    }
    stack.push_back(Frame{fd, std::move(*names), 0});
  };
  const int first = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
  if (first < 0) {
    facts.whole = false;
    return facts;
  }
  open(first);
  while (!stack.empty() && facts.whole) {
    Frame& f = stack.back();
    if (f.next >= f.names.size()) {
      ::close(f.fd);
      stack.pop_back();
      continue;
    }
    const std::string name = f.names[f.next++];
    const auto e = EntryAt(f.fd, name);
    if (!e) {
      if (errno != ENOENT) facts.whole = false;
      continue;
    }
    if (++seen > kMostEntriesRead || e->id.device != root.st_dev) {
      facts.whole = false;
      continue;
    }
    const Stamp oldest = e->Oldest(), newest = e->Newest();
    if (!facts.oldest || oldest < *facts.oldest) facts.oldest = oldest;
    if (!facts.newest || *facts.newest < newest) facts.newest = newest;
    if (e->type == Entry::Type::Other) facts.other = true;
    if (e->type != Entry::Type::Folder) continue;
    if (stack.size() >= kDeepestRead) {
      facts.whole = false;
      continue;
    }
    const int child = OpenChildFolder(f.fd, name);
    if (child < 0) {
      facts.whole = false;
      continue;
    }
    open(child);
  }
  for (Frame& f : stack) ::close(f.fd);
  return facts;
}

std::pair<std::string, std::string> SplitPath(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  const auto slash = p.find_last_of('/');
  std::string folder = slash == std::string::npos ? "." : p.substr(0, slash);
  if (folder.empty()) folder = "/";
  std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
  if (name == "." || name == "..") name.clear();
  return {folder, name};
}

}  // namespace fw::items
