// Files opened for FFmpeg to read. FFmpeg never opens them by name: it would open a pipe and
// wait on it, read a device without end, and probe as far as a file lets it. Here the layer
// opens the file (a regular file only, checked on the opened file), FFmpeg reads it through
// that descriptor, probing has fixed limits, and a reader can be held to a number of bytes.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "framework/core/RegularFile.h"
#include "framework/movie/FFmpeg.h"

namespace fw::moviedetail {

namespace {

// What probing may read to learn a file's streams: far more than a music file or a movie of
// ours needs, and little enough that a file of noise is given up on quickly.
constexpr std::int64_t kProbeBytes = 5'000'000;
constexpr std::int64_t kAnalyzeMicroseconds = 5'000'000;
constexpr int kBufferBytes = 64 * 1024;
// What opening may read in all, whatever the caller's budget: probing stops at kProbeBytes, but
// a demuxer whose parser finds no frame reads on inside one step (a file of zeros called .mp3
// is read to its end, with a buffer growing as large as the file). A movie's index comes on
// top (indexBoxBytes).
constexpr std::int64_t kOpenBytes = std::int64_t{32} << 20;

struct InputSource {
  RegularFile file;
  std::int64_t consumed = 0;  // bytes handed to FFmpeg so far
  std::int64_t budget = -1;   // bytes it may have in all; -1 for no limit
  bool budgetSpent = false;
};

int readSource(void* opaque, std::uint8_t* buf, int size) {
  auto* s = static_cast<InputSource*>(opaque);
  if (s->budget >= 0) {
    const std::int64_t left = s->budget - s->consumed;
    if (left <= 0) {
      s->budgetSpent = true;
      return AVERROR_EOF;
    }
    if (left < size) size = static_cast<int>(left);
  }
  const std::int64_t n = s->file.Read(buf, static_cast<std::size_t>(size));
  if (n < 0) return AVERROR(errno != 0 ? errno : EIO);
  if (n == 0) return AVERROR_EOF;
  s->consumed += n;
  return static_cast<int>(n);
}

std::int64_t seekSource(void* opaque, std::int64_t offset, int whence) {
  auto* s = static_cast<InputSource*>(opaque);
  if (whence & AVSEEK_SIZE) return s->file.Size();
  const off_t at = ::lseek(s->file.Descriptor(), static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
  return at < 0 ? AVERROR(errno) : static_cast<std::int64_t>(at);
}

// The size of a QuickTime or MP4 file's index (its top-level "moov" box), 0 when the file is
// not laid out in boxes that end where the file does. Opening reads the whole index, which
// grows with the movie's length (a movie built here holds 8 bytes a frame of it).
std::int64_t indexBoxBytes(const RegularFile& file) {
  const int fd = file.Descriptor();
  const std::int64_t size = file.Size();
  std::int64_t at = 0, index = 0;
  for (int boxes = 0; at < size && boxes < 64; ++boxes) {
    std::uint8_t head[16];
    if (at + 8 > size || ::pread(fd, head, 8, at) != 8) return 0;
    std::int64_t length = (std::int64_t{head[0]} << 24) | (head[1] << 16) | (head[2] << 8) | head[3];
    if (length == 1) {
      if (at + 16 > size || ::pread(fd, head + 8, 8, at + 8) != 8) return 0;
      length = 0;
      for (int i = 8; i < 16; ++i) length = (length << 8) | head[i];
    } else if (length == 0) {
      length = size - at;  // to the end of the file
    }
    if (length < 8 || length > size - at) return 0;
    if (head[4] == 'm' && head[5] == 'o' && head[6] == 'o' && head[7] == 'v') index = length;
    at += length;
  }
  return at == size ? index : 0;
}

InputSource* sourceOf(const AVFormatContext* in) {
  if (!in || !in->pb || !(in->flags & AVFMT_FLAG_CUSTOM_IO)) return nullptr;
  return static_cast<InputSource*>(in->pb->opaque);
}

void freeSourceContext(AVIOContext* pb) {
  if (!pb) return;
  delete static_cast<InputSource*>(pb->opaque);
  av_freep(&pb->buffer);
  avio_context_free(&pb);
}

// Whether a stream's essential parameters were found: a sound's rate and channels, a picture's
// size.
bool anyStreamKnown(const AVFormatContext* in) {
  for (unsigned i = 0; i < in->nb_streams; ++i) {
    const AVCodecParameters* p = in->streams[i]->codecpar;
    if (p->codec_type == AVMEDIA_TYPE_AUDIO && p->sample_rate > 0 && p->ch_layout.nb_channels > 0) return true;
    if (p->codec_type == AVMEDIA_TYPE_VIDEO && p->width > 0 && p->height > 0) return true;
  }
  return false;
}

}  // namespace

void InputCloser::operator()(AVFormatContext* c) const {
  if (!c) return;
  AVIOContext* pb = (c->flags & AVFMT_FLAG_CUSTOM_IO) ? c->pb : nullptr;
  avformat_close_input(&c);
  freeSourceContext(pb);
}

InputPtr OpenInput(const std::string& path, std::string& error, std::int64_t readBudget) {
  QuietFFmpegLog();
  auto source = std::make_unique<InputSource>();
  source->file = RegularFile(path);
  if (!source->file.IsOpen()) {
    error = "cannot open " + path + ": " + (source->file.LastErrorCode() == EINVAL ? "not a regular file"
                                                                                 : avError(AVERROR(source->file.LastErrorCode())));
    return nullptr;
  }
  // A long movie's index is read whole on opening, beyond the fixed allowance.
  const std::int64_t openBytes = kOpenBytes + indexBoxBytes(source->file);
  source->budget = readBudget >= 0 ? std::min(readBudget, openBytes) : openBytes;
  auto* buffer = static_cast<std::uint8_t*>(av_malloc(kBufferBytes));
  if (!buffer) {
    error = "out of memory";
    return nullptr;
  }
  AVIOContext* pb = avio_alloc_context(buffer, kBufferBytes, 0, source.get(), readSource, nullptr, seekSource);
  if (!pb) {
    av_free(buffer);
    error = "out of memory";
    return nullptr;
  }
  source.release();  // pb->opaque owns it from here
  AVFormatContext* raw = avformat_alloc_context();
  if (!raw) {
    freeSourceContext(pb);
    error = "out of memory";
    return nullptr;
  }
  raw->pb = pb;  // FFmpeg marks the context as reading through our own I/O
  raw->probesize = kProbeBytes;
  raw->max_analyze_duration = kAnalyzeMicroseconds;
  // The name still serves to recognise a format by its extension; it is never opened.
  int r = avformat_open_input(&raw, path.c_str(), nullptr, nullptr);
  if (r < 0) {
    // avformat_open_input has freed the format context, never our I/O context.
    freeSourceContext(pb);
    error = "cannot open " + path + ": " + avError(r);
    return nullptr;
  }
  InputPtr in(raw);
  r = avformat_find_stream_info(in.get(), nullptr);
  InputSource* s = sourceOf(in.get());
  // The budget may run out while a stream is being timed (sound followed by junk); what counts
  // is that some stream was found whole.
  if (r < 0 || (s->budgetSpent && !anyStreamKnown(in.get()))) {
    error = "cannot read the streams of " + path + ": " +
            (s->budgetSpent ? "nothing found in its first " + std::to_string(kOpenBytes >> 20) + " MB" : avError(r));
    return nullptr;
  }
  s->budget = readBudget;
  return in;
}

void SetReadBudget(AVFormatContext* in, std::int64_t bytes) {
  if (InputSource* s = sourceOf(in)) s->budget = bytes < 0 ? -1 : s->consumed + bytes;
}

bool ReadBudgetSpent(const AVFormatContext* in) {
  const InputSource* s = sourceOf(in);
  return s && s->budgetSpent;
}

}  // namespace fw::moviedetail
