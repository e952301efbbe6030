// The items the program makes for a while beside a user's files: taken by one run only, short,
// reached only through what the run holds, and left behind by a killed run only until the next
// sweep, which reads the program's own records and never takes what a live run holds nor
// anything of the user's, whatever its name.
#include "framework/core/ReservedName.h"

#include "framework/CoreTestUtil.h"
#include "framework/core/AtomicFile.h"
#include "framework/core/ItemRecords.h"
#include "framework/core/StandardFolders.h"
#include "support/ChildProcess.h"
#include "support/UserDisks.h"
#include "support/LookAlikes.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

using coretest::readFile;
using coretest::ScopedEnv;
using coretest::TempFolder;
using coretest::writeFile;
using fw::ReservedName;

namespace {

namespace fs = std::filesystem;

bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return st.st_mode & 07777;
}

std::set<std::string> EntriesOf(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

std::string NameOf(const std::string& path) { return fs::path(path).filename().string(); }

// At least `count` descriptors may be open at once, for the scope.
class DescriptorLimit {
 public:
  explicit DescriptorLimit(rlim_t soft) {
    ::getrlimit(RLIMIT_NOFILE, &old_);
    rlimit set = old_;
    set.rlim_cur = std::min(soft, old_.rlim_max);
    ::setrlimit(RLIMIT_NOFILE, &set);
  }
  ~DescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &old_); }
  DescriptorLimit(const DescriptorLimit&) = delete;
  DescriptorLimit& operator=(const DescriptorLimit&) = delete;

 private:
  rlimit old_ {};
};

TEST(ReservedNames, AreShortPrivateAndNeverHandedTwice) {
  TempFolder t, config;
  ScopedEnv xdg("XDG_CONFIG_HOME", config.path());
  DescriptorLimit room(4096);
  const mode_t mask = ::umask(022);
  std::set<std::string> seen;
  std::vector<ReservedName> held;
  for (int i = 0; i < 300; ++i) {
    const bool folder = i % 2 == 1;
    ReservedName r = ReservedName::Make(t.path(), folder ? ReservedName::Kind::Folder : ReservedName::Kind::File,
                                        folder ? "" : ".MOV");
    ASSERT_TRUE(r) << r.ErrorCode();
    EXPECT_EQ(r.ErrorCode(), 0);
    EXPECT_TRUE(r.Recorded());
    const std::string holder = NameOf(r.HolderPath());
    EXPECT_EQ(holder.rfind(".maravel-", 0), 0u);
    EXPECT_EQ(holder.size(), 15u) << "short, whatever the target's name";
    EXPECT_TRUE(seen.insert(holder).second) << "taken twice: " << holder;
    EXPECT_EQ(r.Path(), r.HolderPath() + (folder ? "/contenu" : "/contenu.MOV"));
    EXPECT_EQ(ModeOf(r.HolderPath()), 0700u) << "nobody else reaches into it";
    EXPECT_EQ(fs::is_directory(r.Path()), folder);
    EXPECT_EQ(ModeOf(r.Path()), folder ? 0755u : 0644u) << "the user's default permissions";
    EXPECT_GE(r.Descriptor(), 0);
    EXPECT_EQ(r.HeldPath(), "/proc/self/fd/" + std::to_string(r.HeldDescriptor()) + "/" + NameOf(r.Path()));
    held.push_back(std::move(r));
  }
  ::umask(mask);
  EXPECT_EQ(EntriesOf(t.path()).size(), 300u);
  EXPECT_EQ(EntriesOf(config / "maravel-items").size(), 300u) << "one record each";
  held.clear();
  EXPECT_TRUE(EntriesOf(t.path()).empty()) << "what a reservation names goes with it";
  EXPECT_TRUE(EntriesOf(config / "maravel-items").empty()) << "and its record";

  // What cannot be made says why.
  for (const char* suffix : {"MOV", ".", ".a.b", ".a/b", "..", "/x"}) {
    const ReservedName bad = ReservedName::Make(t.path(), ReservedName::Kind::File, suffix);
    EXPECT_FALSE(bad) << suffix;
    EXPECT_EQ(bad.ErrorCode(), EINVAL) << suffix;
  }
  EXPECT_FALSE(ReservedName::Make(t.path(), ReservedName::Kind::File, "." + std::string(33, 'x')));
  EXPECT_TRUE(ReservedName::Make(t.path(), ReservedName::Kind::File, "." + std::string(32, 'x')));
  const ReservedName nowhere = ReservedName::Make(t / "absent", ReservedName::Kind::Folder);
  EXPECT_FALSE(nowhere);
  EXPECT_EQ(nowhere.ErrorCode(), ENOENT);
  EXPECT_TRUE(EntriesOf(t.path()).empty());
}

TEST(ReservedNames, AVisibleNameIsTheFirstThatNothingHolds) {
  TempFolder t, config;
  ScopedEnv xdg("XDG_CONFIG_HOME", config.path());
  writeFile(t / "dvd_video (en cours)", "à l'utilisateur");
  const std::vector<std::string> names = {"dvd_video (en cours)", "dvd_video (en cours 2)", "dvd_video (en cours 3)"};
  ReservedName second = ReservedName::MakeNamed(t.path(), ReservedName::Kind::Folder, names, "dvd_video");
  ASSERT_TRUE(second);
  EXPECT_EQ(second.HolderPath(), t / "dvd_video (en cours 2)");
  EXPECT_EQ(second.Path(), t / "dvd_video (en cours 2)/dvd_video");
  ReservedName third = ReservedName::MakeNamed(t.path(), ReservedName::Kind::Folder, names);
  EXPECT_EQ(third.Path(), t / "dvd_video (en cours 3)/contenu");
  const ReservedName none = ReservedName::MakeNamed(t.path(), ReservedName::Kind::Folder, names);
  EXPECT_FALSE(none);
  EXPECT_EQ(none.ErrorCode(), EEXIST);
  second.Remove();
  third.Remove();
  EXPECT_EQ(EntriesOf(t.path()), std::set<std::string>{"dvd_video (en cours)"});
  EXPECT_EQ(readFile(t / "dvd_video (en cours)"), "à l'utilisateur");
}

TEST(ReservedNames, RenamedSwappedTakenInReleasedOrRemoved) {
  TempFolder t, config, other;
  ScopedEnv xdg("XDG_CONFIG_HOME", config.path());
  // Moved over a file: the user's name now, which nothing removes; the holder goes.
  writeFile(t / "film.mov", "ancien");
  {
    ReservedName r = ReservedName::Make(t.path(), ReservedName::Kind::File, ".part");
    ASSERT_EQ(::write(r.Descriptor(), "neuf", 4), 4);
    EXPECT_EQ(r.RenameTo(t / "film.mov", false), EEXIST);
    EXPECT_EQ(readFile(t / "film.mov"), "ancien");
    EXPECT_EQ(r.RenameTo(t / "film.mov"), 0);
    EXPECT_FALSE(r);
    EXPECT_EQ(r.Path(), "");
  }
  EXPECT_EQ(readFile(t / "film.mov"), "neuf");
  EXPECT_EQ(EntriesOf(t.path()), std::set<std::string>{"film.mov"});
  // Moved out, its holder goes at once; one that is not empty by then is emptied and goes too.
  for (const bool beside : {false, true}) {
    fw::SimulateAtStep([&](const std::string& step, const std::string& holder) {
      if (beside && step == "sorti") writeFile(t / (holder + "/reste.tmp"), "reste");
    });
    ReservedName r = ReservedName::Make(t.path(), ReservedName::Kind::File);
    EXPECT_EQ(r.RenameTo(t / "film.mov"), 0);
    fw::SimulateAtStep(nullptr);
    EXPECT_EQ(EntriesOf(t.path()), std::set<std::string>{"film.mov"}) << beside;
  }
  // A move that fails keeps the item.
  fs::create_directories(t / "dossier/plein");
  {
    ReservedName r = ReservedName::Make(t.path(), ReservedName::Kind::File);
    EXPECT_EQ(r.RenameTo(t / "dossier"), EISDIR);
    EXPECT_TRUE(r);
    EXPECT_TRUE(Exists(r.Path()));
  }
  // Swapped with a folder: the new one is in place and the old one in the holder, removed with it.
  fs::create_directories(t / "dvd_video/VIDEO_TS");
  writeFile(t / "dvd_video/ancien.txt", "ancien disque");
  const auto oldDisc = fw::ItemIdentity::At(t / "dvd_video");
  {
    ReservedName r = ReservedName::MakeNamed(t.path(), ReservedName::Kind::Folder, {"dvd_video (en cours)"});
    writeFile(r.Path() + "/nouveau.txt", "nouveau disque");
    const int swapped = r.SwapWith(t / "dvd_video");
    if (swapped == EINVAL || swapped == EOPNOTSUPP) GTEST_SKIP() << "this file system cannot swap two names";
    ASSERT_EQ(swapped, 0);
    EXPECT_EQ(readFile(t / "dvd_video/nouveau.txt"), "nouveau disque");
    ASSERT_TRUE(oldDisc && r.Held());
    EXPECT_TRUE(*r.Held() == *oldDisc);
    EXPECT_EQ(readFile(r.Path() + "/ancien.txt"), "ancien disque");
    r.Remove();
  }
  // Taken in, whatever it is: a link goes in as a link, and goes as one.
  writeFile(other / "privé.txt", "privé");
  fs::create_symlink(other / "privé.txt", t / "lien");
  {
    ReservedName r = ReservedName::Make(t.path(), ReservedName::Kind::Folder);
    EXPECT_EQ(r.TakeIn(t / "lien"), 0);
    EXPECT_FALSE(Exists(t / "lien"));
    EXPECT_TRUE(fs::is_symlink(r.Path()));
  }
  EXPECT_EQ(readFile(other / "privé.txt"), "privé");
  EXPECT_EQ(EntriesOf(t.path()), (std::set<std::string>{"dossier", "dvd_video", "film.mov"}));
  // Released: left in place, the user's from then on; no sweep takes it.
  std::string kept;
  {
    ReservedName r = ReservedName::Make(t.path(), ReservedName::Kind::Folder);
    kept = r.HolderPath();
    r.Release();
  }
  EXPECT_TRUE(Exists(kept));
  EXPECT_EQ(ModeOf(kept) & 0700, 0700u);
  EXPECT_EQ(fw::SweepLeftovers(), 0);
  EXPECT_TRUE(Exists(kept));
}

// Someone who may rename entries of the folder puts a link in the place of the holder as soon as
// it appears: what the run writes, moves and removes is still its own item, and nothing of the
// user's that the link leads to.
TEST(ReservedNames, WhatTheRunHoldsIsNotRedirectedByItsName) {
  TempFolder t, config, privateFolder;
  ScopedEnv xdg("XDG_CONFIG_HOME", config.path());
  writeFile(privateFolder / "thesis.txt", "ma thèse");
  fs::create_directories(privateFolder / "temp");
  writeFile(privateFolder / "temp/brouillon.txt", "brouillon");
  for (const bool folder : {false, true}) {
    ReservedName r = ReservedName::Make(t.path(), folder ? ReservedName::Kind::Folder : ReservedName::Kind::File,
                                        folder ? "" : ".part");
    ASSERT_TRUE(r);
    const std::string holder = r.HolderPath();
    ASSERT_EQ(::rename(holder.c_str(), (holder + ".pris").c_str()), 0);
    fs::create_directory_symlink(privateFolder.path(), holder);
    fs::create_symlink(privateFolder / "thesis.txt", holder + "/contenu.part");
    const std::string written = folder ? r.HeldPath() + "/film.mov" : r.HeldPath();
    writeFile(written, "le film");
    if (folder) {
      EXPECT_EQ(r.MoveOut("film.mov", t / "film.mov"), 0);
    } else {
      EXPECT_EQ(r.RenameTo(t / "film.mov"), 0);
    }
    EXPECT_EQ(readFile(t / "film.mov"), "le film");
    EXPECT_FALSE(fs::is_symlink(t / "film.mov"));
    r.Remove();
    EXPECT_EQ(readFile(privateFolder / "thesis.txt"), "ma thèse");
    EXPECT_EQ(readFile(privateFolder / "temp/brouillon.txt"), "brouillon");
    EXPECT_TRUE(fs::is_symlink(holder)) << "the link is not the run's to remove";
    fs::remove(holder);
    fs::remove(privateFolder / "contenu.part");
    fs::remove(t / "film.mov");
  }
}

// A folder of the form the program gives its holders, made by the user or renamed into that form
// by someone else, is never taken for a leftover: neither by the start (in the settings folder,
// the temporary folder) nor by any later sweep.
TEST(ReservedNames, TheUsersOwnItemsStayWhateverTheirNames) {
  TempFolder config, tmp;
  ScopedEnv xdg("XDG_CONFIG_HOME", config.path());
  ScopedEnv tmpdir("TMPDIR", tmp.path());
  lookalike::Make(config.path());
  lookalike::Make(tmp.path());
  writeFile(config / "Maravel.setting", "<root/>");
  EXPECT_EQ(fw::RemoveLeftoversOfKilledRuns(), 0);
  lookalike::ExpectIntact(config.path());
  lookalike::ExpectIntact(tmp.path());
  EXPECT_EQ(readFile(config / "Maravel.setting"), "<root/>");
  EXPECT_EQ(EntriesOf(config.path()),
            (std::set<std::string>{".maravel-Ab12Cd", ".maravel-backup", ".maravel-photos.jpg", "Maravel.setting",
                                   "dvd_video (en cours)"}))
      << "nothing else in the settings folder is touched";
}

// Run in a process of its own by the tests below: reserves a file and a folder in
// MARAVEL_TEST_HOLD_IN, its run folder in its temporary folder and a settings file half written
// in its settings folder, writes their paths to MARAVEL_TEST_HOLD_READY, and waits to be killed.
TEST(ReservedNamesChild, DISABLED_HoldsItsNamesUntilKilled) {
  const char* folder = std::getenv("MARAVEL_TEST_HOLD_IN");
  const char* ready = std::getenv("MARAVEL_TEST_HOLD_READY");
  if (!folder || !ready) GTEST_SKIP() << "run by the tests of killed runs only";
  ReservedName file = ReservedName::Make(folder, ReservedName::Kind::File, ".MOV");
  ReservedName work = ReservedName::Make(folder, ReservedName::Kind::Folder);
  const auto run = fw::RunTemporaryFolder();
  fw::AtomicFile settings(fw::PreferencesFolder().Child("Maravel.setting"));
  ASSERT_TRUE(file && work && run && settings.IsOpen());
  ASSERT_TRUE(settings.Write("<root><nbrthread>"));
  writeFile(run->NativePath() + "/Movietemp2", "film aplati");
  {
    std::ofstream out(std::string(ready) + ".part");
    out << file.HolderPath() << "\n" << work.HolderPath() << "\n" << fs::path(run->NativePath()).parent_path().string()
        << "\n";
  }
  fs::rename(std::string(ready) + ".part", ready);
  std::this_thread::sleep_for(std::chrono::seconds(120));
}

struct Held {
  std::string file, folder, run;
};

Held StartHolder(testchild::TestChild*& child, std::vector<std::unique_ptr<testchild::TestChild>>& children,
                 const std::string& in, const TempFolder& tmp, const std::string& tag) {
  const std::string ready = tmp / ("ready-" + tag);
  children.push_back(std::make_unique<testchild::TestChild>(
      "ReservedNamesChild.DISABLED_HoldsItsNamesUntilKilled",
      std::map<std::string, std::string>{
          {"MARAVEL_TEST_HOLD_IN", in}, {"MARAVEL_TEST_HOLD_READY", ready}, {"TMPDIR", tmp.path()}}));
  child = children.back().get();
  Held h;
  if (!testchild::WaitForPath(ready)) return h;
  std::ifstream f(ready);
  std::getline(f, h.file);
  std::getline(f, h.folder);
  std::getline(f, h.run);
  return h;
}

std::vector<std::string> HalfWrittenSettings(const TempFolder& config) {
  std::vector<std::string> found;
  for (const std::string& name : EntriesOf(config.path()))
    if (name.rfind(".maravel-", 0) == 0) found.push_back(config / name);
  return found;
}

// Two runs in processes of their own: the one that is killed leaves its items, the next sweep (of
// a run, or of the start) removes them wherever they lie, and the live one's stay.
TEST(ReservedNames, WhatAKilledRunLeftGoesWhatALiveRunHoldsStays) {
  TempFolder in, tmp, config;
  ScopedEnv xdg("XDG_CONFIG_HOME", config.path());
  ScopedEnv tmpdir("TMPDIR", tmp.path());
  lookalike::Make(in.path());
  std::vector<std::unique_ptr<testchild::TestChild>> children;
  testchild::TestChild* killed = nullptr;
  testchild::TestChild* live = nullptr;
  const Held k = StartHolder(killed, children, in.path(), tmp, "tué");
  ASSERT_EQ(HalfWrittenSettings(config).size(), 1u);
  const std::string killedSettings = HalfWrittenSettings(config)[0];
  const Held l = StartHolder(live, children, in.path(), tmp, "vivant");
  ASSERT_FALSE(k.file.empty() || l.file.empty()) << "the children did not start";
  for (const std::string& path : {k.file, k.folder, k.run, l.file, l.folder, l.run}) EXPECT_TRUE(Exists(path)) << path;
  EXPECT_NE(k.file, l.file);
  EXPECT_NE(k.run, l.run);
  EXPECT_EQ(fw::SweepLeftovers(), 0) << "both runs live";

  killed->Kill();
  writeFile(config / "Maravel.setting", "<root/>");
  EXPECT_EQ(fw::RemoveLeftoversOfKilledRuns(), 4);
  for (const std::string& path : {k.file, k.folder, k.run, killedSettings}) EXPECT_FALSE(Exists(path)) << path;
  EXPECT_TRUE(Exists(l.file));
  EXPECT_TRUE(Exists(l.folder));
  EXPECT_EQ(readFile(l.run + "/contenu/Movietemp2"), "film aplati");
  EXPECT_EQ(HalfWrittenSettings(config).size(), 1u);
  EXPECT_EQ(readFile(config / "Maravel.setting"), "<root/>");
  lookalike::ExpectIntact(in.path());

  live->Kill();
  EXPECT_EQ(fw::SweepLeftovers(), 4);
  for (const std::string& path : {l.file, l.folder, l.run}) EXPECT_FALSE(Exists(path)) << path;
  EXPECT_TRUE(HalfWrittenSettings(config).empty());
  EXPECT_TRUE(EntriesOf(config / "maravel-items").empty()) << "records go with their items";
  lookalike::ExpectIntact(in.path());
}

// A killed run's holder that someone else moved away, and a folder of the user's renamed into its
// very name: the user's folder stays with everything in it.
TEST(ReservedNames, AFolderRenamedIntoALeftoversPlaceStays) {
  TempFolder in, tmp, config;
  ScopedEnv xdg("XDG_CONFIG_HOME", config.path());
  std::vector<std::unique_ptr<testchild::TestChild>> children;
  testchild::TestChild* killed = nullptr;
  const Held k = StartHolder(killed, children, in.path(), tmp, "tué");
  ASSERT_FALSE(k.folder.empty());
  killed->Kill();
  fs::create_directories(in / "Holiday");
  writeFile(in / "Holiday/plage.jpg", "plage");
  ASSERT_EQ(::rename(k.folder.c_str(), (in / "ailleurs").c_str()), 0);
  ASSERT_EQ(::rename((in / "Holiday").c_str(), k.folder.c_str()), 0);
  EXPECT_EQ(fw::SweepLeftovers(), 3) << "the file, the run folder and the settings file left; not the folder in another's place";
  EXPECT_EQ(readFile(k.folder + "/plage.jpg"), "plage");
  EXPECT_TRUE(Exists(in / "ailleurs")) << "moved elsewhere, it is no longer found";
  EXPECT_EQ(fw::SweepLeftovers(), 0);
  EXPECT_EQ(readFile(k.folder + "/plage.jpg"), "plage");
}

// A removal stays on the disk of what it removes and needs no more descriptors for a deep tree
// than for a shallow one; what it cannot remove is not counted.
TEST(ReservedNames, DeepTreesGoWithoutRunningOutOfDescriptors) {
  TempFolder t, config;
  ScopedEnv xdg("XDG_CONFIG_HOME", config.path());
  ReservedName r = ReservedName::Make(t.path(), ReservedName::Kind::Folder);
  ASSERT_TRUE(r);
  const std::string holder = r.HolderPath();
  {
    int fd = ::dup(r.Descriptor());
    for (int level = 0; level < 2000 && fd >= 0; ++level) {
      ASSERT_EQ(::mkdirat(fd, "niveau-profond", 0700), 0) << level;
      if (level % 500 == 0) ::close(::openat(fd, "fichier", O_CREAT | O_WRONLY | O_CLOEXEC, 0600));
      const int next = ::openat(fd, "niveau-profond", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      ::close(fd);
      fd = next;
    }
    ASSERT_GE(fd, 0);
    ::close(fd);
  }
  DescriptorLimit usual(1024);
  r.Remove();
  EXPECT_FALSE(Exists(holder)) << "2,000 levels deep, under the usual limit of open descriptors";
  EXPECT_TRUE(EntriesOf(t.path()).empty());
}

// Run in a process of its own, in a mount namespace of its own, by the test below: a bind mount
// of a user's folder inside a run's folder, and the run's removal and a removal by path.
TEST(ReservedNamesChild, DISABLED_RemovesAroundABindMount) {
  const char* out = std::getenv("MARAVEL_TEST_MOUNT_RESULT");
  if (!out) GTEST_SKIP() << "run by the test of mounts only";
  auto say = [&](const std::string& what) { writeFile(out, what); };
  if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    return say("sans montage");
  TempFolder t, user;
  writeFile(user / "photo.jpg", "photo");
  fs::create_directories(user / "album");
  writeFile(user / "album/vacances.jpg", "vacances");
  std::string result;
  for (const bool byPath : {false, true}) {
    ReservedName r = ReservedName::Make(t.path(), ReservedName::Kind::Folder);
    const std::string mountPoint = r.Path() + "/dossier/monté";
    fs::create_directories(mountPoint);
    writeFile(r.Path() + "/dossier/à-moi.txt", "à moi");
    if (::mount(user.path().c_str(), mountPoint.c_str(), nullptr, MS_BIND, nullptr) != 0) return say("sans montage");
    const std::string holder = r.HolderPath();
    bool whole = false;
    if (byPath) {
      whole = fw::RemoveTree(holder);
      r.Release();
    } else {
      r.Remove();
      whole = !Exists(holder);
    }
    if (whole) result += "compté ; ";
    if (readFile(user / "photo.jpg") != "photo" || readFile(user / "album/vacances.jpg") != "vacances")
      result += "perdu ; ";
    if (Exists(r.Path() + "/dossier/à-moi.txt")) result += "resté ; ";
    ::umount2(mountPoint.c_str(), MNT_DETACH);
    fs::remove_all(holder);
  }
  say(result.empty() ? "bien" : result);
}

TEST(ReservedNames, ARemovalNeverEntersAMountedFolder) {
  TempFolder t;
  const std::string result = t / "résultat";
  testchild::TestChild child("ReservedNamesChild.DISABLED_RemovesAroundABindMount",
                             {{"MARAVEL_TEST_MOUNT_RESULT", result}});
  ASSERT_TRUE(child.Started());
  child.Wait();
  const std::string said = readFile(result);
  if (said == "sans montage") GTEST_SKIP() << "no bind mount can be made here";
  EXPECT_EQ(said, "bien") << "the mounted folder's files stay, the rest goes, and nothing is counted removed";
}

// A file system whose locks fail: the item is made once, used without a record, and removed by
// its run; no other name is tried.
TEST(ReservedNames, ALockThatCannotBeTakenIsNotTriedAgain) {
  TempFolder t, config;
  ScopedEnv xdg("XDG_CONFIG_HOME", config.path());
  fw::SimulateLockFailure(ENOLCK);
  ReservedName hidden = ReservedName::Make(t.path(), ReservedName::Kind::Folder);
  ReservedName visible = ReservedName::MakeNamed(t.path(), ReservedName::Kind::Folder,
                                                 {"dvd_video (en cours)", "dvd_video (en cours 2)"});
  fw::SimulateLockFailure(0);
  ASSERT_TRUE(hidden && visible);
  EXPECT_FALSE(hidden.Recorded());
  EXPECT_FALSE(visible.Recorded());
  EXPECT_EQ(EntriesOf(t.path()).size(), 2u);
  EXPECT_EQ(visible.HolderPath(), t / "dvd_video (en cours)");
  EXPECT_TRUE(EntriesOf(config / "maravel-items").empty()) << "a record that cannot be locked goes at once";
  writeFile(hidden.Path() + "/film.mov", "film");
  EXPECT_EQ(fw::SweepLeftovers(), 0);
  EXPECT_EQ(readFile(hidden.Path() + "/film.mov"), "film");
  hidden.Remove();
  visible.Remove();
  EXPECT_TRUE(EntriesOf(t.path()).empty());
}

// Someone else who may rename entries of the folder puts a folder of their own in the place of
// the holder the instant it is made: on a disk that tells owners, it is not taken, the run's item
// is not left in it, and nothing of theirs is removed.
TEST(ReservedNames, AnotherUsersFolderInTheHoldersPlaceIsNotTaken) {
  if (::geteuid() != 0) GTEST_SKIP() << "only the administrator can make a folder of another user's here";
  TempFolder t, config;
  ScopedEnv xdg("XDG_CONFIG_HOME", config.path());
  std::string theirs;
  fw::SimulateAfterHolderMade([&](const std::string& folder, const std::string& name) {
    theirs = folder + "/" + name;
    ::rename(theirs.c_str(), (theirs + ".pris").c_str());
    ::mkdir(theirs.c_str(), 0777);
    ::chmod(theirs.c_str(), 0777);
    if (::chown(theirs.c_str(), 65534, 65534) != 0) theirs.clear();
  });
  const ReservedName file = ReservedName::Make(t.path(), ReservedName::Kind::File, ".part");
  const ReservedName work = ReservedName::MakeNamed(t.path(), ReservedName::Kind::Folder, {"dvd_video (en cours)"});
  fw::SimulateAfterHolderMade(nullptr);
  ASSERT_FALSE(theirs.empty());
  for (const ReservedName* r : {&file, &work}) {
    EXPECT_FALSE(*r);
    EXPECT_EQ(r->ErrorCode(), EBUSY);
  }
  for (const std::string& name : EntriesOf(t.path())) {
    if (name.ends_with(".pris")) continue;
    struct stat st {};
    ASSERT_EQ(::lstat((t / name).c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u) << name << ": theirs, in its place";
    EXPECT_TRUE(EntriesOf(t / name).empty()) << name << ": the run's item is not left in it";
  }
  EXPECT_EQ(EntriesOf(t.path()).size(), 4u);
  EXPECT_TRUE(EntriesOf(config / "maravel-items").empty()) << "no record leads to their folders";
}

// A disk that stops answering as a holder is made (a share whose server went away with the
// request on its way) may have made it all the same: its record stays, and the next sweep
// removes it.
TEST(ReservedNames, AHolderTheDiskMayHaveMadeStaysRecorded) {
  for (const int error : {EIO, ENOTCONN, ETIMEDOUT}) {
    SCOPED_TRACE(std::strerror(error));
    TempFolder in, config;
    ScopedEnv xdg("XDG_CONFIG_HOME", config.path());
    fw::SimulateMadeThenFailed(error);
    const ReservedName file = ReservedName::Make(in.path(), ReservedName::Kind::File, ".part");
    const ReservedName work = ReservedName::MakeNamed(in.path(), ReservedName::Kind::Folder, {"dvd_video (en cours)"});
    fw::SimulateMadeThenFailed(0);
    for (const ReservedName* r : {&file, &work}) {
      EXPECT_FALSE(*r);
      EXPECT_EQ(r->ErrorCode(), error);
    }
    EXPECT_EQ(EntriesOf(in.path()).size(), 2u) << "made all the same";
    EXPECT_EQ(fw::RemoveLeftoversOfKilledRuns(), 2);
    EXPECT_TRUE(EntriesOf(in.path()).empty());
    EXPECT_TRUE(EntriesOf(config / "maravel-items").empty());
  }
}

// Run in a process of its own by the tests below: makes the item MARAVEL_TEST_KILL_HOW says
// ("caché": a hidden file, "visible": the DVD run's work folder, "réglages": the settings file
// being written) in MARAVEL_TEST_KILL_IN, and is killed as soon as its holder exists. With
// MARAVEL_TEST_DISK_OWNER, its folders behave as a disk that gives everything that owner.
TEST(ReservedNamesChild, DISABLED_KilledAsItsHolderAppears) {
  const char* folder = std::getenv("MARAVEL_TEST_KILL_IN");
  const char* how = std::getenv("MARAVEL_TEST_KILL_HOW");
  if (!folder || !how) GTEST_SKIP() << "run by the tests of killed runs only";
  if (const char* owner = std::getenv("MARAVEL_TEST_DISK_OWNER")) fw::SimulateDiskOwner(std::stoll(owner));
  fw::SimulateAfterHolderMade([](const std::string&, const std::string&) { ::raise(SIGKILL); });
  const std::string kind = how;
  if (kind == "caché") {
    ReservedName::Make(folder, ReservedName::Kind::File, ".part");
  } else if (kind == "visible") {
    ReservedName::MakeNamed(folder, ReservedName::Kind::Folder, {"dvd_video (en cours)", "dvd_video (en cours 2)"},
                            "dvd_video");
  } else {
    fw::AtomicFile settings(fw::PreferencesFolder().Child("Maravel.setting"));
  }
  ADD_FAILURE() << "still alive after making " << kind;
}

// Runs the child above on each kind of item in `in`, each killed as its holder appears.
void KillAsHoldersAppear(const std::string& in, const std::vector<std::string>& kinds, const std::string& owner = "") {
  for (const std::string& how : kinds) {
    std::map<std::string, std::string> env = {{"MARAVEL_TEST_KILL_IN", in}, {"MARAVEL_TEST_KILL_HOW", how}};
    if (!owner.empty()) env["MARAVEL_TEST_DISK_OWNER"] = owner;
    testchild::TestChild child("ReservedNamesChild.DISABLED_KilledAsItsHolderAppears", env);
    ASSERT_TRUE(child.Started());
    EXPECT_EQ(child.Wait(), -1) << how << ": killed, not ended";
  }
}

// The record comes before the holder: a run killed at the very instant its holder exists, on a
// disk that tells owners or on one that gives everything to one owner, leaves nothing after the
// next start, and the user's look-alikes stay.
TEST(ReservedNames, ARunKilledAsItsHolderAppearsLeavesNothing) {
  for (const std::string& owner : {std::string(), std::to_string(::geteuid() + 4242)}) {
    SCOPED_TRACE(owner.empty() ? "owners told" : "one owner for everything");
    TempFolder in, tmp, config;
    ScopedEnv xdg("XDG_CONFIG_HOME", config.path());
    ScopedEnv tmpdir("TMPDIR", tmp.path());
    lookalike::Make(in.path());
    const std::set<std::string> users = EntriesOf(in.path());
    KillAsHoldersAppear(in.path(), {"caché", "visible", "réglages"}, owner);
    EXPECT_EQ(EntriesOf(in.path()).size(), users.size() + 2) << "a hidden holder and « dvd_video (en cours 2) »";
    EXPECT_TRUE(Exists(in / "dvd_video (en cours 2)"));
    EXPECT_EQ(HalfWrittenSettings(config).size(), 1u);
    if (!owner.empty()) fw::SimulateDiskOwner(std::stoll(owner));
    EXPECT_EQ(fw::RemoveLeftoversOfKilledRuns(), 3);
    fw::SimulateDiskOwner(-1);
    EXPECT_EQ(EntriesOf(in.path()), users);
    lookalike::ExpectIntact(in.path());
    EXPECT_TRUE(HalfWrittenSettings(config).empty());
    EXPECT_TRUE(EntriesOf(config / "maravel-items").empty());
  }
}

// Run in a process of its own: saves the settings again and again until it is killed.
TEST(ReservedNamesChild, DISABLED_SavesSettingsUntilKilled) {
  if (!std::getenv("MARAVEL_TEST_SAVE_SETTINGS")) GTEST_SKIP() << "run by the tests of killed runs only";
  for (;;) {
    fw::AtomicFile settings(fw::PreferencesFolder().Child("Maravel.setting"));
    if (!settings.Write("<root><nbrthread>4</nbrthread></root>")) break;
    settings.Commit();
  }
}

// The settings save, killed twenty times at the instant one of its hidden items appears, as a
// watcher of the folder sees it: nothing is left after the next start.
TEST(ReservedNames, KillsAsASettingsSaveMakesItsItemLeaveNothing) {
  TempFolder config;
  ScopedEnv xdg("XDG_CONFIG_HOME", config.path());
  int kills = 0;
  for (int i = 0; i < 20; ++i) {
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, config.path().c_str(), IN_CREATE), 0);
    testchild::TestChild child("ReservedNamesChild.DISABLED_SavesSettingsUntilKilled",
                               {{"MARAVEL_TEST_SAVE_SETTINGS", "1"}});
    ASSERT_TRUE(child.Started());
    alignas(inotify_event) char buffer[4096];
    bool seen = false;
    for (int waited = 0; !seen && waited < 600; ++waited) {
      pollfd p{watch, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      const ssize_t n = ::read(watch, buffer, sizeof buffer);
      for (ssize_t at = 0; n > 0 && at < n && !seen;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        seen = event->len > 0 && std::string(event->name).rfind(".maravel-", 0) == 0;
      }
    }
    child.Kill();
    ::close(watch);
    if (seen) ++kills;
  }
  EXPECT_EQ(kills, 20);
  fw::RemoveLeftoversOfKilledRuns();
  EXPECT_TRUE(HalfWrittenSettings(config).empty());
  EXPECT_TRUE(EntriesOf(config / "maravel-items").empty());
}

// Run in a process of its own by the test below, which starts it as root: becomes the user
// "nobody", then writes in MARAVEL_TEST_WRITE_IN as the program's outputs do (a file written
// whole, a movie moved into place, a work folder used and removed), its settings folder being
// MARAVEL_TEST_WRITE_CONFIG, and prints "bien" when all went as on the user's own disk. Both
// folders are reached through descriptors opened before, the test's folders being root's.
TEST(ReservedNamesChild, DISABLED_WritesAsAnotherUser) {
  const char* in = std::getenv("MARAVEL_TEST_WRITE_IN");
  const char* config = std::getenv("MARAVEL_TEST_WRITE_CONFIG");
  if (!in || !config) GTEST_SKIP() << "run by the tests of other disks only";
  const int inFd = ::open(in, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const int configFd = ::open(config, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  std::string said = "bien";
  if (inFd < 0 || configFd < 0 || ::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0 ||
      ::prctl(PR_SET_DUMPABLE, 1) != 0)
    said = "pas d'autre utilisateur";
  const std::string folder = "/proc/self/fd/" + std::to_string(inFd);
  ScopedEnv xdg("XDG_CONFIG_HOME", "/proc/self/fd/" + std::to_string(configFd));
  fw::AtomicFile project(fw::FolderItem(folder + "/projet.xml"));
  if (said == "bien" && !(project.Write("<projet/>") && project.Commit()))
    said = "projet : " + std::string(std::strerror(project.LastErrorCode()));
  ReservedName movie = ReservedName::Make(folder, ReservedName::Kind::File, ".part");
  if (said == "bien" && (!movie || ::write(movie.Descriptor(), "le film", 7) != 7 || movie.RenameTo(folder + "/film.mov") != 0))
    said = "film : " + std::string(std::strerror(movie.ErrorCode()));
  ReservedName work = ReservedName::MakeNamed(folder, ReservedName::Kind::Folder, {"dvd_video (en cours)"}, "dvd_video");
  if (said == "bien" && !work) said = "dvd : " + std::string(std::strerror(work.ErrorCode()));
  if (said == "bien" && !work.Recorded()) said = "dvd : sans registre";
  work.Remove();
  std::printf("%s\n", said.c_str());
  std::fflush(stdout);
}
// Disks that give one owner and mode to everything, as NTFS and exFAT keys are mounted for
// everyone: the program's items are made there, used, moved into place and removed, by root as
// by another user, and those of runs killed at any point go at the next sweep.
TEST(ReservedNames, OnADiskThatSetsEveryOwnerItemsAreMadeAndSwept) {
  std::string skipped;
  int mounted = 0;
  for (const auto kind : {testdisk::FuseDisk::Kind::Ntfs, testdisk::FuseDisk::Kind::Exfat}) {
    const bool ntfs = kind == testdisk::FuseDisk::Kind::Ntfs;
    SCOPED_TRACE(ntfs ? "NTFS" : "exFAT");
    // The driver's defaults for NTFS, everything open to all for an exFAT key mounted by root.
    TempFolder place;
    testdisk::FuseDisk disk(kind, place / "cle", ntfs ? "" : "umask=000");
    if (!disk.Mounted()) {
      skipped += std::string(ntfs ? "NTFS" : "exFAT") + ": " + disk.Why() + "; ";
      continue;
    }
    ++mounted;
    TempFolder tmp, config;
    ScopedEnv xdg("XDG_CONFIG_HOME", config.path());
    ScopedEnv tmpdir("TMPDIR", tmp.path());
    {
      TempFolder otherConfig;
      ASSERT_EQ(::chown(otherConfig.path().c_str(), 65534, 65534), 0);
      const std::string said = tmp / "dit";
      testchild::TestChild child("ReservedNamesChild.DISABLED_WritesAsAnotherUser",
                                 {{"MARAVEL_TEST_WRITE_IN", disk.Folder()}, {"MARAVEL_TEST_WRITE_CONFIG", otherConfig.path()}},
                                 said);
      ASSERT_TRUE(child.Started());
      child.Wait();
      EXPECT_NE(readFile(said).find("\nbien\n"), std::string::npos) << readFile(said);
      EXPECT_EQ(readFile(disk / "projet.xml"), "<projet/>");
      EXPECT_EQ(readFile(disk / "film.mov"), "le film");
      EXPECT_EQ(EntriesOf(disk.Folder()), (std::set<std::string>{"film.mov", "projet.xml"}))
          << "each holder removed by its run";
      fs::remove(disk / "projet.xml");
      fs::remove(disk / "film.mov");
    }
    KillAsHoldersAppear(disk.Folder(), {"caché", "visible"});
    std::vector<std::unique_ptr<testchild::TestChild>> children;
    testchild::TestChild* killed = nullptr;
    const Held k = StartHolder(killed, children, disk.Folder(), tmp, "tué");
    ASSERT_FALSE(k.file.empty()) << "the child did not start";
    killed->Kill();
    EXPECT_EQ(EntriesOf(disk.Folder()).size(), 4u);
    EXPECT_EQ(fw::SweepLeftovers(), 6) << "two holders killed as they appeared, two of a killed run, its run "
                                          "folder and its settings file";
    EXPECT_TRUE(EntriesOf(disk.Folder()).empty());
    EXPECT_TRUE(EntriesOf(config / "maravel-items").empty());
  }
  if (mounted == 0) GTEST_SKIP() << "no disk of another kind can be mounted here: " << skipped;
}

// Runs reserving, using and sweeping in one folder at once, as threads: no run ever loses an item
// it holds, none is handed one another holds, and the user's look-alikes stay.
TEST(ReservedNames, ManyRunsAtOnceInOneFolder) {
  TempFolder t, config, others;
  ScopedEnv xdg("XDG_CONFIG_HOME", config.path());
  constexpr int kThreads = 8;
  constexpr int kRounds = 150;
  // Records are marked as often as can be meanwhile, while other files are opened and closed
  // under the numbers records leave: none of those is ever marked.
  fw::items::SetAliveMilliseconds(1);
  const timespec old[2] = {{946684800, 0}, {946684800, 0}};
  for (int n = 0; n < kThreads; ++n) {
    writeFile(others / std::to_string(n), "témoin");
    ::utimensat(AT_FDCWD, (others / std::to_string(n)).c_str(), old, 0);
  }
  std::atomic<int> lost{0}, shared{0}, failed{0};
  std::vector<std::thread> threads;
  for (int n = 0; n < kThreads; ++n) {
    threads.emplace_back([&, n] {
      for (int i = 0; i < kRounds; ++i) {
        ::close(::open((others / std::to_string(n)).c_str(), O_RDONLY | O_CLOEXEC));
        const bool folder = (i + n) % 2 == 0;
        ReservedName r = ReservedName::Make(t.path(), folder ? ReservedName::Kind::Folder : ReservedName::Kind::File,
                                            folder ? "" : ".MOV");
        if (!r) {
          ++failed;
          continue;
        }
        const std::string mine = folder ? r.Path() + "/film.MOV" : r.Path();
        const std::string mark = std::to_string(n) + "/" + std::to_string(i);
        if (folder) writeFile(mine, mark);
        else if (::write(r.Descriptor(), mark.data(), mark.size()) != static_cast<ssize_t>(mark.size())) ++failed;
        if (i % 3 == 0) writeFile(t / (".maravel-" + std::string(1, static_cast<char>('a' + n)) + "look" +
                                        std::to_string(i % 10)), "à l'utilisateur");
        fw::SweepLeftovers();
        if (!Exists(r.Path())) ++lost;
        else if (readFile(mine) != mark) ++shared;
        if (i % 2 == 0) {
          const std::string kept = t / ("fini-" + std::to_string(n) + "-" + std::to_string(i));
          const int e = folder ? r.MoveOut("film.MOV", kept) : r.RenameTo(kept);
          if (e != 0) ++failed;
        }
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(lost.load(), 0);
  EXPECT_EQ(shared.load(), 0);
  EXPECT_EQ(failed.load(), 0);
  fw::SweepLeftovers();
  std::size_t finished = 0, lookAlikes = 0;
  for (const std::string& name : EntriesOf(t.path())) {
    if (name.rfind("fini-", 0) == 0) ++finished;
    else if (readFile(t / name) == "à l'utilisateur") ++lookAlikes;
    else ADD_FAILURE() << name;
  }
  EXPECT_EQ(finished, static_cast<std::size_t>(kThreads * kRounds / 2));
  EXPECT_EQ(lookAlikes, static_cast<std::size_t>(kThreads * 10));
  EXPECT_TRUE(EntriesOf(config / "maravel-items").empty());
  fw::items::SetAliveMilliseconds(fw::items::kAliveSeconds * 1000);
  for (int n = 0; n < kThreads; ++n) {
    struct stat st {};
    ASSERT_EQ(::stat((others / std::to_string(n)).c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 946684800) << "another file marked as a record";
  }
}

}  // namespace
