// A second process doing the program's work, for the tests of two runs at once and of a run
// that is killed: a copy of the running test program, started to run one case of its own. That
// case is named DISABLED_..., so that it runs only when asked for, and it reads what it must do
// from the environment the test gives it.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace testchild {

class TestChild {
 public:
  // Starts `/proc/self/exe` on the one case `testCase` ("Suite.DISABLED_Case"), with the test's
  // environment less GoogleTest's sharding and plus `env`; its output goes to `output`.
  TestChild(const std::string& testCase, const std::map<std::string, std::string>& env,
            const std::string& output = "/dev/null") {
    std::vector<std::string> vars;
    for (char** e = environ; *e; ++e) {
      const std::string var = *e;
      const std::string key = var.substr(0, var.find('='));
      if (key == "GTEST_SHARD_INDEX" || key == "GTEST_TOTAL_SHARDS" || env.count(key) > 0) continue;
      vars.push_back(var);
    }
    for (const auto& [key, value] : env) vars.push_back(key + "=" + value);
    std::vector<std::string> args = {"/proc/self/exe", "--gtest_filter=" + testCase, "--gtest_also_run_disabled_tests"};
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& v : vars) envp.push_back(v.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (posix_spawn(&pid_, "/proc/self/exe", &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~TestChild() { Kill(); }
  TestChild(const TestChild&) = delete;
  TestChild& operator=(const TestChild&) = delete;

  bool Started() const { return pid_ > 0; }
  // Ends it at once, as a power cut or SIGKILL would, and waits for it.
  void Kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    Wait();
  }
  // Waits for its end: its exit status, or -1 when it did not exit by itself.
  int Wait() {
    if (pid_ <= 0) return status_;
    int status = 0;
    if (::waitpid(pid_, &status, 0) == pid_) status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    pid_ = -1;
    return status_;
  }

 private:
  pid_t pid_ = -1;
  int status_ = -1;
};

// Waits until something is at `path`, for at most `seconds`.
inline bool WaitForPath(const std::string& path, int seconds = 60) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  std::error_code ec;
  while (!std::filesystem::exists(path, ec)) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace testchild
