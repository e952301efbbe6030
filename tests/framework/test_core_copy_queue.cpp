// The layer's copy queue: copies written several at once come back in the order they were
// added, each whole at its name or not there at all; a name something took meanwhile is kept;
// what is being written to a name (folded for case and composition) can be told; a cancel lets
// the copies being written end and drops the others; nothing of the program's is left. Run
// under ThreadSanitizer as well.
#include "framework/core/CopyQueue.h"

#include "framework/CoreTestUtil.h"
#include "framework/Watchdog.h"
#include "support/UserDisks.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

using coretest::readFile;
using coretest::TempFolder;
using coretest::Watchdog;
using coretest::writeFile;

namespace fs = std::filesystem;

namespace {

// Each test keeps the records of its items in a settings folder of its own (tests of other
// programs run at the same time keep theirs in the shared one).
class CopyQueue : public testing::Test {
 protected:
  // Nothing of the program's in `folder` (no holder), and no record of an item left.
  void ExpectNothingLeft(const std::string& folder) {
    for (const auto& e : fs::recursive_directory_iterator(folder))
      EXPECT_NE(e.path().filename().string().rfind(".maravel-", 0), 0u) << e.path();
    const std::string records = config_ / "maravel-items";
    EXPECT_TRUE(!fs::exists(records) || fs::is_empty(records)) << "a record is left";
  }

  TempFolder config_{"copyqueue-config"};
  coretest::ScopedEnv xdg_{"XDG_CONFIG_HOME", config_.path()};
};

// Holds every copy once written, before it takes its name, until released.
class Gate {
 public:
  Gate() {
    fw::SimulateCopyWritten([this](const std::string& target) {
      std::unique_lock lock(m_);
      held_.push_back(target);
      changed_.notify_all();
      changed_.wait(lock, [&] { return open_; });
    });
  }
  ~Gate() {
    Open();
    fw::SimulateCopyWritten(nullptr);
  }
  void Open() {
    std::lock_guard lock(m_);
    open_ = true;
    changed_.notify_all();
  }
  // Waits until `n` copies are held.
  void WaitHeld(std::size_t n) {
    std::unique_lock lock(m_);
    changed_.wait(lock, [&] { return held_.size() >= n; });
  }

 private:
  std::mutex m_;
  std::condition_variable changed_;
  std::vector<std::string> held_;
  bool open_ = false;
};

// Many copies, some to one name, added while others are taken back, with and without waiting:
// each comes back in its order, with its result; the files hold exactly what the copies that
// took their names wrote.
TEST_F(CopyQueue, ManyCopiesAtOnceComeBackInOrderWhole) {
  Watchdog guard(std::chrono::seconds(240), "copy queue");
  TempFolder t("copyqueue");
  fs::create_directories(t / "sources");
  fs::create_directories(t / "copies");
  std::mt19937 random(42);
  constexpr int kSources = 24;
  std::vector<std::string> sources;
  for (int i = 0; i < kSources; ++i) {
    std::string bytes(random() % (96 * 1024), '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    sources.push_back(t / ("sources/s" + std::to_string(i)));
    writeFile(sources.back(), bytes);
  }
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    fs::remove_all(t / "copies");
    fs::create_directories(t / "copies");
    fw::CopyQueue queue(4, 6);
    // What each name must hold once every copy is back, and what each copy must say.
    std::map<std::string, std::string> expected;
    struct Wanted {
      std::uint64_t number;
      bool taken;
    };
    std::vector<Wanted> wanted;
    std::uint64_t next = 1;
    auto takeBack = [&](bool wait) {
      const auto done = queue.Next(wait);
      if (!done) return false;
      EXPECT_EQ(done->number, next) << "out of order";
      const Wanted& w = wanted.at(static_cast<std::size_t>(next - 1));
      EXPECT_EQ(done->result.nameTaken, w.taken) << done->copy.target;
      EXPECT_EQ(done->result.error, w.taken ? EEXIST : 0) << done->copy.target;
      ++next;
      return true;
    };
    for (int i = 0; i < 150; ++i) {
      const std::string& source = sources[static_cast<std::size_t>(random() % kSources)];
      // Twelve names, written again and again: over (replace) or only where nothing is.
      const std::string target = t / ("copies/c" + std::to_string(random() % 12));
      const bool replace = random() % 2 == 0;
      // As the copy run does: what is being written to a name is in place before the name is
      // looked at.
      while (queue.Writes(target)) takeBack(true);
      const bool there = expected.count(target) != 0;
      if (!there || replace) expected[target] = readFile(source);
      while (queue.Full()) takeBack(true);
      wanted.push_back({queue.Add({source, target, replace, std::nullopt}), there && !replace});
      if (random() % 3 == 0) takeBack(false);
    }
    while (takeBack(true)) {
    }
    EXPECT_EQ(next, wanted.size() + 1);
    EXPECT_EQ(queue.Held(), 0u);
    for (const auto& [target, bytes] : expected) EXPECT_TRUE(readFile(target) == bytes) << target;
    ExpectNothingLeft(t.path());
  }
}

// A name is being written (and a source read) until its copy is finished; a disk that ignores
// case and composition takes other spellings for it, so they are being written too. A path that
// is not UTF-8 is only itself.
TEST_F(CopyQueue, WhatIsBeingWrittenIsToldByItsFoldedName) {
  Watchdog guard(std::chrono::seconds(120), "copy queue");
  TempFolder t("copyqueue");
  writeFile(t / "source", "photo");
  Gate gate;
  fw::CopyQueue queue(2, 4);
  const std::string composed = "\xc3\xa9t\xc3\xa9";   // "été", each é one character
  const std::string decomposed = "e\xcc\x81te\xcc\x81";  // the same with combining accents
  queue.Add({t / "source", t / ("Vacances " + composed + ".JPG"), false, std::nullopt});
  queue.Add({t / "source", t / "bad\xff.jpg", false, std::nullopt});
  gate.WaitHeld(2);
  const struct {
    std::string path;
    bool writes;
  } cases[] = {
      {t / ("Vacances " + composed + ".JPG"), true},
      {t / ("vacances " + composed + ".jpg"), true},
      {t / ("VACANCES " + decomposed + ".JPG"), true},
      {t / ("Vacances ete.JPG"), false},
      {t / ("Vacances " + composed + ".JPG.tmp"), false},
      {t / "bad\xff.jpg", true},
      {t / "BAD\xff.jpg", false},
  };
  for (const auto& c : cases) EXPECT_EQ(queue.Writes(c.path), c.writes) << c.path;
  EXPECT_TRUE(queue.Reads(t / "SOURCE")) << "the source is read";
  EXPECT_FALSE(queue.Reads(t / ("Vacances " + composed + ".JPG"))) << "a target is not read";
  EXPECT_FALSE(queue.Next(false)) << "nothing finished yet";
  gate.Open();
  ASSERT_TRUE(queue.Next(true));
  ASSERT_TRUE(queue.Next(true));
  for (const auto& c : cases) EXPECT_FALSE(queue.Writes(c.path)) << c.path;
  EXPECT_FALSE(queue.Reads(t / "source"));
  EXPECT_EQ(readFile(t / ("Vacances " + composed + ".JPG")), "photo");
}

// A file that takes the name while the copy is written stays, and the copy is not put; a copy
// that is to replace replaces it. The copy's date is given before it takes its name. Nothing of
// the program's is left either way.
TEST_F(CopyQueue, ANameTakenMeanwhileIsKept) {
  TempFolder t("copyqueue");
  writeFile(t / "source", "photo");
  for (const bool replace : {false, true}) {
    SCOPED_TRACE(replace);
    const std::string target = t / (replace ? "replaced.jpg" : "kept.jpg");
    fw::SimulateCopyWritten([](const std::string& name) { writeFile(name, "theirs"); });
    const fw::FileCopyResult r = fw::CopyWhole({t / "source", target, replace, fw::Date(2007, 3, 5, 10, 0, 0)});
    fw::SimulateCopyWritten(nullptr);
    EXPECT_EQ(r.nameTaken, !replace);
    EXPECT_EQ(r.error, replace ? 0 : EEXIST);
    EXPECT_FALSE(r.dateError);
    EXPECT_EQ(readFile(target), replace ? "photo" : "theirs");
    if (replace) {
      struct stat st {};
      ASSERT_EQ(::stat(target.c_str(), &st), 0);
      EXPECT_EQ(st.st_mtim.tv_sec, static_cast<time_t>(fw::Date(2007, 3, 5, 10, 0, 0).TotalSeconds()));
    }
  }
  ExpectNothingLeft(t.path());
}

// On a share that cannot rename without replacing (sshfs), a name taken meanwhile is still kept,
// the first time as once the share's refusal is known; a copy to replace replaces.
TEST_F(CopyQueue, OnAShareThatCannotRenameWithoutReplacing) {
  TempFolder t("copyqueue");
  fs::create_directories(t / "servi");
  writeFile(t / "source", "photo");
  const testdisk::SshfsView share(t / "servi", t / "partage", t / "ssh");
  if (!share.Mounted()) GTEST_SKIP() << "no share here: " << share.Why();
  for (int round = 0; round < 2; ++round) {
    for (const bool replace : {false, true}) {
      SCOPED_TRACE(std::to_string(round) + (replace ? " replace" : " only where nothing is"));
      const std::string name = "c" + std::to_string(round) + (replace ? "r" : "n");
      fw::SimulateCopyWritten([](const std::string& copy) { writeFile(copy, "theirs"); });
      const fw::FileCopyResult r = fw::CopyWhole({t / "source", share / name, replace, std::nullopt});
      fw::SimulateCopyWritten(nullptr);
      EXPECT_EQ(r.nameTaken, !replace);
      EXPECT_EQ(readFile(t / ("servi/" + name)), replace ? "photo" : "theirs");
      EXPECT_EQ(fw::CopyWhole({t / "source", share / (name + "-neuf"), false, std::nullopt}).error, 0);
      EXPECT_EQ(readFile(t / ("servi/" + name + "-neuf")), "photo");
    }
  }
  ExpectNothingLeft(t / "servi");
}

// A cancel drops the copies not begun; the copies being written end, whole at their names.
// Repeated with cancels at random moments, from a thread of their own while copies are added
// and taken back.
TEST_F(CopyQueue, ACancelLetsTheCopiesBeingWrittenEndWhole) {
  Watchdog guard(std::chrono::seconds(240), "copy queue");
  TempFolder t("copyqueue");
  const std::string bytes(256 * 1024, 'p');
  writeFile(t / "source", bytes);
  {
    // Two copies being written, held; six waiting.
    Gate gate;
    fw::CopyQueue queue(2, 8);
    for (int i = 0; i < 8; ++i) queue.Add({t / "source", t / ("a" + std::to_string(i)), false, std::nullopt});
    gate.WaitHeld(2);
    queue.Cancel();
    gate.Open();
    for (int i = 0; i < 8; ++i) {
      const auto done = queue.Next(true);
      ASSERT_TRUE(done);
      EXPECT_EQ(done->result.error, i < 2 ? 0 : ECANCELED) << i;
      EXPECT_EQ(fs::exists(t / ("a" + std::to_string(i))), i < 2) << i;
    }
    EXPECT_EQ(readFile(t / "a0"), bytes);
    EXPECT_EQ(readFile(t / "a1"), bytes);
  }
  std::mt19937 random(7);
  for (int round = 0; round < 20; ++round) {
    const std::string folder = t / ("r" + std::to_string(round));
    fs::create_directories(folder);
    std::atomic<bool> cancelled{false};
    {
      fw::CopyQueue queue(3, 5);
      std::thread canceller([&, wait = random() % 4000] {
        std::this_thread::sleep_for(std::chrono::microseconds(wait));
        queue.Cancel();
        cancelled = true;
      });
      for (int i = 0; i < 12; ++i) {
        while (queue.Full()) queue.Next(true);
        queue.Add({t / "source", folder + "/c" + std::to_string(i), false, std::nullopt});
      }
      canceller.join();
      // Those still held when the queue goes end or are dropped by it.
    }
    for (int i = 0; i < 12; ++i) {
      const std::string copy = folder + "/c" + std::to_string(i);
      if (fs::exists(copy)) {
        EXPECT_TRUE(readFile(copy) == bytes) << copy << " is not whole";
      }
    }
  }
  ExpectNothingLeft(t.path());
}

}  // namespace
