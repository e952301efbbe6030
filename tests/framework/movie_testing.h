// Helpers for the movie layer's tests: scratch folders, generated pictures and WAV files, and
// a reader that tells what a movie file holds, through FFmpeg's libraries directly.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <dirent.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "CoreTestUtil.h"
#include "framework/core/Picture.h"
#include "framework/movie/FFmpeg.h"
#include "framework/movie/FrameResample.h"

namespace movietest {

// While it lives, this process may take only `headroom` bytes of address space beyond what it
// takes now: a thread (which wants its stack) or a large picture is then refused, as on a
// machine whose memory has run out. Not for the sanitizers' builds, whose own memory takes the
// address space.
class AddressSpaceLimit {
 public:
  explicit AddressSpaceLimit(std::uint64_t headroom) {
    getrlimit(RLIMIT_AS, &saved_);
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    unsigned long long pages = 0;
    if (f) {
      if (std::fscanf(f, "%llu", &pages) != 1) pages = 0;
      std::fclose(f);
    }
    rlimit tight = saved_;
    tight.rlim_cur = static_cast<rlim_t>(pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE)) + headroom);
    set_ = pages > 0 && setrlimit(RLIMIT_AS, &tight) == 0;
  }
  ~AddressSpaceLimit() {
    if (set_) setrlimit(RLIMIT_AS, &saved_);
  }
  AddressSpaceLimit(const AddressSpaceLimit&) = delete;
  AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;
  bool Set() const { return set_; }

 private:
  rlimit saved_{};
  bool set_ = false;
};

class ScratchDir {
 public:
  ScratchDir() {
    std::string tmpl = coretest::TemporaryRoot() + "/maravel-movie-test-XXXXXX";
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  // Every entry of the folder, hidden ones included.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(path_))
      names.push_back(e.path().filename().string());
    return names;
  }

 private:
  std::string path_;
};

inline bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

inline std::int64_t FileSize(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

inline fw::Picture Solid(int w, int h, fw::Color c) {
  fw::Picture p(w, h);
  for (int y = 0; y < h; ++y) {
    std::uint32_t* row = p.ScanLine(y);
    for (int x = 0; x < w; ++x) row[x] = 0xFF000000u | c;
  }
  return p;
}

// A 16-bit PCM WAV holding `interleaved` samples of `channels` channels.
inline bool WriteWavSamples(const std::string& path, int rate, int channels,
                            const std::vector<std::int16_t>& interleaved) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const auto dataBytes = static_cast<std::uint32_t>(interleaved.size() * 2);
  auto u32 = [&](std::uint32_t v) { std::fwrite(&v, 4, 1, f); };
  auto u16 = [&](std::uint16_t v) { std::fwrite(&v, 2, 1, f); };
  std::fwrite("RIFF", 1, 4, f);
  u32(36 + dataBytes);
  std::fwrite("WAVEfmt ", 1, 8, f);
  u32(16);
  u16(1);
  u16(static_cast<std::uint16_t>(channels));
  u32(static_cast<std::uint32_t>(rate));
  u32(static_cast<std::uint32_t>(rate * channels * 2));
  u16(static_cast<std::uint16_t>(channels * 2));
  u16(16);
  std::fwrite("data", 1, 4, f);
  u32(dataBytes);
  std::fwrite(interleaved.data(), 2, interleaved.size(), f);
  return std::fclose(f) == 0;
}

// A 16-bit PCM WAV of `samples` frames: a tone on the first channel, its opposite on the
// second (so channels can be told apart), or the tone alone in mono.
inline bool WriteWav(const std::string& path, int rate, int channels, std::int64_t samples,
                     double hz = 440) {
  std::vector<std::int16_t> buf;
  buf.reserve(static_cast<std::size_t>(samples * channels));
  for (std::int64_t i = 0; i < samples; ++i) {
    const auto v = static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * hz * i / rate));
    buf.push_back(v);
    if (channels == 2) buf.push_back(static_cast<std::int16_t>(-v));
  }
  return WriteWavSamples(path, rate, channels, buf);
}

// A photo-like picture: gradients in the picture's own hue with fine grain everywhere, so that
// a difference in the pixels shows in the compressed frames.
inline fw::Picture Detailed(int w, int h, int seed) {
  fw::Picture p(w, h);
  std::uint32_t n = 2463534242u + static_cast<std::uint32_t>(seed) * 7919u;
  for (int y = 0; y < h; ++y) {
    std::uint32_t* row = p.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      n ^= n << 13;
      n ^= n >> 17;
      n ^= n << 5;
      const int grain = static_cast<int>(n & 15);
      const int r = (seed * 67 + x * 160 / w + grain) & 0xFF, g = (seed * 131 + y * 160 / h + grain) & 0xFF,
                b = (seed * 29 + (x + y) * 80 / (w + h) + grain) & 0xFF;
      row[x] = 0xFF000000u | (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) |
               static_cast<std::uint32_t>(b);
    }
  }
  return p;
}

// What a movie file holds, read with libavformat and libavcodec.
struct MovieFacts {
  bool opened = false;
  // First video stream
  bool hasVideo = false;
  AVCodecID videoCodec = AV_CODEC_ID_NONE;
  std::string videoTag;
  int width = 0, height = 0;
  AVRational sampleAspect{0, 1};  // as the file says it (0:1 for none)
  AVRational videoTimeBase{0, 1};
  std::int64_t videoPackets = 0;
  std::int64_t videoEnd = 0;  // last pts + duration, in the time base
  std::vector<std::int64_t> packetDurations;
  std::int64_t decodedFrames = 0;
  // Centre pixel of every decoded frame, as 0xRRGGBB.
  std::vector<std::uint32_t> centres;
  // First audio stream
  bool hasAudio = false;
  AVCodecID audioCodec = AV_CODEC_ID_NONE;
  int sampleRate = 0, channels = 0;
  std::int64_t audioSamples = 0;
  std::vector<std::int16_t> pcm;  // interleaved, when s16 PCM
  std::int64_t audioEnd = 0;      // last pts + duration, in samples
  // Kept only when asked (ReadMovie's keepBytes): each video packet's pts and bytes, and each
  // decoded frame's sample planes (see Planes).
  std::vector<std::int64_t> packetPts;
  std::vector<std::string> packetData;
  std::vector<std::vector<std::string>> framePlanes;

  double VideoSeconds() const { return static_cast<double>(videoEnd) * av_q2d(videoTimeBase); }
};

inline std::string TagText(std::uint32_t tag) {
  std::string s;
  for (int i = 0; i < 4; ++i) s += static_cast<char>((tag >> (8 * i)) & 0xFF);
  return s;
}

// A full-range YUV 4:2:0 frame whose sample (x, y) of plane p is value(p, x, y), and whose
// samples past each row's end (what the buffers' alignment leaves) are `padding`; none when it
// cannot be allocated.
inline fw::moviedetail::FramePtr YuvFrame(int w, int h, const std::function<int(int, int, int)>& value,
                                          std::uint8_t padding = 0) {
  fw::moviedetail::FramePtr f = fw::moviedetail::NewYuvFrame(w, h);
  if (!f) return nullptr;
  for (int p = 0; p < 3; ++p) {
    const int pw = p ? (w + 1) / 2 : w, ph = p ? (h + 1) / 2 : h;
    for (int y = 0; y < ph; ++y) {
      std::uint8_t* row = f->data[p] + static_cast<std::ptrdiff_t>(y) * f->linesize[p];
      for (int x = 0; x < pw; ++x) row[x] = static_cast<std::uint8_t>(value(p, x, y));
      for (int x = pw; x < f->linesize[p]; ++x) row[x] = padding;
    }
  }
  return f;
}

// `src` (a frame as YuvFrame makes them) resized to w x h by the layer's resampler; none when it
// cannot be allocated. The frame starts at a level no test draws with, so that a sample the
// resampler does not write shows.
inline fw::moviedetail::FramePtr Resampled(const AVFrame& src, int w, int h) {
  fw::moviedetail::FramePtr dst = YuvFrame(w, h, [](int, int, int) { return 77; });
  if (!dst) return nullptr;
  std::vector<std::uint8_t> scratch;
  fw::moviedetail::FrameResampler(src.width, src.height, w, h).Resample(&src, dst.get(), scratch);
  return dst;
}

// The sample planes of a decoded frame (Y, then the chroma planes at their own size), row by row
// without the padding.
inline std::vector<std::string> Planes(const AVFrame& f) {
  std::vector<std::string> planes;
  const auto format = static_cast<AVPixelFormat>(f.format);
  const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(format);
  if (!d) return planes;
  // A packed format (Cinepak's RGB) has its samples in one plane.
  const int count = std::min(av_pix_fmt_count_planes(format), 3);
  for (int c = 0; c < count; ++c) {
    const int w = av_image_get_linesize(format, f.width, c);
    const int h = c == 0 ? f.height : AV_CEIL_RSHIFT(f.height, d->log2_chroma_h);
    std::string plane;
    for (int y = 0; y < h; ++y)
      plane.append(reinterpret_cast<const char*>(f.data[c] + static_cast<std::ptrdiff_t>(y) * f.linesize[c]),
                   static_cast<std::size_t>(w));
    planes.push_back(std::move(plane));
  }
  return planes;
}

// The sample planes (see Planes) of one Motion JPEG frame as FFmpeg's decoder, the one every
// reader of our movies uses, gives them; none when it cannot decode it.
inline std::vector<std::string> JpegPlanes(const void* data, std::size_t size) {
  std::vector<std::string> planes;
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MJPEG);
  AVCodecContext* dec = avcodec_alloc_context3(codec);
  AVPacket* pkt = av_packet_alloc();
  AVFrame* f = av_frame_alloc();
  if (dec && pkt && f && avcodec_open2(dec, codec, nullptr) >= 0 &&
      av_new_packet(pkt, static_cast<int>(size)) >= 0) {
    std::copy_n(static_cast<const std::uint8_t*>(data), size, pkt->data);
    if (avcodec_send_packet(dec, pkt) >= 0 && avcodec_receive_frame(dec, f) >= 0) planes = Planes(*f);
  }
  av_frame_free(&f);
  av_packet_free(&pkt);
  avcodec_free_context(&dec);
  return planes;
}
inline std::vector<std::string> JpegPlanes(const std::string& bytes) { return JpegPlanes(bytes.data(), bytes.size()); }

// How two frames' sample planes differ, sample by sample: the largest and the mean difference.
// `largest` is -1 when either has no planes or their layouts differ.
struct PlaneDifference {
  int largest = -1;
  double mean = 0;
};
inline PlaneDifference ComparePlanes(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  PlaneDifference d;
  if (a.empty() || a.size() != b.size()) return d;
  double sum = 0, count = 0;
  int largest = 0;
  for (std::size_t c = 0; c < a.size(); ++c) {
    if (a[c].size() != b[c].size()) return d;
    for (std::size_t i = 0; i < a[c].size(); ++i) {
      const int e = std::abs(static_cast<unsigned char>(a[c][i]) - static_cast<unsigned char>(b[c][i]));
      largest = std::max(largest, e);
      sum += e;
      ++count;
    }
  }
  d.largest = largest;
  d.mean = count > 0 ? sum / count : 0;
  return d;
}

inline MovieFacts ReadMovie(const std::string& path, bool decode = true, bool keepBytes = false) {
  MovieFacts m;
  AVFormatContext* in = nullptr;
  if (avformat_open_input(&in, path.c_str(), nullptr, nullptr) < 0) return m;
  if (avformat_find_stream_info(in, nullptr) < 0) {
    avformat_close_input(&in);
    return m;
  }
  m.opened = true;
  const int v = av_find_best_stream(in, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  const int a = av_find_best_stream(in, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  AVCodecContext* dec = nullptr;
  SwsContext* sws = nullptr;
  if (v >= 0) {
    const AVStream* s = in->streams[v];
    m.hasVideo = true;
    m.videoCodec = s->codecpar->codec_id;
    m.videoTag = TagText(s->codecpar->codec_tag);
    m.width = s->codecpar->width;
    m.height = s->codecpar->height;
    m.sampleAspect = s->codecpar->sample_aspect_ratio;
    m.videoTimeBase = s->time_base;
    if (decode) {
      const AVCodec* c = avcodec_find_decoder(m.videoCodec);
      dec = avcodec_alloc_context3(c);
      avcodec_parameters_to_context(dec, s->codecpar);
      avcodec_open2(dec, c, nullptr);
    }
  }
  if (a >= 0) {
    const AVStream* s = in->streams[a];
    m.hasAudio = true;
    m.audioCodec = s->codecpar->codec_id;
    m.sampleRate = s->codecpar->sample_rate;
    m.channels = s->codecpar->ch_layout.nb_channels;
  }
  AVPacket* pkt = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  std::vector<std::uint8_t> rgb;
  auto takeFrames = [&] {
    while (avcodec_receive_frame(dec, frame) == 0) {
      ++m.decodedFrames;
      if (!sws)
        sws = sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                             frame->width, frame->height, AV_PIX_FMT_RGB24, SWS_POINT, nullptr,
                             nullptr, nullptr);
      // swscale's vector code may write a little past the last row's end.
      rgb.resize(static_cast<std::size_t>(frame->width) * (frame->height + 1) * 3 + 64);
      std::uint8_t* dst[1] = {rgb.data()};
      int stride[1] = {frame->width * 3};
      sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, stride);
      // The centre of the picture proper, not of any padding.
      const std::size_t at =
          (static_cast<std::size_t>(m.height / 2) * frame->width + m.width / 2) * 3;
      m.centres.push_back((rgb[at] << 16) | (rgb[at + 1] << 8) | rgb[at + 2]);
      if (keepBytes) m.framePlanes.push_back(Planes(*frame));
      av_frame_unref(frame);
    }
  };
  while (av_read_frame(in, pkt) >= 0) {
    if (pkt->stream_index == v) {
      ++m.videoPackets;
      m.packetDurations.push_back(pkt->duration);
      if (keepBytes) {
        m.packetPts.push_back(pkt->pts);
        m.packetData.emplace_back(reinterpret_cast<const char*>(pkt->data), static_cast<std::size_t>(pkt->size));
      }
      m.videoEnd = std::max(m.videoEnd, pkt->pts + pkt->duration);
      if (dec) {
        avcodec_send_packet(dec, pkt);
        takeFrames();
      }
    } else if (pkt->stream_index == a) {
      const AVCodecParameters* p = in->streams[a]->codecpar;
      m.audioEnd = std::max(m.audioEnd, av_rescale_q(pkt->pts + pkt->duration, in->streams[a]->time_base,
                                                     AVRational{1, m.sampleRate}));
      if (p->codec_id == AV_CODEC_ID_PCM_S16LE) {
        const auto* s = reinterpret_cast<const std::int16_t*>(pkt->data);
        m.pcm.insert(m.pcm.end(), s, s + pkt->size / 2);
        m.audioSamples += pkt->size / (2 * m.channels);
      } else {
        m.audioSamples += av_rescale_q(pkt->duration, in->streams[a]->time_base,
                                       AVRational{1, m.sampleRate});
      }
    }
    av_packet_unref(pkt);
  }
  if (dec) {
    avcodec_send_packet(dec, nullptr);
    takeFrames();
  }
  av_frame_free(&frame);
  av_packet_free(&pkt);
  sws_freeContext(sws);
  avcodec_free_context(&dec);
  avformat_close_input(&in);
  return m;
}

// Colour distance allowing for lossy compression.
inline bool Near(std::uint32_t a, std::uint32_t b, int tolerance = 12) {
  for (int shift : {16, 8, 0}) {
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) >
        tolerance)
      return false;
  }
  return true;
}

// Every frame of the first video stream, decoded, as pictures of the stream's size.
inline std::vector<fw::Picture> ReadFrames(const std::string& path) {
  std::vector<fw::Picture> frames;
  AVFormatContext* in = nullptr;
  if (avformat_open_input(&in, path.c_str(), nullptr, nullptr) < 0) return frames;
  const int v = avformat_find_stream_info(in, nullptr) < 0
                    ? -1
                    : av_find_best_stream(in, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (v < 0) {
    avformat_close_input(&in);
    return frames;
  }
  const AVCodecParameters* par = in->streams[v]->codecpar;
  const AVCodec* codec = avcodec_find_decoder(par->codec_id);
  AVCodecContext* dec = avcodec_alloc_context3(codec);
  avcodec_parameters_to_context(dec, par);
  avcodec_open2(dec, codec, nullptr);
  SwsContext* sws = nullptr;
  AVPacket* pkt = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  auto take = [&] {
    while (avcodec_receive_frame(dec, frame) == 0) {
      const int w = par->width, h = par->height;
      if (!sws)
        sws = sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), frame->width,
                             frame->height, AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
      std::vector<std::uint8_t> bgra(static_cast<std::size_t>(frame->width) * frame->height * 4);
      std::uint8_t* dst[1] = {bgra.data()};
      int stride[1] = {frame->width * 4};
      sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, stride);
      fw::Picture pic(w, h);
      for (int y = 0; y < h && y < frame->height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(bgra.data() + static_cast<std::size_t>(y) * stride[0]);
        std::uint32_t* out = pic.ScanLine(y);
        for (int x = 0; x < w && x < frame->width; ++x) out[x] = 0xFF000000u | (row[x] & 0xFFFFFFu);
      }
      frames.push_back(pic);
      av_frame_unref(frame);
    }
  };
  while (av_read_frame(in, pkt) >= 0) {
    if (pkt->stream_index == v) {
      avcodec_send_packet(dec, pkt);
      take();
    }
    av_packet_unref(pkt);
  }
  avcodec_send_packet(dec, nullptr);
  take();
  av_frame_free(&frame);
  av_packet_free(&pkt);
  sws_freeContext(sws);
  avcodec_free_context(&dec);
  avformat_close_input(&in);
  return frames;
}

}  // namespace movietest
