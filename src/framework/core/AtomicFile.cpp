#include "framework/core/AtomicFile.h"

#include "framework/core/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

namespace fw {

namespace {

mode_t DefaultFileMode() { return 0666 & ~static_cast<mode_t>(UserFileMask()); }

}  // namespace

AtomicFile::AtomicFile(const FolderItem& target) : target_(target) {
  const std::optional<FolderItem> folder = target.Parent();
  if (target.IsNull() || !folder) {
    error_ = ENOENT;
    return;
  }
  // A short name: the target's own may already be as long as a name can be.
  temp_ = ReservedName::Make(folder->NativePath(), ReservedName::Kind::File);
  if (!temp_) {
    error_ = temp_.ErrorCode();
    return;
  }
  fd_ = ::fcntl(temp_.Descriptor(), F_DUPFD_CLOEXEC, 0);
  if (fd_ < 0) {
    error_ = errno;
    temp_.Remove();
    return;
  }
  // As the disk told when the file was made: not asked again (a share would answer over the wire).
  struct statx sx {};
  if (::statx(fd_, "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, STATX_MODE, &sx) == 0 && (sx.stx_mask & STATX_MODE))
    madeMode_ = sx.stx_mode & 07777;
}

AtomicFile::~AtomicFile() {
  if (!committed_) Discard();
}

void AtomicFile::Discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  temp_.Remove();
}

bool AtomicFile::Fail(int error) {
  if (error_ == 0) error_ = error;
  Discard();
  return false;
}

bool AtomicFile::Write(const void* data, std::size_t size) {
  if (fd_ < 0 || error_ != 0) return false;
  if (const int e = WriteAll(fd_, data, size); e != 0) return Fail(e);
  return true;
}

bool AtomicFile::CopyFrom(const FolderItem& source) {
  if (fd_ < 0 || error_ != 0) return false;
  if (const int e = CopyFileContent(source.NativePath(), fd_); e != 0) return Fail(e);
  return true;
}

void AtomicFile::DateInPlace(const Date& date) { date_ = date; }

bool AtomicFile::Commit(bool replace) {
  if (fd_ < 0 || error_ != 0 || committed_) return false;
  mode_t mode = DefaultFileMode();
  struct stat st {};
  // Only where nothing bears the name, the new file's mode is the one to give.
  if (replace && ::lstat(target_.NativePath().c_str(), &st) == 0) {
    if (S_ISREG(st.st_mode))
      mode = st.st_mode & 07777;
    else if (!S_ISLNK(st.st_mode))
      return Fail(S_ISDIR(st.st_mode) ? EISDIR : EEXIST);
  }
  if (madeMode_ != static_cast<int>(mode))
    if (const int e = SetFileMode(fd_, mode); e != 0) return Fail(e);
  if (::fsync(fd_) != 0) return Fail(errno);
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) return Fail(errno);
  // Dated as soon as it is in place, through the descriptor the holder still keeps: no second
  // look-up of the name, which may lead elsewhere by then.
  std::function<void(int)> dating;
  if (date_) {
    dateError_ = EBADF;
    dating = [this](int item) { dateError_ = SetModificationTime(item, nullptr, date_->TotalSeconds()); };
  }
  if (const int e = temp_.RenameTo(target_.NativePath(), replace, dating); e != 0) {
    dateError_ = 0;
    return Fail(e);
  }
  committed_ = true;
  return true;
}

}  // namespace fw
