// Editable movies on FFmpeg's libraries.
//
// A movie being built cannot go straight into its file: a muxer wants every stream before its
// header, and the sound track arrives after all the video. So frames are compressed (Motion
// JPEG, every frame standing alone) into a side file holding each distinct compressed frame
// once, with the list of which frame each sample shows kept in memory; sound goes as raw PCM
// into a second side file. Closing the movie writes the QuickTime file from both, by copy,
// into a temporary name beside the target, renamed onto it only once complete.
#include "framework/movie/Movie.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>
#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <exception>
#include <limits>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "framework/core/ReservedName.h"
#include "framework/core/SystemErrors.h"
#include "framework/movie/FFmpeg.h"
#include "framework/movie/FrameCompressor.h"
#include "framework/movie/FrameRows.h"
#include "framework/movie/QuickTimeWriter.h"
#include "framework/movie/Sequence.h"

namespace fw {

namespace moviedetail {

namespace {

// FFmpeg's libraries and the encoders they wrap say in their log, and often only there, that
// an allocation failed ("malloc of size 13764736 failed" from x264).
void noteShortagesInLog(void* object, int level, const char* format, va_list args) {
  if (level <= AV_LOG_ERROR) {
    va_list copy;
    va_copy(copy, args);
    char line[1024];
    int prefix = 1;
    av_log_format_line2(object, level, format, copy, line, sizeof line, &prefix);
    va_end(copy);
    if (SaysMemoryRanShort(line)) NoteMemoryShortage();
  }
  av_log_default_callback(object, level, format, args);
}

}  // namespace

void QuietFFmpegLog() {
  static std::once_flag once;
  std::call_once(once, [] {
    av_log_set_level(AV_LOG_ERROR);
    av_log_set_callback(&noteShortagesInLog);
  });
}

FramePtr NewYuvFrame(int width, int height) {
  FramePtr frame(av_frame_alloc());
  if (!frame) return nullptr;
  frame->format = AV_PIX_FMT_YUVJ420P;
  frame->width = width;
  frame->height = height;
  if (av_frame_get_buffer(frame.get(), 0) < 0) return nullptr;
  return frame;
}

// ---------------------------------------------------------------- hooks

namespace {

std::mutex& hookMutex() {
  static std::mutex m;
  return m;
}
CompressionDialogHook& dialogHook() {
  static CompressionDialogHook h;
  return h;
}
MovieProgressHook& progressHook() {
  static MovieProgressHook h;
  return h;
}
MovieWaitHook& waitHook() {
  static MovieWaitHook h;
  return h;
}


}  // namespace

Progress::Progress(bool show) {
  if (!show) return;
  std::lock_guard<std::mutex> lock(hookMutex());
  hook_ = progressHook();
  if (hook_) hook_(0.0);
}

Progress::~Progress() {
  if (hook_) hook_(1.0);
}

void Progress::Update(double fraction) {
  if (!hook_) return;
  const int percent = static_cast<int>(std::clamp(fraction, 0.0, 0.99) * 100);
  if (percent <= last_) return;
  last_ = percent;
  hook_(percent / 100.0);
}

void LongWork::Update(double fraction) {
  if (direct_) direct_->Update(fraction);
  else fraction_.store(fraction, std::memory_order_relaxed);
}

bool RunLongWork(Progress* progress, bool mayWait, const std::function<bool(LongWork&)>& work) {
  LongWork control;
  MovieWaitHook wait;
  if (mayWait) {
    std::lock_guard<std::mutex> lock(hookMutex());
    wait = waitHook();
  }
  if (wait && wait()) control.stop_ = true;
  if (!wait || control.Stopped()) {
    control.direct_ = progress;
    return work(control);
  }

  // The work's thread says when it is over; this one wakes at least that often to let the
  // hook run the program's events.
  constexpr auto kWaitStep = std::chrono::milliseconds(25);
  std::mutex m;
  std::condition_variable over;
  bool done = false;
  bool result = false;
  std::exception_ptr error;
  std::thread worker;
  try {
    worker = std::thread([&] {
      try {
        result = work(control);
      } catch (...) {
        error = std::current_exception();
      }
      std::lock_guard<std::mutex> lock(m);
      done = true;
      over.notify_one();
    });
  } catch (const std::system_error&) {
    // No thread to be had (memory is short): the work is done all the same, on this thread,
    // with the program's windows still until it ends.
    control.direct_ = progress;
    return work(control);
  }
  std::exception_ptr waitError;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(m);
      if (over.wait_for(lock, kWaitStep, [&] { return done; })) break;
    }
    const double fraction = control.fraction_.load(std::memory_order_relaxed);
    try {
      if (progress && fraction >= 0) progress->Update(fraction);
      if (!control.Stopped() && wait()) control.stop_ = true;
    } catch (...) {
      // The work cannot be left running with this thread gone: it is stopped, and the error
      // goes on once it has ended.
      waitError = std::current_exception();
      control.stop_ = true;
      std::unique_lock<std::mutex> lock(m);
      over.wait(lock, [&] { return done; });
      break;
    }
  }
  worker.join();
  if (waitError) std::rethrow_exception(waitError);
  if (error) std::rethrow_exception(error);
  return result;
}

std::string folderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

namespace {

constexpr int kSoundRate = 48000;
constexpr int kSoundChannels = 2;
// The most samples converted in one step (a buffer of 128 KB).
constexpr int kMaxConvertSamples = 32768;
constexpr int kSoundFrameBytes = 2 * kSoundChannels;

bool writeAll(int fd, const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// A side file, removed with its owner.
class SideFile {
 public:
  bool Create(const std::string& folder, const std::string& suffix) {
    file_ = ReservedName::Make(folder, ReservedName::Kind::File, suffix);
    return static_cast<bool>(file_);
  }
  void Remove() { file_.Remove(); }
  int fd() const { return file_.Descriptor(); }
  // What the system said when the last Append failed ("" before any failure).
  std::string Failure() const { return failure_ ? std::string(": ") + std::strerror(failure_) : ""; }
  bool Append(const void* data, std::size_t size) {
    if (fd() < 0) return false;
    if (!writeAll(fd(), data, size)) {
      failure_ = errno;
      return false;
    }
    size_ += static_cast<std::int64_t>(size);
    return true;
  }
  std::int64_t size() const { return size_; }

 private:
  ReservedName file_;
  int failure_ = 0;
  std::int64_t size_ = 0;
};

// Exact count of `frames` frames of `frameDuration` units at `timeScale` units per second,
// in 48 kHz samples, rounded to nearest.
std::int64_t samplesForVideo(std::int64_t frames, std::int64_t frameDuration,
                             std::int64_t timeScale) {
  if (timeScale <= 0) return 0;
  return av_rescale_rnd(frames * frameDuration, kSoundRate, timeScale, AV_ROUND_NEAR_INF);
}

std::int64_t modificationStamp(const std::string& path, std::int64_t& size) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return -1;
  size = st.st_size;
  return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

}  // namespace

// ---------------------------------------------------------------- sound decoding

namespace {

// A music file gives sound within its first megabytes (a large cover picture included); one that
// has given none by then is no sound file, whatever its name says (a file of zeros called .mp3
// would otherwise be read to its end, gigabytes of it, into one growing buffer). Sound that
// stops for as long ends there.
constexpr std::int64_t kBytesBeforeSound = std::int64_t{32} << 20;

// Decodes audio stream `stream` of `path`, handing each frame to `sink`; the sink returns
// false to stop early. False when the file cannot be decoded, and when it gives no sound in
// its first kBytesBeforeSound bytes; the sound ends where that many bytes pass without any.
bool decodeAudio(const std::string& path, int stream, std::string& error,
                 const std::function<bool(const AVFrame*)>& sink,
                 const std::function<void(double)>& progress = nullptr) {
  InputPtr in = OpenInput(path, error, kBytesBeforeSound);
  if (!in) return false;
  if (stream < 0 || stream >= static_cast<int>(in->nb_streams) ||
      in->streams[stream]->codecpar->codec_type != AVMEDIA_TYPE_AUDIO) {
    error = "no such sound track";
    return false;
  }
  for (unsigned i = 0; i < in->nb_streams; ++i)
    in->streams[i]->discard = static_cast<int>(i) == stream ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
  AVStream* st = in->streams[stream];
  const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
  if (!codec) {
    error = "no decoder for the sound of " + path;
    return false;
  }
  CodecPtr dec(avcodec_alloc_context3(codec));
  if (!dec || avcodec_parameters_to_context(dec.get(), st->codecpar) < 0 ||
      avcodec_open2(dec.get(), codec, nullptr) < 0) {
    error = "cannot open the sound decoder";
    return false;
  }
  PacketPtr pkt(av_packet_alloc());
  FramePtr frame(av_frame_alloc());
  if (!pkt || !frame) {
    error = "out of memory";
    return false;
  }
  const std::int64_t fileSize = in->pb ? avio_size(in->pb) : -1;
  bool more = true;
  bool sound = false;
  auto drain = [&]() -> int {
    for (;;) {
      const int r = avcodec_receive_frame(dec.get(), frame.get());
      if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return 0;
      if (r < 0) return r;
      if (frame->nb_samples > 0) {
        // Sound: reading goes on, for as long again as a file may go without any. What a file
        // has after its sound ends, past that, is not read.
        sound = true;
        SetReadBudget(in.get(), kBytesBeforeSound);
      }
      const bool go = sink(frame.get());
      av_frame_unref(frame.get());
      if (!go) {
        more = false;
        return 0;
      }
    }
  };
  while (more) {
    int r = av_read_frame(in.get(), pkt.get());
    if (r == AVERROR_EOF) break;
    if (r < 0) {
      error = "read error in " + path + ": " + avError(r);
      return false;
    }
    if (pkt->stream_index == stream) {
      if (progress && fileSize > 0 && pkt->pos >= 0)
        progress(static_cast<double>(pkt->pos) / static_cast<double>(fileSize));
      r = avcodec_send_packet(dec.get(), pkt.get());
      // A damaged packet is passed over, as players do; the rest of the file still counts.
      if (r < 0 && r != AVERROR(EAGAIN) && r != AVERROR_INVALIDDATA) {
        av_packet_unref(pkt.get());
        error = "sound decoding failed: " + avError(r);
        return false;
      }
    }
    av_packet_unref(pkt.get());
    r = drain();
    if (r < 0 && r != AVERROR_INVALIDDATA) {
      error = "sound decoding failed: " + avError(r);
      return false;
    }
  }
  if (more) {
    avcodec_send_packet(dec.get(), nullptr);
    const int r = drain();
    if (r < 0 && r != AVERROR_INVALIDDATA) {
      error = "sound decoding failed: " + avError(r);
      return false;
    }
  }
  if (!sound && ReadBudgetSpent(in.get())) {
    error = "no sound in the first " + std::to_string(kBytesBeforeSound >> 20) + " MB of " + path + ": not a sound file";
    return false;
  }
  return true;
}

struct SoundLength {
  std::int64_t stamp = -1, size = -1;
  std::int64_t samples = 0;
  int rate = 0;
};

std::mutex& lengthMutex() {
  static std::mutex m;
  return m;
}
std::map<std::pair<std::string, int>, SoundLength>& lengthCache() {
  static std::map<std::pair<std::string, int>, SoundLength> c;
  return c;
}

// Decoded sample count and rate of a sound stream, cached per path, stream and file stamp.
bool soundLength(const std::string& path, int stream, SoundLength& out) {
  std::int64_t size = -1;
  const std::int64_t stamp = modificationStamp(path, size);
  {
    std::lock_guard<std::mutex> lock(lengthMutex());
    auto it = lengthCache().find({path, stream});
    if (it != lengthCache().end() && it->second.stamp == stamp && it->second.size == size) {
      out = it->second;
      return true;
    }
  }
  SoundLength len;
  len.stamp = stamp;
  len.size = size;
  std::string error;
  const bool ok = decodeAudio(path, stream, error, [&](const AVFrame* f) {
    len.samples += f->nb_samples;
    if (len.rate == 0) len.rate = f->sample_rate;
    return true;
  });
  if (!ok) return false;
  std::lock_guard<std::mutex> lock(lengthMutex());
  lengthCache()[{path, stream}] = len;
  out = len;
  return true;
}

}  // namespace

// ---------------------------------------------------------------- state

struct MovieState;

enum class TrackKind { Video, Sound };

// A picture in the compressor's pixels, kept for the next frames that use it.
struct ConvertedPicture {
  Picture pic;  // as given, before any scaling to the track's size
  qint64 key = 0;
  SharedFrame yuv;
};

struct VideoWriter {
  std::unique_ptr<FrameCompressor> enc;
  SideFile side;
  // Which distinct frame each sample shows, and where each distinct frame lies in the side
  // file (size -1 while the encoder still holds it).
  std::vector<std::uint32_t> samples;
  std::vector<std::pair<std::int64_t, int>> frames;
  std::size_t compressed = 0;  // frames already in the side file, the first ones
  Picture last;
  qint64 lastKey = 0;
  bool haveLast = false;
  // The transition frame appended last (null when the last frame was a picture).
  std::shared_ptr<SequenceState> lastSequence;
  int lastSequenceLevel = 0;
  qint64 lastKeyA = 0, lastKeyB = 0;
  // The pictures converted last, newest last: a slide and the slide that follows it are what a
  // slideshow's frames and transitions are made of, and each is converted once for all of them.
  std::vector<ConvertedPicture> converted;
};

struct SoundWriter {
  SideFile side;
  std::int64_t samples = 0;
};

struct TrackState {
  TrackKind kind = TrackKind::Video;
  std::weak_ptr<MovieState> movie;
  // Video of a movie being built, or of an opened file. A track being built composes its frames
  // at width x height and stores them at storedWidth x storedHeight.
  int width = 0, height = 0;
  int storedWidth = 0, storedHeight = 0;
  std::int64_t timeScale = 0, frameDuration = 1;
  std::unique_ptr<VideoWriter> video;
  std::unique_ptr<SoundWriter> sound;
  // Track of an opened file.
  std::string path;
  int stream = -1;
  std::int64_t openedDuration = 0;  // in timeScale units
  std::int64_t openedFrames = 0;
  // Settings for Flatten.
  std::string compressionType;
  double compressionQuality = 100;
};

struct MovieState {
  std::string path;
  std::string sideFolder;
  bool building = false;
  bool closed = false;
  // Set by the first failed write: from then on the movie can only fail.
  bool failed = false;
  std::string error;
  int errorCode = 0;  // of the last Flatten
  std::shared_ptr<TrackState> video;
  std::shared_ptr<TrackState> sound;
  // Opened files: every video and sound track, in stream order.
  std::vector<std::shared_ptr<TrackState>> videos, sounds;
  std::mutex lock;
};

struct MovieOwner {
  std::shared_ptr<MovieState> state;
  ~MovieOwner();
};

namespace {

bool finishMovie(MovieState& m, bool mayWait);

// The side files and the encoder go once a movie is finished or abandoned, whatever happened.
void releaseSideFiles(MovieState& m) {
  for (auto* t : {m.video.get(), m.sound.get()}) {
    if (!t) continue;
    if (t->video) {
      t->video->side.Remove();
      t->video->enc.reset();
      t->video->last = Picture();
      t->video->lastSequence.reset();
      t->video->converted.clear();
    }
    if (t->sound) t->sound->side.Remove();
  }
}

}  // namespace

MovieOwner::~MovieOwner() {
  // A destructor runs no one's event loop: the movie is finished on this thread.
  if (state && state->building && !state->closed) finishMovie(*state, false);
}

// ---------------------------------------------------------------- video writing

namespace {

// Frames are compressed side by side, each whole on one thread. Six at once keep the cores
// busy beside the thread that draws the frames and the workers that convert and blend them;
// more only take turns. On a single usable core they are compressed in turn as they come.
int encoderThreads() { return std::clamp(UsableCores(), 1, 6); }

bool openFrameEncoder(TrackState& t, std::string& error) {
  try {
    t.video->enc = std::make_unique<FrameCompressor>(t.width, t.height, t.storedWidth, t.storedHeight, encoderThreads());
  } catch (const std::exception&) {
    if (IsMemoryFailure(std::current_exception())) NoteMemoryShortage();
    error = "cannot start the frame compressor";
    return false;
  }
  return true;
}

// Takes every frame the compressor has ready (with `all`, every frame given) into the side
// file.
bool collectPackets(TrackState& t, bool all, std::string& error) {
  auto& v = *t.video;
  bool written = true;
  const bool ok = v.enc->Collect(all, [&](const std::uint8_t* data, std::size_t size) {
    const std::int64_t offset = v.side.size();
    written = size <= static_cast<std::size_t>(std::numeric_limits<int>::max()) && v.side.Append(data, size);
    if (written) v.frames[v.compressed++] = {offset, static_cast<int>(size)};
    return written;
  }, error);
  if (!written) error = "cannot write the movie's frames" + v.side.Failure();
  return ok;
}

// Full-range BT.601, as JPEG has it: the luma of a 0xFFRRGGBB pixel, and the chroma of the
// sums of four pixels' channels.
inline std::uint8_t lumaOf(std::uint32_t p) {
  const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
  return static_cast<std::uint8_t>((19595 * r + 38470 * g + 7471 * b + 32768) >> 16);
}

inline void chromaOf(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                     std::uint8_t& u, std::uint8_t& v) {
  const int R = ((a >> 16) & 0xFF) + ((b >> 16) & 0xFF) + ((c >> 16) & 0xFF) + ((d >> 16) & 0xFF);
  const int G = ((a >> 8) & 0xFF) + ((b >> 8) & 0xFF) + ((c >> 8) & 0xFF) + ((d >> 8) & 0xFF);
  const int B = (a & 0xFF) + (b & 0xFF) + (c & 0xFF) + (d & 0xFF);
  u = static_cast<std::uint8_t>(
      std::clamp((-11059 * R - 21709 * G + 32768 * B + (128 << 18) + (1 << 17)) >> 18, 0, 255));
  v = static_cast<std::uint8_t>(
      std::clamp((32768 * R - 27439 * G - 5329 * B + (128 << 18) + (1 << 17)) >> 18, 0, 255));
}

// 0xFFRRGGBB rows to full-range YUV 4:2:0; each chroma sample averages its 2 x 2 pixels (the
// edge pixel counts twice on odd sizes).
void ToJpegYuv420(const Picture& pic, AVFrame* f) {
  const int w = pic.Width(), h = pic.Height();
  ForFrameRows(h, [&](int y0, int y1) {
    for (int y = y0; y < y1; y += 2) {
      const std::uint32_t* r0 = pic.ScanLine(y);
      const std::uint32_t* r1 = pic.ScanLine(std::min(y + 1, h - 1));
      std::uint8_t* Y0 = f->data[0] + static_cast<std::ptrdiff_t>(y) * f->linesize[0];
      std::uint8_t* Y1 = y + 1 < h ? Y0 + f->linesize[0] : nullptr;
      std::uint8_t* U = f->data[1] + static_cast<std::ptrdiff_t>(y / 2) * f->linesize[1];
      std::uint8_t* V = f->data[2] + static_cast<std::ptrdiff_t>(y / 2) * f->linesize[2];
      for (int x = 0; x < w; ++x) Y0[x] = lumaOf(r0[x]);
      if (Y1)
        for (int x = 0; x < w; ++x) Y1[x] = lumaOf(r1[x]);
      for (int x = 0; x < w; x += 2) {
        const int x1 = std::min(x + 1, w - 1);
        chromaOf(r0[x], r0[x1], r1[x], r1[x1], U[x / 2], V[x / 2]);
      }
    }
  });
}

SharedFrame newYuvFrame(const TrackState& t, std::string& error) {
  SharedFrame frame(NewYuvFrame(t.width, t.height).release(), FrameCloser());
  if (!frame) error = "out of memory";
  return frame;
}

// The picture in the compressor's pixels at the track's size: converted now, or earlier for an
// earlier frame when the picture is untouched since. Null on failure.
SharedFrame convertedFrame(TrackState& t, const Picture& source, std::string& error) {
  auto& v = *t.video;
  const qint64 key = source.qimage()->cacheKey();
  for (auto it = v.converted.begin(); it != v.converted.end(); ++it) {
    if (it->pic == source && it->key == key) {
      // Used again: the last to go.
      std::rotate(it, it + 1, v.converted.end());
      return v.converted.back().yuv;
    }
  }
  Picture pic = source;
  if (pic.Width() != t.width || pic.Height() != t.height) {
    pic = Picture(t.width, t.height);
    if (!pic) {
      error = "out of memory";
      return nullptr;
    }
    pic.Graphics().DrawPicture(source, 0, 0, t.width, t.height, 0, 0, source.Width(),
                               source.Height());
  }
  SharedFrame frame = newYuvFrame(t, error);
  if (!frame) return nullptr;
  ToJpegYuv420(pic, frame.get());
  constexpr std::size_t kKept = 2;
  if (v.converted.size() >= kKept) v.converted.erase(v.converted.begin());
  v.converted.push_back({source, key, frame});
  return frame;
}

// Hands the frame to the compressor as the track's next distinct frame (the compressor shares
// it: the pixels must not change afterwards) and takes what it has ready.
bool compressFrame(TrackState& t, SharedFrame yuv, std::string& error) {
  auto& v = *t.video;
  const auto id = static_cast<std::uint32_t>(v.frames.size());
  v.enc->Give(std::move(yuv));
  v.frames.push_back({-1, -1});
  if (!collectPackets(t, false, error)) return false;
  v.samples.push_back(id);
  return true;
}

bool appendFrame(TrackState& t, const Picture& source, std::string& error) {
  auto& v = *t.video;
  // The very picture appended last, untouched since: its compressed frame serves again.
  // QImage's cache key changes whenever anything takes write access to the pixels.
  const qint64 key = source.qimage()->cacheKey();
  if (v.haveLast && source == v.last && key == v.lastKey) {
    v.samples.push_back(v.samples.back());
    return true;
  }
  SharedFrame yuv = convertedFrame(t, source, error);
  if (!yuv || !compressFrame(t, std::move(yuv), error)) return false;
  v.last = source;
  v.lastKey = key;
  v.haveLast = true;
  v.lastSequence.reset();
  return true;
}

// Pixel loops run in blocks of a fixed count, which the compiler turns into vector code, and a
// plain loop for what is left at the end of a row.
constexpr int kBlock = 32;

// One plane's row of a cross-fade: round(a (256 - wb) + b wb) / 256, as the picture's cross-fade
// weighs each channel. The sums stay below 2^16, so 16-bit lanes hold them.
void fadeRow(const std::uint8_t* __restrict a, const std::uint8_t* __restrict b,
             std::uint8_t* __restrict out, int n, unsigned wb) {
  const auto wb16 = static_cast<std::uint16_t>(wb), wa16 = static_cast<std::uint16_t>(256 - wb);
  auto one = [&](int x) {
    const auto sum = static_cast<std::uint16_t>(a[x] * wa16 + b[x] * wb16 + 128);
    out[x] = static_cast<std::uint8_t>(sum >> 8);
  };
  int x = 0;
  for (; x + kBlock <= n; x += kBlock)
    for (int k = 0; k < kBlock; ++k) one(x + k);
  for (; x < n; ++x) one(x);
}

// One row of a pattern's luma: each sample from the picture its pixel shows.
void pickRow(const std::uint16_t* __restrict map, std::uint16_t t, const std::uint8_t* __restrict a,
             const std::uint8_t* __restrict b, std::uint8_t* __restrict out, int n) {
  // As a mask, which the vector code takes whole where a choice per sample would not.
  auto one = [&](int x) {
    const auto mask = static_cast<std::uint8_t>(-static_cast<int>(map[x] < t));
    out[x] = static_cast<std::uint8_t>((b[x] & mask) | (a[x] & ~mask));
  };
  int x = 0;
  for (; x + kBlock <= n; x += kBlock)
    for (int k = 0; k < kBlock; ++k) one(x + k);
  for (; x < n; ++x) one(x);
}

// How many of map[0 .. n) lie below t.
int countBelow(const std::uint16_t* __restrict map, std::uint16_t t, int n) {
  int below = 0, x = 0;
  for (; x + kBlock <= n; x += kBlock) {
    std::uint16_t block = 0;
    for (int k = 0; k < kBlock; ++k) block = static_cast<std::uint16_t>(block + (map[x + k] < t ? 1 : 0));
    below += block;
  }
  for (; x < n; ++x) below += map[x] < t ? 1 : 0;
  return below;
}

// The frame of a sequence at step j, blended from its two pictures in the compressor's pixels.
// A pattern takes each luma sample from the picture its pixel shows; a chroma sample whose four
// pixels all show one picture is that picture's, and one on the pattern's edge is computed
// from the four pixels shown, so the frame is exactly the conversion of the pattern's picture.
// What step j of a transition draws: the cross-fade's weight of the second picture in 256ths,
// or the threshold a pattern's pixels are compared with. Steps of the same level draw the same
// frame (a transition of more steps than levels repeats each).
int effectLevel(const SequenceState& s, int j) {
  const double p = static_cast<double>(j) / (s.frames + 1);
  return static_cast<int>(std::lround(p * (s.pattern == 0 || s.map.empty() ? 256 : 65535)));
}

void blendEffectFrame(const SequenceState& s, int j, const AVFrame* ya, const AVFrame* yb,
                      AVFrame* out) {
  const int w = out->width, h = out->height, cw = (w + 1) / 2;
  if (s.pattern == 0 || s.map.empty()) {
    const auto wb = static_cast<unsigned>(effectLevel(s, j));
    ForFrameRows(h, [&](int y0, int y1) {
      for (int y = y0; y < y1; ++y) {
        const auto row = [&](const AVFrame* f, int plane, int r) {
          return f->data[plane] + static_cast<std::ptrdiff_t>(r) * f->linesize[plane];
        };
        fadeRow(row(ya, 0, y), row(yb, 0, y), row(out, 0, y), w, wb);
        if (y % 2 == 0) {
          for (int plane = 1; plane <= 2; ++plane)
            fadeRow(row(ya, plane, y / 2), row(yb, plane, y / 2), row(out, plane, y / 2), cw, wb);
        }
      }
    });
    return;
  }
  const auto t = static_cast<std::uint16_t>(effectLevel(s, j));
  const auto plane = [](const AVFrame* f, int c, int r) {
    return f->data[c] + static_cast<std::ptrdiff_t>(r) * f->linesize[c];
  };
  ForFrameRows(h, [&](int y0, int y1) {
    for (int y = y0; y < y1; y += 2) {
      const int yn = std::min(y + 1, h - 1);
      const std::uint16_t* m0 = s.map.data() + static_cast<std::size_t>(y) * w;
      const std::uint16_t* m1 = s.map.data() + static_cast<std::size_t>(yn) * w;
      pickRow(m0, t, plane(ya, 0, y), plane(yb, 0, y), plane(out, 0, y), w);
      if (y + 1 < h) pickRow(m1, t, plane(ya, 0, y + 1), plane(yb, 0, y + 1), plane(out, 0, y + 1), w);
      const int c = y / 2;
      const std::uint8_t* ua = plane(ya, 1, c);
      const std::uint8_t* va = plane(ya, 2, c);
      const std::uint8_t* ub = plane(yb, 1, c);
      const std::uint8_t* vb = plane(yb, 2, c);
      std::uint8_t* uo = plane(out, 1, c);
      std::uint8_t* vo = plane(out, 2, c);
      // Spans of chroma samples whose pixels all show one picture are that picture's samples;
      // a pattern's edge crosses few of them.
      for (int c0 = 0; c0 < cw; c0 += kBlock) {
        const int c1 = std::min(c0 + kBlock, cw);
        const int x0 = 2 * c0, x1 = std::min(2 * c1, w);
        const int below = countBelow(m0 + x0, t, x1 - x0) + countBelow(m1 + x0, t, x1 - x0);
        if (below == 0 || below == 2 * (x1 - x0)) {
          const bool second = below != 0;
          std::memcpy(uo + c0, (second ? ub : ua) + c0, static_cast<std::size_t>(c1 - c0));
          std::memcpy(vo + c0, (second ? vb : va) + c0, static_cast<std::size_t>(c1 - c0));
          continue;
        }
        for (int cx = c0; cx < c1; ++cx) {
          const int x = 2 * cx, xr = std::min(x + 1, w - 1);
          const bool s00 = m0[x] < t, s01 = m0[xr] < t, s10 = m1[x] < t, s11 = m1[xr] < t;
          if (s00 == s01 && s00 == s10 && s00 == s11) {
            uo[cx] = s00 ? ub[cx] : ua[cx];
            vo[cx] = s00 ? vb[cx] : va[cx];
          } else {
            const std::uint32_t* a0 = s.a.ScanLine(y);
            const std::uint32_t* a1 = s.a.ScanLine(yn);
            const std::uint32_t* b0 = s.b.ScanLine(y);
            const std::uint32_t* b1 = s.b.ScanLine(yn);
            chromaOf(s00 ? b0[x] : a0[x], s01 ? b0[xr] : a0[xr], s10 ? b1[x] : a1[x],
                     s11 ? b1[xr] : a1[xr], uo[cx], vo[cx]);
          }
        }
      }
    }
  });
}

bool appendEffectFrame(TrackState& t, const std::shared_ptr<SequenceState>& s, std::string& error) {
  auto& v = *t.video;
  const int j = std::clamp(s->frame, 0, s->frames + 1);
  const int level = effectLevel(*s, j);
  const qint64 keyA = s->a.qimage()->cacheKey(), keyB = s->b.qimage()->cacheKey();
  if (v.lastSequence == s && v.lastSequenceLevel == level && v.lastKeyA == keyA && v.lastKeyB == keyB) {
    v.samples.push_back(v.samples.back());
    return true;
  }
  const SharedFrame ya = convertedFrame(t, s->a, error);
  const SharedFrame yb = ya ? convertedFrame(t, s->b, error) : nullptr;
  if (!yb) return false;
  SharedFrame out = newYuvFrame(t, error);
  if (!out) return false;
  blendEffectFrame(*s, j, ya.get(), yb.get(), out.get());
  if (!compressFrame(t, std::move(out), error)) return false;
  v.haveLast = false;
  v.last = Picture();
  v.lastSequence = s;
  v.lastSequenceLevel = level;
  v.lastKeyA = keyA;
  v.lastKeyB = keyB;
  return true;
}

// ---------------------------------------------------------------- joining

bool joinMovie(MovieState& m, const std::string& target, LongWork& work, std::string& error) {
  TrackState* vt = m.video.get();
  TrackState* stk = m.sound.get();
  VideoWriter* v = vt ? vt->video.get() : nullptr;
  SoundWriter* s = stk && stk->sound && stk->sound->samples > 0 ? stk->sound.get() : nullptr;

  if (!vt && !s) {
    error = "the movie has no track";
    return false;
  }
  if (work.Stopped()) {
    error = "stopped";
    return false;
  }
  // The frames the encoder still holds (it opens with the first frame).
  if (v && v->enc) {
    if (!collectPackets(*vt, true, error)) return false;
    for (const auto& f : v->frames) {
      if (f.second < 0) {
        error = "a frame was lost by the encoder";
        return false;
      }
    }
  }

  // Each distinct frame is written once; the samples that repeat it point at its bytes.
  QuickTimeVideo video;
  if (v) {
    video.width = vt->storedWidth;
    video.height = vt->storedHeight;
    video.timeScale = vt->timeScale;
    video.frameDuration = vt->frameDuration;
    video.fd = v->side.fd();
    video.frames = &v->frames;
    video.samples = &v->samples;
  }
  QuickTimeSound sound;
  if (s) {
    sound.fd = s->side.fd();
    sound.samples = s->samples;
    sound.rate = kSoundRate;
    sound.channels = kSoundChannels;
  }
  return WriteQuickTime(target, v ? &video : nullptr, s ? &sound : nullptr, error,
                        [&work] { return work.Stopped(); });
}

bool finishMovie(MovieState& m, bool mayWait) {
  std::lock_guard<std::mutex> lock(m.lock);
  if (!m.building || m.closed) return false;
  m.closed = true;
  std::string error;
  const std::string folder = folderOf(m.path);
  ReservedName part = ReservedName::Make(folder, ReservedName::Kind::File, ".part");
  bool ok = part && !m.failed;
  if (m.failed) error = m.error;
  else if (!ok) error = "cannot write in " + folder + ": " + std::strerror(part.ErrorCode());
  // The frames still being compressed and the copy of every frame into the movie file: long
  // for a long slideshow, so the caller's thread may wait through the wait hook.
  if (ok) ok = RunLongWork(nullptr, mayWait, [&](LongWork& work) { return joinMovie(m, part.HeldPath(), work, error); });
  if (ok) {
    if (const int e = part.RenameTo(m.path); e != 0) {
      ok = false;
      error = std::string("cannot put the movie in place: ") + std::strerror(e);
    }
  }
  part.Remove();
  releaseSideFiles(m);
  m.error = ok ? "" : error;
  return ok;
}

}  // namespace

}  // namespace moviedetail

using moviedetail::MovieOwner;
using moviedetail::MovieState;
using moviedetail::TrackKind;
using moviedetail::TrackState;

// ---------------------------------------------------------------- hooks

void SetCompressionDialogHook(CompressionDialogHook hook) {
  std::lock_guard<std::mutex> lock(moviedetail::hookMutex());
  moviedetail::dialogHook() = std::move(hook);
}

void SetMovieWaitHook(MovieWaitHook hook) {
  std::lock_guard<std::mutex> lock(moviedetail::hookMutex());
  moviedetail::waitHook() = std::move(hook);
}

void SetMovieProgressHook(MovieProgressHook hook) {
  std::lock_guard<std::mutex> lock(moviedetail::hookMutex());
  moviedetail::progressHook() = std::move(hook);
}

std::vector<std::string> CompressionTypes() { return {"avc1", "mp4v", "cvid", "mjpa", "mjpb"}; }

// ---------------------------------------------------------------- tracks

std::int64_t QTTrack::TimeScale() const {
  if (!d_) return 0;
  if (d_->kind == TrackKind::Sound && d_->sound) return moviedetail::kSoundRate;
  return d_->timeScale;
}

std::int64_t QTTrack::TimeDuration() const {
  if (!d_) return 0;
  if (d_->video) return static_cast<std::int64_t>(d_->video->samples.size()) * d_->frameDuration;
  if (d_->sound) return d_->sound->samples;
  if (d_->kind == TrackKind::Sound) {
    moviedetail::SoundLength len;
    if (!moviedetail::soundLength(d_->path, d_->stream, len)) return 0;
    // In the stream's own rate, which TimeScale reports for opened sound.
    return len.samples;
  }
  return d_->openedDuration;
}

double QTTrack::Duration() const {
  if (!d_) return 0;
  if (d_->kind == TrackKind::Sound && !d_->sound) {
    moviedetail::SoundLength len;
    if (!moviedetail::soundLength(d_->path, d_->stream, len) || len.rate <= 0) return 0;
    return static_cast<double>(len.samples) / len.rate;
  }
  const std::int64_t scale = TimeScale();
  return scale > 0 ? static_cast<double>(TimeDuration()) / static_cast<double>(scale) : 0;
}

int QTVideoTrack::Width() const { return d_ ? d_->width : 0; }
int QTVideoTrack::Height() const { return d_ ? d_->height : 0; }
int QTVideoTrack::StoredWidth() const { return d_ ? (d_->video ? d_->storedWidth : d_->width) : 0; }
int QTVideoTrack::StoredHeight() const { return d_ ? (d_->video ? d_->storedHeight : d_->height) : 0; }

bool QTVideoTrack::StoreAt(int width, int height) {
  if (!d_ || !d_->video) return false;
  auto movie = d_->movie.lock();
  if (!movie) return false;
  std::lock_guard<std::mutex> lock(movie->lock);
  if (movie->closed || movie->failed || d_->video->enc || !d_->video->samples.empty()) return false;
  if (!WithinPictureLimits(width, height)) {
    movie->error = "no video track stored at that size";
    return false;
  }
  d_->storedWidth = width;
  d_->storedHeight = height;
  return true;
}
std::int64_t QTVideoTrack::FrameCount() const {
  if (!d_) return 0;
  if (d_->video) return static_cast<std::int64_t>(d_->video->samples.size());
  return d_->openedFrames;
}

// Appends one frame made by `append` under the movie's lock, opening the encoder on the first
// one; a frame that fails leaves the movie failed.
template <typename Append>
bool QTVideoTrack::AppendFrameWith(Append&& append) {
  auto movie = d_->movie.lock();
  if (!movie) return false;
  std::lock_guard<std::mutex> lock(movie->lock);
  if (movie->closed || movie->failed) return false;
  if (d_->video->samples.size() >= moviedetail::MostVideoFrames()) {
    movie->error = "the movie has more frames than its index can hold";
    movie->failed = true;
    return false;
  }
  if (!d_->video->enc && !moviedetail::openFrameEncoder(*d_, movie->error)) {
    movie->failed = true;
    return false;
  }
  if (append(movie->error)) return true;
  movie->failed = true;
  return false;
}

bool QTVideoTrack::AppendPicture(const Picture& pic) {
  if (!d_ || !d_->video || pic.IsNull()) return false;
  return AppendFrameWith([&](std::string& error) { return moviedetail::appendFrame(*d_, pic, error); });
}

bool QTVideoTrack::AppendEffectFrame(const QTEffectSequence& sequence) {
  if (!d_ || !d_->video || !sequence.d_ || !sequence.d_->a) return false;
  // A sequence of another size is drawn as a picture and scaled as any picture is.
  if (sequence.d_->a.Width() != d_->width || sequence.d_->a.Height() != d_->height)
    return AppendPicture(sequence.Image());
  return AppendFrameWith(
      [&](std::string& error) { return moviedetail::appendEffectFrame(*d_, sequence.d_, error); });
}

void QTVideoTrack::SetCompressionType(const std::string& type) {
  if (d_) d_->compressionType = type;
}
std::string QTVideoTrack::CompressionType() const { return d_ ? d_->compressionType : ""; }
void QTVideoTrack::SetCompressionQuality(double quality) {
  if (d_) d_->compressionQuality = std::clamp(std::isnan(quality) ? 100.0 : quality, 1.0, 100.0);
}
double QTVideoTrack::CompressionQuality() const { return d_ ? d_->compressionQuality : 0; }

bool QTVideoTrack::SelectCompressionSettings() {
  if (!d_) return false;
  CompressionDialogHook hook;
  {
    std::lock_guard<std::mutex> lock(moviedetail::hookMutex());
    hook = moviedetail::dialogHook();
  }
  if (!hook) return false;
  CompressionSettings s{d_->compressionType, d_->compressionQuality};
  if (!hook(s)) return false;
  SetCompressionType(s.type);
  SetCompressionQuality(s.quality);
  return true;
}

bool QTSoundTrack::AppendSoundTrackSegment(const QTSoundTrack& source, double sourcePosition,
                                           double sourceDuration, bool copyMedia,
                                           bool showProgress) {
  (void)copyMedia;
  using namespace moviedetail;
  if (!d_ || !d_->sound || !source.d_ || source.d_->path.empty()) return false;
  auto movie = d_->movie.lock();
  if (!movie) return false;
  std::lock_guard<std::mutex> lock(movie->lock);
  if (movie->closed || movie->failed) return false;
  SoundWriter& sw = *d_->sound;
  if (!(sourceDuration > 0)) return true;
  // Times past any real length are held where their sample counts still fit in 64 bits.
  constexpr double kMaxSeconds = 1e12;
  std::int64_t want = std::llround(std::min(sourceDuration, kMaxSeconds) * kSoundRate);
  // Never past the end of the video.
  if (movie->video) {
    const auto frames = static_cast<std::int64_t>(movie->video->video->samples.size());
    const std::int64_t cap =
        samplesForVideo(frames, movie->video->frameDuration, movie->video->timeScale);
    want = std::min(want, cap - sw.samples);
  }
  if (want <= 0) return true;
  std::int64_t skip =
      sourcePosition > 0 ? std::llround(std::min(sourcePosition, kMaxSeconds) * kSoundRate) : std::int64_t{0};

  Progress progress(showProgress);
  std::string error;
  bool interrupted = false;
  bool writeFailed = false;
  std::int64_t written = 0;
  // Decoding a long piece of music takes seconds: the caller's thread may wait through the wait
  // hook meanwhile.
  const bool ok = RunLongWork(&progress, true, [&](LongWork& work) -> bool {
    SwrPtr swr;
    int swrRate = 0, swrFormat = -1;
    AVChannelLayout swrLayout{};
    int outChannels = 0;
    std::vector<std::uint8_t> buf;
    std::vector<std::uint8_t> stereo;

    // Takes converted samples: drops the ones before the position, keeps at most `want`.
    auto take = [&](const std::uint8_t* data, int n) -> bool {
      if (skip > 0) {
        const int drop = static_cast<int>(std::min<std::int64_t>(skip, n));
        skip -= drop;
        data += static_cast<std::size_t>(drop) * 2 * outChannels;
        n -= drop;
      }
      n = static_cast<int>(std::min<std::int64_t>(n, want - written));
      if (n <= 0) return written < want;
      const std::uint8_t* out = data;
      if (outChannels == 1) {
        // Mono goes unchanged to both channels.
        stereo.resize(static_cast<std::size_t>(n) * kSoundFrameBytes);
        const auto* m = reinterpret_cast<const std::int16_t*>(data);
        auto* st = reinterpret_cast<std::int16_t*>(stereo.data());
        for (int i = 0; i < n; ++i) st[2 * i] = st[2 * i + 1] = m[i];
        out = stereo.data();
      }
      if (!sw.side.Append(out, static_cast<std::size_t>(n) * kSoundFrameBytes)) {
        writeFailed = true;
        return false;
      }
      written += n;
      work.Update(static_cast<double>(written) / static_cast<double>(want));
      return written < want;
    };
    // Converts a frame (none: what the converter still holds, at the end), in pieces whose output
    // stays below kMaxConvertSamples: the output of one input sample grows with the ratio of the
    // rates, 48,000 for a file that declares 1 Hz, so a whole frame's output is never asked for.
    auto convertPiece = [&](const std::uint8_t* const* in, int inSamples) -> int {
      const int room = std::min(swr_get_out_samples(swr.get(), inSamples), kMaxConvertSamples);
      if (room <= 0) return 0;
      buf.resize(static_cast<std::size_t>(room) * 2 * outChannels);
      std::uint8_t* outPlanes[1] = {buf.data()};
      const int n = swr_convert(swr.get(), outPlanes, room, const_cast<const std::uint8_t**>(in), inSamples);
      if (n < 0) return -1;
      return take(buf.data(), n) ? n : -2;
    };
    std::vector<const std::uint8_t*> planes;
    auto convert = [&](const AVFrame* f) -> bool {
      if (!f) {
        for (;;) {
          const int n = convertPiece(nullptr, 0);
          if (n == -1) return false;
          if (n <= 0) return true;
        }
      }
      const auto format = static_cast<AVSampleFormat>(f->format);
      const int bytesPerSample = av_get_bytes_per_sample(format);
      const bool planar = av_sample_fmt_is_planar(format) != 0;
      const int channels = f->ch_layout.nb_channels;
      if (bytesPerSample <= 0 || channels <= 0) return false;
      const std::int64_t perPiece =
          std::max<std::int64_t>(1, std::int64_t{kMaxConvertSamples / 2} * std::max(f->sample_rate, 1) / kSoundRate);
      planes.assign(static_cast<std::size_t>(planar ? channels : 1), nullptr);
      for (int done = 0; done < f->nb_samples;) {
        const int count = static_cast<int>(std::min<std::int64_t>(perPiece, f->nb_samples - done));
        const std::size_t offset = static_cast<std::size_t>(done) * static_cast<std::size_t>(bytesPerSample) *
                                   static_cast<std::size_t>(planar ? 1 : channels);
        for (std::size_t c = 0; c < planes.size(); ++c) planes[c] = f->extended_data[c] + offset;
        const int n = convertPiece(planes.data(), count);
        if (n == -1) return false;
        if (n == -2) return true;  // as much as wanted, or the write failed: the caller stops
        done += count;
      }
      return true;
    };
    bool stopped = false;
    const bool decoded = decodeAudio(source.d_->path, source.d_->stream, error, [&](const AVFrame* f) {
      if (work.Stopped()) return interrupted = true, false;
      if (!swr || f->sample_rate != swrRate || f->format != swrFormat ||
          av_channel_layout_compare(&f->ch_layout, &swrLayout) != 0) {
        if (swr && !convert(nullptr)) return stopped = true, false;
        av_channel_layout_uninit(&swrLayout);
        if (f->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
          av_channel_layout_default(&swrLayout, f->ch_layout.nb_channels);
        else
          av_channel_layout_copy(&swrLayout, &f->ch_layout);
        swrRate = f->sample_rate;
        swrFormat = f->format;
        outChannels = swrLayout.nb_channels == 1 ? 1 : 2;
        AVChannelLayout outLayout{};
        av_channel_layout_default(&outLayout, outChannels);
        SwrContext* raw = nullptr;
        if (swr_alloc_set_opts2(&raw, &outLayout, AV_SAMPLE_FMT_S16, kSoundRate, &swrLayout,
                                static_cast<AVSampleFormat>(f->format), f->sample_rate, 0,
                                nullptr) < 0 ||
            swr_init(raw) < 0) {
          swr_free(&raw);
          error = "cannot convert the sound";
          return false;
        }
        swr.reset(raw);
      }
      if (!convert(f) || writeFailed || written >= want) return stopped = true, false;
      return true;
    });
    if (decoded && !stopped && !interrupted && swr && written < want) convert(nullptr);
    av_channel_layout_uninit(&swrLayout);
    return decoded || stopped;
  });
  sw.samples += written;
  if (writeFailed) {
    movie->failed = true;
    movie->error = "cannot write the sound" + sw.side.Failure();
    return false;
  }
  if (interrupted) {
    // A build asked to stop: the movie can no longer be finished.
    movie->failed = true;
    movie->error = "stopped";
    return false;
  }
  if (!ok) {
    // An unreadable source adds nothing more; what it gave before the fault stays.
    movie->error = error;
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- movies

std::string EditableMovie::Path() const { return d_ ? d_->state->path : ""; }

QTVideoTrack EditableMovie::NewVideoTrack(int width, int height, double frameRate) {
  if (!(frameRate > 0) || !std::isfinite(frameRate)) return QTVideoTrack();
  if (frameRate == std::floor(frameRate) && frameRate <= 1000)
    return NewVideoTrack(width, height, static_cast<int>(frameRate), 1);
  const AVRational q = av_d2q(frameRate, 100000);
  return NewVideoTrack(width, height, q.num, q.den);
}

QTVideoTrack EditableMovie::NewVideoTrack(int width, int height, int timeScale,
                                          int frameDuration) {
  if (!d_) return QTVideoTrack();
  auto& m = *d_->state;
  std::lock_guard<std::mutex> lock(m.lock);
  if (!m.building || m.closed || m.video) return QTVideoTrack();
  if (width < 1 || height < 1 || width > kMaxPictureSide || height > kMaxPictureSide ||
      timeScale < 1 || frameDuration < 1) {
    m.error = "no video track of that size or rate";
    return QTVideoTrack();
  }
  auto t = std::make_shared<TrackState>();
  t->kind = TrackKind::Video;
  t->movie = d_->state;
  t->width = t->storedWidth = width;
  t->height = t->storedHeight = height;
  t->timeScale = timeScale;
  t->frameDuration = frameDuration;
  t->video = std::make_unique<moviedetail::VideoWriter>();
  if (!t->video->side.Create(m.sideFolder, ".frames")) {
    m.error = "cannot make a side file in " + m.sideFolder;
    return QTVideoTrack();
  }
  m.video = t;
  return QTVideoTrack(t);
}

QTSoundTrack EditableMovie::NewSoundTrack() {
  if (!d_) return QTSoundTrack();
  auto& m = *d_->state;
  std::lock_guard<std::mutex> lock(m.lock);
  if (!m.building || m.closed || m.sound) return QTSoundTrack();
  auto t = std::make_shared<TrackState>();
  t->kind = TrackKind::Sound;
  t->movie = d_->state;
  t->timeScale = moviedetail::kSoundRate;
  t->sound = std::make_unique<moviedetail::SoundWriter>();
  if (!t->sound->side.Create(m.sideFolder, ".sound")) {
    m.error = "cannot make a side file in " + m.sideFolder;
    return QTSoundTrack();
  }
  m.sound = t;
  return QTSoundTrack(t);
}

QTVideoTrack EditableMovie::VideoTrack(int index) const {
  if (!d_) return QTVideoTrack();
  auto& m = *d_->state;
  if (m.building) return index == 1 && m.video ? QTVideoTrack(m.video) : QTVideoTrack();
  if (index < 1 || index > static_cast<int>(m.videos.size())) return QTVideoTrack();
  return QTVideoTrack(m.videos[static_cast<std::size_t>(index - 1)]);
}

QTSoundTrack EditableMovie::SoundTrack(int index) const {
  if (!d_) return QTSoundTrack();
  auto& m = *d_->state;
  if (m.building) return index == 1 && m.sound ? QTSoundTrack(m.sound) : QTSoundTrack();
  if (index < 1 || index > static_cast<int>(m.sounds.size())) return QTSoundTrack();
  return QTSoundTrack(m.sounds[static_cast<std::size_t>(index - 1)]);
}

double EditableMovie::Duration() const {
  if (!d_) return 0;
  double longest = 0;
  const QTVideoTrack v = VideoTrack(1);
  if (v) longest = v.Duration();
  const QTSoundTrack s = SoundTrack(1);
  if (s) longest = std::max(longest, s.Duration());
  return longest;
}

bool EditableMovie::Close() {
  if (!d_ || !d_->state->building) return false;
  return moviedetail::finishMovie(*d_->state, true);
}

bool EditableMovie::Discard() {
  if (!d_ || !d_->state->building) return false;
  auto& m = *d_->state;
  std::lock_guard<std::mutex> lock(m.lock);
  if (m.closed) return false;
  m.closed = true;
  moviedetail::releaseSideFiles(m);
  m.error = "discarded";
  return true;
}

bool EditableMovie::Flatten(const std::string& dest, bool resourceFork, bool fastStart,
                            bool showProgress) {
  (void)resourceFork;
  if (!d_) return false;
  auto& m = *d_->state;
  if (m.building) {
    m.error = "a movie being built cannot be flattened";
    m.errorCode = 0;
    return false;
  }
  const QTVideoTrack v = VideoTrack(1);
  const std::string type = v ? v.CompressionType() : "";
  const double quality = v ? v.CompressionQuality() : 100;
  std::string error;
  const std::uint64_t shortages = MemoryShortages();
  const bool ok = moviedetail::FlattenFile(m.path, dest, type, quality, fastStart, showProgress,
                                           error, m.errorCode);
  // An encoder that could not have its memory often says only that it failed (x264): a shortage
  // noted meanwhile, or the memory still short now, tells why.
  if (!ok && m.errorCode == 0 && (MemoryShortages() != shortages || MemoryIsShort())) m.errorCode = ENOMEM;
  m.error = ok ? "" : error;
  return ok;
}

std::string EditableMovie::LastError() const { return d_ ? d_->state->error : ""; }

int EditableMovie::LastErrorCode() const { return d_ ? d_->state->errorCode : 0; }

EditableMovie CreateMovie(const std::string& path, const std::string& sideFolder) {
  moviedetail::QuietFFmpegLog();
  if (path.empty()) return EditableMovie();
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) return EditableMovie();
    // An older movie must not pass for this one if this build fails.
    if (::unlink(path.c_str()) != 0) return EditableMovie();
  }
  const std::string folder = moviedetail::folderOf(path);
  if (::access(folder.c_str(), W_OK) != 0) return EditableMovie();
  auto state = std::make_shared<MovieState>();
  state->path = path;
  state->sideFolder = sideFolder.empty() ? folder : sideFolder;
  state->building = true;
  auto owner = std::make_shared<MovieOwner>();
  owner->state = state;
  return EditableMovie(owner);
}

EditableMovie OpenEditableMovie(const std::string& path) {
  std::string error;
  moviedetail::InputPtr in = moviedetail::OpenInput(path, error);
  if (!in) return EditableMovie();
  auto state = std::make_shared<MovieState>();
  state->path = path;
  for (unsigned i = 0; i < in->nb_streams; ++i) {
    AVStream* s = in->streams[i];
    const AVCodecParameters* p = s->codecpar;
    auto t = std::make_shared<TrackState>();
    t->movie = state;
    t->path = path;
    t->stream = static_cast<int>(i);
    if (p->codec_type == AVMEDIA_TYPE_VIDEO && !(s->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
      t->kind = TrackKind::Video;
      t->width = p->width;
      t->height = p->height;
      // Time in the stream's own units when they are whole ticks of a second.
      if (s->time_base.num == 1) {
        t->timeScale = s->time_base.den;
        t->openedDuration = s->duration != AV_NOPTS_VALUE ? s->duration : 0;
      } else {
        t->timeScale = 1000000;
        t->openedDuration = s->duration != AV_NOPTS_VALUE
                                ? av_rescale_q(s->duration, s->time_base, AVRational{1, 1000000})
                                : 0;
      }
      t->openedFrames = s->nb_frames;
      if (t->openedDuration <= 0 && in->duration > 0)
        t->openedDuration = av_rescale_q(in->duration, AV_TIME_BASE_Q,
                                         AVRational{1, static_cast<int>(t->timeScale)});
      state->videos.push_back(t);
    } else if (p->codec_type == AVMEDIA_TYPE_AUDIO) {
      t->kind = TrackKind::Sound;
      t->timeScale = p->sample_rate;
      state->sounds.push_back(t);
    }
  }
  auto owner = std::make_shared<MovieOwner>();
  owner->state = state;
  return EditableMovie(owner);
}

}  // namespace fw
