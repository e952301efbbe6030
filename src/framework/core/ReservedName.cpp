#include "framework/core/ReservedName.h"

#include "framework/core/ItemRecords.h"
#include "framework/core/RegularFile.h"
#include "framework/core/Trees.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <functional>
#include <mutex>
#include <utility>

namespace fw {

using namespace items;

namespace {

std::atomic<bool> g_noSwap{false};
std::atomic<int> g_madeThenFailed{0};
std::mutex g_afterHolderMutex;
std::function<void(const std::string&, const std::string&)> g_afterHolder;
std::function<void(const std::string&, const std::string&)> g_atStep;

void AtStep(const std::string& step, const std::string& holder) {
  std::function<void(const std::string&, const std::string&)> then;
  {
    std::lock_guard lock(g_afterHolderMutex);
    then = g_atStep;
  }
  if (then) then(step, holder);
}

void AfterHolderMade(const std::string& folder, const std::string& name) {
  std::function<void(const std::string&, const std::string&)> then;
  {
    std::lock_guard lock(g_afterHolderMutex);
    then = g_afterHolder;
  }
  if (then) then(folder, name);
}

// The path of the folder open at `fd` as the system now names it; `fallback` when it cannot tell.
std::string FolderPathOf(int fd, const std::string& fallback) {
  if (const auto path = DescriptorPath(fd); path && !path->ends_with(" (deleted)")) return *path;
  if (!fallback.empty() && fallback.front() == '/') return fallback;
  char cwd[PATH_MAX];
  return ::getcwd(cwd, sizeof cwd) ? Join(cwd, fallback) : fallback;
}

// Whether a folder that could not be made, the system having said `error`, is surely not there:
// the disk refused it before making anything. Any other failure (an input/output error, a share
// that stopped answering) leaves it unknown.
bool NothingMade(int error) {
  switch (error) {
    case EEXIST:
    case EACCES:
    case EPERM:
    case EROFS:
    case ENOSPC:
    case EDQUOT:
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case EMLINK:
    case ELOOP:
    case EINVAL:
    case EBADF:
      return true;
    default:
      return false;
  }
}

// The last part of a target path, "" when it names no entry of its own.
std::string TargetName(const std::string& path) { return SplitPath(path).second; }

}  // namespace

std::optional<ItemIdentity> ItemIdentity::At(const std::string& path) { return IdentityAt(AT_FDCWD, path); }

std::vector<std::string> VisibleWorkNames(std::string_view base, std::string_view label) {
  return WorkNamesFor(base, label);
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
    record.itemIsFolder = kind == ReservedName::Kind::Folder;
    record.ownersTold = facts.ownersTold;
    record.stableIdentity = facts.stableIdentity;
    record.disk = SignatureOf(parent);
    std::string recordName;
    int recordFd = -1;
    // A record that names nothing of the program's may not stay.
    auto dropRecord = [&] {
      DropRecord(recordFolder, recordName, recordFd);
      recordName.clear();
    };
    // What the attempt made and could not use is gone by then, or is not the program's: the
    // record still held goes. One let go before (CloseRecord) stays for the next sweep.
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
      int madeNot = ::mkdirat(parent, holderName.c_str(), 0700);
      if (const int simulated = g_madeThenFailed.load(); madeNot == 0 && simulated != 0) {
        errno = simulated;
        madeNot = -1;
      }
      if (madeNot != 0) {
        const int error = errno;
        // A disk that failed otherwise (a share whose server died with the request on its way)
        // may have made it all the same: the record, let go, leads the next sweep to it.
        if (!NothingMade(error)) CloseRecord(recordFd);
        if (error != EEXIST) return fail(error, holder);
        // That name is another's: the record may not lead to it.
        dropRecord();
        continue;
      }
      AfterHolderMade(folder, holderName);
      holder = ::openat(parent, holderName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      // Unopened, the folder made stays recorded: the record, let go, leads the next sweep to it.
      if (holder < 0) {
        const int error = errno;
        CloseRecord(recordFd);
        return fail(error, holder);
      }
      break;
    }
    // Anyone who may rename entries here may have put another folder in its place at once: only
    // an empty folder is taken, and nothing is tried again.
    const auto made = EntryAt(holder, "", facts.stableIdentity);
    const auto names = ListNames(holder);
    if (!made || made->type != Entry::Type::Folder || !names || !names->empty()) {
      // What cannot be read (a disk that no longer answers) may be the folder made here: its
      // record, let go, stays for the next sweep. Another's folder put in its place goes
      // without it.
      if (!made || !names) CloseRecord(recordFd);
      return fail(EBUSY, holder);
    }
    // Private whatever the umask left of it; a mode it has already is not set again (on a share
    // each change is a round trip).
    if (made->permissions != 0700) ::fchmod(holder, 0700);
    // Earlier versions of the program told a live run's items by a lock on them: their sweeps,
    // in an instance that still runs one, leave this holder alone too.
    ::flock(holder, LOCK_EX | LOCK_NB);
    int item = -1;
    if (kind == ReservedName::Kind::File) {
      item = ::openat(holder, itemName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    } else if (::mkdirat(holder, itemName.c_str(), 0777) == 0) {
      item = ::openat(holder, itemName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    const auto itemMade = item >= 0 ? EntryAt(item, "", facts.stableIdentity) : std::nullopt;
    if (!itemMade) {
      const int error = errno;
      CloseFd(item);
      // What could not be removed keeps its record, let go, for the next sweep.
      if (!RemoveFolderAt(parent, holderName, made->id)) CloseRecord(recordFd);
      return fail(error, holder);
    }
    // What the user makes is the user's where the disk tells owners: then the holder must be the
    // user's too, or it is another's put in its place. A disk that sets one owner for everything
    // gives it to the new item as to the holder, and cannot tell anything.
    const uid_t itemOwner = ReportedOwner(itemMade->owner);
    const uid_t holderOwner = ReportedOwner(made->owner);
    const bool ownersTold = itemOwner == ::geteuid();
    if (ownersTold ? holderOwner != ::geteuid() : holderOwner != itemOwner) {
      // Only the item made here goes, never what its name may lead to by now in another's folder.
      UnlinkIfSame(holder, itemName, itemMade->id, kind == ReservedName::Kind::Folder ? AT_REMOVEDIR : 0);
      CloseFd(item);
      return fail(EBUSY, holder);
    }
    record.hasIdentity = true;
    record.holder = made->id;
    record.itemId = itemMade->id;
    record.ownersTold = ownersTold;
    // Not written again, the record that names the place still leads the sweep to it.
    RewriteRecord(recordFd, record);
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
    r.written_ = std::make_unique<Record>(std::move(record));
    KeepAlive(recordFd);
    return r;
  }
};

ReservedName ReservedName::Make(const std::string& folder, Kind kind, std::string_view suffix) {
  const std::string itemName = std::string(kItemName) + (kind == Kind::File ? std::string(suffix) : std::string());
  if (!OwnItemName(std::string(kItemName) + std::string(suffix))) {
    ReservedName bad;
    bad.kind_ = kind;
    bad.error_ = EINVAL;
    return bad;
  }
  return ReservedNameMaker::Take(
      folder, kind,
      [](int i) { return i < 100 ? NewHiddenName() : std::string(); }, itemName);
}

ReservedName ReservedName::MakeNamed(const std::string& folder, Kind kind, const std::vector<std::string>& names,
                                     const std::string& item) {
  const std::string itemName = item.empty() ? std::string(kItemName) : item;
  bool own = OwnItemName(itemName);
  for (const std::string& name : names) own = own && OwnHolderName(name) && !IsHiddenName(name);
  if (!own) {
    ReservedName bad;
    bad.kind_ = kind;
    bad.error_ = EINVAL;
    return bad;
  }
  return ReservedNameMaker::Take(
      folder, kind,
      [&](int i) { return i < static_cast<int>(names.size()) ? names[static_cast<std::size_t>(i)] : std::string(); },
      itemName);
}

ReservedName::ReservedName() = default;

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
    written_ = std::move(other.written_);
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

bool ReservedName::KnownByItsTimes() const {
  return !written_ || !(written_->stableIdentity && Lasting(written_->holder));
}

void ReservedName::MarkChange() {
  if (KnownByItsTimes()) TouchRecord(record_);
}

int ReservedName::RenameTo(const std::string& target, bool replace, const std::function<void(int item)>& inPlace) {
  if (holder_ < 0) return EBADF;
  const std::string name = TargetName(target);
  if (name.empty()) return EINVAL;
  MarkChange();
  if (replace) {
    if (::renameat(holder_, itemName_.c_str(), parent_, name.c_str()) != 0) return errno;
  } else if (const int e = RenameNoReplace(holder_, itemName_.c_str(), parent_, name.c_str()); e != 0) {
    return e;
  }
  if (inPlace && item_ >= 0) inPlace(item_);
  AtStep("sorti", holderName_);
  // The item is the user's now; the empty holder goes.
  CloseFd(item_);
  RemoveHolder(true);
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
  // What comes into the holder is the user's, agreed to be lost: a sweep after a kill may remove
  // it only as that very item, which this disk must be able to prove, and the record must say so.
  if (record_ >= 0) {
    const auto there = EntryAt(parent_, name, true);
    if (!there) return errno;
    if (KnownByItsTimes() || !Lasting(there->id)) return EOPNOTSUPP;
    written_->swapIn = there->id;
    if (!RewriteRecord(record_, *written_)) return EOPNOTSUPP;
  }
  if (::renameat2(holder_, itemName_.c_str(), parent_, name.c_str(), RENAME_EXCHANGE) != 0) return errno;
  CloseFd(item_);
  AtStep("échangé", holderName_);
  return 0;
}

int ReservedName::TakeIn(const std::string& target, const ReservedName* replacement) {
  if (holder_ < 0) return EBADF;
  const std::string name = TargetName(target);
  if (name.empty()) return EINVAL;
  if (replacement && written_ && record_ >= 0) {
    // The way back, written before the first step: the next sweep puts it back should the run
    // be killed before the replacement stands in its place.
    written_->place = name;
    written_->partner = replacement->record_ >= 0 ? replacement->recordName_ : std::string();
    if (!RewriteRecord(record_, *written_)) return EIO;
  } else {
    MarkChange();
  }
  CloseFd(item_);
  ::unlinkat(holder_, itemName_.c_str(), kind_ == Kind::Folder ? AT_REMOVEDIR : 0);
  AtStep("à moitié pris", holderName_);
  const int e = RenameNoReplace(parent_, name.c_str(), holder_, itemName_.c_str());
  if (e == 0) AtStep("pris", holderName_);
  return e;
}

void ReservedName::Forget() { DropRecord(recordFolder_, recordName_, record_); }

void ReservedName::Close() {
  CloseFd(item_);
  CloseFd(holder_);
  CloseFd(parent_);
  CloseRecord(record_);
  path_.clear();
  folderPath_.clear();
  holderName_.clear();
  itemName_.clear();
  recordFolder_.clear();
  recordName_.clear();
  written_.reset();
}

void ReservedName::Release() {
  if (holder_ >= 0) {
    // The record goes first: a run killed in between leaves the user's folder as it was.
    Forget();
    ::fchmod(holder_, 0777 & ~UserFileMask());
  }
  Close();
}

void ReservedName::Remove() { RemoveHolder(false); }

void ReservedName::RemoveHolder(bool emptied) {
  if (holder_ < 0) {
    Close();
    return;
  }
  CloseFd(item_);
  MarkChange();
  AtStep("retrait", holderName_);
  // Only from its own place: moved by someone else, it stays where it was put, empty.
  const auto removeFromItsPlace = [&] {
    const auto here = IdentityAt(parent_, holderName_);
    const auto mine = IdentityAt(holder_, "");
    return here && mine && *here == *mine && ::unlinkat(parent_, holderName_.c_str(), AT_REMOVEDIR) == 0;
  };
  // Once its item has moved out, the holder is empty as a rule: removed at once, it is not read
  // (on a share, reading a folder costs several round trips). One that is not empty stays, and
  // is emptied as any other.
  bool whole = false;
  if (emptied) {
    AtStep("vidé", holderName_);
    whole = removeFromItsPlace();
  }
  if (!whole && EmptyFolder(holder_)) {
    if (!emptied) AtStep("vidé", holderName_);
    whole = removeFromItsPlace();
  }
  // What could not be removed whole keeps its record, for a sweep to try again.
  if (whole) Forget();
  Close();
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

void SimulateMadeThenFailed(int error) { g_madeThenFailed.store(error); }

void SimulateDiskOwner(long long owner) { g_diskOwner.store(owner); }

void SimulateAfterHolderMade(std::function<void(const std::string& folder, const std::string& name)> then) {
  std::lock_guard lock(g_afterHolderMutex);
  g_afterHolder = std::move(then);
}

void SimulateAtStep(std::function<void(const std::string& step, const std::string& holder)> then) {
  std::lock_guard lock(g_afterHolderMutex);
  g_atStep = std::move(then);
}

}  // namespace fw
