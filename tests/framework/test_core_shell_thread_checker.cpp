// Under ThreadSanitizer: a program run through the layer leaves the checker seeing this
// process's threads as before, whether other threads were running when it started or not.
// Each case runs in a fresh process, so that no thread of an earlier test is around.
#include "framework/core/Shell.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "framework/core/Sanitizers.h"

#if defined(MARAVEL_THREAD_SANITIZER)

namespace {

class ShellThreadChecker : public testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

void RunAProgram() {
  fw::Shell shell;
  ASSERT_TRUE(shell.Execute("/bin/sh", {"-c", "exit 0"}));
  ASSERT_EQ(shell.ErrorCode(), 0);
}

// Two writes that nothing orders, the first thread already running when the program starts:
// the checker must report them. The other thread writes first and says so through a relaxed
// flag, which orders nothing for the checker, so the two writes come in the same order on
// every run, however loaded the machine.
int g_unordered = 0;
void RaceAfterAProgramRan() {
  std::mutex m;
  std::condition_variable cv;
  bool ran = false;
  std::atomic<bool> wrote{false};
  std::thread other([&] {
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [&] { return ran; });
    lock.unlock();
    g_unordered = 1;
    wrote.store(true, std::memory_order_relaxed);
  });
  RunAProgram();
  {
    std::lock_guard<std::mutex> lock(m);
    ran = true;
  }
  cv.notify_one();
  while (!wrote.load(std::memory_order_relaxed)) std::this_thread::yield();
  g_unordered = 2;
  other.join();
  _exit(g_unordered == 0 ? 1 : 0);  // read, so that the writes are not optimised away
}

// Work handed to a thread under a lock and taken back under it, as the layer's worker pool
// and the movie compressor's threads hand frames over: no race.
void HandOverAfterAProgramRan() {
  RunAProgram();
  std::mutex m;
  std::condition_variable cv;
  int job = 0;
  bool given = false;
  bool done = false;
  std::thread worker([&] {
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [&] { return given; });
    job *= 2;
    done = true;
    cv.notify_all();
  });
  {
    std::unique_lock<std::mutex> lock(m);
    job = 21;
    given = true;
    cv.notify_all();
    cv.wait(lock, [&] { return done; });
  }
  worker.join();
  _exit(job == 42 ? 0 : 1);
}

bool FailedExit(int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; }

TEST_F(ShellThreadChecker, ARaceAfterAProgramRanIsStillReported) {
  EXPECT_EXIT(RaceAfterAProgramRan(), FailedExit, "ThreadSanitizer: data race");
}

TEST_F(ShellThreadChecker, WorkHandedOverUnderALockAfterAProgramRanIsNoRace) {
  EXPECT_EXIT(HandOverAfterAProgramRan(), testing::ExitedWithCode(0), "");
}

}  // namespace

#endif
