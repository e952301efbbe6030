// What a run of the program that was killed leaves: an item it made and recorded, which no live
// process holds (tests/support/tools/leave_reserved.cpp, run in a process of its own with this
// process's environment, so with the same settings folder).
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace testkilled {

// The holder the killed run left in `folder` ("" when it could not be made): a folder holding
// film.MOV, or a file; under the first of `names` when given.
inline std::string Leftover(const std::string& folder, bool isFolder, const std::vector<std::string>& names = {}) {
  std::vector<std::string> args = {MARAVEL_TEST_LEAVE_RESERVED, folder, isFolder ? "folder" : "file"};
  args.insert(args.end(), names.begin(), names.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int pipe[2];
  if (::pipe(pipe) != 0) return "";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipe[0]);
  pid_t pid = -1;
  const bool started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe[1]);
  std::string out;
  char buffer[4096];
  for (ssize_t n; started && (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<std::size_t>(n));
  ::close(pipe[0]);
  int status = 0;
  if (!started || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return "";
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

#ifdef MARAVEL_TEST_KILLED_COPIES
// A copy run of `sources` into `folder` with the layer's copy queue (tests/support/tools/
// killed_copies.cpp, in a process of its own with this process's environment), each copy given
// the modification date `date` (seconds since 1970) when there is one, killed once `written`
// copies are written in their holders: whether it was killed so.
inline bool KilledCopies(const std::string& folder, int written, const std::vector<std::string>& sources,
                         std::optional<long long> date = std::nullopt) {
  std::vector<std::string> args = {MARAVEL_TEST_KILLED_COPIES, folder, std::to_string(written),
                                   date ? std::to_string(*date) : std::string("-")};
  args.insert(args.end(), sources.begin(), sources.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  return ::waitpid(pid, &status, 0) == pid && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}
#endif

}  // namespace testkilled
