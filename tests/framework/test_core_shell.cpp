#include "framework/core/Shell.h"

#include "framework/CoreTestUtil.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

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

namespace {

// Words that are not UTF-8 text (a folder named in Latin-1) reach the program as their bytes,
// whatever else the run has: a working folder, variables of its own, a program found on the
// PATH, the asynchronous mode.
TEST(CoreShell, WordsThatAreNotUtf8ReachTheProgramAsTheirBytes) {
  TempFolder t;
  const std::string latin1 = t / "caf\xe9 d'\xe9t\xe9";
  ASSERT_EQ(::mkdir(latin1.c_str(), 0755), 0);
  const struct {
    const char* name;
    std::string program;
    std::vector<std::string> args;
    std::string folder;
    bool variable;
    Shell::Mode mode;
    std::string expected;
  } cases[] = {
      {"argument", "/bin/sh", {"-c", "printf '%s' \"$0\"", latin1}, "", false, Shell::Mode::Synchronous, latin1},
      {"working folder", "/bin/pwd", {}, latin1, false, Shell::Mode::Synchronous, latin1 + "\n"},
      {"with a variable", "/bin/sh", {"-c", "printf '%s=%s' \"$0\" \"$MARAVEL_ESSAI\"", latin1}, "", true,
       Shell::Mode::Synchronous, latin1 + "=oui"},
      {"found on the PATH", "printf", {"%s", latin1}, "", false, Shell::Mode::Synchronous, latin1},
      {"asynchronous", "/bin/sh", {"-c", "printf '%s' \"$0\"", latin1}, "", false, Shell::Mode::Asynchronous, latin1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Shell s;
    s.SetMode(c.mode);
    s.SetWorkingDirectory(c.folder);
    if (c.variable) s.SetEnvironmentVariable("MARAVEL_ESSAI", "oui");
    ASSERT_TRUE(s.Execute(c.program, c.args)) << s.ErrorText();
    ASSERT_TRUE(s.WaitForFinished(20000));
    EXPECT_EQ(s.Result(), c.expected);
    EXPECT_EQ(s.ErrorCode(), 0);
  }
  // A program that is not there is still said not to start.
  Shell missing;
  EXPECT_FALSE(missing.Execute(t / "absent", {latin1}));
  EXPECT_EQ(missing.ErrorCode(), -1);
  EXPECT_NE(missing.ErrorText().find("No such file"), std::string::npos) << missing.ErrorText();
}

// Whether process `pid` still runs: gone, or dead and waiting for its parent to collect it,
// counts as not running.
bool Running(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const auto end = line.rfind(')');
  return end != std::string::npos && end + 2 < line.size() && line[end + 2] != 'Z' && line[end + 2] != 'X';
}

// A process killed outright (SIGKILL, as a power cut or the system's out-of-memory killer ends
// it) takes the program it started with it, whether it was watching it run or waiting for it
// to end: none is left running on its own.
void ExpectTheProgramEndsWithItsProcess(Shell::Mode mode) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The death test's process is killed: what it makes goes with this folder.
  const coretest::ScopedTemporaryFolder children;
  TempFolder t;
  // The death test's process runs the test again from its start, with a folder of its own: it
  // learns the parent's file through its environment.
  ::setenv("MARAVEL_PID_FILE", (t / "pid").c_str(), 0);
  const std::string pidFile = std::getenv("MARAVEL_PID_FILE");
  EXPECT_EXIT(
      {
        // The program holds none of this process's files open (the death test's pipe would keep
        // the test waiting for it); it writes down its own number, then the process that started
        // it is killed.
        for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
          const int n = std::atoi(fd.path().filename().c_str());
          if (n > 2) ::fcntl(n, F_SETFD, FD_CLOEXEC);
        }
        auto started = [pidFile] {
          while (!coretest::exists(pidFile)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        };
        if (mode == Shell::Mode::Synchronous) std::thread([started] {
            started();
            ::raise(SIGKILL);
          }).detach();
        Shell s;
        s.SetMode(mode);
        s.Execute("/bin/sh", {"-c", "echo $$ > \"$0.tmp\" && mv \"$0.tmp\" \"$0\" && exec sleep 60", pidFile});
        started();
        ::raise(SIGKILL);
      },
      testing::KilledBySignal(SIGKILL), "");
  ::unsetenv("MARAVEL_PID_FILE");
  const pid_t pid = static_cast<pid_t>(std::atoi(coretest::readFile(pidFile).c_str()));
  ASSERT_GT(pid, 0);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (Running(pid) && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(Running(pid)) << "the program outlived the process that started it";
  if (Running(pid)) ::kill(pid, SIGKILL);
}

TEST(CoreShell, AProgramEndsWithTheProcessThatStartedIt) { ExpectTheProgramEndsWithItsProcess(Shell::Mode::Asynchronous); }

TEST(CoreShell, AProgramEndsWithTheProcessThatWaitsForIt) { ExpectTheProgramEndsWithItsProcess(Shell::Mode::Synchronous); }

}  // namespace
