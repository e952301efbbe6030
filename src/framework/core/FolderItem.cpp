/*
 * Represents a path as a normalised absolute string and asks the system about it on every call;
 * nothing about the item itself is cached. Child listings come from listFolder, which sorts names
 * byte-wise and keeps them in a small shared cache keyed by path, so a loop of Count() then
 * Item(i) stays cheap and sees a stable order. Failing operations record the system's error number
 * in lastError_ and return false or an empty optional. Copies are written under a reserved name in
 * the target's folder, and Volumes merges Qt's volume list with the byte-exact mount table.
 */
#include "framework/core/FolderItem.h"

#include "framework/core/RegularFile.h"
#include "framework/core/ReservedName.h"

#include <QDesktopServices>
#include <QFile>
#include <QMimeDatabase>
#include <QStorageInfo>
#include <QUrl>

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <mntent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>
#include <vector>

namespace fw {

namespace fs = std::filesystem;

namespace {

std::string normalise(std::string_view path) {
  if (path.empty()) return {};
  fs::path p{std::string(path)};
  if (p.is_relative()) {
    std::error_code ec;
    const fs::path cwd = fs::current_path(ec);
    // When the working folder cannot be read, a relative path is taken from the root instead.
    p = (ec ? fs::path("/") : cwd) / p;
  }
  // lexically_normal resolves "." and ".." without touching the disk, so with cwd /home, "a/../b/"
  // becomes "/home/b/", and the loop below trims it to "/home/b".
  std::string s = p.lexically_normal().string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

double toSeconds(const struct statx_timestamp& t) {
  // For example, tv_sec 10 with tv_nsec 500000000 gives 10.5.
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Folder listings, kept while the folder is unchanged. Loops that ask for Count() and then
// Item(i) one index at a time would otherwise read and sort the folder once per index. A
// listing is trusted only when the folder's change time lies clearly before the moment it was
// read: the file system's clock is coarse, so a change made within the same tick as the
// listing could leave the time stamp as it was.
struct Listing {
  // Device and inode tell whether the path still names the same folder. Both times must match
  // exactly before a cached listing is reused.
  dev_t dev = 0;
  ino_t ino = 0;
  struct timespec mtime {};
  struct timespec ctime {};
  std::vector<std::string> names;
};

std::mutex listingMutex;
std::map<std::string, Listing> listings;

bool sameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

std::vector<std::string> listFolder(const std::string& path) {
  struct stat st {};
  // stat follows links, so a link to a folder is listed; anything that is not a folder gives no
  // names.
  if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
  {
    std::lock_guard lock(listingMutex);
    const auto it = listings.find(path);
    if (it != listings.end() && it->second.dev == st.st_dev && it->second.ino == st.st_ino &&
        sameTime(it->second.mtime, st.st_mtim) && sameTime(it->second.ctime, st.st_ctim))
      return it->second.names;
  }
  struct timespec before {};
  // Taken before reading, so that a change made during the read falls after this moment.
  clock_gettime(CLOCK_REALTIME, &before);
  std::vector<std::string> names;
  if (DIR* d = ::opendir(path.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      const std::string_view n = e->d_name;
      if (n != "." && n != "..") names.emplace_back(n);
    }
    ::closedir(d);
  }
  // Byte order keeps the 1-based indexes of Item stable between calls.
  std::sort(names.begin(), names.end());
  // Cached only when both times are at least 2 s older than the read: a folder changed at second
  // 100 and read at 101 is not cached.
  if (st.st_mtim.tv_sec + 2 <= before.tv_sec && st.st_ctim.tv_sec + 2 <= before.tv_sec) {
    std::lock_guard lock(listingMutex);
    // The whole cache is dropped once it passes 32 folders, not one entry at a time.
    if (listings.size() > 32) listings.clear();
    listings[path] = Listing{st.st_dev, st.st_ino, st.st_mtim, st.st_ctim, names};
  }
  return names;
}


// Copies the bytes of the file at `source` into the file open at `out` and gives it `mode`: 0,
// or the system's error number.
int CopyContent(const std::string& source, int out, mode_t mode) {
  // The mode is set only after the bytes are copied in full.
  if (const int e = CopyFileContent(source, out); e != 0) return e;
  return SetFileMode(out, mode);
}

}  // namespace

FolderItem::FolderItem(std::string_view path) : path_(normalise(path)) {}

std::string FolderItem::Name() const {
  if (path_.empty()) return {};
  if (path_ == "/") return "/";
  return path_.substr(path_.rfind('/') + 1);
}

std::optional<FolderItem> FolderItem::Parent() const {
  if (path_.empty() || path_ == "/") return std::nullopt;
  const std::size_t slash = path_.rfind('/');
  // A path like "/a" has its slash at 0, so its parent is the root.
  return FolderItem(slash == 0 ? std::string("/") : path_.substr(0, slash));
}

FolderItem FolderItem::Child(std::string_view name) const {
  // An empty item passes the name on unchanged, and the constructor then resolves it against the
  // working folder.
  if (path_.empty()) return FolderItem(name);
  return FolderItem(path_ + "/" + std::string(name));
}

std::vector<std::string> FolderItem::ChildNames() const {
  if (path_.empty()) return {};
  return listFolder(path_);
}

int FolderItem::Count() const { return static_cast<int>(ChildNames().size()); }

std::optional<FolderItem> FolderItem::TrueItem(int index) const {
  const std::vector<std::string> names = ChildNames();
  // Indexes are 1-based: index 1 is names[0].
  if (index < 1 || index > static_cast<int>(names.size())) return std::nullopt;
  return Child(names[static_cast<std::size_t>(index - 1)]);
}

std::optional<FolderItem> FolderItem::Item(int index) const {
  std::optional<FolderItem> item = TrueItem(index);
  if (!item || !item->IsAlias()) return item;
  std::error_code ec;
  // canonical follows the whole chain of links; a broken link gives no item.
  const fs::path target = fs::canonical(item->path_, ec);
  if (ec) return std::nullopt;
  return FolderItem(target.string());
}

bool FolderItem::Exists() const {
  struct stat st {};
  // lstat is used, so a link whose target is missing still exists, and a link to a folder is not a
  // Directory.
  return !path_.empty() && ::lstat(path_.c_str(), &st) == 0;
}

bool FolderItem::Directory() const {
  struct stat st {};
  return !path_.empty() && ::lstat(path_.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FolderItem::IsAlias() const {
  struct stat st {};
  return !path_.empty() && ::lstat(path_.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool FolderItem::IsReadable() const { return !path_.empty() && ::access(path_.c_str(), R_OK) == 0; }
bool FolderItem::IsWriteable() const { return !path_.empty() && ::access(path_.c_str(), W_OK) == 0; }

std::int64_t FolderItem::Length() const {
  struct stat st {};
  // stat follows links, and anything other than a regular file reports 0.
  if (path_.empty() || ::stat(path_.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  return static_cast<std::int64_t>(st.st_size);
}

std::string FolderItem::Type() const {
  if (path_.empty()) return {};
  static const QMimeDatabase db;
  // The name only serves to match the extension; the content is read from the file opened by
  // its own bytes, and only when it is a regular file.
  const QString name = QFile::decodeName(QByteArray::fromStdString(Name()));
  RegularFile regular;
  QFile file;
  if (OpenRegularQFile(file, regular, path_)) return db.mimeTypeForFileNameAndData(name, &file).name().toStdString();
  struct stat st {};
  if (::stat(path_.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return "inode/directory";
    if (S_ISFIFO(st.st_mode)) return "inode/fifo";
    if (S_ISCHR(st.st_mode)) return "inode/chardevice";
    if (S_ISBLK(st.st_mode)) return "inode/blockdevice";
    if (S_ISSOCK(st.st_mode)) return "inode/socket";
  }
  // Reached for paths that cannot be opened or examined, where only the extension decides.
  return db.mimeTypeForFile(name, QMimeDatabase::MatchExtension).name().toStdString();
}

std::optional<Date> FolderItem::CreationDate() const {
  struct statx sx {};
  if (path_.empty() || ::statx(AT_FDCWD, path_.c_str(), 0, STATX_BTIME | STATX_MTIME, &sx) != 0) {
    lastError_ = errno;
    return std::nullopt;
  }
  double seconds = toSeconds(sx.stx_mtime);
  // The earlier of the modification and birth times, with the birth time used only where the file
  // system reports it.
  if (sx.stx_mask & STATX_BTIME) seconds = std::min(seconds, toSeconds(sx.stx_btime));
  return Date::FromTotalSeconds(seconds);
}

std::optional<Date> FolderItem::ModificationDate() const {
  struct stat st {};
  if (path_.empty() || ::stat(path_.c_str(), &st) != 0) {
    lastError_ = errno;
    return std::nullopt;
  }
  return Date::FromTotalSeconds(SecondsOf(st.st_mtim));
}

bool FolderItem::SetModificationDate(const Date& date) const {
  lastError_ = path_.empty() ? ENOENT : SetModificationTime(AT_FDCWD, path_.c_str(), date.TotalSeconds());
  return lastError_ == 0;
}

bool FolderItem::SetCreationDate(const Date& date) const { return SetModificationDate(date); }

bool FolderItem::Delete() const {
  struct stat st {};
  if (path_.empty() || ::lstat(path_.c_str(), &st) != 0) {
    lastError_ = path_.empty() ? ENOENT : errno;
    return false;
  }
  // lstat means a link is removed itself, never its target; rmdir removes only empty folders.
  const int rc = S_ISDIR(st.st_mode) ? ::rmdir(path_.c_str()) : ::unlink(path_.c_str());
  lastError_ = rc == 0 ? 0 : errno;
  return rc == 0;
}

bool FolderItem::CreateAsFolder() const {
  // The mode 0777 is further reduced by the process umask.
  if (path_.empty() || ::mkdir(path_.c_str(), 0777) != 0) {
    lastError_ = path_.empty() ? ENOENT : errno;
    return false;
  }
  lastError_ = 0;
  return true;
}

bool FolderItem::CopyFileTo(const FolderItem& destination) const {
  struct stat st {};
  if (path_.empty() || destination.IsNull()) {
    lastError_ = ENOENT;
    return false;
  }
  if (::stat(path_.c_str(), &st) != 0) {
    lastError_ = errno;
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    lastError_ = EISDIR;
    return false;
  }
  struct stat dst {};
  // When the destination is an existing folder, the copy goes inside it under the source's name.
  const bool intoFolder = ::stat(destination.path_.c_str(), &dst) == 0 && S_ISDIR(dst.st_mode);
  const FolderItem target = intoFolder ? destination.Child(Name()) : destination;
  // Copying a file onto itself is refused.
  if (target.path_ == path_) {
    lastError_ = EINVAL;
    return false;
  }

  const std::optional<FolderItem> folder = target.Parent();
  // The copy is made under a reserved name in the target's own folder and only afterwards renamed
  // onto the target path.
  ReservedName temp = ReservedName::Make(folder ? folder->path_ : std::string("/"), ReservedName::Kind::File);
  if (!temp) {
    lastError_ = temp.ErrorCode();
    return false;
  }
  // Written through the descriptor held, never again by the temporary file's path.
  if (const int e = CopyContent(path_, temp.Descriptor(), st.st_mode & 07777); e != 0) {
    lastError_ = e;
    return false;
  }
  if (const int e = temp.RenameTo(target.path_); e != 0) {
    lastError_ = e;
    return false;
  }
  lastError_ = 0;
  return true;
}

bool FolderItem::Launch() const {
  if (!Exists()) {
    lastError_ = ENOENT;
    return false;
  }
  // The URL carries the path's bytes percent-encoded, so a name that is not UTF-8 survives.
  return QDesktopServices::openUrl(
      QUrl::fromEncoded("file://" + QByteArray::fromStdString(path_).toPercentEncoding("/"), QUrl::StrictMode));
}

std::optional<FolderItem> GetFolderItem(std::string_view path, bool followLinks) {
  if (path.empty()) return std::nullopt;
  FolderItem item(path);
  if (const std::optional<FolderItem> parent = item.Parent()) {
    struct stat st {};
    // The parent must be an existing folder, following links; the root has no parent and skips
    // this check.
    if (::stat(parent->NativePath().c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  }
  if (followLinks && item.Exists()) {
    std::error_code ec;
    const fs::path target = fs::canonical(item.NativePath(), ec);
    // When canonical fails, for example on a broken link, the item is returned unresolved.
    if (!ec) return FolderItem(target.string());
  }
  return item;
}

bool NameTooLong(const FolderItem& item) {
  const std::string& path = item.NativePath();
  if (path.size() >= PATH_MAX) return true;
  const std::optional<FolderItem> folder = item.Parent();
  // pathconf gives -1 when it cannot tell, and NAME_MAX is then the limit; with 255, a 256-byte
  // name is too long.
  long most = folder ? ::pathconf(folder->NativePath().c_str(), _PC_NAME_MAX) : -1;
  if (most <= 0) most = NAME_MAX;
  return item.Name().size() > static_cast<std::size_t>(most);
}

namespace {

// The mount points as the system names them, in bytes: Qt's own list gives them as text, which
// loses the bytes of a name that is not UTF-8.
std::vector<std::string> MountPoints() {
  std::vector<std::string> points;
  if (std::FILE* f = ::setmntent("/proc/self/mounts", "r")) {
    while (const mntent* m = ::getmntent(f)) points.emplace_back(m->mnt_dir);
    ::endmntent(f);
  }
  return points;
}

}  // namespace

std::vector<FolderItem> Volumes() {
  std::vector<std::string> roots;
  const std::vector<std::string> points = MountPoints();
  for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
    if (!v.isValid() || !v.isReady()) continue;
    std::string root = v.rootPath().toStdString();
    for (const std::string& point : points)
      if (QFile::decodeName(QByteArray::fromStdString(point)) == v.rootPath()) root = point;
    if (root != "/" && std::find(roots.begin(), roots.end(), root) == roots.end()) roots.push_back(root);
  }
  std::sort(roots.begin(), roots.end());
  // The root always comes first, then the other roots in byte order; for example "/", "/media/a",
  // "/mnt/b".
  std::vector<FolderItem> volumes{FolderItem("/")};
  for (const std::string& r : roots) volumes.emplace_back(r);
  return volumes;
}

int VolumeCount() { return static_cast<int>(Volumes().size()); }

// Indexes here start at 0, unlike Item's, and each call reads the mount list again.
std::optional<FolderItem> Volume(int index) {
  const std::vector<FolderItem> v = Volumes();
  if (index < 0 || index >= static_cast<int>(v.size())) return std::nullopt;
  return v[static_cast<std::size_t>(index)];
}

}  // namespace fw
