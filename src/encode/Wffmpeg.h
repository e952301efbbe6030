// The progress window of an encode: watches a running ffmpeg once a second, shows its figures
// and logs what it writes; Escape (or the close box) stops it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/Shell.h"
#include "framework/ui/Window.h"

class Wffmpeg : public fw::Window {
 public:
  // The open progress window, or a new one (empty figures, hint shown, timer stopped).
  static Wffmpeg& instance();

  // The process being watched; set by the caller before the window is shown.
  std::shared_ptr<fw::Shell> s;

  // Starts the once-a-second watch. Called once the process has started, so that no tick can
  // find a process that has not.
  void StartWatching();

  // A tick: reads what the process wrote since the last tick, logs it, blinks the hint, shows
  // the figures of the first progress report in it, and closes the window once the process
  // has ended. While the main window waits to close, it stops the process as Escape does.
  void Timer1_Action();
  // Escape stops the process (ffmpeg is asked to end, so it finishes its file; killed if it
  // has not after a few seconds) and closes the window. Other keys do nothing.
  bool Event_KeyDown(const std::string& key) override;
  // Closing the window by its close box stops the process as Escape does.
  void Event_Close() override;

  // Whether the process was stopped by the user (Escape, close box) rather than ending itself.
  bool StoppedByUser() const { return stopped_; }
  // The end of what the process wrote, read so far (the last 16 KiB).
  const std::string& OutputTail() const { return tail_; }

 protected:
  void Layout() override;
  void CreateControls() override;

 private:
  friend class fw::Window;
  Wffmpeg() = default;
  void Keep(const std::string& output);
  void StopProcess();

  bool stopped_ = false;
  std::string tail_;
};

namespace encode {

// The figures of a progress report, as the window's four texts show them; none for a figure
// the text does not hold.
struct ProgressFigures {
  std::optional<std::string> frame;  // "frame : " + the 5 characters after "frame="
  std::optional<std::string> size;   // "Size : " + the 10 characters after "size=", leading blanks removed
  std::optional<std::string> fps;    // "FPS : " + the 3 characters after "fps="
  std::optional<std::string> time;   // "time : " + the word after "time=" (HH:MM:SS.cc)
};
// The figures at the first occurrence of each key in `output`.
ProgressFigures ParseProgress(const std::string& output);

// How a watched run ended.
struct RunOutcome {
  enum class Status { Succeeded, Failed, Stopped, NotStarted };
  Status status = Status::NotStarted;
  int exitCode = -1;        // the process's exit status (-2: killed by a signal)
  std::string output;       // the end of what it wrote
  std::string error;        // why it could not start
  int timeLimitMs = 0;      // a failure: the time limit it reached and was stopped at
};

// Runs a program under the progress window: the window gets its title, the process starts
// (after `logLine` went to the debug log), the timer starts, and the window shows modally
// until the process has ended or the user stopped it. The process inherits the descriptors
// `keep` at their numbers (fw::Shell::KeepDescriptor).
RunOutcome RunWithProgress(const std::string& title, const std::string& program,
                           const std::vector<std::string>& args, const std::string& logLine,
                           const std::vector<int>& keep = {});

// The last `count` non-empty lines of a program's output (lines end at line feeds or carriage
// returns).
std::vector<std::string> LastLines(const std::string& output, std::size_t count);

}  // namespace encode
