#include "framework/core/Shell.h"

#include "framework/core/RegularFile.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringList>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>
#include <string_view>

extern char** environ;

namespace fw {

namespace {

bool isUtf8(const std::string& s) {
  const QByteArray bytes = QByteArray::fromStdString(s);
  return QString::fromUtf8(bytes).toUtf8() == bytes;
}

std::mutex& runLogLock() {
  static std::mutex lock;
  return lock;
}

std::function<void(const ShellRun&)>& runLog() {
  static std::function<void(const ShellRun&)> log;
  return log;
}

// A word as a POSIX shell reads it back: as it is when it needs no quotes, else in single
// quotes (a quote inside written '\'').
std::string shellWord(std::string_view word) {
  const bool plain = !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("_@%+=:,./-").find(c) != std::string_view::npos;
  });
  if (plain) return std::string(word);
  std::string quoted = "'";
  for (char c : word) {
    if (c == '\'') quoted += "'\\''";
    else quoted += c;
  }
  return quoted + "'";
}

}  // namespace

void Shell::SetRunLog(std::function<void(const ShellRun&)> log) {
  std::lock_guard<std::mutex> guard(runLogLock());
  runLog() = std::move(log);
}

std::string Shell::CommandLine(const std::string& program, const std::vector<std::string>& args,
                               const std::vector<std::pair<std::string, std::string>>& variables) {
  std::string line;
  for (const auto& [name, value] : variables) line += name + "=" + shellWord(value) + " ";
  line += shellWord(program);
  for (const std::string& a : args) line += " " + shellWord(a);
  return line;
}

namespace {

// The arguments as a person reads them: a path through a descriptor the program inherits
// ("/proc/self/fd/N/...") is told by where that descriptor leads now.
std::vector<std::string> ReadableArguments(const std::vector<std::string>& args, const std::vector<int>& kept) {
  std::vector<std::string> out = args;
  for (std::string& a : out) {
    for (const int fd : kept) {
      const std::string prefix = "/proc/self/fd/" + std::to_string(fd);
      if (a.rfind(prefix, 0) != 0 || (a.size() > prefix.size() && a[prefix.size()] != '/')) continue;
      if (const auto target = DescriptorPath(fd)) a = *target + a.substr(prefix.size());
      break;
    }
  }
  return out;
}

}  // namespace

void Shell::tell(ShellRun::Kind kind) const {
  std::function<void(const ShellRun&)> log;
  {
    std::lock_guard<std::mutex> guard(runLogLock());
    log = runLog();
  }
  if (!log) return;
  ShellRun run;
  run.kind = kind;
  run.program = program_;
  run.command = CommandLine(program_, ReadableArguments(args_, kept_), environment_);
  run.folder = workingDirectory_;
  run.exitCode = errorCode_;
  run.timedOut = timedOut_;
  run.error = errorText_;
  try {
    log(run);
  } catch (...) {
    // The log never gets in the way of the run it tells of.
  }
}


namespace {

// A start whose words are handed to the system as their bytes. Qt passes the program, the
// arguments and the working folder as text, and would turn bytes that are not UTF-8 into other
// characters: such a start runs the program itself, from the child, just before Qt would.
// Everything the child reads is made before the start: between its birth and the program's,
// the child may only make system calls.
struct ByteStart {
  std::string program;
  std::string folder;
  std::vector<std::string> words, variables;
  std::vector<char*> argv, envp;  // null-ended; envp empty: this process's environment

  void Seal() {
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    if (!variables.empty()) {
      for (std::string& v : variables) envp.push_back(v.data());
      envp.push_back(nullptr);
    }
  }
  // In the child: never returns.
  [[noreturn]] void Run() const {
    if (!folder.empty() && ::chdir(folder.c_str()) != 0) ::_exit(127);
    if (envp.empty()) ::execv(program.c_str(), argv.data());
    else ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
};

// Why a program given as bytes cannot be started, as the system says it ("" when it can be).
std::string cannotStart(const std::string& program, const std::string& folder) {
  struct stat info {};
  if (::stat(program.c_str(), &info) != 0) return program + ": " + std::strerror(errno);
  if (!S_ISREG(info.st_mode) || ::access(program.c_str(), X_OK) != 0) return program + ": " + std::strerror(EACCES);
  if (!folder.empty() && (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)))
    return folder + ": " + std::strerror(ENOTDIR);
  return "";
}

}  // namespace

struct Shell::Impl {
  QProcess process;
  ByteStart bytes;
  bool started = false;
  bool finished = false;
};

void Shell::SetOutputLimit(std::size_t bytes) {
  outputLimit_ = std::max<std::size_t>(bytes, 1);
  output_.SetKeptBytes(outputLimit_);
}

void Shell::drain() {
  if (!impl_ || !impl_->started) return;
  const QByteArray bytes = impl_->process.readAll();
  output_.Add(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

Shell::Shell() = default;

void Shell::SetEnvironmentVariable(const std::string& name, const std::string& value) {
  for (auto& entry : environment_) {
    if (entry.first == name) {
      entry.second = value;
      return;
    }
  }
  environment_.emplace_back(name, value);
}

Shell::~Shell() {
  if (impl_ && impl_->started && !impl_->finished) Stop(1000);
}

bool Shell::Execute(const std::string& program, const std::vector<std::string>& args) {
  if (impl_ && impl_->started && !impl_->finished) Stop(1000);
  impl_ = std::make_unique<Impl>();
  output_ = OutputTail(outputLimit_, kLineBytes);
  errorText_.clear();
  errorCode_ = -1;
  timedOut_ = false;
  program_ = program;
  args_ = args;

  QStringList qargs;
  for (const std::string& a : args) qargs << QString::fromStdString(a);
  QProcess& p = impl_->process;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.setInputChannelMode(QProcess::ManagedInputChannel);
  if (!workingDirectory_.empty()) p.setWorkingDirectory(QString::fromStdString(workingDirectory_));
  if (!environment_.empty()) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : environment_) env.insert(QString::fromStdString(name), QString::fromStdString(value));
    p.setProcessEnvironment(env);
  }
  auto refuse = [&](std::string why) {
    errorText_ = std::move(why);
    impl_->finished = true;
    tell(ShellRun::Kind::NotStarted);
    return false;
  };
  if (program.empty()) return refuse("no program given");
  bool text = isUtf8(program) && isUtf8(workingDirectory_);
  for (const std::string& a : args) text = text && isUtf8(a);
  const ByteStart* bytes = nullptr;
  // The program found the way Qt finds it (a name without a slash is looked for on the PATH);
  // "" with `why` said when it is not there or cannot be started.
  auto startable = [&](std::string& why) -> std::string {
    std::string path = program;
    if (program.find('/') == std::string::npos) {
      const QString found = QStandardPaths::findExecutable(QString::fromStdString(program));
      if (found.isEmpty()) {
        why = program + ": " + std::strerror(ENOENT);
        return {};
      }
      path = found.toStdString();
    }
    why = cannotStart(path, workingDirectory_);
    return why.empty() ? path : std::string();
  };
  if (!text) {
    std::string why;
    const std::string path = startable(why);
    if (!why.empty()) return refuse(std::move(why));
    ByteStart& b = impl_->bytes;
    b.program = path;
    b.folder = workingDirectory_;
    b.words.push_back(program);
    b.words.insert(b.words.end(), args.begin(), args.end());
    if (!environment_.empty())
      for (const QString& v : p.processEnvironment().toStringList()) b.variables.push_back(v.toStdString());
    b.Seal();
    bytes = &b;
    p.setWorkingDirectory(QString());
  }
  const pid_t parent = ::getpid();
  p.setChildProcessModifier([parent, bytes, kept = kept_] {
    // The program dies with this process, however it ends; and if it has already ended, the
    // program is not started at all.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);
    for (const int fd : kept) {
      if (::fcntl(fd, F_SETFD, 0) != 0) ::_exit(127);
    }
    if (bytes) bytes->Run();
  });
  // What the program writes is taken as it comes (the event loop runs while an asynchronous
  // program does), so that it never piles up in the process's buffer.
  QObject::connect(&p, &QProcess::readyReadStandardOutput, &p, [this] { drain(); });
  p.start(QString::fromStdString(program), qargs, QIODevice::ReadWrite);
  if (!p.waitForStarted(-1)) {
    // The C library's words where the program itself tells why (ErrorNamedIn reads them in any
    // language); Qt's, in its own translation, only for the rest.
    std::string why;
    startable(why);
    return refuse(why.empty() ? p.errorString().toStdString() : std::move(why));
  }
  p.closeWriteChannel();  // the programs we run read nothing from us
  impl_->started = true;
  tell(ShellRun::Kind::Started);
  if (mode_ == Mode::Synchronous) {
    if (!waitDraining(timeLimit_)) {
      timedOut_ = true;
      errorText_ = "still running after " + std::to_string(timeLimit_) + " ms: stopped";
      Stop(1000);
      return true;
    }
    collectStatus();
  }
  return true;
}

bool Shell::waitDraining(int milliseconds) {
  QProcess& p = impl_->process;
  // Read piece by piece while it runs: waiting for the end would gather all of it first.
  const QDeadlineTimer deadline = milliseconds < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(milliseconds);
  while (p.state() != QProcess::NotRunning) {
    const int wait = deadline.isForever() ? -1 : static_cast<int>(std::min<qint64>(deadline.remainingTime(), INT_MAX));
    if (p.waitForReadyRead(wait)) {
      drain();
      continue;
    }
    if (p.state() == QProcess::NotRunning) break;
    if (deadline.hasExpired()) {
      drain();
      return false;
    }
    // Its output closed while it runs on: only its end is left to wait for.
    p.waitForFinished(wait < 0 ? 100 : std::min(wait, 100));
  }
  drain();
  return true;
}

void Shell::collectStatus() {
  if (impl_->finished) return;
  QProcess& p = impl_->process;
  impl_->finished = true;
  if (p.exitStatus() == QProcess::CrashExit) {
    errorCode_ = -2;
    if (!timedOut_) errorText_ = p.errorString().toStdString();
  } else {
    errorCode_ = p.exitCode();
  }
  tell(ShellRun::Kind::Ended);
}

std::string Shell::Result() {
  if (mode_ == Mode::Asynchronous) return ReadAll();
  return output_.Text();
}

std::string Shell::ReadAll() {
  if (impl_ && impl_->started && !impl_->finished) {
    QProcess& p = impl_->process;
    p.waitForReadyRead(0);
    if (p.state() == QProcess::NotRunning || p.waitForFinished(0)) {
      drain();
      collectStatus();
    }
  }
  drain();
  return output_.Take();
}

bool Shell::IsRunning() {
  if (!impl_ || !impl_->started || impl_->finished) return false;
  QProcess& p = impl_->process;
  if (p.state() == QProcess::NotRunning || p.waitForFinished(0)) {
    collectStatus();
    return false;
  }
  return true;
}

int Shell::ExitCode() {
  if (IsRunning()) return -1;
  return errorCode_;
}

bool Shell::WaitForFinished(int milliseconds) {
  if (!impl_ || !impl_->started || impl_->finished) return true;
  if (!waitDraining(milliseconds)) return false;
  collectStatus();
  return true;
}

void Shell::Stop(int graceMilliseconds) {
  if (!impl_ || !impl_->started || impl_->finished) return;
  QProcess& p = impl_->process;
  p.terminate();
  if (!waitDraining(graceMilliseconds)) {
    p.kill();
    waitDraining(-1);
  }
  collectStatus();
}

std::int64_t Shell::ProcessID() {
  if (!impl_ || !impl_->started) return 0;
  return impl_->process.processId();
}

}  // namespace fw
