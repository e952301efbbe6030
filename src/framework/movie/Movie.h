// Editable movies: a movie file built frame by frame, music files opened as movies, sound
// tracks laid from them, and the export of a movie into a QuickTime file of a chosen codec.
//
// How a movie is built:
//   EditableMovie m = CreateMovie(path);             // null when the file cannot be made
//   QTVideoTrack vt = m.NewVideoTrack(w, h, 25.0);   // or (w, h, 30000, 1001)
//   vt.StoreAt(fw, fh);                               // optional: the file's frames at another size
//   vt.AppendPicture(pic);                            // one frame per call
//   QTSoundTrack st = m.NewSoundTrack();
//   EditableMovie music = OpenEditableMovie(musicPath);
//   st.AppendSoundTrackSegment(music.SoundTrack(1), 0.0, seconds, true, true);
//   m.Close();  // or drop the last EditableMovie handle: the file is written then
//
// The file holds Motion JPEG video and 16-bit 48 kHz stereo PCM sound. While the movie is
// built, frames and samples go to two side files (in the folder given to CreateMovie, else
// next to the movie); closing joins them into the movie file and removes them. Until then the
// movie file does not exist, and a movie that cannot be finished leaves no file at all.
//
// Handles are shared: copies name the same movie or track; a default handle is null ("none").
// Failures are values: calls that cannot work return false or a null handle, never throw.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/Picture.h"

namespace fw {

class QTEffectSequence;

namespace moviedetail {
struct MovieState;
struct MovieOwner;
struct TrackState;
struct SequenceState;
}  // namespace moviedetail

// ---------------------------------------------------------------- hooks

// Compression settings of a video track, as the settings dialog edits them.
struct CompressionSettings {
  std::string type;      // "avc1", "mp4v", "cvid", "mjpa", "mjpb" or "" (not set)
  double quality = 100;  // 1 (lowest) .. 100 (best)
};

// The modal compression settings dialog. The movie layer draws no windows: the application
// installs a function that shows its dialog, edits `settings` and returns true for OK, false
// for Cancel. With no function installed the dialog counts as cancelled.
using CompressionDialogHook = std::function<bool(CompressionSettings& settings)>;
void SetCompressionDialogHook(CompressionDialogHook hook);

// Progress of long movie work asked to show it (Flatten and AppendSoundTrackSegment with
// their show-progress flag): called with 0.0 when the work starts, then with rising fractions,
// and exactly once with 1.0 when it ends, failed or not. Runs on the calling thread.
using MovieProgressHook = std::function<void(double fraction)>;
void SetMovieProgressHook(MovieProgressHook hook);

// Waiting for long movie work. Flatten, closing a movie being built (Close) and
// AppendSoundTrackSegment do their work on a thread of the layer's own while the calling thread
// waits; with a hook installed, the waiting thread calls it once before the work starts and
// then about every 25 ms until the work ends, so that it can keep the program's windows alive
// (run its event loop); the progress hook's figures come on that thread too. The hook returns
// true to stop the work: the work then ends at its next frame or piece of sound and fails, as
// a failed write does: Flatten and Close leave no file and touch no earlier one, and
// AppendSoundTrackSegment leaves its movie failed, so that closing it writes no file;
// LastError says "stopped". Without a hook, and when a movie is finished by dropping its last
// handle, the work runs on the calling thread and is never stopped.
using MovieWaitHook = std::function<bool()>;
void SetMovieWaitHook(MovieWaitHook hook);

// The four-character compression types that Flatten can write, in menu order.
std::vector<std::string> CompressionTypes();

// ---------------------------------------------------------------- tracks

class QTTrack {
 public:
  QTTrack() = default;
  bool IsNull() const { return !d_; }
  explicit operator bool() const { return static_cast<bool>(d_); }

  // Length in time units, units per second, and seconds (TimeDuration / TimeScale).
  std::int64_t TimeDuration() const;
  std::int64_t TimeScale() const;
  double Duration() const;

 protected:
  friend class EditableMovie;
  explicit QTTrack(std::shared_ptr<moviedetail::TrackState> d) : d_(std::move(d)) {}
  std::shared_ptr<moviedetail::TrackState> d_;
};

class QTVideoTrack : public QTTrack {
 public:
  QTVideoTrack() = default;

  // The size the track's frames are composed at: pictures are appended, and transitions
  // blended, at this size.
  int Width() const;
  int Height() const;
  // The size the track's frames are stored at in the movie file: Width() x Height() unless
  // StoreAt said otherwise; for an opened movie, its frames' size.
  int StoredWidth() const;
  int StoredHeight() const;
  // Stores the frames of a track being built at width x height: each distinct frame, composed
  // at the track's size, is resized once into it (area averaging along a side that shrinks,
  // bilinear along one that grows, each YUV plane on its own), on the compressor's threads; a
  // frame repeated is stored once, as ever. For a movie drawn at the shape it is shown in and
  // handed to an encoder that writes another frame: the encoder then gets frames of its own size
  // and scales nothing. The frames say square pixels, as in every movie the layer builds: the
  // shape the movie is shown in is for the encoder to be told. Before the first frame only:
  // false afterwards, for a track of an opened movie, a closed or failed movie, and a size
  // beyond the limits of a picture (the track then stays as it was).
  bool StoreAt(int width, int height);
  // Frames in the track (one per AppendPicture).
  std::int64_t FrameCount() const;

  // Appends the picture as the track's next frame, scaled to the track's size when it differs.
  // Appending the very picture appended last, with its pixels untouched since, writes the
  // frame already compressed again instead of compressing it anew. Pixels count as touched
  // when anything took write access to them (a non-const scanline, an RGB surface, drawing):
  // so a caller may change a picture between appends, but must not keep writing through a
  // row pointer taken before the previous append. False for a null picture, a track of an
  // opened movie, a closed movie or a failed encoder; nothing is appended then.
  bool AppendPicture(const Picture& pic);
  // Appends the current frame of a transition, as AppendPicture(sequence.Image()) would, but
  // blended straight in the compressor's pixels from its two pictures, each converted once
  // (a picture appended as a frame and used by a transition is converted once for both). A
  // pattern's frames are exactly those of Image(); a cross-fade's are within a step of
  // rounding. Appending a frame of the same sequence that draws as the last one did, its
  // pictures untouched, repeats that frame: the same step, or the next steps of a transition
  // longer than its levels (a cross-fade has 257, a pattern 65,536), which costs no more
  // than its levels however long it lasts. False, with nothing appended, as for AppendPicture,
  // and for a sequence without pictures.
  bool AppendEffectFrame(const QTEffectSequence& sequence);

  // Settings that Flatten applies when it writes a movie file. A type of "" (the default)
  // copies the frames as they are; otherwise the video is encoded anew with that codec.
  void SetCompressionType(const std::string& type);
  std::string CompressionType() const;
  // 1 .. 100, higher is better; values outside are limited to that range. 100 by default.
  void SetCompressionQuality(double quality);
  double CompressionQuality() const;
  // Shows the compression settings dialog (see SetCompressionDialogHook). OK stores the
  // dialog's settings in the track and returns true; Cancel leaves them and returns false.
  bool SelectCompressionSettings();

 private:
  friend class EditableMovie;
  explicit QTVideoTrack(std::shared_ptr<moviedetail::TrackState> d) : QTTrack(std::move(d)) {}
  template <typename Append>
  bool AppendFrameWith(Append&& append);
};

class QTSoundTrack : public QTTrack {
 public:
  QTSoundTrack() = default;

  // Sound of a built movie is 48 kHz: TimeScale 48000, TimeDuration its sample count.

  // Appends `sourceDuration` seconds of `source` (a sound track of an opened movie), from
  // `sourcePosition` seconds on, at the end of this track. The sound is decoded and converted
  // to 16-bit 48 kHz stereo (mono goes to both channels); the segment is cut to whole samples,
  // llround(seconds * 48000), and never past the end of the movie's video (its length rounded
  // to whole samples), so segments that fill the video end exactly with it. A source shorter
  // than asked gives what it has. A length of 0 or less adds nothing and succeeds.
  // `copyMedia` is always true in effect (the samples are stored in the movie);
  // `showProgress` reports through the progress hook. False when the source cannot be read,
  // this track does not belong to a movie being built, or a write fails.
  bool AppendSoundTrackSegment(const QTSoundTrack& source, double sourcePosition,
                               double sourceDuration, bool copyMedia, bool showProgress);

 private:
  friend class EditableMovie;
  explicit QTSoundTrack(std::shared_ptr<moviedetail::TrackState> d) : QTTrack(std::move(d)) {}
};

// ---------------------------------------------------------------- movies

class EditableMovie {
 public:
  EditableMovie() = default;
  bool IsNull() const { return !d_; }
  explicit operator bool() const { return static_cast<bool>(d_); }

  // The movie file's path.
  std::string Path() const;

  // Tracks of a movie being built: one video track and one sound track at most (a second
  // request gives a null track), none after Close, none for a size below 1 x 1.
  // A frame rate of exactly 25 (or another whole number) gives that many frames per second;
  // any other rate becomes its nearest fraction (29.97002997... is 30000/1001).
  QTVideoTrack NewVideoTrack(int width, int height, double frameRate);
  QTVideoTrack NewVideoTrack(int width, int height, int timeScale, int frameDuration);
  QTSoundTrack NewSoundTrack();

  // Tracks of an opened movie, or of a movie being built, counted from 1 per kind. The first
  // sound track is the first audio stream (a cover picture in a music file is not a track).
  QTVideoTrack VideoTrack(int index = 1) const;
  QTSoundTrack SoundTrack(int index = 1) const;

  // Length in seconds: the longest track. A sound track counts its decoded samples divided by
  // their rate (container figures of variable-rate files are estimates); that figure is
  // cached per path and modification time.
  double Duration() const;

  // Writes this movie (opened from a file) into `dest` as a QuickTime movie. The video is
  // encoded with the video track's compression type and quality, or copied when none is set;
  // the sound is copied. "avc1" is H.264, "mp4v" MPEG-4 part 2, "cvid" Cinepak, "mjpa" Motion
  // JPEG A; "mjpb" has no encoder here and is written as "mjpa". A frame size the encoder
  // refuses (odd for H.264, not a multiple of 4 for Cinepak) is padded right and bottom with
  // black up to the next size it takes. `resourceFork` has no meaning here; `fastStart` puts
  // the index before the frames; `showProgress` reports through the progress hook. The file is
  // written beside `dest` and renamed onto it when complete: on failure `dest` is untouched
  // (an earlier file there stays) and nothing partial is left. False on failure, and for a
  // movie that is still being built.
  bool Flatten(const std::string& dest, bool resourceFork, bool fastStart, bool showProgress);

  // Finishes a movie being built: the movie file is written complete, the side files are
  // removed. False when it could not be written (no file is left then) or was already closed.
  // Dropping the last EditableMovie handle closes it too. Nothing for an opened movie.
  bool Close();
  // Abandons a movie being built (a build that failed half-way): the side files are removed
  // and no movie file is written. False when the movie was not being built or is closed.
  bool Discard();
  // Why the last operation failed ("" when it did not).
  std::string LastError() const;
  // When the last Flatten failed on a system call (a full disk, a folder it may not write
  // in...): that call's errno (ENOSPC, EFBIG, EACCES, EROFS...); ENOMEM when memory ran short
  // (an allocation refused meanwhile, or memory still short after the failure: an encoder such
  // as x264 says no more than that it failed). 0 after a success, and for a failure of another
  // kind (a movie that cannot be read or encoded).
  int LastErrorCode() const;

 private:
  friend EditableMovie CreateMovie(const std::string&, const std::string&);
  friend EditableMovie OpenEditableMovie(const std::string&);
  explicit EditableMovie(std::shared_ptr<moviedetail::MovieOwner> d) : d_(std::move(d)) {}
  std::shared_ptr<moviedetail::MovieOwner> d_;
};

// A new, empty movie to be written at `path`. An existing file there is removed at once, so
// a build that fails cannot leave an older movie in its place. Side files go to `sideFolder`
// when given, else next to `path`. Null when the side files cannot be made.
EditableMovie CreateMovie(const std::string& path, const std::string& sideFolder = "");

// A movie file, or any file FFmpeg reads (an MP3, a WAV), opened for reading its tracks and
// for Flatten. Null when the file cannot be read as a movie.
EditableMovie OpenEditableMovie(const std::string& path);

// Whether the file is a movie whose first video picture FFmpeg's reader decodes: what a file
// made by an outside encoder must be before it counts as made. False for a missing, empty or
// damaged file, a file with sound only, and one that shows no picture in its first 48 MB.
bool MovieHasVideoFrame(const std::string& path);

// ---------------------------------------------------------------- transitions

// A transition effect: the cross-fade, or one SMPTE wipe pattern by its code.
class QTEffect {
 public:
  QTEffect() = default;
  // 0 for the cross-fade, else the SMPTE code (the random codes 409 and 501-504 included).
  int Code() const { return code_; }
  bool IsCrossFade() const { return code_ == 0; }

 private:
  friend QTEffect GetQTCrossFadeEffect();
  friend QTEffect GetQTSMPTEEffect(int code);
  explicit QTEffect(int code) : code_(code) {}
  int code_ = 0;
};

QTEffect GetQTCrossFadeEffect();
// The SMPTE pattern of that code (the 133 patterns, plus 501-504 for a random pattern of the
// Wipe, Iris, Radial or Matrix family and 409 for a random pattern of any family). A code
// that names no pattern gives the cross-fade.
QTEffect GetQTSMPTEEffect(int code);
// True when the code names one of the 133 patterns or a random code.
bool IsSMPTECode(int code);

// Random patterns are drawn from one generator of the movie layer; seeding it makes the
// choice reproducible.
void SetEffectRandomSeed(std::uint64_t seed);

// The pictures of a transition from image1 to image2 in `frames` steps. Step j (1..frames)
// shows the state at progress j / (frames + 1): no step repeats either picture, and one step
// is the half-way state. Frame 0 is image1 and frame + 1 is image2; frames outside are
// limited to that range. Patterns have hard edges and no border; the cross-fade blends each
// channel. A random code picks its pattern here, once, so asking twice for one frame gives the
// same picture. A frame count of 0 or less makes a valid sequence with no steps. The result
// has image1's size (image2 is scaled to it once when it differs); a missing picture stands as
// black.
class QTEffectSequence {
 public:
  QTEffectSequence() = default;
  QTEffectSequence(const QTEffect& effect, const Picture& image1, const Picture& image2,
                   int frames);

  void SetFrame(int frame);
  int Frame() const;
  int FrameCount() const;
  // The picture of the current frame; the same Picture until the frame changes.
  Picture Image() const;
  // The pattern drawn: the effect's code, or for a random code the one picked; 0 for the
  // cross-fade.
  int PatternCode() const;

 private:
  friend class QTVideoTrack;
  std::shared_ptr<moviedetail::SequenceState> d_;
};

// Layer-internal, exposed for tests of the pattern engine: the threshold map of a pattern
// code over a width x height frame, one value per pixel in 0..65534, row by row. At progress
// p a pixel shows the second picture when its value is below lround(p * 65535). Empty for
// the cross-fade, random or unknown codes.
std::vector<std::uint16_t> TransitionThresholdMap(int code, int width, int height);
// Codes of the 133 patterns of a family: "Wipe", "Iris", "Radial", "Matrix" ("" for all).
std::vector<int> TransitionPatternCodes(const std::string& family);

}  // namespace fw
