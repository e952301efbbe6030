// What the start removes of what killed runs left: only what it can show its run made, on every
// disk, and never anything of the user's that came to bear a leftover's name or was put into one.
// A DVD folder replaced in two steps is never lost by a run killed between them.
#include "framework/core/ItemRecords.h"
#include "framework/core/LeftoverSweep.h"
#include "framework/core/ReservedName.h"

#include "framework/CoreTestUtil.h"
#include "framework/core/StandardFolders.h"
#include "support/ChildProcess.h"
#include "support/UserDisks.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

using coretest::readFile;
using coretest::ScopedEnv;
using coretest::TempFolder;
using coretest::writeFile;
using fw::ReservedName;
using fw::items::Entry;
using fw::items::LeftoverFacts;
using fw::items::Record;
using fw::items::Stamp;
using fw::items::Verdict;

namespace {

namespace fs = std::filesystem;

// ---- The judgement, on what a sweep may read of a disk -----------------------------------------

constexpr long long kRun = 1'800'000'000;  // when the run wrote its record

Entry Made(long long seconds, Entry::Type type = Entry::Type::Folder) {
  Entry e;
  e.type = type;
  e.id.device = 2049;
  e.id.inode = 12;
  e.owner = 1000;
  e.birth = Stamp{seconds, 0};
  e.id.hasBirth = true;
  e.id.birthSeconds = seconds;
  e.modified = e.changed = Stamp{seconds, 0};
  return e;
}

// On a disk that keeps no birth time: the same, known by its number and times only.
Entry Unborn(Entry e) {
  e.birth.reset();
  e.id.hasBirth = false;
  e.id.birthSeconds = 0;
  return e;
}

// Disks as the system tells them: the user's own, a key (exFAT through FUSE, as the system
// mounts it), a pool of two disks.
fw::items::DiskSignature SystemDisk() {
  fw::items::DiskSignature d;
  d.known = true;
  d.type = 0xef53;
  d.fsid = "7554dbf7840ffecb";
  d.mountType = "ext4";
  d.source = "/dev/sda2";
  d.root = "/";
  d.uuid = "0b5c2f4e-79a1-4c55-9e3c-1f0b8e0b6a11";
  return d;
}

fw::items::DiskSignature Key(const std::string& uuid, const std::string& device) {
  fw::items::DiskSignature d;
  d.known = true;
  d.type = 0x65735546;
  d.mountType = "fuseblk";
  d.source = device;
  d.root = "/";
  d.uuid = uuid;
  return d;
}

fw::items::DiskSignature Pool() {
  fw::items::DiskSignature d;
  d.known = true;
  d.type = 0x65735546;
  d.mountType = "fuse.mergerfs";
  d.source = "disque1:disque2";
  d.root = "/";
  return d;
}

// A hidden holder of a run killed while it wrote its movie, on the user's own disk (a birth time
// and numbers that last), as the sweep finds it.
struct Case {
  Record record;
  LeftoverFacts facts;
};

Case KilledRun() {
  Case c;
  Record& r = c.record;
  r.hasIdentity = true;
  r.holder = Made(kRun).id;
  r.itemId = Made(kRun).id;
  r.itemId.inode = 13;
  r.madeAfter = Stamp{kRun, 0};
  r.folder = "/home/marie/Vidéos";
  r.name = ".maravel-Xy12Za";
  r.item = "contenu.part";
  r.disk = SystemDisk();
  LeftoverFacts& f = c.facts;
  f.diskNow = SystemDisk();
  f.user = 1000;
  f.holder = Made(kRun);
  f.recordWritten = Stamp{kRun + 120, 0};  // marked while the run lived, till it was killed
  Entry item = Made(kRun + 60, Entry::Type::File);
  item.id = r.itemId;
  item.birth = Stamp{kRun, 0};
  f.inside = std::vector<LeftoverFacts::Named>{{"contenu.part", item}};
  return c;
}

// The same on a FUSE key (exFAT, NTFS through ntfs-3g, a share): no number that lasts, no birth
// time, one owner for everything.
Case KilledRunOnAKey() {
  Case c = KilledRun();
  c.record.stableIdentity = false;
  c.record.ownersTold = false;
  c.record.folder = "/media/cle";
  c.record.disk = c.facts.diskNow = Key("4A1B-22C3", "/dev/sdb1");
  c.facts.disk.stableIdentity = false;
  c.facts.disk.ownersTold = false;
  c.facts.holder = Unborn(*c.facts.holder);
  c.facts.holder->owner = 0;
  auto& item = c.facts.inside->front().entry;
  item = Unborn(item);
  item.owner = 0;
  return c;
}

// The DVD run's visible work folder, its DVD being authored in it.
Case KilledDvdRun(Case c) {
  c.record.name = "dvd_video (en cours 2)";
  c.record.item = "dvd_video";
  c.record.itemIsFolder = true;
  auto& item = c.facts.inside->front();
  item.name = "dvd_video";
  item.entry.type = Entry::Type::Folder;
  c.facts.itemTree.oldest = Stamp{kRun + 30, 0};
  c.facts.itemTree.newest = Stamp{kRun + 90, 0};
  return c;
}

// The holder a second DVD run moved the old DVD folder aside into, to make way for its new one.
Case MovedAside(Case c) {
  c.record.place = "dvd_video";
  c.record.partner = "r-Work00000000";
  c.record.item = "contenu";
  c.record.itemIsFolder = true;
  auto& item = c.facts.inside->front();
  item.name = "contenu";
  item.entry = Made(kRun - 86400);  // the old DVD, authored the day before
  item.entry.id.inode = 99;
  c.facts.itemTree.oldest = c.facts.itemTree.newest = Stamp{kRun - 86400, 0};
  c.facts.partner = LeftoverFacts::Partner::Holds;
  return c;
}

// The old DVD folder the run swapped into its work folder in one step, agreed to be lost.
Case SwappedIn(Case c) {
  Entry& old = c.facts.inside->front().entry;
  old = Made(kRun - 86400);
  old.id.inode = 99;
  old.changed = Stamp{kRun + 100, 0};  // the swap
  c.facts.itemTree.oldest = c.facts.itemTree.newest = Stamp{kRun - 86400, 0};
  c.record.swapIn = old.id;
  return c;
}

TEST(LeftoverSweep, JudgesOnlyByWhatItCanShow) {
  struct Row {
    const char* what;
    Case c;
    std::function<void(Record&, LeftoverFacts&)> change;
    Verdict expected;
  };
  auto item = [](LeftoverFacts& f) -> Entry& { return f.inside->front().entry; };
  const std::vector<Row> rows = {
      {"the very holder its run made, holding its item", KilledRun(), nullptr, Verdict::Remove},
      {"an empty holder", KilledRun(), [](Record&, LeftoverFacts& f) { f.inside->clear(); }, Verdict::Remove},
      {"nothing at its name", KilledRun(), [](Record&, LeftoverFacts& f) { f.holder.reset(); }, Verdict::Drop},
      {"a file at its name", KilledRun(),
       [](Record&, LeftoverFacts& f) { f.holder->type = Entry::Type::File; }, Verdict::Drop},
      // Names of the program's own only, whatever else a record names.
      {"a record naming the folder home", KilledRun(), [](Record& r, LeftoverFacts& f) {
         r.name = "home";
         r.item = "Documents";
         f.inside->front().name = "Documents";
       }, Verdict::Drop},
      {"a record naming an item of another name", KilledRun(),
       [](Record& r, LeftoverFacts& f) { r.item = f.inside->front().name = "Photos"; }, Verdict::Drop},
      {"a record of the first version naming a photos folder", KilledRun(), [](Record& r, LeftoverFacts&) {
         r.version = 1;
         r.name = "Photos";
         r.item.clear();
       }, Verdict::Drop},
      {"a record of the first version, its holder made before its item", KilledRun(), [](Record& r, LeftoverFacts&) {
         r.version = 1;
         r.item.clear();
       }, Verdict::Remove},
      {"a record of the first version on a disk without birth times", KilledRun(), [](Record& r, LeftoverFacts& f) {
         r.version = 1;
         r.item.clear();
         r.holder = Unborn(*f.holder).id;
         f.holder = Unborn(*f.holder);
       }, Verdict::Drop},
      // Which holder: by an identity that lasts...
      {"another folder at its name", KilledRun(),
       [](Record&, LeftoverFacts& f) { f.holder->id.birthSeconds += 3600; }, Verdict::Drop},
      {"its number given again, no birth time, the handle changed", KilledRun(), [](Record& r, LeftoverFacts& f) {
         r.holder = Unborn(*f.holder).id;
         r.holder.handle = "gen-1";
         f.holder = Unborn(*f.holder);
         f.holder->id.handle = "gen-2";
         f.holder->modified = f.holder->changed = Stamp{kRun, 200};
       }, Verdict::Drop},
      {"no birth time, the same handle", KilledRun(), [](Record& r, LeftoverFacts& f) {
         r.holder = Unborn(*f.holder).id;
         r.holder.handle = f.holder->id.handle = "gen-1";
         f.holder->id.hasBirth = false;
       }, Verdict::Remove},
      // ...else by its times, between its record's first and last writing.
      {"a number without birth time or handle, the holder's times its run's", KilledRun(),
       [](Record& r, LeftoverFacts& f) {
         r.holder = Unborn(*f.holder).id;
         f.holder = Unborn(*f.holder);
       }, Verdict::Remove},
      {"a key: the holder's times its run's", KilledRunOnAKey(), nullptr, Verdict::Remove},
      {"a key: the user's old folder renamed into its place", KilledRunOnAKey(),
       [](Record&, LeftoverFacts& f) { f.holder->modified = f.holder->changed = Stamp{kRun - 86400 * 300, 0}; },
       Verdict::Drop},
      {"a key: that folder, a file removed from it since", KilledRunOnAKey(),
       [](Record&, LeftoverFacts& f) { f.holder->modified = f.holder->changed = Stamp{kRun + 600, 0}; },
       Verdict::Drop},
      {"a key: renamed into its place since (ctime)", KilledRunOnAKey(),
       [](Record&, LeftoverFacts& f) { f.holder->changed = Stamp{kRun + 600, 0}; }, Verdict::Drop},
      {"a key: an empty folder made at its name since", KilledRunOnAKey(),
       [](Record&, LeftoverFacts& f) {
         f.holder->modified = f.holder->changed = Stamp{kRun + 600, 0};
         f.inside->clear();
       },
       Verdict::Drop},
      {"a key: the record never named its holder, which appeared at once", KilledRunOnAKey(),
       [](Record& r, LeftoverFacts& f) {
         r.hasIdentity = false;
         f.recordWritten = Stamp{kRun, 0};
         f.holder->modified = f.holder->changed = Stamp{kRun, 0};
         f.inside->clear();
       },
       Verdict::Remove},
      {"a key's clock to the second", KilledRunOnAKey(),
       [](Record&, LeftoverFacts& f) { f.holder->modified = f.holder->changed = Stamp{kRun - 1, 0}; },
       Verdict::Remove},
      // Whose.
      {"another user's holder where the disk tells owners", KilledRun(),
       [](Record&, LeftoverFacts& f) { f.holder->owner = 1001; }, Verdict::Drop},
      {"a key giving everything to root", KilledRunOnAKey(), nullptr, Verdict::Remove},
      // What it holds.
      {"a photo beside the item", KilledRun(),
       [](Record&, LeftoverFacts& f) { f.inside->push_back({"plage.jpg", Made(kRun + 900, Entry::Type::File)}); },
       Verdict::Drop},
      {"a photo moved in as the item", KilledRun(),
       [&](Record&, LeftoverFacts& f) { item(f) = Made(kRun - 86400 * 30, Entry::Type::File); }, Verdict::Drop},
      {"an item of the other kind", KilledRun(),
       [&](Record&, LeftoverFacts& f) { item(f).type = Entry::Type::Folder; }, Verdict::Drop},
      {"a link as the item", KilledRun(), [&](Record&, LeftoverFacts& f) { item(f).type = Entry::Type::Other; },
       Verdict::Drop},
      {"another item of its name, where the disk proves which", KilledRun(),
       [&](Record&, LeftoverFacts& f) { item(f).id.inode = 77; }, Verdict::Drop},
      {"another item of its name on a key: newer, alike", KilledRunOnAKey(),
       [&](Record&, LeftoverFacts& f) { item(f).id.inode = 77; }, Verdict::Remove},
      {"the DVD being authored", KilledDvdRun(KilledRun()), nullptr, Verdict::Remove},
      {"the DVD being authored, on a key", KilledDvdRun(KilledRunOnAKey()), nullptr, Verdict::Remove},
      {"a photo moved into the DVD being authored", KilledDvdRun(KilledRun()),
       [](Record&, LeftoverFacts& f) { f.itemTree.oldest = Stamp{kRun - 86400 * 30, 0}; }, Verdict::Drop},
      {"a photo copied into the DVD being authored after its run was killed", KilledDvdRun(KilledRun()),
       [](Record&, LeftoverFacts& f) { f.itemTree.newest = Stamp{kRun + 3600, 0}; }, Verdict::Drop},
      {"the same on a key", KilledDvdRun(KilledRunOnAKey()),
       [](Record&, LeftoverFacts& f) { f.itemTree.newest = Stamp{kRun + 3600, 0}; }, Verdict::Drop},
      // A date set back is no proof of whose a file is: `cp -a` sets one as a run would, and a
      // key or a share may show it as the file's change time too. The run dates a copy once it
      // stands at its name, never in its holder.
      {"its item dated years back, changed during the run", KilledRun(),
       [&](Record&, LeftoverFacts& f) { item(f).modified = Stamp{kRun - 86400 * 200, 0}; }, Verdict::Drop},
      {"the same on a key that shows its date as its change time", KilledRunOnAKey(),
       [&](Record&, LeftoverFacts& f) { item(f).modified = item(f).changed = Stamp{kRun - 86400 * 200, 0}; },
       Verdict::Drop},
      {"its item changed after its run was killed", KilledRun(),
       [&](Record&, LeftoverFacts& f) { item(f).modified = Stamp{kRun + 3600, 0}; }, Verdict::Drop},
      {"a record of an earlier version, marked only when written", KilledDvdRun(KilledRun()),
       [](Record& r, LeftoverFacts& f) {
         r.version = 2;
         f.recordWritten = Stamp{kRun, 0};
       },
       Verdict::Remove},
      {"a link in the DVD being authored", KilledDvdRun(KilledRun()),
       [](Record&, LeftoverFacts& f) { f.itemTree.other = true; }, Verdict::Drop},
      {"a tree that could not be read whole", KilledDvdRun(KilledRun()),
       [](Record&, LeftoverFacts& f) { f.itemTree.whole = false; }, Verdict::Drop},
      {"a holder that could not be read", KilledRun(), [](Record&, LeftoverFacts& f) { f.inside.reset(); },
       Verdict::Keep},
      // Which disk: a record acts only on the disk it was written for, and waits for it.
      {"its key away: the empty mount point on the system disk", KilledRunOnAKey(), [](Record&, LeftoverFacts& f) {
         f.diskNow = SystemDisk();
         f.holder.reset();
         f.inside.reset();
       }, Verdict::Keep},
      {"another key mounted in its place, a folder of that name on it", KilledRunOnAKey(),
       [](Record&, LeftoverFacts& f) { f.diskNow = Key("5C2D-0011", "/dev/sdb1"); }, Verdict::Keep},
      {"its key back, on another device", KilledRunOnAKey(),
       [](Record&, LeftoverFacts& f) { f.diskNow.source = "/dev/sdc1"; }, Verdict::Remove},
      {"its folder missing, the key it lay on away", KilledRunOnAKey(), [](Record&, LeftoverFacts& f) {
         f.folderThere = false;
         f.diskNow = SystemDisk();
       }, Verdict::Keep},
      {"its folder missing, the pool it lay on not mounted", KilledRunOnAKey(), [](Record& r, LeftoverFacts& f) {
         r.disk = Pool();
         f.folderThere = false;
         f.diskNow = SystemDisk();
       }, Verdict::Keep},
      {"its folder in a temporary folder held in memory, made anew since (a restart)", KilledRun(),
       [](Record& r, LeftoverFacts& f) {
         r.disk.type = 0x01021994;
         r.disk.mountType = r.disk.source = "tmpfs";
         r.disk.uuid.clear();
         f.diskNow = r.disk;
         f.diskNow.fsid = "945f0fc531abf26d";
         f.folderThere = false;
       }, Verdict::Drop},
      {"its folder removed from its key, which is there", KilledRunOnAKey(),
       [](Record&, LeftoverFacts& f) { f.folderThere = false; }, Verdict::Drop},
      {"moved aside on a key that is away", MovedAside(KilledRunOnAKey()), [](Record&, LeftoverFacts& f) {
         f.diskNow = SystemDisk();
         f.holder.reset();
         f.inside.reset();
       }, Verdict::Keep},
      {"a record of the third version tells no disk: its folder missing", KilledRunOnAKey(),
       [](Record& r, LeftoverFacts& f) {
         r.version = 3;
         r.disk = {};
         f.folderThere = false;
         f.diskNow = SystemDisk();
       }, Verdict::Drop},
      {"a record of the third version on an empty mount point", KilledRunOnAKey(), [](Record& r, LeftoverFacts& f) {
         r.version = 3;
         r.disk = {};
         f.diskNow = SystemDisk();
         f.holder.reset();
       }, Verdict::Drop},
      {"an aside of the third version, its folder missing", MovedAside(KilledRunOnAKey()),
       [](Record& r, LeftoverFacts& f) {
         r.version = 3;
         r.disk = {};
         f.folderThere = false;
       }, Verdict::Keep},
      // A DVD folder swapped into the holder, agreed to be lost.
      {"the old DVD swapped into the work folder", KilledDvdRun(KilledRun()),
       [&](Record& r, LeftoverFacts& f) {
         item(f) = Made(kRun - 86400);
         item(f).id.inode = 99;
         f.itemTree.oldest = f.itemTree.newest = Stamp{kRun - 86400, 0};
         r.swapIn = item(f).id;
       },
       Verdict::Remove},
      {"another old folder in the work folder than the one swapped", KilledDvdRun(KilledRun()),
       [&](Record& r, LeftoverFacts& f) {
         item(f) = Made(kRun - 86400);
         r.swapIn = item(f).id;
         r.swapIn->inode = 98;
         f.itemTree.oldest = f.itemTree.newest = Stamp{kRun - 86400, 0};
       },
       Verdict::Drop},
      // ...judged by what it holds now.
      {"the old DVD swapped in, a file the user wrote into it after the run died", SwappedIn(KilledDvdRun(KilledRun())),
       [](Record&, LeftoverFacts& f) { f.itemTree.newest = Stamp{kRun + 128, 0}; }, Verdict::Drop},
      {"the old DVD swapped in, a file the user removed from it after", SwappedIn(KilledDvdRun(KilledRun())),
       [&](Record&, LeftoverFacts& f) { item(f).modified = item(f).changed = Stamp{kRun + 128, 0}; }, Verdict::Drop},
      {"the old DVD swapped in, not read whole", SwappedIn(KilledDvdRun(KilledRun())),
       [](Record&, LeftoverFacts& f) { f.itemTree.whole = false; }, Verdict::Drop},
      {"the old DVD swapped in, its change time the swap's", SwappedIn(KilledDvdRun(KilledRun())), nullptr,
       Verdict::Remove},
      // A DVD folder moved aside: back to its place, or gone once the new one stands there.
      {"moved aside, its place empty", MovedAside(KilledRun()), [](Record&, LeftoverFacts& f) { f.placeTaken = false; },
       Verdict::PutBack},
      {"moved aside on a key, its place empty", MovedAside(KilledRunOnAKey()),
       [](Record&, LeftoverFacts& f) { f.placeTaken = false; }, Verdict::PutBack},
      {"moved aside, the new one in place, its holder empty", MovedAside(KilledRun()),
       [](Record&, LeftoverFacts& f) {
         f.placeTaken = true;
         f.partner = LeftoverFacts::Partner::Left;
       },
       Verdict::Remove},
      {"moved aside, the new one in place, its record gone", MovedAside(KilledRunOnAKey()),
       [](Record&, LeftoverFacts& f) {
         f.placeTaken = true;
         f.partner = LeftoverFacts::Partner::None;
       },
       Verdict::Remove},
      {"moved aside, its place taken by another, the new one still in its holder", MovedAside(KilledRun()),
       [](Record&, LeftoverFacts& f) { f.placeTaken = true; }, Verdict::Keep},
      {"about to move aside: its own empty item", MovedAside(KilledRun()),
       [&](Record& r, LeftoverFacts& f) {
         f.placeTaken = true;
         item(f) = Made(kRun);
         item(f).id = r.itemId;
         f.itemTree.oldest.reset();
         f.itemTree.newest.reset();
       },
       Verdict::Remove},
      {"about to move aside on a key: its own empty item", MovedAside(KilledRunOnAKey()),
       [&](Record&, LeftoverFacts& f) {
         f.placeTaken = true;
         item(f) = Unborn(Made(kRun));
         f.itemTree.oldest.reset();
         f.itemTree.newest.reset();
       },
       Verdict::Remove},
      {"moved aside on a key a DVD made moments before, its place empty", MovedAside(KilledRunOnAKey()),
       [&](Record&, LeftoverFacts& f) {
         f.placeTaken = false;
         item(f) = Unborn(Made(kRun));
         f.itemTree.oldest = f.itemTree.newest = Stamp{kRun, 0};
       },
       Verdict::PutBack},
      {"moved aside on a key a DVD made moments before, the new one in place", MovedAside(KilledRunOnAKey()),
       [&](Record&, LeftoverFacts& f) {
         f.placeTaken = true;
         f.partner = LeftoverFacts::Partner::Left;
         item(f) = Unborn(Made(kRun));
         f.itemTree.oldest = f.itemTree.newest = Stamp{kRun, 0};
       },
       Verdict::Remove},
      // Back to its empty place whatever else its holder holds: that stays.
      {"moved aside, its place empty, a file of the user's beside it", MovedAside(KilledRun()),
       [](Record&, LeftoverFacts& f) {
         f.placeTaken = false;
         f.inside->push_back({"plage.jpg", Made(kRun + 3600, Entry::Type::File)});
       },
       Verdict::PutBack},
      {"the same in a pool, the holder showing the times of the user's folder on the other disk",
       MovedAside(KilledRunOnAKey()), [](Record&, LeftoverFacts& f) {
         f.placeTaken = false;
         f.holder->modified = f.holder->changed = Stamp{kRun + 3600, 0};
         f.inside->push_back({"plage.jpg", Unborn(Made(kRun + 3600, Entry::Type::File))});
       },
       Verdict::PutBack},
      {"moved aside, the new one in place, a file of the user's beside it", MovedAside(KilledRun()),
       [](Record&, LeftoverFacts& f) {
         f.placeTaken = true;
         f.partner = LeftoverFacts::Partner::Left;
         f.inside->push_back({"plage.jpg", Made(kRun + 3600, Entry::Type::File)});
       },
       Verdict::Drop},
      {"moved aside, its place empty, only a file of the user's in the holder", MovedAside(KilledRun()),
       [](Record&, LeftoverFacts& f) {
         f.placeTaken = false;
         f.inside = std::vector<LeftoverFacts::Named>{{"plage.jpg", Made(kRun + 3600, Entry::Type::File)}};
       },
       Verdict::Drop},
      {"moved aside into a holder that is not its run's", MovedAside(KilledRunOnAKey()),
       [](Record&, LeftoverFacts& f) { f.holder->modified = Stamp{kRun - 86400 * 300, 0}; }, Verdict::Drop},
  };
  for (const Row& row : rows) {
    Case c = row.c;
    if (row.change) row.change(c.record, c.facts);
    EXPECT_EQ(fw::items::Judge(c.record, c.facts), row.expected) << row.what;
  }
}

// Which disk a folder lies on, across remounts: the parts both sides tell must agree, a volume's
// UUID standing for the device it comes back on, an image for the loop device that serves it.
TEST(LeftoverSweep, TellsADiskFromAnother) {
  using fw::items::DiskSignature;
  auto with = [](DiskSignature d, const std::function<void(DiskSignature&)>& change) {
    change(d);
    return d;
  };
  const DiskSignature key = Key("4A1B-22C3", "/dev/sdb1");
  const DiskSignature image = with(Key("", "/dev/loop0"), [](DiskSignature& d) { d.backing = "/home/marie/cle.img"; });
  struct Row {
    const char* what;
    DiskSignature then, now;
    bool same;
  };
  const std::vector<Row> rows = {
      {"the same key", key, key, true},
      {"the key back on another device", key, with(key, [](DiskSignature& d) { d.source = "/dev/sdc1"; }), true},
      {"another key on its device", key, Key("5C2D-0011", "/dev/sdb1"), false},
      {"the system disk under its empty mount point", key, SystemDisk(), false},
      {"the key read by the system's own driver now", key,
       with(key, [](DiskSignature& d) { d.mountType = "exfat"; d.type = 0x2011BAB0; d.fsid = "0000080100000000"; }),
       true},
      {"another file system on the key's device, no UUID told", with(key, [](DiskSignature& d) { d.uuid.clear(); }),
       with(Key("", "/dev/sdb1"), [](DiskSignature& d) { d.mountType = "ntfs3"; d.type = 0x7366746e; }), false},
      {"no UUID told: the device", with(key, [](DiskSignature& d) { d.uuid.clear(); }), Key("", "/dev/sdc1"), false},
      {"no UUID told, the same device", with(key, [](DiskSignature& d) { d.uuid.clear(); }), Key("", "/dev/sdb1"),
       true},
      {"the UUID told on one side only", key, Key("", "/dev/sdb1"), true},
      {"an image on another loop device", image, with(image, [](DiskSignature& d) { d.source = "/dev/loop3"; }), true},
      {"another image on its loop device", image, with(image, [](DiskSignature& d) { d.backing = "/tmp/autre.img"; }),
       false},
      {"a pool", Pool(), Pool(), true},
      {"another pool", Pool(), with(Pool(), [](DiskSignature& d) { d.source = "disque3:disque4"; }), false},
      {"a bind mount of another folder of the disk", SystemDisk(),
       with(SystemDisk(), [](DiskSignature& d) { d.root = "/srv/photos"; }), false},
      {"a disk of another id, no UUID told", with(SystemDisk(), [](DiskSignature& d) { d.uuid.clear(); }),
       with(SystemDisk(), [](DiskSignature& d) { d.uuid.clear(); d.fsid = "0011223344556677"; }), false},
      {"a record that told nothing", DiskSignature{}, key, true},
  };
  for (const Row& row : rows) EXPECT_EQ(fw::items::SameDisk(row.then, row.now), row.same) << row.what;

  // Written down with the record and read back as it was, whatever its names hold; a record of
  // the third version, which tells no disk, is still read.
  Record r = KilledRunOnAKey().record;
  r.disk.source = "//nas/photos de marie";
  r.disk.root = "/";
  r.disk.backing = "/home/marie/clé 2.img";
  const auto back = fw::items::ParseRecord(fw::items::RecordText(r));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->version, 4);
  EXPECT_EQ(back->disk, r.disk);
  EXPECT_EQ(back->folder, r.folder);
  r.version = 3;
  const auto third = fw::items::ParseRecord(fw::items::RecordText(r));
  ASSERT_TRUE(third);
  EXPECT_EQ(third->version, 3);
  EXPECT_FALSE(third->disk.known);
  EXPECT_EQ(third->name, r.name);
}

// ---- Real disks -------------------------------------------------------------------------------

std::set<std::string> EntriesOf(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

ino_t InodeOf(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Sets every time of `path` (its modification and access) `days` back, as a folder made then.
void Age(const std::string& path, int days) {
  const timespec then{static_cast<time_t>(std::time(nullptr) - days * 86400L), 0};
  const timespec times[2] = {then, then};
  ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

void AgeTree(const std::string& root, int days) {
  for (const auto& e : fs::recursive_directory_iterator(root)) Age(e.path().string(), days);
  Age(root, days);
}

// Run in a process of its own by the tests below: makes the item MARAVEL_TEST_LEAVE_KIND says
// ("caché": a hidden folder holding film.MOV, "fichier": a hidden file, "dvd": the DVD run's work
// folder holding VIDEO_TS/VTS_01_1.VOB, "long": the same written seconds later) in
// MARAVEL_TEST_LEAVE_IN, writes its holder's path to
// MARAVEL_TEST_LEAVE_READY, and dies as a killed run does.
TEST(LeftoverSweepChild, DISABLED_LeavesItsItemAndDies) {
  const char* in = std::getenv("MARAVEL_TEST_LEAVE_IN");
  const char* kind = std::getenv("MARAVEL_TEST_LEAVE_KIND");
  const char* ready = std::getenv("MARAVEL_TEST_LEAVE_READY");
  if (!in || !kind || !ready) GTEST_SKIP() << "run by the tests of killed runs only";
  const std::string how = kind;
  ReservedName item = how == "dvd" || how == "long" ? ReservedName::MakeNamed(in, ReservedName::Kind::Folder,
                                                                  fw::VisibleWorkNames("dvd_video", "en cours"), "dvd_video")
                      : how == "caché" ? ReservedName::Make(in, ReservedName::Kind::Folder)
                                        : ReservedName::Make(in, ReservedName::Kind::File, ".part");
  ASSERT_TRUE(item) << std::strerror(item.ErrorCode());
  if (how == "long") {
    // A run that works long after it made its item, as an encode does.
    std::this_thread::sleep_for(std::chrono::seconds(fw::items::kAliveSeconds + fw::items::kTimeSlackSeconds + 2));
    fs::create_directories(item.Path() + "/VIDEO_TS");
    writeFile(item.Path() + "/VIDEO_TS/VTS_01_1.VOB", "pas fini");
  } else if (how == "dvd") {
    fs::create_directories(item.Path() + "/VIDEO_TS");
    writeFile(item.Path() + "/VIDEO_TS/VTS_01_1.VOB", "pas fini");
  } else if (how == "caché") {
    writeFile(item.Path() + "/film.MOV", "pas fini");
  } else {
    ASSERT_EQ(::write(item.Descriptor(), "pas fini", 8), 8);
  }
  writeFile(std::string(ready) + ".part", item.HolderPath());
  fs::rename(std::string(ready) + ".part", ready);
  ::raise(SIGKILL);
}

// The holder a run killed after making `kind` in `in` left.
std::string LeftBy(const std::string& in, const std::string& kind) {
  TempFolder said;
  const std::string ready = said / "prêt";
  testchild::TestChild child("LeftoverSweepChild.DISABLED_LeavesItsItemAndDies",
                             {{"MARAVEL_TEST_LEAVE_IN", in}, {"MARAVEL_TEST_LEAVE_KIND", kind},
                              {"MARAVEL_TEST_LEAVE_READY", ready}});
  child.Wait();
  return fs::exists(ready) ? readFile(ready) : std::string();
}

// A disk that gives no birth time and hands a removed item's number to the next one: the user
// removes a leftover and makes a folder of their own under its name, which gets its number. The
// next start keeps the folder and what is in it; what killed runs left there still goes.
TEST(LeftoverSweep, OnADiskWithoutBirthTimesAFolderGivenALeftoversNumberStays) {
  TempFolder place, config;
  testdisk::OldExt4Disk disk(place / "ancien");
  if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
  ScopedEnv xdg("XDG_CONFIG_HOME", config.path());
  // One folder with the user's photos in it, one the user has not filled yet.
  std::vector<std::string> users;
  for (const bool photos : {true, false}) {
    const std::string left = LeftBy(disk.Folder(), "caché");
    ASSERT_FALSE(left.empty());
    const ino_t number = InodeOf(left);
    fs::remove_all(left);
    fs::create_directories(left);
    if (photos) {
      writeFile(left + "/plage.jpg", "plage");
      writeFile(left + "/montagne.jpg", "montagne");
    }
    EXPECT_EQ(InodeOf(left), number) << "the disk gave the folder the leftover's number (the case this test is for)";
    users.push_back(left);
  }
  const std::string second = LeftBy(disk.Folder(), "dvd");
  ASSERT_FALSE(second.empty());
  EXPECT_EQ(fw::SweepLeftovers(), 1) << "only what the last run left";
  EXPECT_EQ(readFile(users[0] + "/plage.jpg"), "plage");
  EXPECT_EQ(readFile(users[0] + "/montagne.jpg"), "montagne");
  EXPECT_TRUE(fs::is_directory(users[1]));
  EXPECT_EQ(EntriesOf(disk.Folder()), (std::set<std::string>{fs::path(users[0]).filename().string(),
                                                             fs::path(users[1]).filename().string(), "lost+found"}));
  EXPECT_TRUE(EntriesOf(config / "maravel-items").empty()) << "the user's folders are no longer recorded";
}

// On keys (exFAT, NTFS through FUSE), where numbers do not last and no birth time is given: a
// folder of the user's at a leftover's name is known by its times and by what it holds, and so is
// a photo copied into a leftover, which such a key gives the time of its copy.
TEST(LeftoverSweep, OnAKeyAUsersFolderAtALeftoversNameStays) {
  TempFolder place, config;
  ScopedEnv xdg("XDG_CONFIG_HOME", config.path());
  std::vector<std::unique_ptr<testdisk::FuseDisk>> disks;
  std::string skipped;
  for (const auto kind : {testdisk::FuseDisk::Kind::Exfat, testdisk::FuseDisk::Kind::Ntfs}) {
    const bool exfat = kind == testdisk::FuseDisk::Kind::Exfat;
    auto disk = std::make_unique<testdisk::FuseDisk>(kind, place / (exfat ? "exfat" : "ntfs"), exfat ? "umask=000" : "");
    if (disk->Mounted()) disks.push_back(std::move(disk));
    else skipped += disk->Why() + "; ";
  }
  if (disks.empty()) GTEST_SKIP() << "no key can be mounted here: " << skipped;
  for (const auto& disk : disks) {
    // The user's DVD folder of last year, renamed where a killed run's work folder was.
    const std::string work = LeftBy(disk->Folder(), "dvd");
    ASSERT_EQ(work, *disk / "dvd_video (en cours)");
    fs::remove_all(work);
    fs::create_directories(*disk / "mes dvd/dvd_video/VIDEO_TS");
    writeFile(*disk / "mes dvd/dvd_video/VIDEO_TS/VTS_01_1.VOB", "vacances");
    writeFile(*disk / "mes dvd/brouillon.txt", "à jeter");
    AgeTree(*disk / "mes dvd", 300);
    fs::rename(*disk / "mes dvd", work);
    // Where another killed run's work folder was, the user will make an empty folder; and into
    // a third, copy a photo.
    ASSERT_EQ(LeftBy(disk->Folder(), "dvd"), *disk / "dvd_video (en cours 2)");
    ASSERT_EQ(LeftBy(disk->Folder(), "dvd"), *disk / "dvd_video (en cours 3)");
    fs::remove_all(*disk / "dvd_video (en cours 2)");
  }
  // What the user does afterwards shows later times than anything the runs did while they lived.
  std::this_thread::sleep_for(std::chrono::milliseconds((fw::items::kAliveSeconds + fw::items::kTimeSlackSeconds) * 1000 + 1500));
  for (const auto& disk : disks) {
    fs::remove(*disk / "dvd_video (en cours)/brouillon.txt");
    fs::create_directories(*disk / "dvd_video (en cours 2)");
    writeFile(*disk / "dvd_video (en cours 3)/dvd_video/plage.jpg", "plage");
    // What a last killed run left, untouched: that goes.
    ASSERT_FALSE(LeftBy(disk->Folder(), "caché").empty());
  }
  EXPECT_EQ(fw::SweepLeftovers(), static_cast<int>(disks.size()));
  for (const auto& disk : disks) {
    SCOPED_TRACE(disk->Folder());
    EXPECT_EQ(readFile(*disk / "dvd_video (en cours)/dvd_video/VIDEO_TS/VTS_01_1.VOB"), "vacances");
    EXPECT_TRUE(fs::is_directory(*disk / "dvd_video (en cours 2)"));
    EXPECT_EQ(readFile(*disk / "dvd_video (en cours 3)/dvd_video/plage.jpg"), "plage");
    EXPECT_EQ(readFile(*disk / "dvd_video (en cours 3)/dvd_video/VIDEO_TS/VTS_01_1.VOB"), "pas fini");
    EXPECT_EQ(EntriesOf(disk->Folder()),
              (std::set<std::string>{"dvd_video (en cours)", "dvd_video (en cours 2)", "dvd_video (en cours 3)"}));
  }
  EXPECT_TRUE(EntriesOf(config / "maravel-items").empty());
  if (!skipped.empty()) std::printf("[  SKIPPED ] some keys could not be mounted: %s\n", skipped.c_str());
}

// A photo the user put into what a killed run left, beside its item or into it, keeps it whole.
TEST(LeftoverSweep, WhatTheUserPutIntoALeftoverKeepsItWhole) {
  TempFolder in, config, photos;
  ScopedEnv xdg("XDG_CONFIG_HOME", config.path());
  writeFile(photos / "plage.jpg", "plage");
  writeFile(photos / "montagne.jpg", "montagne");
  AgeTree(photos.path(), 30);
  const std::string beside = LeftBy(in.path(), "fichier");
  const std::string into = LeftBy(in.path(), "caché");
  const std::string dvd = LeftBy(in.path(), "dvd");
  const std::string untouched = LeftBy(in.path(), "caché");
  ASSERT_FALSE(beside.empty() || into.empty() || dvd.empty() || untouched.empty());
  fs::copy_file(photos / "plage.jpg", beside + "/plage.jpg");
  fs::rename(photos / "montagne.jpg", into + "/contenu/montagne.jpg");
  fs::copy_file(photos / "plage.jpg", dvd + "/dvd_video/plage.jpg", fs::copy_options::none);
  Age(dvd + "/dvd_video/plage.jpg", 30);
  EXPECT_EQ(fw::SweepLeftovers(), 1) << "only the leftover nothing was put into";
  EXPECT_FALSE(fs::exists(untouched));
  EXPECT_EQ(readFile(beside + "/plage.jpg"), "plage");
  EXPECT_EQ(readFile(beside + "/contenu.part"), "pas fini");
  EXPECT_EQ(readFile(into + "/contenu/montagne.jpg"), "montagne");
  EXPECT_EQ(readFile(into + "/contenu/film.MOV"), "pas fini");
  EXPECT_EQ(readFile(dvd + "/dvd_video/plage.jpg"), "plage");
  EXPECT_EQ(readFile(dvd + "/dvd_video/VIDEO_TS/VTS_01_1.VOB"), "pas fini");
  EXPECT_TRUE(EntriesOf(config / "maravel-items").empty()) << "they are the user's from now on";
}

// A run that still works long after it made its item (an encode, a DVD being authored) marks
// its record while it lives: what it wrote last goes with the rest after a kill.
TEST(LeftoverSweep, WhatALongRunWroteLastGoesWithIt) {
  TempFolder in, config;
  ScopedEnv xdg("XDG_CONFIG_HOME", config.path());
  const std::string left = LeftBy(in.path(), "long");
  ASSERT_EQ(readFile(left + "/dvd_video/VIDEO_TS/VTS_01_1.VOB"), "pas fini");
  EXPECT_EQ(fw::SweepLeftovers(), 1);
  EXPECT_TRUE(EntriesOf(in.path()).empty());
  EXPECT_TRUE(EntriesOf(config / "maravel-items").empty());
}

// Records that name what the program never makes, in every version of their form: nothing they
// name is touched.
TEST(LeftoverSweep, RecordsActOnlyOnNamesOfTheProgramsOwn) {
  TempFolder home, config;
  ScopedEnv xdg("XDG_CONFIG_HOME", config.path());
  fs::create_directories(home / "home/Documents");
  writeFile(home / "home/Documents/lettre.txt", "lettre");
  fs::create_directories(home / "Photos/2009");
  writeFile(home / "Photos/2009/plage.jpg", "plage");
  const auto homeId = fw::ItemIdentity::At(home / "home");
  const auto photosId = fw::ItemIdentity::At(home / "Photos");
  ASSERT_TRUE(homeId && photosId);
  fs::create_directories(config / "maravel-items");
  Record r;
  r.hasIdentity = true;
  r.holder = *homeId;
  r.itemId = *fw::ItemIdentity::At(home / "home/Documents");
  r.itemIsFolder = true;
  r.madeAfter = Stamp{0, 0};
  r.folder = home.path();
  r.name = "home";
  r.item = "Documents";
  writeFile(config / "maravel-items/r-maisonmaison", fw::items::RecordText(r));
  auto hex = [](const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
      char b[3];
      std::snprintf(b, sizeof b, "%02x", c);
      out += b;
    }
    return out;
  };
  writeFile(config / "maravel-items/r-photosphotos",
            "maravel-item 1\n" + std::to_string(photosId->device) + " " + std::to_string(photosId->inode) + " " +
                (photosId->hasBirth ? "1 " : "0 ") + std::to_string(photosId->birthSeconds) + " " +
                std::to_string(photosId->birthNanoseconds) + "\n" + hex(home.path()) + "\n" + hex("Photos") + "\nfin\n");
  EXPECT_EQ(fw::SweepLeftovers(), 0);
  EXPECT_EQ(readFile(home / "home/Documents/lettre.txt"), "lettre");
  EXPECT_EQ(readFile(home / "Photos/2009/plage.jpg"), "plage");
  EXPECT_TRUE(EntriesOf(config / "maravel-items").empty()) << "records that show nothing go";
}

// ---- A DVD folder replaced, killed at every step ---------------------------------------------

// Run in a process of its own by the test below: replaces MARAVEL_TEST_REPLACE_IN/dvd_video by
// a new DVD as the DVD run does (in one swap, or, with MARAVEL_TEST_REPLACE_NO_SWAP or where the
// disk cannot, the old one moved aside first), and is killed at the step MARAVEL_TEST_REPLACE_STEP
// of the holder whose name begins with MARAVEL_TEST_REPLACE_HOLDER ("fait": as that holder is
// made).
TEST(LeftoverSweepChild, DISABLED_ReplacesADvdUntilKilled) {
  const char* in = std::getenv("MARAVEL_TEST_REPLACE_IN");
  const char* step = std::getenv("MARAVEL_TEST_REPLACE_STEP");
  const char* holder = std::getenv("MARAVEL_TEST_REPLACE_HOLDER");
  if (!in || !step || !holder) GTEST_SKIP() << "run by the tests of killed runs only";
  const std::string at = step, whose = holder, folder = in, target = folder + "/dvd_video";
  fw::SimulateNoSwap(std::getenv("MARAVEL_TEST_REPLACE_NO_SWAP") != nullptr);
  ReservedName made = ReservedName::MakeNamed(folder, ReservedName::Kind::Folder,
                                              fw::VisibleWorkNames("dvd_video", "en cours"), "dvd_video");
  ASSERT_TRUE(made);
  fs::create_directories(made.Path() + "/VIDEO_TS");
  writeFile(made.Path() + "/VIDEO_TS/VIDEO_TS.IFO", "nouveau");
  fw::SimulateAtStep([=](const std::string& s, const std::string& h) {
    if (s == at && h.rfind(whose, 0) == 0) ::raise(SIGKILL);
  });
  fw::SimulateAfterHolderMade([=](const std::string&, const std::string& h) {
    if (at == "fait" && h.rfind(whose, 0) == 0) ::raise(SIGKILL);
  });
  if (made.SwapWith(target) == 0) {
    made.Remove();
  } else {
    ReservedName old = ReservedName::Make(folder, ReservedName::Kind::Folder);
    ASSERT_TRUE(old);
    ASSERT_EQ(old.TakeIn(target, &made), 0);
    ASSERT_EQ(made.RenameTo(target, false), 0);
    old.Remove();
  }
  std::printf("pas tué\n");
}

// Wherever the run is killed while a second DVD replaces the first, the next start leaves a DVD
// at dvd_video, the old or the new one whole, and nothing else; on the user's own disk (where the
// two swap in one step, and where they cannot), on one that gives no birth time, on keys.
TEST(LeftoverSweep, AReplacementKilledAtAnyStepLeavesADvd) {
  struct Kill {
    const char* step;
    const char* holder;
    bool newOne;  // the new DVD stands at the end
  };
  const std::vector<Kill> swap = {
      {"échangé", "dvd_video", true}, {"retrait", "dvd_video", true}, {"vidé", "dvd_video", true}};
  const std::vector<Kill> aside = {{"fait", ".maravel-", false},       {"à moitié pris", ".maravel-", false},
                                   {"pris", ".maravel-", false},       {"sorti", "dvd_video", true},
                                   {"retrait", "dvd_video", true},     {"vidé", "dvd_video", true},
                                   {"retrait", ".maravel-", true},     {"vidé", ".maravel-", true}};
  enum class Disk { Own, OldExt4, Exfat, Ntfs };
  struct Where {
    const char* what;
    Disk disk;
    bool noSwap;
  };
  std::string skipped;
  for (const Where& where : {Where{"the user's own disk, swapped", Disk::Own, false},
                             Where{"the user's own disk, in two steps", Disk::Own, true},
                             Where{"a disk without birth times", Disk::OldExt4, false},
                             Where{"an exFAT key", Disk::Exfat, false}, Where{"an NTFS key", Disk::Ntfs, false}}) {
    SCOPED_TRACE(where.what);
    TempFolder place, config;
    ScopedEnv xdg("XDG_CONFIG_HOME", config.path());
    std::unique_ptr<testdisk::FuseDisk> key;
    std::unique_ptr<testdisk::OldExt4Disk> old;
    std::string folder = place.path();
    if (where.disk == Disk::OldExt4) {
      old = std::make_unique<testdisk::OldExt4Disk>(place / "ancien");
      if (!old->Mounted()) {
        skipped += old->Why() + "; ";
        continue;
      }
      folder = old->Folder();
    } else if (where.disk != Disk::Own) {
      key = std::make_unique<testdisk::FuseDisk>(
          where.disk == Disk::Exfat ? testdisk::FuseDisk::Kind::Exfat : testdisk::FuseDisk::Kind::Ntfs, place / "cle",
          where.disk == Disk::Exfat ? "umask=000" : "");
      if (!key->Mounted()) {
        skipped += key->Why() + "; ";
        continue;
      }
      folder = key->Folder();
    }
    const std::set<std::string> before = EntriesOf(folder);
    const bool twoSteps = where.noSwap || where.disk == Disk::Exfat || where.disk == Disk::Ntfs;
    for (const Kill& kill : twoSteps ? aside : swap) {
      SCOPED_TRACE(std::string(kill.step) + " " + kill.holder);
      fs::remove_all(folder + "/dvd_video");
      fs::create_directories(folder + "/dvd_video/VIDEO_TS");
      writeFile(folder + "/dvd_video/VIDEO_TS/VIDEO_TS.IFO", "ancien");
      writeFile(folder + "/dvd_video/ancien.txt", "à garder");
      AgeTree(folder + "/dvd_video", 1);
      std::map<std::string, std::string> env = {{"MARAVEL_TEST_REPLACE_IN", folder},
                                                {"MARAVEL_TEST_REPLACE_STEP", kill.step},
                                                {"MARAVEL_TEST_REPLACE_HOLDER", kill.holder}};
      if (where.noSwap) env["MARAVEL_TEST_REPLACE_NO_SWAP"] = "1";
      testchild::TestChild child("LeftoverSweepChild.DISABLED_ReplacesADvdUntilKilled", env);
      ASSERT_TRUE(child.Started());
      EXPECT_EQ(child.Wait(), -1) << "killed, not ended";
      fw::SweepLeftovers();
      std::set<std::string> after = before;
      after.insert("dvd_video");
      EXPECT_EQ(EntriesOf(folder), after);
      if (kill.newOne) {
        EXPECT_EQ(readFile(folder + "/dvd_video/VIDEO_TS/VIDEO_TS.IFO"), "nouveau");
        EXPECT_FALSE(fs::exists(folder + "/dvd_video/ancien.txt"));
      } else {
        EXPECT_EQ(readFile(folder + "/dvd_video/VIDEO_TS/VIDEO_TS.IFO"), "ancien");
        EXPECT_EQ(readFile(folder + "/dvd_video/ancien.txt"), "à garder");
      }
      EXPECT_TRUE(EntriesOf(config / "maravel-items").empty());
    }
  }
  if (!skipped.empty()) std::printf("[  SKIPPED ] some disks could not be mounted: %s\n", skipped.c_str());
}

// A replacement killed once the old DVD was moved aside, its folder not there at the next start
// (renamed away on its disk): what was moved aside is the user's and waits for its folder, and
// goes back to its place once the folder is back.
TEST(LeftoverSweep, WhatWasMovedAsideWaitsForItsKey) {
  TempFolder place, config;
  ScopedEnv xdg("XDG_CONFIG_HOME", config.path());
  const std::string key = place / "cle", away = place / "ailleurs";
  fs::create_directories(key + "/dvd_video/VIDEO_TS");
  writeFile(key + "/dvd_video/VIDEO_TS/VIDEO_TS.IFO", "ancien");
  testchild::TestChild child("LeftoverSweepChild.DISABLED_ReplacesADvdUntilKilled",
                             {{"MARAVEL_TEST_REPLACE_IN", key},
                              {"MARAVEL_TEST_REPLACE_STEP", "pris"},
                              {"MARAVEL_TEST_REPLACE_HOLDER", ".maravel-"},
                              {"MARAVEL_TEST_REPLACE_NO_SWAP", "1"}});
  ASSERT_TRUE(child.Started());
  EXPECT_EQ(child.Wait(), -1) << "killed";
  ASSERT_FALSE(fs::exists(key + "/dvd_video"));
  fs::rename(key, away);
  fw::SweepLeftovers();
  EXPECT_EQ(EntriesOf(config / "maravel-items").size(), 2u) << "the old DVD's record and its new one's wait";
  fs::rename(away, key);
  fw::SweepLeftovers();
  EXPECT_EQ(EntriesOf(key), std::set<std::string>{"dvd_video"});
  EXPECT_EQ(readFile(key + "/dvd_video/VIDEO_TS/VIDEO_TS.IFO"), "ancien");
  EXPECT_TRUE(EntriesOf(config / "maravel-items").empty());
}

// The replacement killed between its two moves on an exFAT key that has a fixed mount point. The
// next start comes while the key is away, its mount point empty on the system disk; then another
// key is at its place, holding folders of the very names: nothing is touched on either, and the
// records wait. Once the key is back at its place, its old DVD is back at dvd_video and nothing
// else is left.
TEST(LeftoverSweep, ARecordWaitsForTheKeyItWasWrittenFor) {
  TempFolder place, config;
  ScopedEnv xdg("XDG_CONFIG_HOME", config.path());
  const std::string at = place / "cle";
  testdisk::FuseDisk key(testdisk::FuseDisk::Kind::Exfat, at, "umask=000");
  if (!key.Mounted()) GTEST_SKIP() << key.Why();
  {
    // The system names the volume by its UUID, where it does: that is what is written down.
    fs::create_directories(place / "par-uuid");
    fs::create_symlink(key.Device(), place / "par-uuid/4A1B-22C3");
    fw::items::SimulateUuidFolder(place / "par-uuid");
    const int fd = ::open(at.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const fw::items::DiskSignature disk = fw::items::SignatureOf(fd);
    ::close(fd);
    fw::items::SimulateUuidFolder("");
    EXPECT_EQ(disk.uuid, "4A1B-22C3");
    EXPECT_EQ(disk.backing, at + ".img");
    EXPECT_EQ(disk.mountType, "fuseblk");
  }
  fs::create_directories(key / "dvd_video/VIDEO_TS");
  writeFile(key / "dvd_video/VIDEO_TS/VIDEO_TS.IFO", "ancien");
  testchild::TestChild child("LeftoverSweepChild.DISABLED_ReplacesADvdUntilKilled",
                             {{"MARAVEL_TEST_REPLACE_IN", at},
                              {"MARAVEL_TEST_REPLACE_STEP", "pris"},
                              {"MARAVEL_TEST_REPLACE_HOLDER", ".maravel-"}});
  ASSERT_TRUE(child.Started());
  EXPECT_EQ(child.Wait(), -1) << "killed";
  const std::set<std::string> left = EntriesOf(at);
  ASSERT_EQ(left.size(), 2u) << "the old DVD aside, the new one in its work folder";
  ASSERT_FALSE(left.contains("dvd_video"));

  key.Unmount();
  ASSERT_TRUE(EntriesOf(at).empty());
  fw::SweepLeftovers();
  EXPECT_TRUE(EntriesOf(at).empty()) << "nothing made at the mount point";
  EXPECT_EQ(EntriesOf(config / "maravel-items").size(), 2u) << "both records wait for their key";

  testdisk::FuseDisk other(testdisk::FuseDisk::Kind::Exfat, at, "umask=000", place / "autre.img");
  if (other.Mounted()) {
    for (const std::string& name : left) {
      const std::string item = name.starts_with(".maravel-") ? "contenu" : "dvd_video";
      fs::create_directories(other / (name + "/" + item + "/VIDEO_TS"));
      writeFile(other / (name + "/" + item + "/VIDEO_TS/VIDEO_TS.IFO"), "autre");
    }
    fw::SweepLeftovers();
    EXPECT_EQ(EntriesOf(at), left) << "nothing put back or removed on another key";
    EXPECT_EQ(EntriesOf(config / "maravel-items").size(), 2u);
    other.Unmount();
  } else {
    std::printf("[  SKIPPED ] a second key could not be mounted: %s\n", other.Why().c_str());
  }

  ASSERT_TRUE(key.MountAgain()) << key.Why();
  fw::SweepLeftovers();
  EXPECT_EQ(EntriesOf(at), std::set<std::string>{"dvd_video"});
  EXPECT_EQ(readFile(key / "dvd_video/VIDEO_TS/VIDEO_TS.IFO"), "ancien");
  EXPECT_TRUE(EntriesOf(config / "maravel-items").empty());
}

// A pool of two disks (mergerfs), where nothing swaps in one step: a DVD replaced in a folder of
// the pool, killed once the old DVD was moved aside; a file of the user's at that holder's path
// on the other disk shows in the holder. A killed export left its hidden folder there too. While
// the pool is not mounted, the folder is missing and every record waits; once the pool is back,
// the old DVD goes back to its place, the user's file stays in its holder, and the rest of what
// the killed runs left goes.
TEST(LeftoverSweep, InAPoolWhatWasMovedAsideGoesBackWhateverElseItsHolderHolds) {
  TempFolder place, config;
  ScopedEnv xdg("XDG_CONFIG_HOME", config.path());
  // The folder lies on the first disk: the pool puts what is made in it there (a new entry goes
  // where its folder is), so that the replacement's moves stay on one disk.
  testdisk::MergerfsPool pool(place / "disques");
  if (!pool.Mounted()) GTEST_SKIP() << pool.Why();
  const std::string one = pool.Branch(0), two = pool.Branch(1);
  fs::create_directories(one + "/films");
  const std::string films = pool / "films";
  fs::create_directories(films + "/dvd_video/VIDEO_TS");
  writeFile(films + "/dvd_video/VIDEO_TS/VIDEO_TS.IFO", "ancien");
  const std::string export_ = LeftBy(films, "caché");
  ASSERT_FALSE(export_.empty());
  const std::string said = place / "enfant.txt";
  testchild::TestChild child("LeftoverSweepChild.DISABLED_ReplacesADvdUntilKilled",
                             {{"MARAVEL_TEST_REPLACE_IN", films},
                              {"MARAVEL_TEST_REPLACE_STEP", "pris"},
                              {"MARAVEL_TEST_REPLACE_HOLDER", ".maravel-"}},
                             said);
  ASSERT_TRUE(child.Started());
  ASSERT_EQ(child.Wait(), -1) << "killed; it said: " << readFile(said);
  std::string aside;
  for (const std::string& name : EntriesOf(films))
    if (name.starts_with(".maravel-") && name != fs::path(export_).filename().string()) aside = name;
  ASSERT_FALSE(aside.empty());
  ASSERT_TRUE(fs::exists(one + "/films/" + aside));
  fs::create_directories(two + "/films/" + aside);
  writeFile(two + "/films/" + aside + "/plage.jpg", "plage");
  ASSERT_EQ(EntriesOf(films + "/" + aside), (std::set<std::string>{"contenu", "plage.jpg"}));

  pool.Unmount();
  fw::SweepLeftovers();
  EXPECT_EQ(EntriesOf(config / "maravel-items").size(), 3u) << "every record waits for the pool";

  ASSERT_TRUE(pool.MountAgain()) << pool.Why();
  fw::SweepLeftovers();
  EXPECT_EQ(EntriesOf(films), (std::set<std::string>{"dvd_video", aside}));
  EXPECT_EQ(readFile(films + "/dvd_video/VIDEO_TS/VIDEO_TS.IFO"), "ancien");
  EXPECT_EQ(EntriesOf(films + "/" + aside), std::set<std::string>{"plage.jpg"});
  EXPECT_EQ(readFile(films + "/" + aside + "/plage.jpg"), "plage");
  EXPECT_TRUE(EntriesOf(config / "maravel-items").empty());
}

// On the user's own disk the two DVD folders change places in one step; killed just after, the
// old DVD waits in the work folder, to go with it. A file the user writes into it after the run
// died keeps it whole, and the new DVD stays at dvd_video.
TEST(LeftoverSweep, WhatTheUserWroteIntoTheSwappedOutDvdKeepsIt) {
  TempFolder in, config;
  ScopedEnv xdg("XDG_CONFIG_HOME", config.path());
  fs::create_directories(in / "dvd_video/VIDEO_TS");
  writeFile(in / "dvd_video/VIDEO_TS/VIDEO_TS.IFO", "ancien");
  AgeTree(in / "dvd_video", 1);
  testchild::TestChild child("LeftoverSweepChild.DISABLED_ReplacesADvdUntilKilled",
                             {{"MARAVEL_TEST_REPLACE_IN", in.path()},
                              {"MARAVEL_TEST_REPLACE_STEP", "échangé"},
                              {"MARAVEL_TEST_REPLACE_HOLDER", "dvd_video"}});
  ASSERT_TRUE(child.Started());
  if (child.Wait() != -1) GTEST_SKIP() << "the disk of the temporary folder cannot swap two folders in one step";
  const std::string work = in / "dvd_video (en cours)";
  ASSERT_EQ(readFile(work + "/dvd_video/VIDEO_TS/VIDEO_TS.IFO"), "ancien");
  // Written 8 s after the run died, as its time shows (set so, rather than waited for).
  const std::string note = work + "/dvd_video/à graver.txt";
  writeFile(note, "à graver");
  const timespec later{static_cast<time_t>(std::time(nullptr) + 8), 0};
  const timespec times[2] = {later, later};
  ASSERT_EQ(::utimensat(AT_FDCWD, note.c_str(), times, 0), 0);
  fw::SweepLeftovers();
  EXPECT_EQ(readFile(in / "dvd_video/VIDEO_TS/VIDEO_TS.IFO"), "nouveau");
  EXPECT_EQ(readFile(note), "à graver");
  EXPECT_EQ(readFile(work + "/dvd_video/VIDEO_TS/VIDEO_TS.IFO"), "ancien");
  EXPECT_TRUE(EntriesOf(config / "maravel-items").empty()) << "the user's from now on";
}

// A temporary folder held in memory (tmpfs) is a new, empty disk after each restart of the system:
// the record of what a killed run left in the old one goes, rather than wait for it for ever.
TEST(LeftoverSweep, ARecordOfADiskHeldInMemoryGoesWithIt) {
  TempFolder place, config;
  ScopedEnv xdg("XDG_CONFIG_HOME", config.path());
  const std::string tmp = place / "tmp";
  fs::create_directories(tmp);
  if (::geteuid() != 0 || ::mount("tmpfs", tmp.c_str(), "tmpfs", 0, "size=1m") != 0)
    GTEST_SKIP() << "a disk held in memory cannot be mounted here (needs the superuser)";
  ASSERT_FALSE(LeftBy(tmp, "caché").empty());
  ::umount2(tmp.c_str(), MNT_DETACH);
  ASSERT_EQ(::mount("tmpfs", tmp.c_str(), "tmpfs", 0, "size=1m"), 0);
  fw::SweepLeftovers();
  EXPECT_TRUE(EntriesOf(config / "maravel-items").empty());
  ::umount2(tmp.c_str(), MNT_DETACH);
}

}  // namespace
