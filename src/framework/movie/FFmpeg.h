// Layer-internal: owners for FFmpeg's objects and small helpers shared by the movie layer's
// .cpp files. Never included by a public header.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "framework/movie/Movie.h"

namespace fw::moviedetail {

// Closes an input of OpenInput, with the file it reads through.
struct InputCloser {
  void operator()(AVFormatContext* c) const;
};
struct OutputCloser {
  void operator()(AVFormatContext* c) const {
    if (!c) return;
    if (c->pb && !(c->oformat->flags & AVFMT_NOFILE)) avio_closep(&c->pb);
    avformat_free_context(c);
  }
};
struct CodecCloser {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameCloser {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketCloser {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwsCloser {
  void operator()(SwsContext* s) const { sws_freeContext(s); }
};
struct SwrCloser {
  void operator()(SwrContext* s) const { swr_free(&s); }
};

using InputPtr = std::unique_ptr<AVFormatContext, InputCloser>;
using OutputPtr = std::unique_ptr<AVFormatContext, OutputCloser>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecCloser>;
using FramePtr = std::unique_ptr<AVFrame, FrameCloser>;
using PacketPtr = std::unique_ptr<AVPacket, PacketCloser>;
using SwsPtr = std::unique_ptr<SwsContext, SwsCloser>;
using SwrPtr = std::unique_ptr<SwrContext, SwrCloser>;

inline std::string avError(int err) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {0};
  av_strerror(err, buf, sizeof buf);
  return buf;
}

// FFmpeg's own messages stay quiet unless they are errors.
void QuietFFmpegLog();

// A frame of the layer's own pixels (full-range YUV 4:2:0) of width x height, its planes
// allocated; null when memory is short.
FramePtr NewYuvFrame(int width, int height);

// Opens a file for reading with its stream information; null and `error` set on failure. Only
// a regular file is opened (see RegularFile), by the layer and never by FFmpeg; probing is held
// to a few megabytes and seconds, and opening fails when it has not found the streams in the
// first 32 MB. With a `readBudget` of 0 or more, reading stops as at the end of the file once
// that many bytes have been read (opening included); -1 reads on without limit.
InputPtr OpenInput(const std::string& path, std::string& error, std::int64_t readBudget = -1);
// Gives an input of OpenInput `bytes` more bytes to read from where it is (-1: no limit).
void SetReadBudget(AVFormatContext* in, std::int64_t bytes);
// Whether reading stopped because the budget was spent.
bool ReadBudgetSpent(const AVFormatContext* in);

// Reports progress through the movie progress hook when asked to: 0.0 at once, rising
// fractions at most once per percent, and 1.0 when it goes away.
class Progress {
 public:
  explicit Progress(bool show);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;
  void Update(double fraction);

 private:
  MovieProgressHook hook_;
  int last_ = 0;
};

// The side of long work that the work itself sees (see SetMovieWaitHook): where it reports how
// far it has come, and whether it must stop. Both may be called from the thread the work runs on.
class LongWork {
 public:
  LongWork() = default;
  LongWork(const LongWork&) = delete;
  LongWork& operator=(const LongWork&) = delete;
  // The share done, 0.0 to 1.0, shown through the progress the work was started with.
  void Update(double fraction);
  // Whether the waiting thread asked the work to stop; the work then fails as soon as it can.
  bool Stopped() const { return stop_.load(std::memory_order_relaxed); }

 private:
  friend bool RunLongWork(Progress*, bool, const std::function<bool(LongWork&)>&);
  Progress* direct_ = nullptr;  // the work runs on the thread that shows its progress
  std::atomic<double> fraction_{-1.0};
  std::atomic<bool> stop_{false};
};

// Runs `work` and gives its result. With a wait hook installed and `mayWait`, the work runs on a
// thread of its own while this thread waits through the hook and reports the work's progress
// (may be null); an exception the work throws reaches this thread. When the hook asks to stop
// before the work starts, the work runs here with Stopped() already true. Otherwise the work
// runs here.
bool RunLongWork(Progress* progress, bool mayWait, const std::function<bool(LongWork&)>& work);

std::string folderOf(const std::string& path);

// Writes the movie file `source` into `dest` (see EditableMovie::Flatten). On failure `error`
// says why, and `errorCode` is the system's error number when a system call failed, else 0.
bool FlattenFile(const std::string& source, const std::string& dest, const std::string& type,
                 double quality, bool fastStart, bool showProgress, std::string& error,
                 int& errorCode);

}  // namespace fw::moviedetail
