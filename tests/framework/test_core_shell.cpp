#include "framework/core/Shell.h"

#include "framework/CoreTestUtil.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <thread>

using namespace fw;
using coretest::TempFolder;

namespace {

TEST(CoreShell, SynchronousOutputAndStatus) {
  Shell s;
  ASSERT_TRUE(s.Execute("/bin/sh", {"-c", "echo out; echo err >&2; exit 3"}));
  EXPECT_EQ(s.Result(), "out\nerr\n") << "both streams, in order";
  EXPECT_EQ(s.ErrorCode(), 3);
  EXPECT_FALSE(s.IsRunning());

  ASSERT_TRUE(s.Execute("/bin/echo", {"a b", "\"quoted\"", "$HOME", "*"}));
  EXPECT_EQ(s.Result(), "a b \"quoted\" $HOME *\n") << "arguments reach the program unchanged";
  EXPECT_EQ(s.ErrorCode(), 0);
}

TEST(CoreShell, FailureToStartIsReported) {
  TempFolder t;
  coretest::writeFile(t / "not-a-program", "just text");
  for (const std::string& program : {t / "missing", t / "not-a-program", std::string()}) {
    for (Shell::Mode mode : {Shell::Mode::Synchronous, Shell::Mode::Asynchronous}) {
      Shell s;
      s.SetMode(mode);
      EXPECT_FALSE(s.Execute(program, {"-formats"})) << program;
      EXPECT_LT(s.ErrorCode(), 0);
      EXPECT_FALSE(s.ErrorText().empty());
      EXPECT_FALSE(s.IsRunning());
      EXPECT_EQ(s.ReadAll(), "");
    }
  }
}

TEST(CoreShell, AsynchronousOutputIsPolled) {
  Shell s;
  s.SetMode(Shell::Mode::Asynchronous);
  ASSERT_TRUE(s.Execute("/bin/sh", {"-c", "echo frame=1; sleep 0.4; echo frame=2; exit 5"}));
  EXPECT_TRUE(s.IsRunning());
  EXPECT_EQ(s.ExitCode(), -1) << "no status while it runs";
  std::string seen;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (s.IsRunning() && std::chrono::steady_clock::now() < deadline) {
    seen += s.ReadAll();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_FALSE(s.IsRunning());
  EXPECT_NE(seen.find("frame=1"), std::string::npos) << "output arrives while the program runs";
  seen += s.ReadAll();
  EXPECT_EQ(seen, "frame=1\nframe=2\n") << "nothing lost or repeated";
  EXPECT_EQ(s.ReadAll(), "");
  EXPECT_EQ(s.ExitCode(), 5);
  EXPECT_EQ(s.ErrorCode(), 5);
}

TEST(CoreShell, StopTerminatesThenKills) {
  {
    Shell s;
    s.SetMode(Shell::Mode::Asynchronous);
    TempFolder t;
    const std::string marker = t / "written";
    // The marker appears once "started" is in the pipe; the test does not read it before the stop.
    ASSERT_TRUE(s.Execute("/bin/sh", {"-c", "echo started; : > \"$0\"; exec sleep 30", marker}));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!coretest::exists(marker) && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const auto t0 = std::chrono::steady_clock::now();
    s.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2)) << "SIGTERM is enough here";
    EXPECT_FALSE(s.IsRunning());
    EXPECT_EQ(s.ExitCode(), -2);
    EXPECT_EQ(s.ReadAll(), "started\n") << "output written before the stop stays readable";
  }
  {
    // A program that ignores SIGTERM is killed after the grace delay.
    Shell s;
    s.SetMode(Shell::Mode::Asynchronous);
    ASSERT_TRUE(s.Execute("/bin/sh", {"-c", "trap '' TERM; echo ready; while :; do sleep 0.05; done"}));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::string out;
    while (out.find("ready") == std::string::npos && std::chrono::steady_clock::now() < until) out += s.ReadAll();
    const std::int64_t pid = s.ProcessID();
    ASSERT_GT(pid, 0);
    const auto t0 = std::chrono::steady_clock::now();
    s.Stop(300);
    const auto took = std::chrono::steady_clock::now() - t0;
    EXPECT_GE(took, std::chrono::milliseconds(250));
    EXPECT_FALSE(s.IsRunning());
    EXPECT_NE(::kill(static_cast<pid_t>(pid), 0), 0) << "the process is gone";
  }
}

TEST(CoreShell, DestroyingAShellStopsItsProgram) {
  std::int64_t pid = 0;
  {
    Shell s;
    s.SetMode(Shell::Mode::Asynchronous);
    ASSERT_TRUE(s.Execute("/bin/sleep", {"30"}));
    pid = s.ProcessID();
  }
  ASSERT_GT(pid, 0);
  EXPECT_NE(::kill(static_cast<pid_t>(pid), 0), 0);
}

TEST(CoreShell, WorkingDirectory) {
  TempFolder t;
  Shell s;
  s.SetWorkingDirectory(t.path());
  ASSERT_TRUE(s.Execute("/bin/pwd"));
  EXPECT_EQ(s.Result(), t.path() + "\n");
}

}  // namespace
