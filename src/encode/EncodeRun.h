// What the export, the DVD authoring and the encode with every profile share: one run at a
// time, the temporary movie handed to ffmpeg, the passes of an encode, the files a run must not
// leave behind, and the French messages of a run that did not succeed.
#pragma once

#include <optional>
#include <string>

#include "encode/Export.h"
#include "encode/Wffmpeg.h"
#include "framework/core/FolderItem.h"
#include "framework/core/ReservedName.h"
#include "movie/ExportMessages.h"
#include "movie/MovieBuilder.h"

namespace encode {

using movie::BadFrameSizeMessage;
using movie::PreparationFailedMessage;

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
// `run` names the run as a sentence starts ("L'exportation", "La création du DVD"); a run named
// by a masculine noun ("L'encodage") says so.
std::string StoppedMessage(const std::string& run, bool masculine = false);
// A tool that did not succeed: its exit status, why it could not start, or the time limit that
// stopped it, and the last lines it wrote.
std::string FailureMessage(const std::string& run, const std::string& tool, const RunOutcome& outcome);
// Why a tool could not be started, in words, from what the system said (`error`, the run's
// ErrorText: the system's message, in English or in the user's language): a program that is not
// there, that the user may not run, that is no program of this system, memory that ran short;
// "" for anything else.
std::string NotStartedCause(const std::string& error);
// Why a tool that failed could not go on, as the disk it wrote on and its own words tell: a disk
// that can no longer be reached (asked first: ENOTCONN, ENODEV...), a full disk or quota, a
// file-size limit, a disk read-only or failing, memory that ran short (ENOSPC, EDQUOT, EFBIG,
// EROFS, EIO, ENOMEM); 0 when nothing tells. `folder` is where it wrote ("" not to ask the
// disk).
int ToolFailureCause(const RunOutcome& outcome, const std::string& folder);
// The message of a tool that failed: with a cause (ToolFailureCause), that `what` « path »
// (with its article: "le film", "le DVD") could not be written and why, then `keptNote`, or
// that memory ran short; or, when the disk of `folder` refuses the name of `path`, that name
// and what the disk does not take in it; else FailureMessage.
std::string ToolFailedMessage(const std::string& run, const std::string& tool, const RunOutcome& outcome,
                              const std::string& folder, const std::string& what, const std::string& path,
                              const std::string& keptNote);
// A tool that said it succeeded but did not make what it was run for: `what` says what is
// missing; the last lines it wrote follow.
std::string NotMadeMessage(const std::string& run, const std::string& tool, const std::string& what,
                           const RunOutcome& outcome);

// The TV standard a profile's sixth field names: 1 for "NTSC", 0 for "PAL" (in any case);
// none for anything else.
std::optional<int> ProfileStandardRow(const std::string& profile);

// The slideshow drawn at the drawn size and stored at the stored size (Module1::Make_Quicktime),
// at fps, into Movietemp, flattened into Movietemp2 (Movietemp is deleted): the file ffmpeg
// reads, of the frame size it writes. None, with no temporary movie left, when either step
// failed, or when memory ran short on the way (a slide may have been lost); `failure` is then
// the system's error number when one is known (ENOMEM, ENOSPC...), else 0.
std::optional<fw::FolderItem> PrepareEncoderInput(const RenderSizes& sizes, double fps, int& failure);

// Deletes Movietemp2 when it goes out of scope, or at once by Now().
class EncoderInputCleanup {
 public:
  EncoderInputCleanup() = default;
  ~EncoderInputCleanup() { Now(); }
  void Now();
  EncoderInputCleanup(const EncoderInputCleanup&) = delete;
  EncoderInputCleanup& operator=(const EncoderInputCleanup&) = delete;
};

// Where an encode writes before its file is complete: a short hidden folder reserved beside the
// target (fw::ReservedName), after the leftovers of killed runs are removed. ffmpeg writes the
// movie in it under the target's own name (so by the same extension it chooses the same
// container), and the pass logs beside the movie; no other run is ever handed the same folder,
// and ffmpeg reaches it through the descriptor the run holds (HeldPath), never by its name. The
// movie is moved over the target only once every pass succeeded, so a failed or stopped encode
// leaves the former file as it was. Holds no name when none can be made (its error code says
// why).
fw::ReservedName ReserveEncodeFolder(const std::string& target);
// Moves the finished file, the target's name in `work`, into place: 0, or the system's error
// number.
int CommitPartial(fw::ReservedName& work, const std::string& target);
// Whether the disk of the folder `work` holds takes a file only written in order from its start
// (an rclone mount without its cache), tried on a file of its own in it (fw::TryWriteAnywhere).
bool TakesFilesOnlyInOrder(const fw::ReservedName& work);
// Copies the file at `source` into a new file named `name` in the folder `work` holds, in order,
// flushed to its disk: 0, or the system's error number.
int CopyIntoWork(fw::ReservedName& work, const std::string& source, const std::string& name);

// Why a file that ffmpeg says it wrote is not a movie ("" when it is one): missing, empty, or
// without a picture that reads back.
std::string EncodedMovieProblem(const std::string& path);

// One encode of the flattened slideshow, in one pass or two under the progress window.
struct EncodeJob {
  std::string run;        // names the run in its messages ("L'exportation")
  std::string input;      // the flattened slideshow (Movietemp2)
  std::string out;        // the output path given to the argument builder
  std::string options;    // the options text given to it ("" for the output settings)
  std::string title;      // the progress window's title; two passes add " (pass N)"
  bool twoPasses = false;
  bool quoteProgram = false;  // the logged command writes ffmpeg's path between double quotes
};
struct EncodeResult {
  enum class Status { Done, Failed, Stopped };
  Status status = Status::Failed;
  std::string written;  // the file made (the builder's output path)
  std::string message;  // why it failed
};
// Each pass gets the program and its arguments afresh and writes the partial file; a pass that
// fails or is stopped ends the encode (no second pass follows it). The file made replaces the
// target only when it is a movie (EncodedMovieProblem). Nothing but the target is left: no
// partial file, no pass log. The command written to the debug log names the pass logs by the
// output's path, as the Exporter tab's commands always have.
EncodeResult RunEncodePasses(const EncodeJob& job);

// Whether the user asked the running command to stop (Escape, or the main window closing).
bool CancelRequested();
void ResetCancelRequest();

}  // namespace encode
