// The compressor of built movies: what it makes must decode as the frames given (within the
// JPEG rounding), in the order given, whatever the frame size and however many threads.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "framework/movie/FFmpeg.h"
#include "framework/movie/FrameCompressor.h"
#include "movie_testing.h"

namespace {

using fw::moviedetail::SharedFrame;
using fw::moviedetail::FrameCompressor;
using Bytes = std::vector<std::uint8_t>;

// A full-range YUV 4:2:0 frame with soft gradients, a hard edge and a level of its own, and
// the samples past each row's end (what the buffers' alignment leaves) set to `padding`.
SharedFrame MakeFrame(int w, int h, int level, std::uint8_t padding) {
  return SharedFrame(movietest::YuvFrame(
                         w, h,
                         [&](int p, int x, int y) {
                           const int v = p == 0 ? level + (x * 3 + y * 2) % 64 + (x > w / 2 ? 40 : 0)
                                                : 128 + (p == 1 ? x - y : y - x) % 50;
                           return std::clamp(v, 0, 255);
                         },
                         padding)
                         .release(),
                     fw::moviedetail::FrameCloser());
}

// A compressed frame's sample planes as every reader of our movies decodes them.
std::vector<std::string> Decoded(const Bytes& jpeg) { return movietest::JpegPlanes(jpeg.data(), jpeg.size()); }

using movietest::ComparePlanes;
using movietest::PlaneDifference;
using movietest::Planes;

std::vector<Bytes> CompressAll(FrameCompressor& c, const std::vector<SharedFrame>& frames) {
  std::vector<Bytes> out;
  std::string error;
  const auto take = [&](const std::uint8_t* data, std::size_t size) {
    out.emplace_back(data, data + size);
    return true;
  };
  for (const auto& f : frames) {
    c.Give(f);
    EXPECT_TRUE(c.Collect(false, take, error)) << error;
  }
  EXPECT_TRUE(c.Collect(true, take, error)) << error;
  EXPECT_EQ(c.Pending(), 0u);
  return out;
}

// The quantiser steps a JPEG declares, in the order stored.
std::vector<int> DeclaredSteps(const std::uint8_t* d, std::size_t n) {
  std::vector<int> steps;
  for (std::size_t i = 2; i + 4 <= n && d[i] == 0xFF && d[i + 1] != 0xDA;) {
    const std::size_t len = static_cast<std::size_t>(d[i + 2] << 8 | d[i + 3]);
    if (d[i + 1] == 0xDB)
      for (std::size_t k = i + 4; k + 65 <= i + 2 + len; k += 65) steps.insert(steps.end(), d + k + 1, d + k + 65);
    i += 2 + len;
  }
  return steps;
}

struct Size {
  int w, h;
};

class FrameCompressorSizes : public ::testing::TestWithParam<Size> {};

// Sizes that end on a block, and sizes whose blocks reach past the right or bottom edge of
// one plane or all three.
INSTANTIATE_TEST_SUITE_P(Sizes, FrameCompressorSizes,
                         ::testing::Values(Size{1920, 1080}, Size{720, 576}, Size{1, 1}, Size{17, 9},
                                           Size{33, 31}, Size{100, 75}, Size{1001, 3}),
                         [](const auto& info) {
                           return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

TEST_P(FrameCompressorSizes, DecodesAsTheFrameGivenWhateverItsBuffersHoldPastTheEdge) {
  const Size s = GetParam();
  for (int threads : {1, 3}) {
    FrameCompressor c(s.w, s.h, threads);
    std::vector<SharedFrame> frames;
    frames.push_back(MakeFrame(s.w, s.h, 60, 0));
    frames.push_back(MakeFrame(s.w, s.h, 60, 255));
    const std::vector<Bytes> jpegs = CompressAll(c, frames);
    ASSERT_EQ(jpegs.size(), 2u);
    // What lies past the edge in memory is never read.
    EXPECT_EQ(jpegs[0], jpegs[1]) << "threads " << threads;
    // Planes of another size compare as -1.
    const PlaneDifference d = ComparePlanes(Planes(*frames[0]), Decoded(jpegs[0]));
    ASSERT_GE(d.largest, 0) << "threads " << threads;
    EXPECT_LT(d.mean, 1.5) << "threads " << threads;
    EXPECT_LE(d.largest, 24) << "threads " << threads;
  }
}

// The movies' frames as FFmpeg's own encoder made them at the same quantiser: the same steps
// declared, and pixels that differ only by the rounding of the two encoders.
TEST(FrameCompressor, DeclaresTheQuantiserOfEarlierMoviesAndDecodesAlike) {
  const int w = 320, h = 240;
  SharedFrame frame = MakeFrame(w, h, 80, 0);
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
  fw::moviedetail::CodecPtr enc(avcodec_alloc_context3(codec));
  enc->width = w;
  enc->height = h;
  enc->pix_fmt = AV_PIX_FMT_YUVJ420P;
  enc->time_base = AVRational{1, 25};
  enc->flags |= AV_CODEC_FLAG_QSCALE;
  enc->global_quality = 2 * FF_QP2LAMBDA;
  ASSERT_GE(avcodec_open2(enc.get(), codec, nullptr), 0);
  frame->quality = enc->global_quality;
  fw::moviedetail::PacketPtr pkt(av_packet_alloc());
  ASSERT_GE(avcodec_send_frame(enc.get(), frame.get()), 0);
  ASSERT_GE(avcodec_receive_packet(enc.get(), pkt.get()), 0);
  const Bytes theirs(pkt->data, pkt->data + pkt->size);

  FrameCompressor c(w, h, 2);
  std::vector<SharedFrame> frames;
  frames.push_back(std::move(frame));
  const std::vector<Bytes> ours = CompressAll(c, frames);
  ASSERT_EQ(ours.size(), 1u);

  const std::vector<int> declared = DeclaredSteps(theirs.data(), theirs.size());
  ASSERT_EQ(declared.size(), 64u);
  EXPECT_EQ(DeclaredSteps(ours[0].data(), ours[0].size()), declared);
  const std::vector<std::string> given = Planes(*frames[0]), a = Decoded(theirs), b = Decoded(ours[0]);
  // Each encoder rounds its own way; ours stays at least as close to the frame given.
  const PlaneDifference between = ComparePlanes(a, b);
  const PlaneDifference theirError = ComparePlanes(given, a), ourError = ComparePlanes(given, b);
  ASSERT_GE(between.largest, 0);
  ASSERT_GE(theirError.largest, 0);
  EXPECT_LE(ourError.mean, theirError.mean * 1.05);
  EXPECT_LE(ourError.largest, theirError.largest + 2);
  EXPECT_LT(between.mean, 2.0);
  EXPECT_LE(between.largest, 16);
}

// Frames of random sizes of content given from one thread while several compress: each comes
// back once, in order, as the frame given. Collecting at random moments, and dropping the
// compressor with frames still in flight, must neither hang nor lose a frame taken.
TEST(FrameCompressor, ManyFramesOnSeveralThreadsComeBackInOrder) {
  std::mt19937 random(7);
  for (int round = 0; round < 6; ++round) {
    const int w = 48 + static_cast<int>(random() % 64), h = 32 + static_cast<int>(random() % 48);
    FrameCompressor c(w, h, 2 + round % 4);
    std::vector<int> levels, seen;
    std::string error;
    const auto take = [&](const std::uint8_t* data, std::size_t size) {
      const std::vector<std::string> planes = movietest::JpegPlanes(data, size);
      if (planes.empty() || planes[0].empty()) return false;
      seen.push_back(static_cast<unsigned char>(planes[0][0]));  // the top-left sample carries the frame's level
      return true;
    };
    const int count = 150;
    for (int k = 0; k < count; ++k) {
      const int level = static_cast<int>(random() % 150);
      levels.push_back(level);
      c.Give(MakeFrame(w, h, level, static_cast<std::uint8_t>(k)));
      if (random() % 3 == 0) {
        ASSERT_TRUE(c.Collect(false, take, error)) << error;
      }
    }
    if (round % 2 == 0) {
      ASSERT_TRUE(c.Collect(true, take, error)) << error;
      ASSERT_EQ(seen.size(), levels.size());
    }
    ASSERT_LE(seen.size(), levels.size());
    for (std::size_t k = 0; k < seen.size(); ++k) EXPECT_NEAR(seen[k], levels[k], 3) << "frame " << k;
  }
}

// Frames given at one size and stored at another, resized on the compressing threads, which
// share one resampler: each comes back once, in order, at the stored size, as the frame given
// resized on its own.
TEST(FrameCompressor, FramesResizedOnSeveralThreadsComeBackInOrderAtTheStoredSize) {
  std::mt19937 random(11);
  for (int round = 0; round < 6; ++round) {
    const int w = 40 + static_cast<int>(random() % 64), h = 24 + static_cast<int>(random() % 48);
    const int sw = 16 + static_cast<int>(random() % 96), sh = 16 + static_cast<int>(random() % 64);
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " to " + std::to_string(sw) + "x" + std::to_string(sh));
    std::vector<SharedFrame> given;
    std::vector<Bytes> jpegs;
    {
      FrameCompressor c(w, h, sw, sh, 2 + round % 4);
      std::string error;
      const auto take = [&](const std::uint8_t* data, std::size_t size) {
        jpegs.emplace_back(data, data + size);
        return true;
      };
      for (int k = 0; k < 60; ++k) {
        given.push_back(MakeFrame(w, h, static_cast<int>(random() % 150), static_cast<std::uint8_t>(k)));
        c.Give(given.back());
        if (random() % 3 == 0) {
          ASSERT_TRUE(c.Collect(false, take, error)) << error;
        }
      }
      ASSERT_TRUE(c.Collect(true, take, error)) << error;
    }
    ASSERT_EQ(jpegs.size(), given.size());
    for (std::size_t k = 0; k < given.size(); ++k) {
      const fw::moviedetail::FramePtr expected = movietest::Resampled(*given[k], sw, sh);
      ASSERT_TRUE(expected);
      const PlaneDifference d = ComparePlanes(Planes(*expected), Decoded(jpegs[k]));
      ASSERT_GE(d.largest, 0) << "frame " << k << ": planes of another size";
      EXPECT_LT(d.mean, 1.5) << "frame " << k;
      EXPECT_LE(d.largest, 24) << "frame " << k;
    }
  }
}

TEST(FrameCompressor, AFrameTheCallerCannotTakeStopsTheCollection) {
  FrameCompressor c(64, 48, 2);
  std::string error;
  for (int k = 0; k < 3; ++k) {
    c.Give(MakeFrame(64, 48, 50, 0));
  }
  int taken = 0;
  EXPECT_FALSE(c.Collect(true, [&](const std::uint8_t*, std::size_t) { return ++taken < 2; }, error));
  EXPECT_EQ(taken, 2);
  EXPECT_EQ(c.Pending(), 1u);
}

}  // namespace
