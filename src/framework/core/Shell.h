#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/OutputTail.h"

namespace fw {

// A run of a program, as the run log is told of it (Shell::SetRunLog).
struct ShellRun {
  enum class Kind { Started, NotStarted, Ended };
  Kind kind = Kind::Started;
  std::string program;
  // The command as it really runs, written so that a POSIX shell would run the same: the
  // variables set on top of the environment, the program and every argument, each quoted when
  // it needs to be (Shell::CommandLine).
  std::string command;
  std::string folder;    // the working folder; "" for this process's
  int exitCode = 0;      // Ended: as ErrorCode()
  bool timedOut = false; // Ended: stopped by the time limit
  std::string error;     // NotStarted: why
};

// A child process started from a program path and an argument list; no shell is involved, so
// arguments reach the program exactly as given (blanks, quotes and all). Standard output and
// standard error are read as one stream, in the order the program writes them.
//
// Synchronous mode (the default): Execute waits for the program to end; Result() is everything
// it wrote and ErrorCode() its exit status.
// Asynchronous mode: Execute returns once the program has started; ReadAll() collects what it
// has written since the last call, IsRunning() tells whether it is still going, ExitCode()
// gives its status once it has ended, and Stop() ends it.
//
// What is kept of the output is bounded (fw::OutputTail): the last lines, at most
// OutputLimit() bytes of them, each cut to kLineBytes bytes; the rest is read from the
// program as it writes and dropped, so that a program that writes without end costs no more
// memory than that.
//
// A program that cannot be started (missing, not executable) gives ErrorCode() -1 and
// ErrorText() the reason; a program that died from a signal gives -2. Destroying a Shell stops
// a program that is still running.
//
// A program never outlives this process: when the process ends, however it ends (a crash,
// SIGKILL, a power-off of the session), the system kills the program too. Strictly, the system
// kills it when the thread that started it ends: a Shell is used on one thread, which must
// outlive its programs (the thread that waits for a synchronous run always does).
//
// The program, the arguments and the working folder reach the child as their bytes: a path
// that is not UTF-8 text (a folder named in another encoding) names the same file there.
class Shell {
 public:
  enum class Mode { Synchronous = 0, Asynchronous = 1 };

  static constexpr std::size_t kLineBytes = 1024;
  // Far more than any tool's listing or report (ffmpeg lists its codecs in some 30 KB).
  static constexpr std::size_t kDefaultOutputLimit = 256 * 1024;

  // Every run of every Shell is told to `log` (none by default): when its program has started
  // (before it can have ended), when it could not be started, and once it has ended or been
  // stopped. Called on the thread that runs the Shell.
  static void SetRunLog(std::function<void(const ShellRun&)> log);
  // A command written as a POSIX shell reads it: the variables, the program and the arguments,
  // separated by blanks, each quoted with single quotes unless it is made only of characters
  // that need none.
  static std::string CommandLine(const std::string& program, const std::vector<std::string>& args,
                                 const std::vector<std::pair<std::string, std::string>>& variables = {});

  Shell();
  ~Shell();
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;

  Mode GetMode() const { return mode_; }
  void SetMode(Mode mode) { mode_ = mode; }
  // Folder the program starts in ("" = this process's current folder).
  void SetWorkingDirectory(std::string folder) { workingDirectory_ = std::move(folder); }
  // A variable of the program's environment, set (or replaced) on top of this process's own
  // environment for every later Execute.
  void SetEnvironmentVariable(const std::string& name, const std::string& value);
  // A descriptor of this process that the program inherits at the same number, for every later
  // Execute: a path "/proc/self/fd/N/..." then leads the program where it leads this process
  // (ReservedName::HeldPath). No other descriptor is passed on but the standard ones.
  void KeepDescriptor(int fd) { if (fd >= 0) kept_.push_back(fd); }

  // Start program with args; true when it started. In synchronous mode, return when it ended.
  bool Execute(const std::string& program, const std::vector<std::string>& args = {});

  // Synchronous mode: the longest Execute waits for the program to end, in milliseconds (-1,
  // the default: as long as it runs). A program still running then is stopped as Stop does;
  // its output so far stays in Result(), ErrorCode() is -2 and TimedOut() true.
  void SetTimeLimit(int milliseconds) { timeLimit_ = milliseconds; }
  bool TimedOut() const { return timedOut_; }

  // The most output bytes kept (kDefaultOutputLimit by default); lines beyond are dropped,
  // oldest first.
  void SetOutputLimit(std::size_t bytes);
  std::size_t OutputLimit() const { return outputLimit_; }
  // Output bytes dropped so far by this run (lines cut or dropped).
  std::uint64_t OmittedBytes() const { return output_.Omitted(); }

  // Synchronous mode: the output kept. Asynchronous mode: what ReadAll has not yet returned.
  std::string Result();
  // The exit status of the last run; -1 when it could not start, -2 when it died from a signal
  // or was stopped; 0 while nothing has run.
  int ErrorCode() const { return errorCode_; }
  std::string ErrorText() const { return errorText_; }

  // Asynchronous mode. What the program wrote since the last call, as much as is kept.
  std::string ReadAll();
  bool IsRunning();
  // The exit status once ended (as ErrorCode()); -1 while it runs or when it could not start.
  int ExitCode();
  // Ask the program to end (SIGTERM), then kill it (SIGKILL) when it is still running after
  // graceMilliseconds; returns once it has ended. Its remaining output stays readable.
  void Stop(int graceMilliseconds = 3000);
  // The same as Stop().
  void Close() { Stop(); }
  // Wait up to milliseconds (-1 without limit) for the program to end; true when it has ended.
  bool WaitForFinished(int milliseconds = -1);
  std::int64_t ProcessID();

 private:
  struct Impl;
  void collectStatus();
  // Moves what the program has written into output_.
  void drain();
  // Waits up to milliseconds (-1 without limit) for the program to end, taking its output as it
  // comes; true when it has ended.
  bool waitDraining(int milliseconds);
  void tell(ShellRun::Kind kind) const;
  std::unique_ptr<Impl> impl_;
  Mode mode_ = Mode::Synchronous;
  std::string workingDirectory_;
  std::vector<std::pair<std::string, std::string>> environment_;
  std::vector<int> kept_;
  std::string program_;
  std::vector<std::string> args_;
  std::size_t outputLimit_ = kDefaultOutputLimit;
  OutputTail output_{kDefaultOutputLimit, kLineBytes};
  int errorCode_ = 0;
  std::string errorText_;
  int timeLimit_ = -1;
  bool timedOut_ = false;
};

}  // namespace fw
