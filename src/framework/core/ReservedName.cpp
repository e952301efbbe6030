#include "framework/core/ReservedName.h"

#include "framework/core/RegularFile.h"
#include "framework/core/StandardFolders.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <functional>
#include <mutex>
#include <utility>

namespace fw {

namespace {

constexpr std::string_view kMarker = ".maravel-";
constexpr std::size_t kRandomLength = 6;
constexpr std::size_t kMostSuffixBytes = 32;
constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr const char* kItemName = "contenu";
// The program's own folder of records, in the settings folder; nothing else is ever read there.
constexpr const char* kRecordFolder = "maravel-items";
constexpr std::string_view kRecordPrefix = "r-";
constexpr std::string_view kUnfinished = ".new";
constexpr std::string_view kRecordHeadV1 = "maravel-item 1";
constexpr std::string_view kRecordHead = "maravel-item 2";
// How far a disk's clock for what it makes may lag behind the time a record was written: FAT
// keeps times to two seconds.
constexpr long long kTimeSlackSeconds = 2;
// How many folders of a tree being removed stay open at once: the others are opened again on the
// way back up.
constexpr std::size_t kOpenFolders = 16;

std::atomic<int> g_lockFailure{0};
std::atomic<bool> g_noSwap{false};
std::atomic<long long> g_diskOwner{-1};
std::mutex g_afterHolderMutex;
std::function<void(const std::string&, const std::string&)> g_afterHolder;

void AfterHolderMade(const std::string& folder, const std::string& name) {
  std::function<void(const std::string&, const std::string&)> then;
  {
    std::lock_guard lock(g_afterHolderMutex);
    then = g_afterHolder;
  }
  if (then) then(folder, name);
}

bool ValidSuffix(std::string_view suffix) {
  if (suffix.empty()) return true;
  if (suffix.front() != '.' || suffix.size() < 2 || suffix.size() > kMostSuffixBytes + 1) return false;
  return suffix.substr(1).find_first_of(std::string_view("./\0", 3)) == std::string_view::npos;
}

std::string RandomPart(std::size_t length) {
  std::string bytes(length, '\0');
  std::size_t got = 0;
  while (got < length) {
    const ssize_t n = ::getrandom(bytes.data() + got, length - got, 0);
    if (n > 0) got += static_cast<std::size_t>(n);
    else if (errno != EINTR) break;
  }
  std::string out;
  for (char b : bytes) out += kLetters[static_cast<unsigned char>(b) % kLetters.size()];
  return out;
}

std::string Join(const std::string& folder, std::string_view name) {
  return (folder == "/" ? std::string() : folder) + "/" + std::string(name);
}

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

struct Found {
  ItemIdentity id;
  mode_t mode = 0;
  uid_t uid = 0;
  // When it was made, where the disk tells, else when its content last changed.
  long long madeSeconds = 0;
  long madeNanoseconds = 0;
};

std::optional<Found> StatAt(int dirfd, const char* path, int flags) {
  struct statx sx {};
  if (::statx(dirfd, path, flags | AT_SYMLINK_NOFOLLOW | AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_BTIME, &sx) !=
      0)
    return std::nullopt;
  Found f;
  f.id.device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
  f.id.inode = sx.stx_ino;
  if (sx.stx_mask & STATX_BTIME) {
    f.id.hasBirth = true;
    f.id.birthSeconds = sx.stx_btime.tv_sec;
    f.id.birthNanoseconds = sx.stx_btime.tv_nsec;
  }
  f.mode = sx.stx_mode;
  f.uid = sx.stx_uid;
  const statx_timestamp made = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_mtime;
  f.madeSeconds = made.tv_sec;
  f.madeNanoseconds = made.tv_nsec;
  return f;
}

std::optional<ItemIdentity> IdentityAt(int dirfd, const std::string& name) {
  const auto f = StatAt(dirfd, name.c_str(), 0);
  if (!f) return std::nullopt;
  return f->id;
}

std::optional<ItemIdentity> IdentityOfFd(int fd) {
  if (fd < 0) return std::nullopt;
  const auto f = StatAt(fd, "", AT_EMPTY_PATH);
  if (!f) return std::nullopt;
  return f->id;
}

// Removes the entry `name` of the folder open at `dir` only if it is still the item `id`: one
// that took its name meanwhile stays. True when it went.
bool UnlinkIfSame(int dir, const std::string& name, const ItemIdentity& id, int flags) {
  const auto here = IdentityAt(dir, name);
  return here && *here == id && ::unlinkat(dir, name.c_str(), flags) == 0;
}

// The names in the folder open at `fd` (without "." and ".."); none when it cannot be read.
std::optional<std::vector<std::string>> ListNames(int fd) {
  // A descriptor of its own, so that reading moves no offset that another reader shares.
  const int copy = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (copy < 0) return std::nullopt;
  DIR* dir = ::fdopendir(copy);
  if (!dir) {
    ::close(copy);
    return std::nullopt;
  }
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(dir);
  return names;
}

// Opens the folder `name` in the folder open at `dirfd`, never through a link and never into
// another mount (a bind mount of the same disk included): -1 with errno EXDEV at a mount point.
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

// Removes everything inside the folder open at `folder`, on its file system only and never
// through a link: true when it is empty afterwards. Only the innermost folders of a deep tree
// stay open; an outer one is opened again on the way back up, through "..", and must be the very
// folder it was, else what is left stays.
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

// Removes the folder `name` in the folder open at `parent` if it is the item `expected` (any
// item when none): true when it is gone whole.
bool RemoveFolderAt(int parent, const std::string& name, const std::optional<ItemIdentity>& expected) {
  int fd = OpenChildFolder(parent, name);
  if (fd < 0) return false;
  const auto opened = IdentityOfFd(fd);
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

int LockRecord(int fd) {
  if (const int e = g_lockFailure.load()) {
    errno = e;
    return -1;
  }
  return ::flock(fd, LOCK_EX | LOCK_NB);
}

// The folder of records, made when `create` and missing; -1 when it is not the user's own.
int OpenRecordFolder(const std::string& path, bool create) {
  if (create) ::mkdir(path.c_str(), 0700);
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid()) {
    ::close(fd);
    return -1;
  }
  if ((st.st_mode & 077) != 0) ::fchmod(fd, 0700);
  return fd;
}

std::string RecordFolderPath() { return Join(PreferencesFolder().NativePath(), kRecordFolder); }

std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

std::optional<std::string> FromHex(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string out;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const auto digit = [](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      return -1;
    };
    const int hi = digit(hex[i]), lo = digit(hex[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
  }
  return out;
}

// What the disk a folder lies on tells of the items on it.
struct DiskFacts {
  // Whether the owner an item reports is the user who made it. A disk without owners of its own
  // (FAT, exFAT, NTFS, a network share) reports one owner for everything, set when it was mounted.
  bool ownersTold = true;
  // Whether an item keeps its inode number for as long as it lives. A FUSE file system may make
  // one up at each lookup, for each spelling of a name, and anew after a remount; so may a share.
  bool stableIdentity = true;
};

DiskFacts FactsOf(int fd) {
  constexpr long kFuse = 0x65735546, kMsdos = 0x4d44, kExfat = 0x2011BAB0, kNtfs3 = 0x7366746e, kNtfs = 0x5346544e,
                 kCifs = static_cast<long>(0xFF534D42), kSmb2 = static_cast<long>(0xFE534D42), kSmb = 0x517B;
  DiskFacts facts;
  struct statfs sf {};
  if (::fstatfs(fd, &sf) == 0) {
    const long type = static_cast<long>(sf.f_type);
    facts.ownersTold = type != kFuse && type != kMsdos && type != kExfat && type != kNtfs3 && type != kNtfs &&
                       type != kCifs && type != kSmb2 && type != kSmb;
    facts.stableIdentity = type != kFuse && type != kCifs && type != kSmb2 && type != kSmb;
  }
  if (g_diskOwner.load() >= 0) facts.ownersTold = false;
  return facts;
}

// The owner the disk reports for an item of the user's folders.
uid_t ReportedOwner(uid_t owner) {
  const long long simulated = g_diskOwner.load();
  return simulated >= 0 ? static_cast<uid_t>(simulated) : owner;
}

struct Stamp {
  long long seconds = 0;
  long nanoseconds = 0;
};

Stamp Now() {
  timespec ts {};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  return Stamp{ts.tv_sec, ts.tv_nsec};
}

// What a record says of an item. It is written before the holder is made, when only where the
// holder will lie and when are known (`hasIdentity` false), and written again, whole, once the
// holder is made and checked.
struct Record {
  bool hasIdentity = false;
  ItemIdentity holder;
  // Whether the holder's owner told that it was this user's (else the disk sets every owner).
  bool ownersTold = true;
  bool stableIdentity = true;
  Stamp madeAfter;
  std::string folder;  // absolute
  std::string name;
  std::string item;  // "" in a record of an earlier version: any content
};

std::string RecordText(const Record& r) {
  return std::string(kRecordHead) + "\n" + (r.hasIdentity ? "1 " : "0 ") + std::to_string(r.holder.device) + " " +
         std::to_string(r.holder.inode) + " " + (r.holder.hasBirth ? "1" : "0") + " " +
         std::to_string(r.holder.birthSeconds) + " " + std::to_string(r.holder.birthNanoseconds) + "\n" +
         (r.ownersTold ? "1 " : "0 ") + (r.stableIdentity ? "1 " : "0 ") + std::to_string(r.madeAfter.seconds) + " " +
         std::to_string(r.madeAfter.nanoseconds) + "\n" + Hex(r.folder) + "\n" + Hex(r.name) + "\n" + Hex(r.item) +
         "\nfin\n";
}

std::optional<Record> ReadRecord(int fd) {
  std::string text;
  char buffer[4096];
  off_t at = 0;
  for (;;) {
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
    at += n;
    if (text.size() > 64 * 1024) return std::nullopt;
  }
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) return std::nullopt;
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  const bool first = lines.size() == 5 && lines[0] == kRecordHeadV1;
  if (!first && (lines.size() != 7 || lines[0] != kRecordHead)) return std::nullopt;
  if (lines.back() != "fin") return std::nullopt;
  Record r;
  unsigned long long dev = 0, ino = 0;
  int has = 1, birth = 0;
  long long seconds = 0;
  long nanos = 0;
  if (first) {
    if (std::sscanf(lines[1].c_str(), "%llu %llu %d %lld %ld", &dev, &ino, &birth, &seconds, &nanos) != 5)
      return std::nullopt;
  } else {
    int told = 1, stable = 1;
    if (std::sscanf(lines[1].c_str(), "%d %llu %llu %d %lld %ld", &has, &dev, &ino, &birth, &seconds, &nanos) != 6 ||
        std::sscanf(lines[2].c_str(), "%d %d %lld %ld", &told, &stable, &r.madeAfter.seconds,
                    &r.madeAfter.nanoseconds) != 4)
      return std::nullopt;
    r.ownersTold = told == 1;
    r.stableIdentity = stable == 1;
  }
  r.hasIdentity = has == 1;
  r.holder.device = static_cast<dev_t>(dev);
  r.holder.inode = static_cast<ino_t>(ino);
  r.holder.hasBirth = birth == 1;
  r.holder.birthSeconds = seconds;
  r.holder.birthNanoseconds = nanos;
  const std::size_t at0 = first ? 2 : 3;
  auto folder = FromHex(lines[at0]);
  auto name = FromHex(lines[at0 + 1]);
  auto item = first ? std::optional<std::string>("") : FromHex(lines[at0 + 2]);
  if (!folder || !name || !item || folder->empty() || folder->front() != '/' || name->empty() ||
      name->find('/') != std::string::npos || *name == "." || *name == ".." || item->find('/') != std::string::npos)
    return std::nullopt;
  r.folder = std::move(*folder);
  r.name = std::move(*name);
  r.item = std::move(*item);
  return r;
}

// Writes and locks the record of `r` in the folder of records: its descriptor (the lock) and
// its name, or -1 when no record could be kept. A record is complete and locked before it bears
// its name; one that cannot be locked is removed at once.
int WriteRecord(const std::string& recordFolder, const Record& r, std::string& recordName) {
  const int folder = OpenRecordFolder(recordFolder, true);
  if (folder < 0) return -1;
  const std::string id = std::string(kRecordPrefix) + RandomPart(12);
  const std::string unfinished = id + std::string(kUnfinished);
  const std::string text = RecordText(r);
  int fd = ::openat(folder, unfinished.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd >= 0 && (LockRecord(fd) != 0 || WriteAll(fd, text.data(), text.size()) != 0 ||
                  ::renameat(folder, unfinished.c_str(), folder, id.c_str()) != 0)) {
    ::unlinkat(folder, unfinished.c_str(), 0);
    CloseFd(fd);
  }
  ::close(folder);
  if (fd >= 0) recordName = id;
  return fd;
}

// Writes the record held at `fd` again as `r`, in one write over the old text, which is never
// longer: a run killed at any instant leaves the one or the other whole. False when it could
// not be written whole (the record then still says what it said).
bool RewriteRecord(int fd, const Record& r) {
  const std::string text = RecordText(r);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || static_cast<std::size_t>(st.st_size) > text.size()) return false;
  ssize_t n;
  do {
    n = ::pwrite(fd, text.data(), text.size(), 0);
  } while (n < 0 && errno == EINTR);
  return n == static_cast<ssize_t>(text.size());
}

// Removes the record held at `fd` (named `name` in the folder of records), if that name still
// leads to it, and lets it go.
void DropRecord(const std::string& recordFolder, const std::string& name, int& fd) {
  if (fd < 0) return;
  if (const int folder = OpenRecordFolder(recordFolder, false); folder >= 0) {
    if (const auto mine = IdentityOfFd(fd)) UnlinkIfSame(folder, name, *mine, 0);
    ::close(folder);
  }
  CloseFd(fd);
}

// The path of the folder open at `fd` as the system now names it; `fallback` when it cannot tell.
std::string FolderPathOf(int fd, const std::string& fallback) {
  if (const auto path = DescriptorPath(fd); path && !path->ends_with(" (deleted)")) return *path;
  if (!fallback.empty() && fallback.front() == '/') return fallback;
  char cwd[PATH_MAX];
  return ::getcwd(cwd, sizeof cwd) ? Join(cwd, fallback) : fallback;
}

int RenameNoReplace(int fromDir, const char* from, int toDir, const char* to) {
  if (::renameat2(fromDir, from, toDir, to, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system that cannot say: only where nothing is.
  struct stat st {};
  if (::fstatat(toDir, to, &st, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
  return ::renameat(fromDir, from, toDir, to) == 0 ? 0 : errno;
}

// The folder and the last part of `path`, final slashes aside ("." for a bare name's folder).
// The part is "" where it names no entry of its own: "/", ".", "..".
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

// The last part of a target path, "" when it names no entry of its own.
std::string TargetName(const std::string& path) { return SplitPath(path).second; }

}  // namespace

std::optional<ItemIdentity> ItemIdentity::At(const std::string& path) {
  const auto f = StatAt(AT_FDCWD, path.c_str(), 0);
  if (!f) return std::nullopt;
  return f->id;
}

struct ReservedNameMaker {
  static ReservedName Take(const std::string& folder, ReservedName::Kind kind,
                           const std::function<std::string(int)>& candidate, const std::string& itemName) {
    ReservedName failed;
    failed.kind_ = kind;
    int parent = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0) {
      failed.error_ = errno;
      return failed;
    }
    const DiskFacts facts = FactsOf(parent);
    const std::string recordFolder = RecordFolderPath();
    Record record;
    record.folder = FolderPathOf(parent, folder);
    record.item = itemName;
    record.ownersTold = facts.ownersTold;
    record.stableIdentity = facts.stableIdentity;
    std::string recordName;
    int recordFd = -1;
    // A record that names nothing of the program's may not stay.
    auto dropRecord = [&] {
      DropRecord(recordFolder, recordName, recordFd);
      recordName.clear();
    };
    // What the attempt made and could not use is gone by then, or is not the program's.
    auto fail = [&](int error, int& holderFd) {
      dropRecord();
      CloseFd(holderFd);
      ::close(parent);
      failed.error_ = error;
      return std::move(failed);
    };
    int holder = -1;
    std::string holderName;
    for (int i = 0;; ++i) {
      holderName = candidate(i);
      if (holderName.empty()) return fail(EEXIST, holder);
      // The record comes before the holder: a run killed at any instant once the holder exists
      // leaves it recorded. Until it names the holder itself, it names where and when it is made.
      record.name = holderName;
      record.madeAfter = Now();
      recordFd = WriteRecord(recordFolder, record, recordName);
      if (::mkdirat(parent, holderName.c_str(), 0700) != 0) {
        if (errno != EEXIST) return fail(errno, holder);
        // That name is another's: the record may not lead to it.
        dropRecord();
        continue;
      }
      AfterHolderMade(folder, holderName);
      holder = ::openat(parent, holderName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      // Unopened, the folder made stays recorded: the record, let go, leads the next sweep to it.
      if (holder < 0) {
        const int error = errno;
        CloseFd(recordFd);
        return fail(error, holder);
      }
      break;
    }
    // Anyone who may rename entries here may have put another folder in its place at once: only
    // an empty folder is taken, and nothing is tried again.
    struct stat made {};
    const auto names = ListNames(holder);
    if (::fstat(holder, &made) != 0 || !S_ISDIR(made.st_mode) || !names || !names->empty()) return fail(EBUSY, holder);
    ::fchmod(holder, 0700);
    // Earlier versions of the program told a live run's items by a lock on them: their sweeps,
    // in an instance that still runs one, leave this holder alone too.
    ::flock(holder, LOCK_EX | LOCK_NB);
    int item = -1;
    if (kind == ReservedName::Kind::File) {
      item = ::openat(holder, itemName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    } else if (::mkdirat(holder, itemName.c_str(), 0777) == 0) {
      item = ::openat(holder, itemName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    struct stat itemStat {};
    if (item < 0 || ::fstat(item, &itemStat) != 0) {
      const int error = errno;
      CloseFd(item);
      // What could not be removed keeps its record, let go, for the next sweep.
      const auto id = IdentityOfFd(holder);
      if (!id || !RemoveFolderAt(parent, holderName, *id)) CloseFd(recordFd);
      return fail(error, holder);
    }
    // What the user makes is the user's where the disk tells owners: then the holder must be the
    // user's too, or it is another's put in its place. A disk that sets one owner for everything
    // gives it to the new item as to the holder, and cannot tell anything.
    const uid_t itemOwner = ReportedOwner(itemStat.st_uid);
    const uid_t holderOwner = ReportedOwner(made.st_uid);
    const bool ownersTold = itemOwner == ::geteuid();
    if (ownersTold ? holderOwner != ::geteuid() : holderOwner != itemOwner) {
      // Only the item made here goes, never what its name may lead to by now in another's folder.
      if (const auto mine = IdentityOfFd(item))
        UnlinkIfSame(holder, itemName, *mine, kind == ReservedName::Kind::Folder ? AT_REMOVEDIR : 0);
      CloseFd(item);
      return fail(EBUSY, holder);
    }
    if (const auto id = IdentityOfFd(holder); id && recordFd >= 0) {
      record.hasIdentity = true;
      record.holder = *id;
      record.ownersTold = ownersTold;
      // Not written again, the record that names the place still leads the sweep to it.
      RewriteRecord(recordFd, record);
    }
    ReservedName r;
    r.kind_ = kind;
    r.parent_ = parent;
    r.holder_ = holder;
    r.item_ = item;
    r.folderPath_ = folder;
    r.holderName_ = holderName;
    r.itemName_ = itemName;
    r.path_ = Join(Join(folder, holderName), itemName);
    r.recordFolder_ = recordFolder;
    r.record_ = recordFd;
    r.recordName_ = recordFd >= 0 ? recordName : std::string();
    return r;
  }
};

ReservedName ReservedName::Make(const std::string& folder, Kind kind, std::string_view suffix) {
  if (!ValidSuffix(suffix)) {
    ReservedName bad;
    bad.kind_ = kind;
    bad.error_ = EINVAL;
    return bad;
  }
  return ReservedNameMaker::Take(
      folder, kind,
      [](int i) { return i < 100 ? std::string(kMarker) + RandomPart(kRandomLength) : std::string(); },
      std::string(kItemName) + (kind == Kind::File ? std::string(suffix) : std::string()));
}

ReservedName ReservedName::MakeNamed(const std::string& folder, Kind kind, const std::vector<std::string>& names,
                                     const std::string& item) {
  return ReservedNameMaker::Take(
      folder, kind,
      [&](int i) { return i < static_cast<int>(names.size()) ? names[static_cast<std::size_t>(i)] : std::string(); },
      item.empty() ? std::string(kItemName) : item);
}

ReservedName::~ReservedName() { Remove(); }

ReservedName::ReservedName(ReservedName&& other) noexcept { *this = std::move(other); }

ReservedName& ReservedName::operator=(ReservedName&& other) noexcept {
  if (this != &other) {
    Remove();
    path_ = std::move(other.path_);
    folderPath_ = std::move(other.folderPath_);
    holderName_ = std::move(other.holderName_);
    itemName_ = std::move(other.itemName_);
    recordFolder_ = std::move(other.recordFolder_);
    recordName_ = std::move(other.recordName_);
    parent_ = std::exchange(other.parent_, -1);
    holder_ = std::exchange(other.holder_, -1);
    item_ = std::exchange(other.item_, -1);
    record_ = std::exchange(other.record_, -1);
    error_ = other.error_;
    kind_ = other.kind_;
    other.Close();
  }
  return *this;
}

std::string ReservedName::HolderPath() const { return holder_ < 0 ? std::string() : Join(folderPath_, holderName_); }

std::string ReservedName::HeldPath() const {
  if (holder_ < 0) return "";
  return "/proc/self/fd/" + std::to_string(holder_) + "/" + itemName_;
}

std::optional<ItemIdentity> ReservedName::Held() const {
  if (holder_ < 0) return std::nullopt;
  return IdentityAt(holder_, itemName_);
}

int ReservedName::RenameTo(const std::string& target, bool replace) {
  if (holder_ < 0) return EBADF;
  const std::string name = TargetName(target);
  if (name.empty()) return EINVAL;
  if (replace) {
    if (::renameat(holder_, itemName_.c_str(), parent_, name.c_str()) != 0) return errno;
  } else if (const int e = RenameNoReplace(holder_, itemName_.c_str(), parent_, name.c_str()); e != 0) {
    return e;
  }
  // The item is the user's now; the empty holder goes.
  CloseFd(item_);
  Remove();
  return 0;
}

int ReservedName::MoveOut(const std::string& child, const std::string& target) {
  if (holder_ < 0 || item_ < 0 || kind_ != Kind::Folder) return EBADF;
  const std::string name = TargetName(target);
  if (child.empty() || child.find('/') != std::string::npos || name.empty()) return EINVAL;
  return ::renameat(item_, child.c_str(), parent_, name.c_str()) == 0 ? 0 : errno;
}

int ReservedName::SwapWith(const std::string& target) {
  if (holder_ < 0) return EBADF;
  const std::string name = TargetName(target);
  if (name.empty() || g_noSwap.load()) return EINVAL;
  if (::renameat2(holder_, itemName_.c_str(), parent_, name.c_str(), RENAME_EXCHANGE) != 0) return errno;
  CloseFd(item_);
  return 0;
}

int ReservedName::TakeIn(const std::string& target) {
  if (holder_ < 0) return EBADF;
  const std::string name = TargetName(target);
  if (name.empty()) return EINVAL;
  CloseFd(item_);
  ::unlinkat(holder_, itemName_.c_str(), kind_ == Kind::Folder ? AT_REMOVEDIR : 0);
  return RenameNoReplace(parent_, name.c_str(), holder_, itemName_.c_str());
}

void ReservedName::Forget() { DropRecord(recordFolder_, recordName_, record_); }

void ReservedName::Close() {
  CloseFd(item_);
  CloseFd(holder_);
  CloseFd(parent_);
  CloseFd(record_);
  path_.clear();
  folderPath_.clear();
  holderName_.clear();
  itemName_.clear();
  recordFolder_.clear();
  recordName_.clear();
}

void ReservedName::Release() {
  if (holder_ >= 0) {
    ::fchmod(holder_, 0777 & ~UserFileMask());
    Forget();
  }
  Close();
}

void ReservedName::Remove() {
  if (holder_ < 0) {
    Close();
    return;
  }
  CloseFd(item_);
  bool whole = EmptyFolder(holder_);
  if (whole) {
    // Only from its own place: moved by someone else, it stays where it was put, empty.
    const auto here = IdentityAt(parent_, holderName_);
    const auto mine = IdentityOfFd(holder_);
    if (here && mine && *here == *mine) whole = ::unlinkat(parent_, holderName_.c_str(), AT_REMOVEDIR) == 0;
  }
  // What could not be removed whole keeps its record, for a sweep to try again.
  if (whole) Forget();
  Close();
}

namespace {

enum class SweepOutcome { Removed, Gone, Kept };

// Whether the folder `found`, at the name `r` gives in the folder open at `parent`, is the
// holder the record's run made.
bool IsRecordedHolder(const Record& r, int parent, const Found& found) {
  if (!S_ISDIR(found.mode)) return false;
  const DiskFacts disk = FactsOf(parent);
  // Where the disk tells owners, the run's holder was this user's.
  if ((r.ownersTold || disk.ownersTold) && ReportedOwner(found.uid) != ::geteuid()) return false;
  // Where the disk keeps an item's number, it is the very item the run made.
  if (r.hasIdentity && r.stableIdentity && disk.stableIdentity) return found.id == r.holder;
  // Else, an item of that name made after the record (which its run wrote before it made the
  // holder), that holds nothing but the run's item.
  const bool after = found.madeSeconds + kTimeSlackSeconds > r.madeAfter.seconds ||
                     (found.madeSeconds + kTimeSlackSeconds == r.madeAfter.seconds &&
                      found.madeNanoseconds >= r.madeAfter.nanoseconds);
  if (!after || r.item.empty()) return false;
  const int fd = OpenChildFolder(parent, r.name);
  if (fd < 0) return false;
  const auto opened = IdentityOfFd(fd);
  const auto names = ListNames(fd);
  ::close(fd);
  return opened && *opened == found.id && names &&
         (names->empty() || (names->size() == 1 && names->front() == r.item));
}

SweepOutcome RemoveRecorded(const Record& r) {
  const int parent = ::open(r.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parent < 0) return errno == ENOENT || errno == ENOTDIR ? SweepOutcome::Gone : SweepOutcome::Kept;
  SweepOutcome outcome = SweepOutcome::Gone;
  const auto there = StatAt(parent, r.name.c_str(), 0);
  // Only the very holder the run made: whatever else bears its name now is left alone.
  if (there && IsRecordedHolder(r, parent, *there)) {
    outcome = RemoveFolderAt(parent, r.name, there->id) ? SweepOutcome::Removed : SweepOutcome::Kept;
    if (outcome == SweepOutcome::Kept) {
      const auto now = IdentityAt(parent, r.name);
      if (!now || !(*now == there->id)) outcome = SweepOutcome::Gone;
    }
  }
  ::close(parent);
  return outcome;
}

}  // namespace

int SweepLeftovers() {
  const int folder = OpenRecordFolder(RecordFolderPath(), false);
  if (folder < 0) return 0;
  int removed = 0;
  const auto names = ListNames(folder);
  for (const std::string& name : names ? *names : std::vector<std::string>()) {
    if (!name.starts_with(kRecordPrefix)) continue;
    const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {}, now {};
    // A live run holds its lock; a killed one held it until it died. A record that its run let
    // go while this sweep opened it is no longer at its name.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || LockRecord(fd) != 0 ||
        ::fstatat(folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 || now.st_ino != st.st_ino ||
        now.st_dev != st.st_dev) {
      ::close(fd);
      continue;
    }
    if (name.ends_with(kUnfinished)) {
      // Its run died before the record was whole: no item was handed on under it.
      ::unlinkat(folder, name.c_str(), 0);
    } else if (const auto record = ReadRecord(fd)) {
      const SweepOutcome outcome = RemoveRecorded(*record);
      if (outcome == SweepOutcome::Removed) ++removed;
      if (outcome != SweepOutcome::Kept) ::unlinkat(folder, name.c_str(), 0);
    }
    ::close(fd);
  }
  ::close(folder);
  return removed;
}

bool RemoveTree(const std::string& path) {
  const auto [folder, name] = SplitPath(path);
  if (name.empty()) return false;
  const int parent = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parent < 0) return errno == ENOENT;
  struct stat st {};
  bool gone = true;
  if (::fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    gone = errno == ENOENT;
  } else if (!S_ISDIR(st.st_mode)) {
    gone = ::unlinkat(parent, name.c_str(), 0) == 0 || errno == ENOENT;
  } else {
    gone = RemoveFolderAt(parent, name, std::nullopt);
  }
  ::close(parent);
  return gone;
}

void SimulateLockFailure(int error) { g_lockFailure.store(error); }

void SimulateNoSwap(bool refuse) { g_noSwap.store(refuse); }

void SimulateDiskOwner(long long owner) { g_diskOwner.store(owner); }

void SimulateAfterHolderMade(std::function<void(const std::string& folder, const std::string& name)> then) {
  std::lock_guard lock(g_afterHolderMutex);
  g_afterHolder = std::move(then);
}

}  // namespace fw
