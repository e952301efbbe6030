#include "framework/core/Shell.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

namespace fw {

namespace {

bool isUtf8(const std::string& s) {
  const QByteArray bytes = QByteArray::fromStdString(s);
  return QString::fromUtf8(bytes).toUtf8() == bytes;
}

}  // namespace

struct Shell::Impl {
  QProcess process;
  bool started = false;
  bool finished = false;
};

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
  output_.clear();
  errorText_.clear();
  errorCode_ = -1;
  timedOut_ = false;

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
  if (program.empty()) {
    errorText_ = "no program given";
    impl_->finished = true;
    return false;
  }
  bool text = isUtf8(program) && isUtf8(workingDirectory_);
  for (const std::string& a : args) text = text && isUtf8(a);
  if (!text) {
    errorText_ = "the program, an argument or the working folder is not UTF-8 text";
    impl_->finished = true;
    return false;
  }
  p.start(QString::fromStdString(program), qargs, QIODevice::ReadWrite);
  if (!p.waitForStarted(-1)) {
    errorText_ = p.errorString().toStdString();
    impl_->finished = true;
    return false;
  }
  p.closeWriteChannel();  // the programs we run read nothing from us
  impl_->started = true;
  if (mode_ == Mode::Synchronous) {
    if (!p.waitForFinished(timeLimit_) && p.state() != QProcess::NotRunning) {
      Stop(1000);
      timedOut_ = true;
      errorText_ = "still running after " + std::to_string(timeLimit_) + " ms: stopped";
      return true;
    }
    output_ += p.readAll().toStdString();
    collectStatus();
  }
  return true;
}

void Shell::collectStatus() {
  QProcess& p = impl_->process;
  impl_->finished = true;
  if (p.exitStatus() == QProcess::CrashExit) {
    errorCode_ = -2;
    errorText_ = p.errorString().toStdString();
  } else {
    errorCode_ = p.exitCode();
  }
}

std::string Shell::Result() {
  if (mode_ == Mode::Asynchronous) return ReadAll();
  return output_;
}

std::string Shell::ReadAll() {
  std::string out;
  out.swap(output_);
  if (!impl_ || !impl_->started) return out;
  QProcess& p = impl_->process;
  if (!impl_->finished) {
    p.waitForReadyRead(0);
    if (p.state() == QProcess::NotRunning || p.waitForFinished(0)) collectStatus();
  }
  out += p.readAll().toStdString();
  return out;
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
  QProcess& p = impl_->process;
  if (p.state() == QProcess::NotRunning || p.waitForFinished(milliseconds)) {
    collectStatus();
    return true;
  }
  return false;
}

void Shell::Stop(int graceMilliseconds) {
  if (!impl_ || !impl_->started || impl_->finished) return;
  QProcess& p = impl_->process;
  p.terminate();
  if (!p.waitForFinished(graceMilliseconds)) {
    p.kill();
    p.waitForFinished(-1);
  }
  output_ += p.readAll().toStdString();
  collectStatus();
}

std::int64_t Shell::ProcessID() {
  if (!impl_ || !impl_->started) return 0;
  return impl_->process.processId();
}

}  // namespace fw
