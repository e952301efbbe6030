#include "framework/movie/FrameCompressor.h"

// libjpeg's headers want the standard types declared first.
#include <cstdio>
#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "framework/movie/FFmpeg.h"
#include "framework/movie/FrameResample.h"

namespace fw::moviedetail {

namespace {

// MPEG's default intra matrix, in the natural order of the block.
constexpr int kIntraMatrix[64] = {
    8,  16, 19, 22, 26, 27, 29, 34,  //
    16, 16, 22, 24, 27, 29, 34, 37,  //
    19, 22, 26, 27, 29, 34, 34, 38,  //
    22, 22, 26, 27, 29, 34, 37, 40,  //
    22, 26, 27, 29, 32, 35, 40, 48,  //
    26, 27, 29, 32, 35, 40, 48, 58,  //
    26, 27, 29, 34, 38, 46, 56, 69,  //
    27, 29, 35, 38, 46, 56, 69, 83};

// The steps these movies declare: the matrix at quantiser scale 2 (m * 2 / 8, truncated), and 8
// for the DC coefficient. One table serves the three planes.
void quantiserSteps(unsigned int steps[64]) {
  for (int k = 0; k < 64; ++k) steps[k] = static_cast<unsigned int>(kIntraMatrix[k] * 2 / 8);
  steps[0] = 8;
}

// libjpeg reports a fatal error by calling error_exit, which must not return: it jumps back to
// the compressing function, whose frame holds nothing that needs destroying.
struct ErrorTrap {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void errorExit(j_common_ptr c) {
  auto* trap = reinterpret_cast<ErrorTrap*>(c->err);
  (*c->err->format_message)(c, trap->message);
  std::longjmp(trap->jump, 1);
}

void noMessage(j_common_ptr, int) {}

// The compressed frame goes into a buffer that grows as needed and is kept for the next frame.
struct Destination {
  jpeg_destination_mgr mgr;
  unsigned char* data = nullptr;
  std::size_t capacity = 0;
  std::size_t size = 0;
};

void initDestination(j_compress_ptr c) {
  auto* d = reinterpret_cast<Destination*>(c->dest);
  d->mgr.next_output_byte = d->data;
  d->mgr.free_in_buffer = d->capacity;
  d->size = 0;
}

boolean emptyDestination(j_compress_ptr c) {
  auto* d = reinterpret_cast<Destination*>(c->dest);
  // libjpeg calls this when the whole buffer is full.
  const std::size_t grown = d->capacity * 2;
  auto* bigger = static_cast<unsigned char*>(std::realloc(d->data, grown));
  if (!bigger) ERREXIT1(c, JERR_OUT_OF_MEMORY, 0);
  d->mgr.next_output_byte = bigger + d->capacity;
  d->mgr.free_in_buffer = grown - d->capacity;
  d->data = bigger;
  d->capacity = grown;
  return TRUE;
}

void termDestination(j_compress_ptr c) {
  auto* d = reinterpret_cast<Destination*>(c->dest);
  d->size = d->capacity - d->mgr.free_in_buffer;
}

// One thread's compressor, kept from frame to frame.
class Encoder {
 public:
  Encoder(int width, int height) : width_(width), height_(height) {
    err_.mgr = {};
    jpeg_std_error(&err_.mgr);
    err_.mgr.error_exit = errorExit;
    err_.mgr.emit_message = noMessage;
    err_.message[0] = '\0';
    c_ = {};
    c_.err = &err_.mgr;
    dest_.mgr.init_destination = initDestination;
    dest_.mgr.empty_output_buffer = emptyDestination;
    dest_.mgr.term_destination = termDestination;
    // Samples each plane's blocks read past its right edge or below its last row (none for
    // sizes that are multiples of 16), copied from the edge.
    lumaPitch_ = padded(width_, 8);
    chromaPitch_ = padded((width_ + 1) / 2, 8);
  }

  ~Encoder() {
    if (created_) jpeg_destroy_compress(&c_);
    std::free(dest_.data);
    std::free(edges_);
  }

  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;

  // The frame's JPEG, or false and the reason.
  bool Compress(const AVFrame* f, std::vector<std::uint8_t>& out, std::string& error) {
    if (!prepare()) {
      error = "out of memory";
      return false;
    }
    if (!run(f)) {
      error = std::string("frame compression failed: ") + err_.message;
      return false;
    }
    out.assign(dest_.data, dest_.data + dest_.size);
    return true;
  }

 private:
  static int padded(int n, int to) { return (n + to - 1) / to * to; }

  bool prepare() {
    if (!dest_.data) {
      // About what a frame of this quality takes; the buffer grows for the rare larger one.
      dest_.capacity = std::max<std::size_t>(static_cast<std::size_t>(width_) * height_ / 2, 4096);
      dest_.data = static_cast<unsigned char*>(std::malloc(dest_.capacity));
      if (!dest_.data) return false;
    }
    if (!edges_ && (lumaPitch_ != width_ || chromaPitch_ != (width_ + 1) / 2)) {
      // 16 luma rows and 8 rows of each chroma plane: one call's worth.
      edges_ = static_cast<unsigned char*>(
          std::malloc(static_cast<std::size_t>(16) * lumaPitch_ + 16 * static_cast<std::size_t>(chromaPitch_)));
      if (!edges_) return false;
    }
    return true;
  }

  // Row y of a plane of `width` samples as the blocks read it: the frame's own row when the
  // blocks end on the plane's edge, else a copy carried to the block edge with its last sample.
  // Rows past the last are the last row again.
  const unsigned char* row(const AVFrame* f, int plane, int y, int width, int rows, int pitch,
                           unsigned char* scratch) {
    const unsigned char* src =
        f->data[plane] + static_cast<std::ptrdiff_t>(std::min(y, rows - 1)) * f->linesize[plane];
    if (pitch == width) return src;
    std::memcpy(scratch, src, static_cast<std::size_t>(width));
    std::memset(scratch + width, src[width - 1], static_cast<std::size_t>(pitch - width));
    return scratch;
  }

  bool run(const AVFrame* f) {
    if (setjmp(err_.jump)) {
      if (created_) jpeg_abort_compress(&c_);
      return false;
    }
    if (!created_) {
      jpeg_create_compress(&c_);
      created_ = true;
      c_.dest = &dest_.mgr;
    }
    c_.image_width = static_cast<JDIMENSION>(width_);
    c_.image_height = static_cast<JDIMENSION>(height_);
    c_.input_components = 3;
    c_.in_color_space = JCS_YCbCr;
    jpeg_set_defaults(&c_);
    jpeg_set_colorspace(&c_, JCS_YCbCr);
    unsigned int steps[64];
    quantiserSteps(steps);
    jpeg_add_quant_table(&c_, 0, steps, 100, TRUE);
    for (int k = 0; k < 3; ++k) {
      c_.comp_info[k].quant_tbl_no = 0;
      c_.comp_info[k].h_samp_factor = k == 0 ? 2 : 1;
      c_.comp_info[k].v_samp_factor = k == 0 ? 2 : 1;
    }
    c_.raw_data_in = TRUE;
    c_.dct_method = JDCT_ISLOW;
    c_.optimize_coding = FALSE;
    jpeg_start_compress(&c_, TRUE);

    const int cw = (width_ + 1) / 2, ch = (height_ + 1) / 2;
    unsigned char* lumaEdges = edges_;
    unsigned char* chromaEdges = edges_ ? edges_ + static_cast<std::ptrdiff_t>(16) * lumaPitch_ : nullptr;
    JSAMPROW luma[16], cb[8], cr[8];
    JSAMPARRAY planes[3] = {luma, cb, cr};
    for (int y = 0; y < height_; y += 16) {
      for (int k = 0; k < 16; ++k)
        luma[k] = const_cast<JSAMPROW>(
            row(f, 0, y + k, width_, height_, lumaPitch_, lumaEdges ? lumaEdges + k * lumaPitch_ : nullptr));
      for (int k = 0; k < 8; ++k) {
        unsigned char* u = chromaEdges ? chromaEdges + k * chromaPitch_ : nullptr;
        unsigned char* v = chromaEdges ? chromaEdges + (8 + k) * chromaPitch_ : nullptr;
        cb[k] = const_cast<JSAMPROW>(row(f, 1, y / 2 + k, cw, ch, chromaPitch_, u));
        cr[k] = const_cast<JSAMPROW>(row(f, 2, y / 2 + k, cw, ch, chromaPitch_, v));
      }
      jpeg_write_raw_data(&c_, planes, 16);
    }
    jpeg_finish_compress(&c_);
    return true;
  }

  int width_, height_;
  int lumaPitch_ = 0, chromaPitch_ = 0;
  ErrorTrap err_;
  jpeg_compress_struct c_;
  Destination dest_;
  unsigned char* edges_ = nullptr;
  bool created_ = false;
};

// One thread's frame at the stored size, kept from frame to frame, which each frame given is
// resized into before it is compressed.
class Resized {
 public:
  explicit Resized(const FrameResampler* resampler, int width, int height)
      : resampler_(resampler), width_(width), height_(height) {}

  // The frame to compress: `f` itself when it is stored at its own size; else `f` resized, or
  // null when memory is short.
  const AVFrame* Of(const AVFrame* f) {
    if (!resampler_) return f;
    try {
      if (!frame_) frame_ = NewYuvFrame(width_, height_);
      if (!frame_) return nullptr;
      resampler_->Resample(f, frame_.get(), scratch_);
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
    return frame_.get();
  }

 private:
  const FrameResampler* resampler_;
  int width_, height_;
  FramePtr frame_;
  std::vector<std::uint8_t> scratch_;
};

// A frame given, resized when it is stored at another size, and compressed.
bool compressGiven(Encoder& encoder, Resized& resized, const AVFrame* f, std::vector<std::uint8_t>& out,
                   std::string& error) {
  const AVFrame* stored = resized.Of(f);
  if (!stored) {
    error = "out of memory";
    return false;
  }
  return encoder.Compress(stored, out, error);
}

struct Job {
  SharedFrame frame;
  std::vector<std::uint8_t> jpeg;
  std::string error;
  bool done = false;
  bool failed = false;
};

}  // namespace

struct FrameCompressor::Shared {
  int storedWidth, storedHeight;
  // Made before any thread starts and only read afterwards; none when frames are stored at the
  // size they are given.
  std::unique_ptr<FrameResampler> resampler;
  std::size_t limit;
  std::mutex lock;
  std::condition_variable work;      // a frame to compress, or the end
  std::condition_variable finished;  // a frame compressed
  // Every frame given and not taken, oldest first; and those no thread has started yet.
  std::deque<std::shared_ptr<Job>> order, waiting;
  std::size_t running = 0;  // given and not yet compressed
  bool stopping = false;
  std::vector<std::thread> threads;
  std::unique_ptr<Encoder> inlineEncoder;
  std::unique_ptr<Resized> inlineResized;

  void stop() {
    {
      std::lock_guard<std::mutex> l(lock);
      stopping = true;
    }
    work.notify_all();
    for (auto& t : threads) t.join();
    threads.clear();
  }

  void serve() {
    Encoder encoder(storedWidth, storedHeight);
    Resized resized(resampler.get(), storedWidth, storedHeight);
    std::unique_lock<std::mutex> l(lock);
    for (;;) {
      work.wait(l, [&] { return stopping || !waiting.empty(); });
      if (stopping) return;
      std::shared_ptr<Job> job = waiting.front();
      waiting.pop_front();
      l.unlock();
      std::vector<std::uint8_t> jpeg;
      std::string error;
      const bool ok = compressGiven(encoder, resized, job->frame.get(), jpeg, error);
      l.lock();
      job->frame.reset();  // the pixels are no longer needed
      job->jpeg = std::move(jpeg);
      job->error = std::move(error);
      job->failed = !ok;
      job->done = true;
      --running;
      finished.notify_all();
    }
  }
};

FrameCompressor::FrameCompressor(int width, int height, int storedWidth, int storedHeight, int threads)
    : s_(std::make_unique<Shared>()) {
  s_->storedWidth = storedWidth;
  s_->storedHeight = storedHeight;
  if (width != storedWidth || height != storedHeight)
    s_->resampler = std::make_unique<FrameResampler>(width, height, storedWidth, storedHeight);
  threads = std::max(threads, 1);
  s_->limit = static_cast<std::size_t>(threads) + 2;
  if (threads > 1) {
    try {
      for (int k = 0; k < threads; ++k) s_->threads.emplace_back([s = s_.get()] { s->serve(); });
    } catch (const std::system_error&) {
      // A process short of memory gets fewer threads: those made do the work.
    } catch (...) {
      s_->stop();
      throw;
    }
    if (!s_->threads.empty()) {
      s_->limit = s_->threads.size() + 2;
      return;
    }
  }
  s_->inlineEncoder = std::make_unique<Encoder>(storedWidth, storedHeight);
  s_->inlineResized = std::make_unique<Resized>(s_->resampler.get(), storedWidth, storedHeight);
}

FrameCompressor::~FrameCompressor() { s_->stop(); }

void FrameCompressor::Give(SharedFrame yuv) {
  auto job = std::make_shared<Job>();
  if (s_->inlineEncoder) {
    job->failed = !compressGiven(*s_->inlineEncoder, *s_->inlineResized, yuv.get(), job->jpeg, job->error);
    job->done = true;
    s_->order.push_back(std::move(job));
    return;
  }
  job->frame = std::move(yuv);
  std::unique_lock<std::mutex> l(s_->lock);
  s_->finished.wait(l, [&] { return s_->running < s_->limit; });
  ++s_->running;
  s_->order.push_back(job);
  s_->waiting.push_back(std::move(job));
  l.unlock();
  s_->work.notify_one();
}

bool FrameCompressor::Collect(bool all, const Take& take, std::string& error) {
  std::unique_lock<std::mutex> l(s_->lock);
  while (!s_->order.empty()) {
    std::shared_ptr<Job> job = s_->order.front();
    if (!job->done) {
      if (!all) return true;
      s_->finished.wait(l, [&] { return job->done; });
    }
    if (job->failed) {
      error = job->error;
      return false;
    }
    s_->order.pop_front();
    l.unlock();
    const bool taken = take(job->jpeg.data(), job->jpeg.size());
    l.lock();
    if (!taken) return false;
  }
  return true;
}

std::size_t FrameCompressor::Pending() const {
  std::lock_guard<std::mutex> l(s_->lock);
  return s_->order.size();
}

}  // namespace fw::moviedetail
