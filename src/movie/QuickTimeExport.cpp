// The "Quicktime" tab's export: the slideshow built into the temporary movie, then written
// into the file the user chose with the tab's codec and quality.
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "app/Module1.h"
#include "framework/core/ReservedName.h"
#include "framework/core/Text.h"
#include "framework/movie/Movie.h"
#include "framework/ui/Application.h"
#include "framework/ui/CheckBox.h"
#include "framework/ui/Dialogs.h"
#include "framework/ui/EditField.h"
#include "framework/ui/PopupMenu.h"
#include "framework/ui/ProgressBar.h"
#include "framework/ui/Slider.h"
#include "mainwindow/Window1.h"
#include "movie/CompressionDialog.h"
#include "movie/ExportMessages.h"
#include "movie/MovieBuilder.h"
#include "movie/MovieInternal.h"
#include "movie/TimeCode.h"

namespace movie {

void ShowMovieProgress(double fraction) {
  Window1* win = Window1::existing();
  if (!win || win->IsClosed()) return;
  static bool active = false;
  static bool wasVisible = false;
  static int oldMaximum = 0;
  static double oldValue = 0;
  constexpr int kSteps = 1000;
  auto& bar = win->Control<fw::ProgressBar>("ProgressBar1");
  if (!active) {
    active = true;
    wasVisible = bar.Visible();
    oldMaximum = bar.Maximum();
    oldValue = bar.Progress();
    bar.SetMaximum(kSteps);
    bar.SetVisible(true);
  }
  bar.SetValue(movie::ToInt32Guarded(fraction * kSteps));
  if (fraction >= 1.0) {
    active = false;
    bar.SetMaximum(oldMaximum);
    bar.SetProgress(oldValue);
    bar.SetVisible(wasVisible);
  }
  bar.UpdateNow();
}

bool WaitForMovieWork() {
  fw::Application* app = fw::Application::Instance();
  if (!app) return false;
  app->DoEvents();
  return app->UserCancelled();
}

}  // namespace movie

namespace {

// The codec chosen on the tab, by the popup's text; "" leaves the track's own.
std::string CompressionTypeOf(const std::string& codec) {
  if (codec == "H.264") return "avc1";
  if (codec == "MPEG-4") return "mp4v";
  if (codec == "Cinepak") return "cvid";
  if (codec == "MotionJPEGA") return "mjpa";
  if (codec == "MotionJPEGB") return "mjpb";
  return "";
}

const char* const kRun = "L'exportation";

// Removes the temporary movie when the export ends, however it ends.
class TemporaryMovieCleanup {
 public:
  ~TemporaryMovieCleanup() { Now(); }
  void Now() {
    if (const auto f = movie::TemporaryMovie("Movietemp"); f && f->Exists()) f->Delete();
  }
};

}  // namespace

namespace movie {

void InstallMovieHooks() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  fw::SetMovieProgressHook(&ShowMovieProgress);
  fw::SetCompressionDialogHook([](fw::CompressionSettings& settings) { return CompressionDialog::Run(settings); });
  fw::SetMovieWaitHook(&WaitForMovieWork);
}

}  // namespace movie

void Window1::BevelButton4_Action() try {
  // The event loop runs inside a build: a second press meanwhile does nothing.
  movie::ExportSession session;
  if (!session.Acquired()) return;
  const auto& list = Control<fw::ListBox>("Listbox1");
  if (list.ListCount() == 0) return;
  // A movie of no photo is no export: said before a file is asked for.
  if (movie::TickedCount(list) == 0) {
    fw::MsgBox(movie::kNoTickedPhoto);
    return;
  }
  movie::InstallMovieHooks();

  const std::int32_t w = movie::ToInt32Guarded(fw::Val(Control<fw::EditField>("video_width").Text()));
  const std::int32_t h = movie::ToInt32Guarded(fw::Val(Control<fw::EditField>("video_height").Text()));
  // So is a frame size that no movie can have.
  if (const std::string refusal = movie::FrameSizeRefusal(w, h); !refusal.empty()) {
    fw::MsgBox(refusal);
    return;
  }

  const std::vector<fw::FileType> types = {{"video/MOV", "MOV", {"mov"}}};
  const std::optional<fw::FolderItem> dest = fw::GetSaveFolderItem(types, "mon film");
  if (!dest) return;
  Module1::trace("Fichier sélectionné = " + dest->ShellPath());
  // A name that no file can bear is told before the long render, not after it.
  if (fw::NameTooLong(*dest)) {
    fw::MsgBox(movie::MovieNotWrittenMessage(kRun, dest->NativePath(), ENAMETOOLONG, false));
    return;
  }
  // From here on, Escape or the main window closing stops the export; nothing is written then.
  fw::Application* app = fw::Application::Instance();
  if (app) app->ResetUserCancelled();
  const double fps = Control<fw::PopupMenu>("PopupMenu6").ListIndex() == 1 ? 30000.0 / 1001.0 : 25.0;

  TemporaryMovieCleanup cleanup;
  // A build that the user stopped, or that the main window closing ended, is no failure.
  auto preparationFailed = [&] {
    cleanup.Now();
    if (!(app && app->UserCancelled()))
      fw::MsgBox(movie::PreparationFailedMessage(kRun, session.MemoryRanShort() ? ENOMEM : Module1::LastBuildFailure()));
  };
  // A build that ran short of memory may have lost a slide on the way.
  if (!Module1::Make_Quicktime(w, h, fps) || session.MemoryRanShort()) return preparationFailed();
  const std::optional<fw::FolderItem> temp = movie::TemporaryMovie("Movietemp");
  if (!temp) return preparationFailed();
  bool written = false;
  bool view = false;
  int errorCode = 0;
  {
    fw::EditableMovie m = fw::OpenEditableMovie(temp->NativePath());
    if (!m) return preparationFailed();
    fw::QTVideoTrack track = m.VideoTrack(1);
    if (!track) return preparationFailed();
    track.SetCompressionQuality(Control<fw::Slider>("Slider1").Value());
    const std::string type = CompressionTypeOf(Control<fw::PopupMenu>("PopupMenu5").Text());
    if (!type.empty()) track.SetCompressionType(type);
    // Read before the compression dialog runs its own event loop.
    view = Control<fw::CheckBox>("CheckBox6").Value();
    // Whether the user confirms or cancels, the export goes on with what the track then has.
    if (Control<fw::CheckBox>("CheckBox7").Value()) track.SelectCompressionSettings();
    // What killed runs left goes; what another one running holds stays.
    fw::SweepLeftovers();
    written = m.Flatten(dest->NativePath(), false, false, true);
    if (!written) {
      errorCode = m.LastErrorCode() != 0 ? m.LastErrorCode() : session.MemoryRanShort() ? ENOMEM : 0;
      Module1::trace("Film non écrit = " + dest->ShellPath() + " : " + m.LastError());
    }
  }
  cleanup.Now();
  // Stopped by the user, or by the main window closing: no failure either.
  if (!written && app && app->UserCancelled()) return;
  if (!written) {
    // Flatten leaves a file that was there as it was.
    const bool previousKept = dest->Exists() && !dest->Directory();
    fw::MsgBox(movie::MovieNotWrittenMessage(kRun, dest->NativePath(), errorCode, previousKept));
    return;
  }
  if (view && dest->Exists()) movie::LaunchFile(*dest);
} catch (...) {
  movie::EndedByMemory(kRun);
}
