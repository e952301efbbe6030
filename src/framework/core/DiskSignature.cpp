#include "framework/core/DiskSignature.h"

#include "framework/core/RegularFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace fw::items {

namespace {

// The mount table's fields escape spaces, tabs, newlines and backslashes as \ooo.
std::string Unescaped(std::string_view field) {
  const auto octal = [](char c) { return c >= '0' && c <= '7'; };
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() && octal(field[i + 1]) && octal(field[i + 2]) && octal(field[i + 3])) {
      out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

std::mutex g_uuidFolderMutex;
std::string g_uuidFolder;

std::string UuidFolder() {
  std::lock_guard lock(g_uuidFolderMutex);
  return g_uuidFolder.empty() ? std::string("/dev/disk/by-uuid") : g_uuidFolder;
}

// The name under which the system lists the volume of the block device `device` by its UUID.
std::string UuidOf(dev_t device) {
  const std::string folder = UuidFolder();
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return {};
  std::string uuid;
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    if (::fstatat(::dirfd(dir), name.c_str(), &st, 0) == 0 && S_ISBLK(st.st_mode) && st.st_rdev == device) {
      uuid = name;
      break;
    }
  }
  ::closedir(dir);
  return uuid;
}

// What the mount table says of mount `id`, and what the system tells of its block device (all
// of a signature but the file system's own type and id).
std::optional<DiskSignature> ReadMount(int id) {
  const auto table = ReadRegularFile("/proc/self/mountinfo", 16 << 20);
  if (!table) return std::nullopt;
  std::size_t start = 0;
  while (start < table->size()) {
    std::size_t end = table->find('\n', start);
    if (end == std::string::npos) end = table->size();
    const std::string_view line(table->data() + start, end - start);
    start = end + 1;
    std::vector<std::string_view> fields;
    for (std::size_t at = 0; at < line.size();) {
      const std::size_t space = line.find(' ', at);
      const std::size_t stop = space == std::string_view::npos ? line.size() : space;
      fields.push_back(line.substr(at, stop - at));
      at = stop + 1;
    }
    if (fields.size() < 10 || fields[0] != std::to_string(id)) continue;
    std::size_t dash = 6;
    while (dash < fields.size() && fields[dash] != "-") ++dash;
    if (dash + 2 >= fields.size()) return std::nullopt;
    DiskSignature m;
    m.known = true;
    m.root = Unescaped(fields[3]);
    m.mountType = Unescaped(fields[dash + 1]);
    m.source = Unescaped(fields[dash + 2]);
    // The block device the file system lies on: its source where that is one (btrfs shows
    // another number), else the number the mount table gives (a FUSE disk on a device, too).
    // Only the system's devices are looked at: a source elsewhere may lie on a disk that does
    // not answer.
    unsigned major = 0, minor = 0;
    dev_t device = 0;
    struct stat st {};
    if (m.source.starts_with("/dev/") && ::stat(m.source.c_str(), &st) == 0 && S_ISBLK(st.st_mode))
      device = st.st_rdev;
    else if (std::sscanf(std::string(fields[2]).c_str(), "%u:%u", &major, &minor) == 2 && major != 0)
      device = makedev(major, minor);
    if (device != 0) {
      m.uuid = UuidOf(device);
      const std::string loop = "/sys/dev/block/" + std::to_string(::major(device)) + ":" +
                               std::to_string(::minor(device)) + "/loop/backing_file";
      if (auto image = ReadRegularFile(loop, 8192)) {
        while (!image->empty() && image->back() == '\n') image->pop_back();
        m.backing = *image;
      }
    }
    return m;
  }
  return std::nullopt;
}

// What is known of each mount, by its number in the mount table, while that table stays as it
// was: a number is given again only to a mount made after another went, which the table's
// change tells (a folder held open keeps its mount, and its number, alive meanwhile).
class MountCache {
 public:
  std::optional<DiskSignature> Find(int id, int fd) {
    std::lock_guard lock(mutex_);
    if (watch_ < 0) watch_ = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    if (watch_ >= 0) {
      pollfd p{watch_, POLLPRI, 0};
      if (::poll(&p, 1, 0) != 0) mounts_.clear();
    } else {
      mounts_.clear();
    }
    if (const auto it = mounts_.find(id); it != mounts_.end()) return it->second;
    auto m = ReadMount(id);
    if (!m) return std::nullopt;
    struct statfs sf {};
    if (::fstatfs(fd, &sf) != 0) return std::nullopt;
    m->type = static_cast<long long>(sf.f_type);
    m->fsid = Fsid(sf);
    if (mounts_.size() > 256) mounts_.clear();
    mounts_[id] = *m;
    return m;
  }

  void Clear() {
    std::lock_guard lock(mutex_);
    mounts_.clear();
  }

  static std::string Fsid(const struct statfs& sf) {
    int words[2] = {};
    static_assert(sizeof words == sizeof sf.f_fsid);
    std::memcpy(words, &sf.f_fsid, sizeof words);
    if (words[0] == 0 && words[1] == 0) return {};
    char text[24];
    std::snprintf(text, sizeof text, "%08x%08x", static_cast<unsigned>(words[0]), static_cast<unsigned>(words[1]));
    return text;
  }

 private:
  std::mutex mutex_;
  int watch_ = -1;
  std::map<int, DiskSignature> mounts_;
};

// Never destroyed: items are made until the process ends.
MountCache& Mounts() {
  static MountCache* cache = new MountCache;
  return *cache;
}

}  // namespace

DiskSignature SignatureOf(int fd) {
  DiskSignature s;
  struct statx sx {};
  // Only the mount's number: a network disk is not asked anything for it.
  if (::statx(fd, "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, STATX_MNT_ID, &sx) == 0 && (sx.stx_mask & STATX_MNT_ID)) {
    if (auto m = Mounts().Find(static_cast<int>(sx.stx_mnt_id), fd)) return std::move(*m);
  }
  // No mount table to read: the file system's type and id alone.
  struct statfs sf {};
  if (::fstatfs(fd, &sf) != 0) return s;
  s.known = true;
  s.type = static_cast<long long>(sf.f_type);
  s.fsid = MountCache::Fsid(sf);
  return s;
}

bool SameDisk(const DiskSignature& then, const DiskSignature& now) {
  if (!then.known || !now.known) return true;
  const auto differ = [](const std::string& a, const std::string& b) { return !a.empty() && !b.empty() && a != b; };
  // Another folder of a disk mounted in its place (a bind mount) is not the folder it was.
  if (differ(then.root, now.root)) return false;
  // The volume's UUID, or the image a loop device serves, names the disk whatever reads it: the
  // device it comes back on, and the driver, may be others.
  if (!then.uuid.empty() && !now.uuid.empty()) return then.uuid == now.uuid;
  if (!then.backing.empty() && !now.backing.empty()) return then.backing == now.backing;
  return then.type == now.type && !differ(then.mountType, now.mountType) && !differ(then.source, now.source) &&
         !differ(then.fsid, now.fsid);
}

bool HeldInMemory(const DiskSignature& disk) {
  constexpr long long kTmpfs = 0x01021994, kRamfs = 0x858458f6;
  return disk.known && (disk.type == kTmpfs || disk.type == kRamfs);
}

void SimulateUuidFolder(const std::string& folder) {
  {
    std::lock_guard lock(g_uuidFolderMutex);
    g_uuidFolder = folder;
  }
  Mounts().Clear();
}

}  // namespace fw::items
