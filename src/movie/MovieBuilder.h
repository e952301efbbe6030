// The movie builder: the ticked photos of the photo list, their transitions and the music
// list become the temporary movie "Movietemp" that every export starts from.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "framework/core/FolderItem.h"
#include "framework/core/Picture.h"
#include "photolist/PhotoList.h"

namespace fw {
class ListBox;
}

namespace Module1 {

// Builds "Movietemp" at w x h: 25 frames per second when fps is exactly 25.0, 30000/1001
// otherwise. Each ticked photo is shown for its duration, followed by its transition into the
// next ticked photo; a photo that cannot be rendered shows black for its duration. The music
// rows are laid end to end on the sound track, cut where the video ends.
//
// The event loop runs inside the build, which is a long command (PhotoList::LongCommand): the
// export that asks for it holds one already; a build asked for on its own holds its own.
// Meanwhile the lists stay as they are, and the user's request to stop (Escape, or the main
// window closing) ends the build.
//
// True when the movie file was written complete. False, with no movie file left, when none
// could be made (no temporary folder, a frame size below 1 x 1, a failed write), when the
// build was stopped, or when a build or another long command is already running. An error
// raised while building ends the build the same way and then reaches the caller. In every case
// the progress bar is hidden, the cursor is the arrow and the preview canvas has no backdrop
// afterwards.
bool Make_Quicktime(std::int32_t w, std::int32_t h, double fps);
// The same, with the slides drawn at w x h (composed, titled and blended there) and the movie's
// frames stored at storedW x storedH: for an encoder that writes a frame of that size, shown at
// the shape the slides were drawn for, so that it has nothing left to scale. Each distinct frame
// is resized once by the movie layer (fw::QTVideoTrack::StoreAt). A stored size below 1 x 1 or
// beyond a picture's limits makes no movie.
bool Make_Quicktime(std::int32_t w, std::int32_t h, double fps, std::int32_t storedW, std::int32_t storedH);
// Why the last Make_Quicktime failed, when the system said it of a write (ENOSPC, EDQUOT, EFBIG,
// EROFS, EIO) or of memory (ENOMEM, also when memory is still short after the failure); 0
// otherwise, and after a build that succeeded.
int LastBuildFailure();

// The slide of the first ticked row at or after `start`, rendered at w x h; none when no
// ticked row follows or that row cannot be rendered.
fw::Picture find_nextpicture(std::int32_t start, std::int32_t w, std::int32_t h);

}  // namespace Module1

namespace movie {

// The file of a temporary movie ("Movietemp", "Movietemp2") in this run's private temporary
// folder, which goes when the application quits; none when that folder cannot be made.
std::optional<fw::FolderItem> TemporaryMovie(const char* name);

// Whether a movie build or an export is running. Export commands do nothing meanwhile.
bool ExportBusy();

// Held by an export for its whole run, as its long command: while one is held, ExportBusy() is
// true, and neither a second one nor any other long command is acquired.
class ExportSession {
 public:
  ExportSession();
  ~ExportSession();
  ExportSession(const ExportSession&) = delete;
  ExportSession& operator=(const ExportSession&) = delete;
  bool Acquired() const { return acquired_; }
  // Whether memory ran short since the session began (fw::MemoryShortages): some of the run's
  // work may have been lost (a slide drawn as black for want of a picture), so that what it
  // made is not to be handed over.
  bool MemoryRanShort() const;

 private:
  PhotoList::LongCommand command_;
  bool acquired_ = false;
  std::uint64_t shortages_ = 0;
};

// Called from the handler that catches whatever ends an export's command (`run` names it):
// memory that ran short on the way (std::bad_alloc, a thread that could not be made), which
// ended the command where it stood while its cleanups undid what it began, is said in
// MemoryMessage(run), and the program goes on; any other error is thrown on.
void EndedByMemory(const std::string& run);

// The number of ticked rows of a photo list.
int TickedCount(const fw::ListBox& list);
// What a command that builds a movie from the ticked rows says when the list has rows but none
// is ticked, before it asks for any file.
extern const char* const kNoTickedPhoto;

// Shows the movie layer's progress (writing a movie file, laying the music) on the main
// window's ProgressBar1, keeps the window alive while the layer works, and installs the
// compression settings dialog. Called before any movie work; calling it again changes nothing.
void InstallMovieHooks();

// The progress hook: ProgressBar1 shows the fraction from 0.0 on, and gets back its own state
// (a build's count of photos, hidden or shown) at 1.0.
void ShowMovieProgress(double fraction);

// The wait hook, while the movie layer writes a movie file or decodes music on its own thread:
// one pass of the event loop (the window repaints, the progress bar moves, clicks are handled);
// true, to stop the work, once the user asked to stop (Escape, or the main window closing).
bool WaitForMovieWork();

}  // namespace movie
