#include "encode/Wffmpeg.h"

#include <string>
#include <vector>

#include "app/Module1.h"
#include "framework/core/Text.h"
#include "framework/ui/Application.h"
#include "framework/ui/ProgressWheel.h"
#include "framework/ui/StaticText.h"
#include "framework/ui/Timer.h"
#include "photolist/PhotoList.h"

namespace {

constexpr const char* kHint = "Appuyez sur Echap pour stopper";
constexpr std::size_t kTailBytes = 16 * 1024;

// The characters after the first occurrence of key: `count` of them, or the word up to the
// next blank or line end when count is 0.
std::optional<std::string> After(const std::string& output, const std::string& key, long count) {
  const long at = fw::InStr(output, key);
  if (at == 0) return std::nullopt;
  const std::string rest = fw::Mid(output, at + static_cast<long>(fw::Len(key)));
  if (count > 0) return fw::Left(rest, count);
  const auto end = rest.find_first_of(" \r\n");
  return end == std::string::npos ? rest : rest.substr(0, end);
}

}  // namespace

namespace encode {

ProgressFigures ParseProgress(const std::string& output) {
  // A report starts with "frame=": what comes before it (the description of the input, which
  // may hold "size=" in a filter's options) is not read once a report is there.
  const long report = fw::InStr(output, "frame=");
  const std::string text = report > 1 ? fw::Mid(output, report) : output;
  ProgressFigures f;
  if (auto v = After(text, "frame=", 5)) f.frame = "frame : " + *v;
  if (auto v = After(text, "size=", 10)) f.size = "Size : " + fw::LTrim(*v);
  if (auto v = After(text, "fps=", 3)) f.fps = "FPS : " + *v;
  // ffmpeg prints the time as HH:MM:SS.cc: the whole word.
  if (auto v = After(text, "time=", 0)) f.time = "time : " + *v;
  return f;
}

std::vector<std::string> LastLines(const std::string& output, std::size_t count) {
  std::vector<std::string> lines;
  std::string::size_type start = 0;
  while (start < output.size()) {
    auto end = output.find_first_of("\r\n", start);
    if (end == std::string::npos) end = output.size();
    std::string line = fw::Trim(output.substr(start, end - start));
    if (!line.empty()) lines.push_back(std::move(line));
    start = end + 1;
  }
  if (lines.size() > count) lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(count));
  return lines;
}

RunOutcome RunWithProgress(const std::string& title, const std::string& program,
                           const std::vector<std::string>& args, const std::string& logLine,
                           const std::vector<int>& keep) {
  Wffmpeg& window = Wffmpeg::instance();
  window.SetTitle(title);
  auto shell = std::make_shared<fw::Shell>();
  shell->SetMode(fw::Shell::Mode::Asynchronous);
  for (const int fd : keep) shell->KeepDescriptor(fd);
  window.s = shell;
  Module1::trace(logLine);
  RunOutcome outcome;
  if (!shell->Execute(program, args)) {
    outcome.status = RunOutcome::Status::NotStarted;
    outcome.error = shell->ErrorText();
    window.s.reset();
    window.Close();
    return outcome;
  }
  window.StartWatching();
  window.ShowModal();
  // Read at once: a closed window goes on the next pass of the event loop.
  bool stopped = window.StoppedByUser();
  outcome.output = window.OutputTail();
  if (shell->IsRunning()) {
    // Never left behind: a window that closed some other way stops its process too.
    shell->Stop();
    stopped = true;
  }
  const std::string rest = shell->ReadAll();
  if (!rest.empty()) {
    Module1::trace(rest);
    outcome.output += rest;
  }
  outcome.exitCode = shell->ErrorCode();
  if (stopped) {
    outcome.status = RunOutcome::Status::Stopped;
  } else {
    outcome.status = outcome.exitCode == 0 ? RunOutcome::Status::Succeeded : RunOutcome::Status::Failed;
  }
  return outcome;
}

}  // namespace encode

Wffmpeg& Wffmpeg::instance() { return fw::Window::Implicit<Wffmpeg>(); }

void Wffmpeg::Layout() {
  // The program's menu bar stays at hand in front of the blocked main window: Fichier > Quitter
  // there ends the run under way (the whole run of every profile), then the program.
  if (auto* app = fw::Application::Instance()) SetMenuBar(app->GetMenuBar());
  SetTitle("Sans_titre");
  SetSize(300, 139);
  SetResizable(false);
  SetCloseButton(true);
  SetMinimizeButton(true);
  SetMaximizeButton(false);
}

void Wffmpeg::CreateControls() {
  // The timer waits for StartWatching: it must not tick before the process runs.
  auto& timer = AddControl<fw::Timer>("Timer1");
  timer.SetPeriod(1000);
  timer.SetMode(fw::Timer::ModeOff);
  timer.Action = [this] { Timer1_Action(); };

  auto& hint = AddControl<fw::StaticText>("StaticText1");
  hint.SetBounds(20, 105, 260, 20);
  hint.SetText(kHint);
  hint.SetTextAlign(2);

  AddControl<fw::ProgressWheel>("ProgressWheel1").SetBounds(20, 14, 33, 30);

  struct Figure {
    const char* name;
    int top;
  };
  for (const Figure& f : {Figure{"nuFrame", 12}, Figure{"filesize", 28}, Figure{"fps", 44}, Figure{"temps", 60}}) {
    auto& text = AddControl<fw::StaticText>(f.name);
    text.SetBounds(82, f.top, 204, 20);
    text.SetTextAlign(1);
  }
}

void Wffmpeg::StartWatching() { Control<fw::Timer>("Timer1").SetMode(fw::Timer::ModeMultiple); }

void Wffmpeg::Keep(const std::string& output) {
  tail_ += output;
  if (tail_.size() > kTailBytes) tail_.erase(0, tail_.size() - kTailBytes);
}

void Wffmpeg::Timer1_Action() {
  if (!s) {
    Close();
    return;
  }
  // The main window waits for the run to end (closed, or Quitter): this encode ends first.
  if (PhotoList::LongCommand::ClosePending()) {
    StopProcess();
    Close();
    return;
  }
  const std::string output = s->ReadAll();
  Module1::trace(output);
  Keep(output);

  auto& hint = Control<fw::StaticText>("StaticText1");
  hint.SetText(kHint);
  hint.SetVisible(!hint.Visible());

  const encode::ProgressFigures f = encode::ParseProgress(output);
  if (f.frame) Control<fw::StaticText>("nuFrame").SetText(*f.frame);
  if (f.size) Control<fw::StaticText>("filesize").SetText(*f.size);
  if (f.fps) Control<fw::StaticText>("fps").SetText(*f.fps);
  if (f.time) Control<fw::StaticText>("temps").SetText(*f.time);
  Refresh();

  if (!s->IsRunning()) Close();
}

void Wffmpeg::StopProcess() {
  if (!s || !s->IsRunning()) return;
  stopped_ = true;
  s->Stop();
  const std::string rest = s->ReadAll();
  Module1::trace(rest);
  Keep(rest);
}

bool Wffmpeg::Event_KeyDown(const std::string& key) {
  if (key == "\x1b") {
    StopProcess();
    Close();
  }
  return false;
}

void Wffmpeg::Event_Close() {
  Control<fw::Timer>("Timer1").SetMode(fw::Timer::ModeOff);
  StopProcess();
}
