// What the export, the DVD authoring and the encode with every profile share: one run at a
// time, the temporary movie handed to ffmpeg, the files a run must not leave behind, and the
// French messages of a run that did not succeed.
#pragma once

#include <optional>
#include <string>

#include "encode/Wffmpeg.h"
#include "framework/core/FolderItem.h"
#include "movie/MovieBuilder.h"

namespace encode {

// Held for the whole of a run, as its long command. Refused while an import, a movie build,
// another export or any other long command runs: the command then does nothing.
class ExportGuard {
 public:
  ExportGuard() = default;
  bool Refused() const { return !session_.Acquired(); }

 private:
  movie::ExportSession session_;
};

// Messages of the runs.
std::string BadFrameSizeMessage(const std::string& width, const std::string& height);
// `run` names the run as a sentence starts ("L'exportation", "La création du DVD"); a run named
// by a masculine noun ("L'encodage") says so.
std::string StoppedMessage(const std::string& run, bool masculine = false);
// A tool that did not succeed: its exit status (or why it could not start) and the last lines
// it wrote.
std::string FailureMessage(const std::string& run, const std::string& tool, const RunOutcome& outcome);
std::string PreparationFailedMessage(const std::string& run);

// The slideshow rendered at w x h and fps into Movietemp, flattened into Movietemp2 (Movietemp
// is deleted): the file ffmpeg reads. None, with no temporary movie left, when either step
// failed.
std::optional<fw::FolderItem> PrepareEncoderInput(int w, int h, double fps);

// Deletes Movietemp2 when it goes out of scope.
class EncoderInputCleanup {
 public:
  EncoderInputCleanup() = default;
  ~EncoderInputCleanup();
  EncoderInputCleanup(const EncoderInputCleanup&) = delete;
  EncoderInputCleanup& operator=(const EncoderInputCleanup&) = delete;
};

// The files of a two-pass encode under a pass-log prefix (ffmpeg's log and libx264's
// macroblock-tree statistics, with their unfinished forms); deletes those that exist.
void RemovePassLogs(const std::string& prefix);

// A file or folder removed whatever it holds; nothing when there is none.
void RemoveAll(const std::string& path);

// Where an encode writes before its file is complete: a hidden name beside the target that
// keeps its extension (ffmpeg chooses the container by it). Renamed over the target only once
// every pass succeeded, so a failed or stopped encode leaves the former file as it was.
std::string PartialPath(const std::string& target);
// Moves the finished file into place; false (partial file removed) when it cannot.
bool CommitPartial(const std::string& partial, const std::string& target);

// Whether the user asked the running command to stop (Escape, or the main window closing).
bool CancelRequested();
void ResetCancelRequest();

}  // namespace encode
