// The names the program makes for a while beside a user's files: taken by one run only, short,
// and left behind by a killed run only until the next sweep, which never takes what a live run
// holds nor anything of the user's.
#include "framework/core/ReservedName.h"

#include "framework/CoreTestUtil.h"
#include "framework/core/StandardFolders.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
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

// An item of the program's form that no process holds: what a killed run leaves.
std::string Leftover(const TempFolder& t, const std::string& name, bool folder) {
  const std::string path = t / name;
  if (folder) {
    fs::create_directories(path + "/temp");
    writeFile(path + "/temp/movietemp.mpg", "dix mégaoctets");
  } else {
    writeFile(path, "à moitié écrit");
  }
  return path;
}

TEST(ReservedNames, AreShortOfTheProgramsFormAndNeverHandedTwice) {
  TempFolder t;
  const mode_t mask = ::umask(022);
  std::set<std::string> seen;
  std::vector<ReservedName> held;
  for (int i = 0; i < 300; ++i) {
    const bool folder = i % 2 == 1;
    ReservedName r = ReservedName::Make(t.path(), folder ? ReservedName::Kind::Folder : ReservedName::Kind::File,
                                        folder ? "" : ".MOV");
    ASSERT_TRUE(r) << r.ErrorCode();
    EXPECT_EQ(r.ErrorCode(), 0);
    const std::string name = NameOf(r.Path());
    EXPECT_TRUE(fw::IsReservedName(name)) << name;
    EXPECT_EQ(name.rfind(".maravel-", 0), 0u);
    EXPECT_EQ(name.size(), folder ? 15u : 19u) << "short, whatever the target's name";
    EXPECT_TRUE(seen.insert(name).second) << "taken twice: " << name;
    EXPECT_EQ(fs::is_directory(r.Path()), folder);
    EXPECT_EQ(ModeOf(r.Path()), folder ? 0700u : 0644u);
    EXPECT_GE(r.Descriptor(), 0);
    held.push_back(std::move(r));
  }
  ::umask(mask);
  EXPECT_EQ(EntriesOf(t.path()).size(), 300u);
  held.clear();
  EXPECT_TRUE(EntriesOf(t.path()).empty()) << "what a reservation names goes with it";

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
  TempFolder t;
  writeFile(t / "dvd_video (en cours)", "à l'utilisateur");
  const std::vector<std::string> names = {"dvd_video (en cours)", "dvd_video (en cours 2)", "dvd_video (en cours 3)"};
  ReservedName second = ReservedName::MakeNamed(t.path(), ReservedName::Kind::Folder, names);
  ASSERT_TRUE(second);
  EXPECT_EQ(second.Path(), t / "dvd_video (en cours 2)");
  ReservedName third = ReservedName::MakeNamed(t.path(), ReservedName::Kind::Folder, names);
  EXPECT_EQ(third.Path(), t / "dvd_video (en cours 3)");
  const ReservedName none = ReservedName::MakeNamed(t.path(), ReservedName::Kind::Folder, names);
  EXPECT_FALSE(none);
  EXPECT_EQ(none.ErrorCode(), EEXIST);
  second.Remove();
  third.Remove();
  EXPECT_EQ(EntriesOf(t.path()), std::set<std::string>{"dvd_video (en cours)"});
  EXPECT_EQ(readFile(t / "dvd_video (en cours)"), "à l'utilisateur");
}

TEST(ReservedNames, RenamedSwappedReleasedOrRemoved) {
  TempFolder t;
  // Renamed over a file: the user's name now, which nothing removes.
  writeFile(t / "film.mov", "ancien");
  {
    ReservedName r = ReservedName::Make(t.path(), ReservedName::Kind::File, ".part");
    ASSERT_EQ(::write(r.Descriptor(), "neuf", 4), 4);
    EXPECT_EQ(r.RenameTo(t / "film.mov"), 0);
    EXPECT_FALSE(r);
    EXPECT_EQ(r.Path(), "");
  }
  EXPECT_EQ(readFile(t / "film.mov"), "neuf");
  // A rename that fails keeps the name.
  fs::create_directories(t / "dossier/plein");
  {
    ReservedName r = ReservedName::Make(t.path(), ReservedName::Kind::File);
    EXPECT_EQ(r.RenameTo(t / "dossier"), EISDIR);
    EXPECT_TRUE(r);
    EXPECT_TRUE(Exists(r.Path()));
  }
  // Swapped with a folder: the new one is in place and the old one under the reserved name.
  fs::create_directories(t / "dvd_video/VIDEO_TS");
  writeFile(t / "dvd_video/ancien.txt", "ancien disque");
  {
    ReservedName r = ReservedName::MakeNamed(t.path(), ReservedName::Kind::Folder, {"dvd_video (en cours)"});
    writeFile(r.Path() + "/nouveau.txt", "nouveau disque");
    const int swapped = r.SwapWith(t / "dvd_video");
    if (swapped == EINVAL || swapped == EOPNOTSUPP) GTEST_SKIP() << "this file system cannot swap two names";
    ASSERT_EQ(swapped, 0);
    EXPECT_EQ(readFile(t / "dvd_video/nouveau.txt"), "nouveau disque");
    EXPECT_EQ(readFile(t / "dvd_video (en cours)/ancien.txt"), "ancien disque");
    r.Remove();
  }
  EXPECT_EQ(EntriesOf(t.path()), (std::set<std::string>{"dossier", "dvd_video", "film.mov"}));
  // Released: left in place, and a sweep then takes it for a leftover.
  std::string kept;
  {
    ReservedName r = ReservedName::Make(t.path(), ReservedName::Kind::Folder);
    kept = r.Path();
    r.Release();
  }
  EXPECT_TRUE(Exists(kept));
  EXPECT_EQ(fw::SweepLeftovers(t.path()), 1);
  EXPECT_FALSE(Exists(kept));
}

TEST(ReservedNames, TheFormIsMatchedStrictly) {
  const struct {
    const char* name;
    bool ours;
  } cases[] = {
      {".maravel-Ab12Cd", true},       {".maravel-Ab12Cd.MOV", true},  {".maravel-zzzzzz.part", true},
      {".maravel-000000.x_y-z", true}, {".maravel-Ab12C", false},      {".maravel-Ab12Cde", false},
      {".maravel-Ab12C!", false},      {"maravel-Ab12Cd", false},      {".Maravel-Ab12Cd", false},
      {".maravel-Ab12Cd.", false},     {".maravel-Ab12Cd.a.b", false}, {".maravel-Ab12Cd.MOV ", true},
      {".maravel-Ab12Cd MOV", false},  {"film.MOV", false},           {".maravel-", false},
      {".film.MOV.partiel.MOV", false},
  };
  for (const auto& c : cases) EXPECT_EQ(fw::IsReservedName(c.name), c.ours) << c.name;
  EXPECT_TRUE(fw::IsReservedName(".maravel-Ab12Cd." + std::string(32, 'x')));
  EXPECT_FALSE(fw::IsReservedName(".maravel-Ab12Cd." + std::string(33, 'x')));
}

// A sweep removes what no process holds, files and folders with what they hold, and nothing
// else: not what a run holds, not a link, not a pipe, not another user's, not a name that is
// only like the program's.
TEST(ReservedNames, ASweepTakesOnlyLeftovers) {
  TempFolder t;
  TempFolder elsewhere;
  const std::string staleFile = Leftover(t, ".maravel-Ab12Cd.MOV", false);
  const std::string staleFolder = Leftover(t, ".maravel-Xy34Zw", true);
  ReservedName liveFile = ReservedName::Make(t.path(), ReservedName::Kind::File, ".part");
  ReservedName liveFolder = ReservedName::Make(t.path(), ReservedName::Kind::Folder);
  ASSERT_TRUE(liveFile && liveFolder);
  writeFile(liveFolder.Path() + "/film.MOV", "en cours d'écriture");
  for (const char* name : {".maravel-Ab12C", ".maravel-Ab12Cde", "maravel-Ab12Cd", ".film.MOV.partiel.MOV"})
    writeFile(t / name, "à l'utilisateur");
  writeFile(elsewhere / "cible.txt", "au bout du lien");
  fs::create_directory_symlink(elsewhere.path(), t / ".maravel-Lk56Lk");
  fs::create_symlink(elsewhere / "cible.txt", t / ".maravel-Lk78Lk");
  ASSERT_EQ(::mkfifo((t / ".maravel-Ff90Ff").c_str(), 0600), 0);
  bool otherUser = false;
  if (::geteuid() == 0) {
    writeFile(t / ".maravel-Nb12Nb", "à un autre");
    otherUser = ::chown((t / ".maravel-Nb12Nb").c_str(), 65534, 65534) == 0;
  }

  EXPECT_EQ(fw::SweepLeftovers(t.path()), 2);
  EXPECT_FALSE(Exists(staleFile));
  EXPECT_FALSE(Exists(staleFolder));
  EXPECT_TRUE(Exists(liveFile.Path()));
  EXPECT_EQ(readFile(liveFolder.Path() + "/film.MOV"), "en cours d'écriture");
  for (const char* name : {".maravel-Ab12C", ".maravel-Ab12Cde", "maravel-Ab12Cd", ".film.MOV.partiel.MOV"})
    EXPECT_EQ(readFile(t / name), "à l'utilisateur") << name;
  EXPECT_TRUE(fs::is_symlink(t / ".maravel-Lk56Lk"));
  EXPECT_TRUE(fs::is_symlink(t / ".maravel-Lk78Lk"));
  EXPECT_EQ(readFile(elsewhere / "cible.txt"), "au bout du lien");
  EXPECT_TRUE(Exists(t / ".maravel-Ff90Ff"));
  if (otherUser) {
    EXPECT_EQ(readFile(t / ".maravel-Nb12Nb"), "à un autre");
  }

  // The caller's own names, by its own rule.
  Leftover(t, "dvd_video (en cours)", true);
  auto dvd = [](std::string_view name) { return name == "dvd_video (en cours)"; };
  EXPECT_EQ(fw::SweepLeftovers(t.path(), dvd), 1);
  EXPECT_FALSE(Exists(t / "dvd_video (en cours)"));
  EXPECT_TRUE(Exists(liveFolder.Path()));
  EXPECT_EQ(fw::SweepLeftovers(t / "absent"), 0);
}

// Run in a process of its own by the tests below: reserves a file and a folder in
// MARAVEL_TEST_HOLD_IN, and its run folder in its temporary folder, writes their paths to
// MARAVEL_TEST_HOLD_READY, and waits to be killed.
TEST(ReservedNamesChild, DISABLED_HoldsItsNamesUntilKilled) {
  const char* folder = std::getenv("MARAVEL_TEST_HOLD_IN");
  const char* ready = std::getenv("MARAVEL_TEST_HOLD_READY");
  if (!folder || !ready) GTEST_SKIP() << "run by the tests of killed runs only";
  ReservedName file = ReservedName::Make(folder, ReservedName::Kind::File, ".MOV");
  ReservedName work = ReservedName::Make(folder, ReservedName::Kind::Folder);
  const auto run = fw::RunTemporaryFolder();
  ASSERT_TRUE(file && work && run);
  writeFile(run->NativePath() + "/Movietemp2", "film aplati");
  {
    std::ofstream out(std::string(ready) + ".part");
    out << file.Path() << "\n" << work.Path() << "\n" << run->NativePath() << "\n";
  }
  fs::rename(std::string(ready) + ".part", ready);
  std::this_thread::sleep_for(std::chrono::seconds(120));
}

struct Held {
  std::string file, folder, run;
};

Held StartHolder(testchild::TestChild*& child, std::vector<std::unique_ptr<testchild::TestChild>>& children,
                 const TempFolder& in, const TempFolder& tmp, const std::string& tag) {
  const std::string ready = tmp / ("ready-" + tag);
  children.push_back(std::make_unique<testchild::TestChild>(
      "ReservedNamesChild.DISABLED_HoldsItsNamesUntilKilled",
      std::map<std::string, std::string>{
          {"MARAVEL_TEST_HOLD_IN", in.path()}, {"MARAVEL_TEST_HOLD_READY", ready}, {"TMPDIR", tmp.path()}}));
  child = children.back().get();
  Held h;
  if (!testchild::WaitForPath(ready)) return h;
  std::ifstream f(ready);
  std::getline(f, h.file);
  std::getline(f, h.folder);
  std::getline(f, h.run);
  return h;
}

// Two runs in processes of their own: the one that is killed leaves its names, the next sweep
// (of the folder, or of the start) removes them, and the live one's stay.
TEST(ReservedNames, WhatAKilledRunLeftGoesWhatALiveRunHoldsStays) {
  TempFolder in, tmp, config;
  std::vector<std::unique_ptr<testchild::TestChild>> children;
  testchild::TestChild* killed = nullptr;
  testchild::TestChild* live = nullptr;
  const Held k = StartHolder(killed, children, in, tmp, "tué");
  const Held l = StartHolder(live, children, in, tmp, "vivant");
  ASSERT_FALSE(k.file.empty() || l.file.empty()) << "the children did not start";
  for (const std::string& path : {k.file, k.folder, k.run, l.file, l.folder, l.run}) EXPECT_TRUE(Exists(path)) << path;
  EXPECT_NE(k.file, l.file);
  EXPECT_NE(k.run, l.run);
  EXPECT_EQ(fw::SweepLeftovers(in.path()), 0) << "both runs live";

  killed->Kill();
  EXPECT_EQ(fw::SweepLeftovers(in.path()), 2);
  EXPECT_FALSE(Exists(k.file));
  EXPECT_FALSE(Exists(k.folder));
  EXPECT_TRUE(Exists(l.file));
  EXPECT_TRUE(Exists(l.folder));

  // The next start: the killed run's folder in the temporary folder goes, with a settings file
  // half written in the settings folder.
  std::string halfWritten;
  int removed = 0;
  {
    const ScopedEnv startTmp("TMPDIR", tmp.path());
    const ScopedEnv startConfig("XDG_CONFIG_HOME", config.path());
    halfWritten = Leftover(config, ".maravel-Se77in", false);
    writeFile(config / "Maravel.setting", "<root/>");
    removed = fw::RemoveLeftoversOfKilledRuns();
  }
  EXPECT_EQ(removed, 2);
  EXPECT_FALSE(Exists(k.run));
  EXPECT_FALSE(Exists(halfWritten));
  EXPECT_TRUE(Exists(config / "Maravel.setting"));
  EXPECT_EQ(readFile(l.run + "/Movietemp2"), "film aplati");

  live->Kill();
  EXPECT_EQ(fw::SweepLeftovers(in.path()) + fw::SweepLeftovers(tmp.path()), 3);
  for (const std::string& path : {l.file, l.folder, l.run}) EXPECT_FALSE(Exists(path)) << path;
}

// Runs reserving, using and sweeping in one folder at once, as threads: no run ever loses a
// name it holds, none is handed a name another holds, and what nobody holds goes.
TEST(ReservedNames, ManyRunsAtOnceInOneFolder) {
  TempFolder t;
  constexpr int kThreads = 8;
  constexpr int kRounds = 150;
  std::atomic<int> lost{0}, shared{0}, failed{0};
  std::vector<std::thread> threads;
  for (int n = 0; n < kThreads; ++n) {
    threads.emplace_back([&, n] {
      for (int i = 0; i < kRounds; ++i) {
        const bool folder = (i + n) % 2 == 0;
        ReservedName r = ReservedName::Make(t.path(), folder ? ReservedName::Kind::Folder : ReservedName::Kind::File,
                                            folder ? "" : ".MOV");
        if (!r) {
          ++failed;
          continue;
        }
        // What this run writes, and what a killed run would have left.
        const std::string mine = folder ? r.Path() + "/film.MOV" : r.Path();
        const std::string mark = std::to_string(n) + "/" + std::to_string(i);
        if (folder) writeFile(mine, mark);
        else if (::write(r.Descriptor(), mark.data(), mark.size()) != static_cast<ssize_t>(mark.size())) ++failed;
        if (i % 3 == 0) writeFile(t / (".maravel-" + std::string(1, static_cast<char>('a' + n)) + "dead" +
                                        std::to_string(i % 10)), "abandonné");
        fw::SweepLeftovers(t.path());
        if (!Exists(r.Path())) ++lost;
        else if (readFile(mine) != mark) ++shared;
        if (i % 2 == 0) {
          const std::string kept = t / ("fini-" + std::to_string(n) + "-" + std::to_string(i));
          if (folder) {
            if (::rename(mine.c_str(), kept.c_str()) != 0) ++failed;
          } else if (r.RenameTo(kept) != 0) {
            ++failed;
          }
        }
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(lost.load(), 0);
  EXPECT_EQ(shared.load(), 0);
  EXPECT_EQ(failed.load(), 0);
  fw::SweepLeftovers(t.path());
  const std::set<std::string> left = EntriesOf(t.path());
  EXPECT_EQ(left.size(), static_cast<std::size_t>(kThreads * kRounds / 2));
  for (const std::string& name : left) EXPECT_EQ(name.rfind("fini-", 0), 0u) << name;
}

}  // namespace
