#include "framework/core/LeftoverSweep.h"

#include "framework/core/ReservedName.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <utility>

namespace fw::items {

Verdict Judge(const Record& r, const LeftoverFacts& f) {
  // A record acts only on names the program gives: whatever else it may name is not its own.
  if (!OwnHolderName(r.name) || (!r.item.empty() && !OwnItemName(r.item))) return Verdict::Drop;
  // And only on the disk it was written for: while its folder lies on another (a fixed mount
  // point with nothing mounted, another disk mounted there), or is missing because the disk it
  // lay on is away, it waits for that disk; unless that disk was held in memory, and is gone
  // for good with what it held.
  if (r.disk.known && !SameDisk(r.disk, f.diskNow)) return HeldInMemory(r.disk) ? Verdict::Drop : Verdict::Keep;
  // A folder removed from its disk leaves nothing to remove. What was moved aside is the user's:
  // its record waits for the folder all the same (an earlier record tells no disk, and the folder
  // may be on a key that is not there).
  if (!f.folderThere) return r.place.empty() ? Verdict::Drop : Verdict::Keep;
  if (!f.holder || f.holder->type != Entry::Type::Folder) return Verdict::Drop;
  if ((r.ownersTold || f.disk.ownersTold) && f.holder->owner != f.user) return Verdict::Drop;

  const bool lasting = r.hasIdentity && r.stableIdentity && f.disk.stableIdentity && Lasting(r.holder);
  // Nothing the run made is older than the run: it began when it wrote its record (a record of
  // the first version tells no time, and its holder's making stands for it).
  Stamp began = r.madeAfter;
  if (r.version == 1) {
    if (!lasting || !r.holder.hasBirth) return Verdict::Drop;
    began = Stamp{r.holder.birthSeconds, r.holder.birthNanoseconds};
  }
  const Stamp from = began.Plus(-kTimeSlackSeconds);
  // A record of this version is marked while its run lives: nothing the run made was changed
  // later than a few seconds after the last mark, since its tools die with it. (Earlier
  // versions' records tell no such time.)
  const bool marked = r.version >= 3;
  const Stamp until = f.recordWritten.Plus(marked ? kAliveSeconds + kTimeSlackSeconds : kTimeSlackSeconds);
  const auto duringTheRun = [&](const Stamp& oldest, const Stamp& newest) {
    return !(oldest < from) && !(marked && until < newest);
  };
  // Whether nothing in the run's item, whatever its age, was changed after the run died.
  const auto untouchedSince = [&](const Entry& item) {
    return !(until < item.Newest()) &&
           (item.type != Entry::Type::Folder ||
            (f.itemTree.whole && (!f.itemTree.newest || !(until < *f.itemTree.newest))));
  };
  // Whether the holder was changed after its run died, where the disk knows it by its times only.
  bool changedSince = false;
  if (lasting) {
    if (!ProvenSame(r.holder, f.holder->id)) return Verdict::Drop;
  } else {
    // Without an identity that lasts, the holder is known by the times it was made and last
    // changed by its run, while its record was written and marked. A folder renamed into its
    // place keeps older times, and one made or changed since shows later ones.
    if (f.holder->Oldest() < from) return Verdict::Drop;
    changedSince = until < f.holder->Newest();
  }

  // What the run moved aside goes back to its place while that is empty, whatever else its
  // holder holds by now: that stays, and so does the holder then. Any other holder made at its
  // name since, or changed since, is the user's from then on.
  const bool putBack = !r.place.empty() && !f.placeTaken;
  if (changedSince && !putBack) return Verdict::Drop;
  if (!f.inside) return Verdict::Keep;
  if (putBack)
    for (const auto& entry : *f.inside)
      if (entry.name == r.item) return Verdict::PutBack;
  if (changedSince) return Verdict::Drop;
  if (f.inside->empty()) return Verdict::Remove;
  // Anything beside the run's item is not the run's: the holder is the user's from now on.
  if (f.inside->size() != 1) return Verdict::Drop;
  const auto& [name, item] = f.inside->front();
  if (r.item.empty() ? !OwnItemName(name) : name != r.item) return Verdict::Drop;

  // The run's own item: of the kind it made, the very one where the disk can prove it, and
  // nothing in it older than the run or changed after it.
  const bool kindMade = r.version < 3 ? item.type != Entry::Type::Other
                                      : item.type == (r.itemIsFolder ? Entry::Type::Folder : Entry::Type::File);
  const bool provable = lasting && r.version >= 3 && Lasting(r.itemId);
  const bool sameItem = !provable || ProvenSame(r.itemId, item.id);
  const bool treeMade = item.type != Entry::Type::Folder ||
                        (f.itemTree.whole && !f.itemTree.other &&
                         (!f.itemTree.oldest || duringTheRun(*f.itemTree.oldest, *f.itemTree.newest)));
  const bool runsOwn = kindMade && sameItem && duringTheRun(item.Oldest(), item.Newest()) && treeMade;

  if (!r.place.empty()) {
    // Its own empty item: nothing was moved aside yet.
    if (runsOwn && item.type == Entry::Type::Folder && !f.itemTree.oldest) return Verdict::Remove;
    // What it moved aside goes once the new item stands in its place (its holder left empty, or
    // gone with its record); else it waits.
    return f.partner == LeftoverFacts::Partner::Holds ? Verdict::Keep : Verdict::Remove;
  }
  // The user's item the run swapped into its holder, agreed to be lost as it was then, as the
  // disk proves it: it is judged by what it holds now, like any leftover. Its contents are older
  // than the run, as expected of it; anything in it changed after the run died is the user's,
  // and keeps it whole.
  if (r.swapIn && lasting && ProvenSame(*r.swapIn, item.id))
    return untouchedSince(item) ? Verdict::Remove : Verdict::Drop;
  return runsOwn ? Verdict::Remove : Verdict::Drop;
}

namespace {

// A record of a run that is over: locked by this sweep, which holds it while it works.
struct DeadRecord {
  std::string fileName;
  int fd = -1;
  Record record;
};

std::optional<Stamp> WrittenAt(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::nullopt;
  return Stamp{st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
}

// Where the new item that a record's aside makes way for stands.
LeftoverFacts::Partner PartnerState(int recordFolder, const std::string& partner) {
  if (partner.empty()) return LeftoverFacts::Partner::None;
  const int fd = ::openat(recordFolder, partner.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? LeftoverFacts::Partner::None : LeftoverFacts::Partner::Holds;
  const auto record = ReadRecord(fd);
  ::close(fd);
  if (!record) return LeftoverFacts::Partner::Holds;
  const int parent = ::open(record->folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parent < 0) return LeftoverFacts::Partner::Holds;
  LeftoverFacts::Partner state = LeftoverFacts::Partner::Holds;
  const auto holder = EntryAt(parent, record->name);
  if (!holder && errno == ENOENT) {
    state = LeftoverFacts::Partner::Left;
  } else if (holder && holder->type == Entry::Type::Folder) {
    const int h = OpenChildFolder(parent, record->name);
    const auto names = h >= 0 ? ListNames(h) : std::nullopt;
    if (h >= 0) ::close(h);
    if (names && names->empty()) state = LeftoverFacts::Partner::Left;
  }
  ::close(parent);
  return state;
}

// What the disk says of the holder `r` names, in the folder open at `parent`; `holderFd` is left
// open on the holder when it is a folder.
LeftoverFacts Gather(const Record& r, int parent, int recordFolder, const Stamp& written, int& holderFd) {
  LeftoverFacts f;
  // Nothing is read of a disk the record was not written for.
  f.diskNow = SignatureOf(parent);
  if (r.disk.known && !SameDisk(r.disk, f.diskNow)) return f;
  f.disk = FactsOf(parent);
  f.user = ::geteuid();
  f.recordWritten = written;
  f.holder = EntryAt(parent, r.name, true);
  if (f.holder) f.holder->owner = ReportedOwner(f.holder->owner);
  if (!f.holder || f.holder->type != Entry::Type::Folder) return f;
  holderFd = OpenChildFolder(parent, r.name);
  const auto opened = holderFd >= 0 ? EntryAt(holderFd, "") : std::nullopt;
  if (!opened || !(opened->id == f.holder->id)) return f;
  if (const auto names = ListNames(holderFd)) {
    f.inside.emplace();
    for (const std::string& name : *names) {
      auto e = EntryAt(holderFd, name, true);
      if (!e) {
        if (errno == ENOENT) continue;
        f.inside.reset();
        break;
      }
      f.inside->push_back({name, *e});
    }
  }
  if (f.inside && f.inside->size() == 1 && f.inside->front().entry.type == Entry::Type::Folder) {
    const int item = OpenChildFolder(holderFd, f.inside->front().name);
    if (item >= 0) {
      f.itemTree = ReadTree(item);
      ::close(item);
    } else {
      f.itemTree.whole = false;
    }
  }
  if (!r.place.empty()) {
    f.placeTaken = EntryAt(parent, r.place).has_value() || errno != ENOENT;
    f.partner = PartnerState(recordFolder, r.partner);
  }
  return f;
}

enum class Outcome { Removed, Gone, Kept };

// The disk the nearest folder of `path` that is there lies on; none when the way up cannot be
// followed (a folder that may not be entered, a disk that no longer answers).
std::optional<DiskSignature> NearestDisk(const std::string& path) {
  std::string at = path;
  for (;;) {
    const std::string up = SplitPath(at).first;
    if (up == at || up == ".") return std::nullopt;
    const int fd = ::open(up.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
      const DiskSignature disk = SignatureOf(fd);
      ::close(fd);
      return disk;
    }
    if (errno != ENOENT && errno != ENOTDIR) return std::nullopt;
    at = up;
  }
}

Outcome Carry(const Record& r, int recordFolder, const Stamp& written) {
  const int parent = ::open(r.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parent < 0) {
    // A folder that cannot be reached now (a disk that no longer answers): its record waits.
    if (errno != ENOENT && errno != ENOTDIR) return Outcome::Kept;
    // Not there: removed from its disk, or on a disk that is away.
    LeftoverFacts facts;
    facts.folderThere = false;
    if (r.disk.known) {
      const auto nearest = NearestDisk(r.folder);
      if (!nearest) return Outcome::Kept;
      facts.diskNow = *nearest;
    }
    return Judge(r, facts) == Verdict::Drop ? Outcome::Gone : Outcome::Kept;
  }
  int holder = -1;
  const LeftoverFacts facts = Gather(r, parent, recordFolder, written, holder);
  Outcome outcome = Outcome::Gone;
  switch (Judge(r, facts)) {
    case Verdict::Drop: break;
    case Verdict::Keep: outcome = Outcome::Kept; break;
    case Verdict::PutBack: {
      if (RenameNoReplace(holder, r.item.c_str(), parent, r.place.c_str()) != 0) {
        outcome = Outcome::Kept;
        break;
      }
      // The holder goes once empty; whatever else it holds stays, with it, the user's.
      if (UnlinkIfSame(parent, r.name, facts.holder->id, AT_REMOVEDIR)) {
        outcome = Outcome::Removed;
      } else {
        const auto left = ListNames(holder);
        outcome = left && left->empty() ? Outcome::Kept : Outcome::Gone;
      }
      break;
    }
    case Verdict::Remove:
      if (RemoveFolderAt(parent, r.name, facts.holder->id)) {
        outcome = Outcome::Removed;
      } else {
        // Kept for a later sweep, unless another item took its name meanwhile.
        const auto now = EntryAt(parent, r.name);
        outcome = now && now->id == facts.holder->id ? Outcome::Kept : Outcome::Gone;
      }
      break;
  }
  if (holder >= 0) ::close(holder);
  ::close(parent);
  return outcome;
}

}  // namespace

}  // namespace fw::items

namespace fw {

int SweepLeftovers() {
  using namespace items;
  const int folder = OpenRecordFolder(RecordFolderPath(), false);
  if (folder < 0) return 0;
  const auto names = ListNames(folder);
  std::vector<DeadRecord> dead;
  // What live runs hold is never taken, whatever an older record says of its name.
  std::set<std::pair<std::string, std::string>> live;
  for (const std::string& name : names ? *names : std::vector<std::string>()) {
    if (!IsRecordName(name)) continue;
    const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
      ::close(fd);
      continue;
    }
    // A live run holds its lock; a killed one held it until it died.
    if (LockRecord(fd) != 0) {
      if (const auto record = ReadRecord(fd)) live.emplace(record->folder, record->name);
      ::close(fd);
      continue;
    }
    // A record that its run let go while this sweep opened it is no longer at its name.
    struct stat now {};
    if (::fstatat(folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 || now.st_ino != st.st_ino ||
        now.st_dev != st.st_dev) {
      ::close(fd);
      continue;
    }
    if (IsUnfinishedRecordName(name)) {
      // Its run died before the record was whole: no item was made under it.
      ::unlinkat(folder, name.c_str(), 0);
      ::close(fd);
      continue;
    }
    const auto record = ReadRecord(fd);
    if (!record) {
      ::close(fd);
      continue;
    }
    dead.push_back(DeadRecord{name, fd, *record});
  }

  // What was moved aside is settled first, while the record of what takes its place still tells
  // where that stands; a record that an unsettled one waits on stays with it.
  std::stable_partition(dead.begin(), dead.end(), [](const DeadRecord& d) { return !d.record.place.empty(); });
  std::set<std::string> waitedOn;
  int removed = 0;
  for (DeadRecord& d : dead) {
    Outcome outcome = Outcome::Kept;
    if (!waitedOn.contains(d.fileName) && !live.contains({d.record.folder, d.record.name})) {
      const auto written = WrittenAt(d.fd);
      if (written) outcome = Carry(d.record, folder, *written);
    }
    if (outcome == Outcome::Removed) ++removed;
    if (outcome == Outcome::Kept && !d.record.partner.empty()) waitedOn.insert(d.record.partner);
    if (outcome != Outcome::Kept) ::unlinkat(folder, d.fileName.c_str(), 0);
    ::close(d.fd);
  }
  ::close(folder);
  return removed;
}

}  // namespace fw
