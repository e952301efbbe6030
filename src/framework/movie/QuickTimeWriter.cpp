#include "framework/movie/QuickTimeWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>

extern "C" {
#include <libavutil/mathematics.h>
}

namespace fw::moviedetail {

namespace {

// The movie's own clock, in units per second, as QuickTime players expect it.
constexpr std::int64_t kMovieTimeScale = 1000;
// Sound is laid in pieces of at most a tenth of a second, and consecutive pieces join into one
// chunk below this size.
constexpr std::int64_t kChunkLimit = std::int64_t{1} << 20;

// Big-endian boxes, built in memory.
class Boxes {
 public:
  void u8(std::uint8_t v) { b_.push_back(v); }
  void u16(std::uint16_t v) {
    u8(static_cast<std::uint8_t>(v >> 8));
    u8(static_cast<std::uint8_t>(v));
  }
  void u32(std::uint32_t v) {
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                                   static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
    b_.insert(b_.end(), bytes, bytes + 4);
  }
  void reserve(std::size_t bytes) { b_.reserve(bytes); }
  void u64(std::uint64_t v) {
    u32(static_cast<std::uint32_t>(v >> 32));
    u32(static_cast<std::uint32_t>(v));
  }
  void tag(const char* t) { b_.insert(b_.end(), t, t + 4); }
  void zeros(std::size_t n) { b_.insert(b_.end(), n, 0); }
  // A Pascal string, as QuickTime's handler names are.
  void pascal(const char* s) {
    const auto n = std::strlen(s);
    u8(static_cast<std::uint8_t>(n));
    b_.insert(b_.end(), s, s + n);
  }
  void matrix() {
    for (std::uint32_t v : {0x10000u, 0u, 0u, 0u, 0x10000u, 0u, 0u, 0u, 0x40000000u}) u32(v);
  }
  // Opens a box; close it with end().
  std::size_t begin(const char* t) {
    const std::size_t at = b_.size();
    u32(0);
    tag(t);
    return at;
  }
  void end(std::size_t at) {
    const auto size = static_cast<std::uint32_t>(b_.size() - at);
    for (int i = 0; i < 4; ++i) b_[at + i] = static_cast<std::uint8_t>(size >> (24 - 8 * i));
  }
  const std::vector<std::uint8_t>& bytes() const { return b_; }

 private:
  std::vector<std::uint8_t> b_;
};

std::string systemError() { return std::strerror(errno); }

bool pwriteAll(int fd, const void* data, std::size_t size, std::int64_t at) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::pwrite(fd, p, size, at);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    size -= static_cast<std::size_t>(n);
    at += n;
  }
  return true;
}

// Copies byte ranges of the side files into the movie, joining ranges that follow one another
// in both files into one copy, which the kernel makes without passing the bytes through us
// where it can.
class Copier {
 public:
  explicit Copier(int out) : out_(out) {}
  // Appends `size` bytes of `in` at `from` at the movie's end. False on failure (`error` set).
  bool Add(int in, std::int64_t from, std::int64_t size, std::string& error) {
    if (in == in_ && from == from_ + size_) {
      size_ += size;
      return true;
    }
    if (!Flush(error)) return false;
    in_ = in;
    from_ = from;
    size_ = size;
    return true;
  }
  bool Flush(std::string& error) {
    while (size_ > 0) {
      const std::int64_t before = at_;
      if (!CopySome(error)) return false;
      const std::int64_t done = at_ - before;
      from_ += done;
      size_ -= done;
    }
    in_ = -1;
    return true;
  }
  // Where the next byte goes.
  std::int64_t End() const { return at_ + size_; }
  void Start(std::int64_t at) { at_ = at; }

 private:
  bool CopySome(std::string& error) {
    if (kernelCopy_) {
      loff_t src = from_, dst = at_;
      const ssize_t n = ::copy_file_range(in_, &src, out_, &dst, static_cast<std::size_t>(size_), 0);
      if (n > 0) {
        at_ += n;
        return true;
      }
      if (n == 0) return error = "cannot read back the movie's frames", false;
      if (errno == EINTR) return true;
      if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != EBADF)
        return error = "cannot write the movie: " + systemError(), false;
      kernelCopy_ = false;
    }
    if (buffer_.empty()) buffer_.resize(std::size_t{4} << 20);
    const auto want = static_cast<std::size_t>(std::min<std::int64_t>(size_, static_cast<std::int64_t>(buffer_.size())));
    const ssize_t n = ::pread(in_, buffer_.data(), want, from_);
    if (n < 0 && errno == EINTR) return true;
    if (n <= 0) return error = "cannot read back the movie's frames", false;
    if (!pwriteAll(out_, buffer_.data(), static_cast<std::size_t>(n), at_))
      return error = "cannot write the movie: " + systemError(), false;
    at_ += n;
    return true;
  }

  int out_;
  int in_ = -1;
  std::int64_t from_ = 0, size_ = 0, at_ = 0;
  bool kernelCopy_ = true;
  std::vector<char> buffer_;
};

struct Chunk {
  std::int64_t offset = 0;
  std::int64_t samples = 0, bytes = 0;
};

// A track's tables: one sample description, a constant or per-sample size, and its chunks.
struct TrackTables {
  std::vector<Chunk> chunks;
  std::vector<std::uint32_t> sizes;  // per sample, or empty for a constant size
};

std::int64_t movieTime(std::int64_t duration, std::int64_t timeScale) {
  return av_rescale_rnd(duration, kMovieTimeScale, timeScale, AV_ROUND_UP);
}

void writeChunkTables(Boxes& b, const TrackTables& t) {
  // Runs of chunks holding the same number of samples share one entry.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> runs;
  for (std::size_t i = 0; i < t.chunks.size(); ++i) {
    const auto n = static_cast<std::uint32_t>(t.chunks[i].samples);
    if (runs.empty() || runs.back().second != n) runs.push_back({static_cast<std::uint32_t>(i + 1), n});
  }
  auto at = b.begin("stsc");
  b.u32(0);
  b.u32(static_cast<std::uint32_t>(runs.size()));
  for (const auto& [first, n] : runs) {
    b.u32(first);
    b.u32(n);
    b.u32(1);
  }
  b.end(at);
}

void writeOffsets(Boxes& b, const TrackTables& t) {
  bool wide = false;
  for (const auto& c : t.chunks) wide = wide || c.offset > std::numeric_limits<std::uint32_t>::max();
  auto at = b.begin(wide ? "co64" : "stco");
  b.u32(0);
  b.u32(static_cast<std::uint32_t>(t.chunks.size()));
  for (const auto& c : t.chunks) {
    if (wide) b.u64(static_cast<std::uint64_t>(c.offset));
    else b.u32(static_cast<std::uint32_t>(c.offset));
  }
  b.end(at);
}

void writeHandler(Boxes& b, const char* type, const char* subtype, const char* name) {
  auto at = b.begin("hdlr");
  b.u32(0);
  b.tag(type);
  b.tag(subtype);
  b.zeros(12);
  b.pascal(name);
  b.end(at);
}

struct TrackHead {
  std::uint32_t id = 0;
  std::int64_t timeScale = 0, duration = 0;  // in the track's own units
  bool sound = false;
  int width = 0, height = 0;
};

// trak up to the sample table, which `tables` writes.
template <typename Tables>
void writeTrack(Boxes& b, const TrackHead& h, Tables&& tables) {
  const auto trak = b.begin("trak");
  const auto length = static_cast<std::uint32_t>(movieTime(h.duration, h.timeScale));
  auto at = b.begin("tkhd");
  b.u32(3);  // enabled, in the movie
  b.u32(0);
  b.u32(0);
  b.u32(h.id);
  b.u32(0);
  b.u32(length);
  b.zeros(8);
  b.u16(0);                      // layer
  b.u16(h.sound ? 1 : 0);        // alternate group
  b.u16(h.sound ? 0x100 : 0);    // volume
  b.u16(0);
  b.matrix();
  b.u32(static_cast<std::uint32_t>(h.width) << 16);
  b.u32(static_cast<std::uint32_t>(h.height) << 16);
  b.end(at);
  const auto edts = b.begin("edts");
  at = b.begin("elst");
  b.u32(0);
  b.u32(1);
  b.u32(length);
  b.u32(0);        // from the media's start
  b.u32(0x10000);  // at normal speed
  b.end(at);
  b.end(edts);
  const auto mdia = b.begin("mdia");
  at = b.begin("mdhd");
  b.u32(0);
  b.u32(0);
  b.u32(0);
  b.u32(static_cast<std::uint32_t>(h.timeScale));
  b.u32(static_cast<std::uint32_t>(h.duration));
  b.u16(0x7FFF);  // no language
  b.u16(0);
  b.end(at);
  writeHandler(b, "mhlr", h.sound ? "soun" : "vide", h.sound ? "SoundHandler" : "VideoHandler");
  const auto minf = b.begin("minf");
  if (h.sound) {
    at = b.begin("smhd");
    b.u32(0);
    b.u32(0);
  } else {
    at = b.begin("vmhd");
    b.u32(1);
    b.zeros(8);
  }
  b.end(at);
  writeHandler(b, "dhlr", "url ", "DataHandler");
  const auto dinf = b.begin("dinf");
  const auto dref = b.begin("dref");
  b.u32(0);
  b.u32(1);
  at = b.begin("url ");
  b.u32(1);  // the data is in this file
  b.end(at);
  b.end(dref);
  b.end(dinf);
  const auto stbl = b.begin("stbl");
  tables();
  b.end(stbl);
  b.end(minf);
  b.end(mdia);
  b.end(trak);
}

}  // namespace

namespace {
std::atomic<std::size_t> g_mostVideoFrames{0};
}  // namespace

std::size_t MostVideoFrames() {
  const std::size_t set = g_mostVideoFrames.load();
  return set > 0 ? set : kMostIndexedFrames;
}

void SetMostVideoFramesForTesting(std::size_t frames) { g_mostVideoFrames.store(frames); }

bool WriteQuickTime(const std::string& target, const QuickTimeVideo* video,
                    const QuickTimeSound* sound, std::string& error,
                    const std::function<bool()>& stopped) {
  const std::size_t frameCount = video && video->samples ? video->samples->size() : 0;
  if (video && frameCount == 0) video = nullptr;  // a track without samples is left out
  if (sound && sound->samples <= 0) sound = nullptr;
  if (video && !video->frames) return error = "the movie's frames are not described", false;
  // The index holds 32-bit counts and sizes: a movie it cannot describe is not written.
  if (frameCount > MostVideoFrames()) return error = "the movie has more frames than its index can hold", false;
  const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (out < 0) return error = "cannot write " + target + ": " + systemError(), false;
  struct Closer {
    int fd;
    ~Closer() {
      if (fd >= 0) ::close(fd);
    }
  } closer{out};

  // The video's clock at a resolution of at least 10,000 units per second, in whole multiples
  // of the track's own, so that every frame time stays exact.
  std::int64_t videoScale = 0, videoFrame = 0;
  if (video) {
    videoScale = video->timeScale;
    videoFrame = video->frameDuration;
    while (videoScale < 10000) {
      videoScale *= 2;
      videoFrame *= 2;
    }
  }
  const int soundFrameBytes = sound ? 2 * sound->channels : 0;

  Boxes head;
  head.u32(20);
  head.tag("ftyp");
  head.tag("qt  ");
  head.u32(0x200);
  head.tag("qt  ");
  // Room for a 64-bit size, taken by the data's header when the data passes 4 GB.
  head.u32(8);
  head.tag("wide");
  head.u32(0);
  head.tag("mdat");
  if (!pwriteAll(out, head.bytes().data(), head.bytes().size(), 0))
    return error = "cannot write " + target + ": " + systemError(), false;
  const std::int64_t mdatStart = 20;

  Copier copy(out);
  copy.Start(static_cast<std::int64_t>(head.bytes().size()));
  TrackTables soundTables;
  std::vector<std::int64_t> placed;  // where each distinct frame went, -1 until written
  if (video) placed.assign(video->frames->size(), -1);

  // Sound in pieces: beside each frame what reaches its end, then the rest, each at most a
  // tenth of a second. Pieces and frames go in time order (a frame first at equal times); a
  // piece that directly follows another joins its chunk.
  std::int64_t soundDone = 0;
  bool lastWasSound = false;
  auto layPiece = [&](std::int64_t n) -> bool {
    const std::int64_t bytes = n * soundFrameBytes;
    if (lastWasSound && soundTables.chunks.back().bytes + bytes < kChunkLimit) {
      soundTables.chunks.back().samples += n;
      soundTables.chunks.back().bytes += bytes;
    } else {
      soundTables.chunks.push_back({copy.End(), n, bytes});
    }
    lastWasSound = true;
    if (!copy.Add(sound->fd, soundDone * soundFrameBytes, bytes, error)) return false;
    soundDone += n;
    return true;
  };
  // Sound pieces up to `until` samples that start strictly before `frame`'s time (all for -1).
  auto laySound = [&](std::int64_t until, std::int64_t frame) -> bool {
    if (!sound) return true;
    until = std::min(until, sound->samples);
    while (soundDone < until) {
      if (frame >= 0 && av_compare_ts(soundDone, AVRational{1, sound->rate}, frame * videoFrame,
                                      AVRational{1, static_cast<int>(videoScale)}) >= 0)
        return true;
      if (!layPiece(std::min<std::int64_t>(until - soundDone, sound->rate / 10))) return false;
    }
    return true;
  };
  // Sound samples laid down by the end of frame k (counted from 0), rounded to nearest.
  auto soundBy = [&](std::int64_t k) -> std::int64_t {
    if (!sound || video->timeScale <= 0) return 0;
    return av_rescale_rnd((k + 1) * video->frameDuration, sound->rate, video->timeScale, AV_ROUND_NEAR_INF);
  };
  // Every sample of the video is a chunk of its own (its frame's bytes, where they were placed
  // once): its tables are written from the samples themselves, nothing per sample is gathered
  // here, so that a long slide costs its index and no more.
  bool wideVideo = false;
  if (video) {
    const auto& frames = *video->frames;
    const auto& samples = *video->samples;
    for (std::size_t k = 0; k < frameCount; ++k) {
      if (stopped && stopped()) return error = "stopped", false;
      const auto frame = static_cast<std::int64_t>(k);
      // The rest of the last frame's sound, and this frame's if it starts before the frame.
      if (sound) {
        if (k > 0 && !laySound(soundBy(frame - 1), frame)) return false;
        if (!laySound(soundBy(frame), frame)) return false;
      }
      const std::uint32_t id = samples[k];
      if (id >= frames.size() || frames[id].second < 0)
        return error = "a frame was lost by the encoder", false;
      if (placed[id] < 0) {
        placed[id] = copy.End();
        wideVideo = wideVideo || placed[id] > std::numeric_limits<std::uint32_t>::max();
        if (!copy.Add(video->fd, frames[id].first, frames[id].second, error)) return false;
      }
      lastWasSound = false;
    }
    if (!laySound(soundBy(static_cast<std::int64_t>(frameCount) - 1), -1)) return false;
  }
  if (sound && !laySound(sound->samples, -1)) return false;
  if (stopped && stopped()) return error = "stopped", false;
  if (!copy.Flush(error)) return false;

  const std::int64_t end = copy.End();
  const std::int64_t mdatSize = end - (mdatStart + 8);
  if (mdatSize <= std::numeric_limits<std::uint32_t>::max()) {
    Boxes b;
    b.u32(static_cast<std::uint32_t>(mdatSize));
    if (!pwriteAll(out, b.bytes().data(), 4, mdatStart + 8))
      return error = "cannot write the movie: " + systemError(), false;
  } else {
    Boxes b;
    b.u32(1);
    b.tag("mdat");
    b.u64(static_cast<std::uint64_t>(end - mdatStart));
    if (!pwriteAll(out, b.bytes().data(), b.bytes().size(), mdatStart))
      return error = "cannot write the movie: " + systemError(), false;
  }

  // The index, built in memory: a size that its 32-bit box sizes cannot give is refused.
  const std::uint64_t indexBytes = 4096 + static_cast<std::uint64_t>(frameCount) * (wideVideo ? 12 : 8) +
                                   soundTables.chunks.size() * (wideVideo ? 20 : 16);
  if (indexBytes > std::numeric_limits<std::uint32_t>::max())
    return error = "the movie has more frames than its index can hold", false;
  Boxes m;
  m.reserve(static_cast<std::size_t>(indexBytes));
  const auto moov = m.begin("moov");
  std::uint32_t tracks = 0;
  std::int64_t longest = 0;
  const std::int64_t videoLength = video ? static_cast<std::int64_t>(frameCount) * videoFrame : 0;
  if (video) longest = std::max(longest, movieTime(videoLength, videoScale));
  if (sound) longest = std::max(longest, movieTime(sound->samples, sound->rate));
  auto at = m.begin("mvhd");
  m.u32(0);
  m.u32(0);
  m.u32(0);
  m.u32(static_cast<std::uint32_t>(kMovieTimeScale));
  m.u32(static_cast<std::uint32_t>(longest));
  m.u32(0x10000);  // rate
  m.u16(0x100);    // volume
  m.zeros(10);
  m.matrix();
  m.zeros(24);  // preview, poster, selection and current times
  m.u32((video ? 1u : 0u) + (sound ? 1u : 0u) + 1u);
  m.end(at);
  if (video) {
    TrackHead h;
    h.id = ++tracks;
    h.timeScale = videoScale;
    h.duration = videoLength;
    h.width = video->width;
    h.height = video->height;
    writeTrack(m, h, [&] {
      auto a = m.begin("stsd");
      m.u32(0);
      m.u32(1);
      const auto jpeg = m.begin("jpeg");
      m.zeros(6);
      m.u16(1);  // data reference
      m.u16(0);
      m.u16(0);
      m.tag("FFMP");
      m.u32(0x200);  // temporal and spatial quality: normal
      m.u32(0x200);
      m.u16(static_cast<std::uint16_t>(video->width));
      m.u16(static_cast<std::uint16_t>(video->height));
      m.u32(0x480000);  // 72 dpi
      m.u32(0x480000);
      m.u32(0);
      m.u16(1);  // one frame per sample
      m.zeros(32);  // no compressor name
      m.u16(24);      // depth
      m.u16(0xFFFF);  // no colour table
      m.end(jpeg);
      m.end(a);
      a = m.begin("stts");
      m.u32(0);
      m.u32(1);
      m.u32(static_cast<std::uint32_t>(frameCount));
      m.u32(static_cast<std::uint32_t>(videoFrame));
      m.end(a);
      // One sample per chunk.
      a = m.begin("stsc");
      m.u32(0);
      m.u32(1);
      m.u32(1);
      m.u32(1);
      m.u32(1);
      m.end(a);
      const auto& frames = *video->frames;
      const auto& samples = *video->samples;
      a = m.begin("stsz");
      m.u32(0);
      m.u32(0);
      m.u32(static_cast<std::uint32_t>(frameCount));
      for (std::size_t k = 0; k < frameCount; ++k) m.u32(static_cast<std::uint32_t>(frames[samples[k]].second));
      m.end(a);
      a = m.begin(wideVideo ? "co64" : "stco");
      m.u32(0);
      m.u32(static_cast<std::uint32_t>(frameCount));
      for (std::size_t k = 0; k < frameCount; ++k) {
        const std::int64_t at = placed[samples[k]];
        if (wideVideo) m.u64(static_cast<std::uint64_t>(at));
        else m.u32(static_cast<std::uint32_t>(at));
      }
      m.end(a);
    });
  }
  if (sound) {
    TrackHead h;
    h.id = ++tracks;
    h.timeScale = sound->rate;
    h.duration = sound->samples;
    h.sound = true;
    writeTrack(m, h, [&] {
      auto a = m.begin("stsd");
      m.u32(0);
      m.u32(1);
      const auto sowt = m.begin("sowt");
      m.zeros(6);
      m.u16(1);  // data reference
      m.u16(0);  // version 0
      m.u16(0);
      m.u32(0);
      m.u16(static_cast<std::uint16_t>(sound->channels));
      m.u16(16);
      m.u16(0);
      m.u16(0);
      m.u32(static_cast<std::uint32_t>(sound->rate) << 16);
      const auto chan = m.begin("chan");
      m.u32(0);
      m.u32(sound->channels == 2 ? (101u << 16) | 2u : (100u << 16) | 1u);  // stereo or mono
      m.u32(0);
      m.u32(0);
      m.end(chan);
      m.end(sowt);
      m.end(a);
      a = m.begin("stts");
      m.u32(0);
      m.u32(1);
      m.u32(static_cast<std::uint32_t>(sound->samples));
      m.u32(1);
      m.end(a);
      writeChunkTables(m, soundTables);
      a = m.begin("stsz");
      m.u32(0);
      m.u32(static_cast<std::uint32_t>(soundFrameBytes));
      m.u32(static_cast<std::uint32_t>(sound->samples));
      m.end(a);
      writeOffsets(m, soundTables);
    });
  }
  m.end(moov);
  if (!pwriteAll(out, m.bytes().data(), m.bytes().size(), end))
    return error = "cannot finish the movie: " + systemError(), false;
  closer.fd = -1;
  if (::close(out) != 0) return error = "cannot finish the movie: " + systemError(), false;
  return true;
}

}  // namespace fw::moviedetail
