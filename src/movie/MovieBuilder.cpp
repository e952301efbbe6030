#include "movie/MovieBuilder.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "app/Module1.h"
#include "framework/core/PictureReadAhead.h"
#include "framework/core/StandardFolders.h"
#include "framework/core/SystemErrors.h"
#include "framework/movie/Movie.h"
#include "framework/ui/Application.h"
#include "framework/ui/Canvas.h"
#include "framework/ui/Dialogs.h"
#include "framework/ui/ProgressBar.h"
#include "mainwindow/Window1.h"
#include "movie/ExportMessages.h"
#include "movie/MovieInternal.h"
#include "movie/TimeCode.h"
#include "photolist/PhotoList.h"
#include "render/Render.h"

namespace {

bool g_building = false;
bool g_exporting = false;
int g_lastFailure = 0;

// Set for the length of one build.
class BuildFlag {
 public:
  BuildFlag() { g_building = true; }
  ~BuildFlag() { g_building = false; }
  BuildFlag(const BuildFlag&) = delete;
  BuildFlag& operator=(const BuildFlag&) = delete;
};

// The event loop runs inside a build: the user may close the main window meanwhile, and a
// closed window goes on a later pass of the loop. Nothing of it is touched once it is closing.
bool WindowAlive(const Window1& win) { return Window1::existing() == &win; }

// What every build leaves, finished or not: the bar hidden, the arrow, no preview.
class WindowRestore {
 public:
  WindowRestore(Window1& win, fw::ProgressBar& bar) : win_(win), bar_(bar) {
    if (auto* app = fw::Application::Instance()) app->SetMouseCursor(fw::Cursor::Wait);
    bar_.SetVisible(true);
  }
  ~WindowRestore() {
    if (auto* app = fw::Application::Instance()) app->SetMouseCursor(fw::Cursor::Arrow);
    if (!WindowAlive(win_)) return;
    bar_.SetVisible(false);
    win_.Control<fw::Canvas>("Canvas1").SetBackdrop(fw::Picture());
  }
  WindowRestore(const WindowRestore&) = delete;
  WindowRestore& operator=(const WindowRestore&) = delete;

 private:
  Window1& win_;
  fw::ProgressBar& bar_;
};

// The user's request to stop the build: Escape, or the main window closing.
bool StopAsked() {
  const fw::Application* app = fw::Application::Instance();
  return app && app->UserCancelled();
}

fw::Picture Black(int w, int h) {
  fw::Picture pic(w, h);
  if (pic.IsNull()) return pic;
  fw::Graphics g = pic.Graphics();
  g.SetForeColor(fw::RGB(0, 0, 0));
  g.FillRect(0, 0, w, h);
  return pic;
}

// Starts decoding the photo of the first slide at or after row `start` whose render reads a
// file, so that it decodes on the layer's thread while the frames before it are made. Rows the
// build skips (not ticked, no record) and slides that read no file (colour slides) are passed
// over, a few slides at most: a long run of colour slides is not read through at every slide.
void ReadAheadFrom(const fw::ListBox& list, int start, int w, int h) {
  constexpr int kMostSlidesLookedAt = 4;
  int slides = 0;
  for (int i = std::max(start, 0); i < list.ListCount() && slides < kMostSlidesLookedAt; ++i) {
    if (!list.CellCheck(i, 0)) continue;
    Module1::photo p;
    if (!movie::ReadPhoto(list, i, p)) continue;
    if (Module1::ReadAhead_picture(p.shellpath.Get(), w, h, p)) return;
    ++slides;
  }
}

// Whatever way a build ends, no photo read ahead for it stays decoded or decoding.
class ReadAheadsDropped {
 public:
  ReadAheadsDropped() = default;
  ~ReadAheadsDropped() { fw::DropReadAheads(); }
  ReadAheadsDropped(const ReadAheadsDropped&) = delete;
  ReadAheadsDropped& operator=(const ReadAheadsDropped&) = delete;
};

// The first ticked row at or after `start` and its slide (none when it cannot be rendered);
// -1 when no ticked row follows. The row count is read anew before each row.
int NextTicked(fw::ListBox& list, int start, int w, int h, Module1::photo& record, fw::Picture& slide) {
  slide = fw::Picture();
  if (start < 0) start = 0;
  for (int i = start; i < list.ListCount(); ++i) {
    if (!list.CellCheck(i, 0)) continue;
    if (!movie::ReadPhoto(list, i, record)) return i;
    slide = Module1::Make_picture(record.shellpath.Get(), w, h, record, fw::Picture());
    return i;
  }
  return -1;
}

// A slide rendered ahead for a transition, kept for its own row: the same row, holding the
// same record, renders the same slide, so its file is not read a second time. That holds for
// a slide that could not be rendered too (`slide` null): it is not tried again.
struct RenderedAhead {
  bool rendered = false;
  std::int64_t rowId = 0;
  std::string image;
  fw::Picture slide;
};

// The preview of a build. Drawing a frame (scaled into the canvas) costs about as much as
// compressing it, and nobody sees 25 distinct frames a second drawn at the speed of the
// build: a frame is drawn only when it differs from the one shown, and at most every 40 ms of
// build time; the event loop gets its turn at the same pace, and at the latest every
// kFramesPerTurn frames (a slide's repeated frames cost next to nothing, and a long slide must
// not keep the bar still). Each turn first runs `onTurn` (the bar). The last frame appended is
// drawn at the end of each slide, so the preview always ends on it, as if every frame had been.
class PacedPreview {
 public:
  static constexpr int kFramesPerTurn = 4096;

  explicit PacedPreview(std::function<void()> onTurn) : onTurn_(std::move(onTurn)) {}

  // A slide's picture, appended as a frame.
  void Offer(const fw::Picture& pic) {
    pending_ = !(pic == shown_);
    picture_ = pending_ ? pic : fw::Picture();
    fromSequence_ = false;
    // A slide's frames: the transition before them is over.
    from_ = to_ = fw::Picture();
    small_ = fw::QTEffectSequence();
    smallMade_ = false;
    Tick();
  }
  // A transition from `a` to `b` starts. Its frames are shown from the same transition
  // between the two pictures shrunk to the canvas, made when one is first shown: a preview
  // frame then costs a blend of the canvas's size, not the movie's.
  void StartTransition(const fw::QTEffectSequence& sequence, const fw::Picture& a, const fw::Picture& b) {
    from_ = a;
    to_ = b;
    pattern_ = sequence.PatternCode();
    steps_ = sequence.FrameCount();
    small_ = fw::QTEffectSequence();
    smallMade_ = false;
  }
  // The current frame of that transition, drawn only if it is shown.
  void Offer(const fw::QTEffectSequence& sequence) {
    pending_ = true;
    picture_ = fw::Picture();
    fromSequence_ = true;
    frame_ = sequence.Frame();
    Tick();
  }
  // Draws what was appended last, if it is not on screen yet.
  void Finish() {
    if (pending_) Draw();
  }

 private:
  using Clock = std::chrono::steady_clock;
  static constexpr auto kInterval = std::chrono::milliseconds(40);

  void Tick() {
    const auto now = Clock::now();
    if (now - last_ < kInterval && ++framesSinceTurn_ < kFramesPerTurn) return;
    last_ = now;
    framesSinceTurn_ = 0;
    onTurn_();
    if (pending_) Draw();
    else movie::YieldToEvents();
  }
  void Draw() {
    if (fromSequence_) {
      if (!smallMade_) {
        // The pattern the movie's transition drew (a random code picked it once), not a new pick.
        const fw::QTEffect effect = pattern_ == 0 ? fw::GetQTCrossFadeEffect() : fw::GetQTSMPTEEffect(pattern_);
        small_ = fw::QTEffectSequence(effect, Module1::Progress_Fitted(from_), Module1::Progress_Fitted(to_), steps_);
        smallMade_ = true;
      }
      small_.SetFrame(frame_);
      shown_ = small_.Image();
    } else {
      shown_ = picture_;
    }
    pending_ = false;
    fromSequence_ = false;
    picture_ = fw::Picture();
    Module1::Progress_Picture(shown_);
  }

  fw::Picture shown_;
  bool pending_ = false;
  fw::Picture picture_;
  bool fromSequence_ = false;
  int frame_ = 0;
  // The transition under way, and its preview at the canvas's size once made.
  fw::Picture from_, to_;
  int pattern_ = 0, steps_ = 0;
  fw::QTEffectSequence small_;
  bool smallMade_ = false;
  Clock::time_point last_{};
  int framesSinceTurn_ = 0;
  std::function<void()> onTurn_;
};

// The bar of a build: one step per ticked photo, moving through a photo's step as its frames
// (its own, then its transition's) are appended.
class BuildBar {
 public:
  explicit BuildBar(fw::ProgressBar& bar) : bar_(bar) {}
  // A ticked photo begins.
  void Begin() {
    done_ = bar_.Value();
    frames_ = 0;
    appended_ = 0;
  }
  // It will append about `frames` frames.
  void Expect(std::int64_t frames) { frames_ = frames; }
  void Appended() { ++appended_; }
  // Shown at the event loop's turns.
  void Show() {
    if (frames_ > 0) bar_.SetProgress(done_ + static_cast<double>(std::min(appended_, frames_)) / static_cast<double>(frames_));
  }
  // The photo is done: its whole step.
  void End() {
    bar_.SetValue(done_ + 1);
    frames_ = 0;
  }

 private:
  fw::ProgressBar& bar_;
  int done_ = 0;
  std::int64_t frames_ = 0;
  std::int64_t appended_ = 0;
};

// Appends `pic` as one frame and offers it to the preview. False when the track refused it,
// the window has gone or the user asked to stop.
bool AppendFrame(const Window1& win, fw::QTVideoTrack& track, PacedPreview& preview, BuildBar& bar,
                 const fw::Picture& pic) {
  if (!WindowAlive(win) || StopAsked() || !track.AppendPicture(pic)) return false;
  bar.Appended();
  preview.Offer(pic);
  return true;
}

// Appends the current frame of a transition, blended by the track in its own pixels.
bool AppendFrame(const Window1& win, fw::QTVideoTrack& track, PacedPreview& preview, BuildBar& bar,
                 const fw::QTEffectSequence& sequence) {
  if (!WindowAlive(win) || StopAsked() || !track.AppendEffectFrame(sequence)) return false;
  bar.Appended();
  preview.Offer(sequence);
  return true;
}

// The frames of the ticked rows; false when a frame could not be written or the window has
// gone (the build is then abandoned).
bool AppendSlides(Window1& win, fw::ProgressBar& bar, fw::QTVideoTrack& track, int w, int h) {
  fw::ListBox& list = win.Control<fw::ListBox>("Listbox1");
  int ticked = 0;
  for (int i = 0; i < list.ListCount(); ++i) ticked += list.CellCheck(i, 0) ? 1 : 0;
  bar.SetMaximum(ticked);
  bar.SetValue(0);

  const fw::Picture black = Black(w, h);
  const ReadAheadsDropped dropAtEnd;
  RenderedAhead ahead;
  BuildBar progress(bar);
  PacedPreview preview([&progress] { progress.Show(); });
  for (int i = 0; i < list.ListCount(); ++i) {
    if (list.CellCheck(i, 0)) {
      progress.Begin();
      Module1::photo p;
      if (movie::ReadPhoto(list, i, p)) {
        // Every way into a record holds its durations; a record that came some other way is
        // held here all the same, so that no build runs without end.
        const std::int32_t shown = movie::HeldDuration(p.duration);
        const std::int32_t blend = movie::HeldDuration(p.duration_transition);
        progress.Expect(std::int64_t{std::max(shown, 0)} + (p.transition != -1 ? std::max(blend, 0) : 0));
        fw::Picture pic;
        const std::string image = p.StringValue(true);
        if (ahead.rendered && ahead.rowId == list.RowId(i) && ahead.image == image) {
          pic = ahead.slide;  // the next photo was read ahead when it was rendered
        } else {
          // The next photo decodes while this slide is rendered and its frames are made.
          ReadAheadFrom(list, i + 1, w, h);
          pic = Module1::Make_picture(p.shellpath.Get(), w, h, p, fw::Picture());
          if (!WindowAlive(win)) return false;
        }
        ahead = RenderedAhead{};
        // A slide that cannot be rendered is black for its own time.
        if (pic.IsNull()) {
          Module1::trace("Image illisible, diapositive noire = " + p.shellpath.Get());
          pic = black;
        }
        for (std::int32_t k = 1; k <= shown; ++k)
          if (!AppendFrame(win, track, preview, progress, pic)) return false;

        if (p.transition != -1) {
          Module1::photo nextRecord;
          fw::Picture next;
          const int nextRow = NextTicked(list, i + 1, w, h, nextRecord, next);
          if (!WindowAlive(win)) return false;
          // The photo after it decodes while the transition's frames are made, which takes
          // longer than a decode. Started before the render of the next slide instead, it
          // would add a photo-sized picture to the render's and raise the build's peak memory.
          if (nextRow >= 0) ReadAheadFrom(list, nextRow + 1, w, h);
          // No transition leads into a slide that cannot be rendered.
          if (!next.IsNull()) {
            const fw::QTEffect effect =
                p.transition == 0 ? fw::GetQTCrossFadeEffect() : fw::GetQTSMPTEEffect(p.transition);
            fw::QTEffectSequence sequence(effect, pic, next, blend);
            preview.StartTransition(sequence, pic, next);
            for (std::int32_t j = 1; j <= blend; ++j) {
              sequence.SetFrame(j);
              if (!AppendFrame(win, track, preview, progress, sequence)) return false;
            }
          }
          if (nextRow >= 0) ahead = RenderedAhead{true, list.RowId(nextRow), nextRecord.StringValue(true), next};
        }
      }
      if (!WindowAlive(win)) return false;
      progress.End();
      // While the event loop turns between slides, the preview shows the last frame appended.
      preview.Finish();
    }
    win.UpdateNow();
    movie::YieldToEvents();
    if (!WindowAlive(win) || StopAsked()) return false;
  }
  return true;
}

// The music rows end to end from time 0, cut where the video ends.
void AppendMusic(Window1& win, fw::EditableMovie& movie, const fw::QTVideoTrack& video) {
  fw::ListBox& music = win.Control<fw::ListBox>("Listbox3");
  if (music.ListCount() == 0) return;
  fw::QTSoundTrack sound = movie.NewSoundTrack();
  if (!sound) return;
  const std::int64_t scale = video.TimeScale();
  const double V = scale > 0 ? static_cast<double>(video.TimeDuration()) * (1.0 / static_cast<double>(scale)) : 0.0;
  for (int k = 0; k < music.ListCount(); ++k) {
    const std::string path = movie::MusicPath(music, k);
    if (!fw::GetFolderItem(path)) continue;
    const fw::EditableMovie source = fw::OpenEditableMovie(path);
    const fw::QTSoundTrack track = source ? source.SoundTrack(1) : fw::QTSoundTrack();
    if (!track) {
      Module1::trace("Musique illisible ou sans son, ignorée = " + path);
      continue;
    }
    // Asking for what is left of the video gives the whole file when it is shorter: the file
    // is decoded once, here, and not first measured.
    const double left = V - sound.Duration();
    if (left <= 0) break;
    if (!sound.AppendSoundTrackSegment(track, 0.0, left, true, true)) {
      // Stopped while it was being decoded: the movie will not be finished.
      if (StopAsked()) return;
      Module1::trace("Musique illisible (" + movie.LastError() + "), ignorée à partir de là = " + path);
    }
  }
}

}  // namespace

namespace movie {

std::optional<fw::FolderItem> TemporaryMovie(const char* name) {
  const std::optional<fw::FolderItem> folder = fw::RunTemporaryFolder();
  if (!folder) return std::nullopt;
  return folder->Child(name);
}

bool ExportBusy() { return g_building || g_exporting; }

ExportSession::ExportSession() : shortages_(fw::MemoryShortages()) {
  // Every build and export holds a long command, so one that is granted finds none running.
  if (command_.Refused()) return;
  g_exporting = true;
  acquired_ = true;
}

bool ExportSession::MemoryRanShort() const { return fw::MemoryShortages() != shortages_; }

void EndedByMemory(const std::string& run) {
  if (!fw::IsMemoryFailure(std::current_exception())) throw;
  fw::MsgBox(MemoryMessage(run));
}

ExportSession::~ExportSession() {
  if (acquired_) g_exporting = false;
}

int TickedCount(const fw::ListBox& list) {
  int n = 0;
  for (int i = 0; i < list.ListCount(); ++i) n += list.CellCheck(i, 0) ? 1 : 0;
  return n;
}

const char* const kNoTickedPhoto = "Aucune photo cochée";

}  // namespace movie

namespace Module1 {

fw::Picture find_nextpicture(std::int32_t start, std::int32_t w, std::int32_t h) {
  fw::ListBox& list = movie::PhotoList();
  photo record;
  fw::Picture slide;
  NextTicked(list, start, w, h, record, slide);
  return slide;
}

bool Make_Quicktime(std::int32_t w, std::int32_t h, double fps) { return Make_Quicktime(w, h, fps, w, h); }

bool Make_Quicktime(std::int32_t w, std::int32_t h, double fps, std::int32_t storedW, std::int32_t storedH) {
  if (g_building) return false;
  // Built for an export, the build is part of the export's long command; asked for on its own,
  // it is one, and a stop asked for before it does not count.
  std::optional<PhotoList::LongCommand> own;
  if (!g_exporting) {
    own.emplace();
    if (own->Refused()) return false;
    if (auto* app = fw::Application::Instance()) app->ResetUserCancelled();
  }
  BuildFlag building;
  movie::InstallMovieHooks();
  Window1& win = Window1::instance();
  fw::ProgressBar& bar = win.Control<fw::ProgressBar>("ProgressBar1");
  WindowRestore restore(win, bar);

  g_lastFailure = 0;
  const std::optional<fw::FolderItem> file = movie::TemporaryMovie("Movietemp");
  if (!file) return false;
  const std::optional<fw::FolderItem> folder = file->Parent();
  fw::EditableMovie movie = fw::CreateMovie(file->NativePath(), folder ? folder->NativePath() : "");
  if (!movie) return false;
  // The movie layer says in words what the system said of a write that failed.
  auto failed = [&movie] {
    Module1::trace("Film du diaporama non écrit : " + movie.LastError());
    g_lastFailure = fw::FailureCauseNamedIn(movie.LastError());
    if (g_lastFailure == 0 && fw::MemoryIsShort()) g_lastFailure = ENOMEM;
    return false;
  };

  try {
    fw::QTVideoTrack video = fps == 25.0 ? movie.NewVideoTrack(w, h, 25.0) : movie.NewVideoTrack(w, h, 30000, 1001);
    if (video && (storedW != w || storedH != h) && !video.StoreAt(storedW, storedH)) video = fw::QTVideoTrack();
    if (!video || !AppendSlides(win, bar, video, w, h)) {
      failed();
      movie.Discard();
      return false;
    }
    AppendMusic(win, movie, video);
  } catch (...) {
    movie.Discard();
    throw;
  }
  return movie.Close() || failed();
}

int LastBuildFailure() { return g_lastFailure; }

}  // namespace Module1
