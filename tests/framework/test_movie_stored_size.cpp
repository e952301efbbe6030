// A video track composed at one size and stored at another: the slides, titles and transitions
// are drawn at the shape the movie is shown in, and the file holds the frame an encoder writes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "framework/movie/FFmpeg.h"
#include "framework/movie/Movie.h"
#include "movie_testing.h"

namespace {

using movietest::MovieFacts;
using movietest::ScratchDir;

// Vertical stripes one to seven pixels wide in two colours, over a green ramp down the picture,
// with a white disc in the middle: hard edges across, where a filter shows how it weighs them.
fw::Picture Stripes(int w, int h, int seed) {
  fw::Picture p(w, h);
  std::vector<std::uint32_t> row(static_cast<std::size_t>(w));
  for (int y = 0; y < h; ++y) {
    std::uint32_t* out = p.ScanLine(y);
    int x = 0;
    for (int width = 1, k = 0; x < w; width = width % 7 + 1, ++k) {
      for (int i = 0; i < width && x < w; ++i, ++x) {
        const std::uint32_t r = k % 2 ? 230u : static_cast<std::uint32_t>(20 + 40 * seed);
        const std::uint32_t g = static_cast<std::uint32_t>(y * 200 / h);
        const std::uint32_t b = k % 2 ? 40u : 180u;
        const int dx = 2 * x - w, dy = 2 * y - h;
        const bool disc = dx * dx + dy * dy < h * h / 4;
        out[x] = disc ? 0xFFFFFFFFu : 0xFF000000u | r << 16 | g << 8 | b;
      }
    }
  }
  return p;
}

// Decoded planes of a w x h frame resized to the stored size by the layer's resampler.
std::vector<std::string> Resized(const std::vector<std::string>& planes, int w, int h, int storedW, int storedH) {
  if (planes.size() != 3) return {};
  for (int c = 0; c < 3; ++c) {
    const int pw = c ? (w + 1) / 2 : w, ph = c ? (h + 1) / 2 : h;
    if (planes[static_cast<std::size_t>(c)].size() != static_cast<std::size_t>(pw) * static_cast<std::size_t>(ph)) return {};
  }
  const fw::moviedetail::FramePtr in = movietest::YuvFrame(w, h, [&](int c, int x, int y) {
    const int pw = c ? (w + 1) / 2 : w;
    return static_cast<unsigned char>(planes[static_cast<std::size_t>(c)][static_cast<std::size_t>(y * pw + x)]);
  });
  const fw::moviedetail::FramePtr out = in ? movietest::Resampled(*in, storedW, storedH) : nullptr;
  return out ? movietest::Planes(*out) : std::vector<std::string>{};
}

struct Sizes {
  int w, h;              // drawn
  int storedW, storedH;  // stored
};

// Three frames of a still, two of a cross-fade and two of an iris, then two of the next still,
// the transitions blended by the track. Stored at another size, or (`reference`) at the size
// drawn.
bool Build(const std::string& path, const Sizes& s, bool reference) {
  fw::EditableMovie m = fw::CreateMovie(path);
  fw::QTVideoTrack vt = m.NewVideoTrack(s.w, s.h, 25.0);
  if (!vt || (!reference && !vt.StoreAt(s.storedW, s.storedH))) return false;
  EXPECT_EQ(vt.Width(), s.w);
  EXPECT_EQ(vt.StoredWidth(), reference ? s.w : s.storedW);
  EXPECT_EQ(vt.StoredHeight(), reference ? s.h : s.storedH);
  const fw::Picture a = Stripes(s.w, s.h, 1), b = Stripes(s.w, s.h, 4);
  auto still = [&](const fw::Picture& p, int frames) {
    for (int k = 0; k < frames; ++k)
      if (!vt.AppendPicture(p)) return false;
    return true;
  };
  if (!still(a, 3)) return false;
  for (const fw::QTEffect& effect : {fw::GetQTCrossFadeEffect(), fw::GetQTSMPTEEffect(101)}) {
    fw::QTEffectSequence seq(effect, a, b, 3);
    for (int j = 1; j <= 2; ++j) {
      seq.SetFrame(j);
      if (!vt.AppendEffectFrame(seq)) return false;
    }
  }
  return still(b, 2) && m.Close();
}

class StoredSize : public testing::TestWithParam<Sizes> {};

// The file holds frames of the stored size; each is the frame
// composed at the drawn size, as a track of that size stores it, resized: the stills, the
// cross-fade and the iris, whose circle is drawn at the drawn size, in their order.
TEST_P(StoredSize, FramesAreTheComposedFramesScaledToTheStoredSize) {
  const Sizes s = GetParam();
  ScratchDir dir;
  ASSERT_TRUE(Build(dir / "stored.mov", s, false));
  ASSERT_TRUE(Build(dir / "reference.mov", s, true));
  const MovieFacts got = movietest::ReadMovie(dir / "stored.mov", true, true);
  const MovieFacts ref = movietest::ReadMovie(dir / "reference.mov", true, true);
  EXPECT_EQ(got.width, s.storedW);
  EXPECT_EQ(got.height, s.storedH);
  // The pixel aspect a movie at the drawn size says, whatever it is: the encoder is told the shape.
  EXPECT_EQ(got.sampleAspect.num, ref.sampleAspect.num);
  EXPECT_EQ(got.sampleAspect.den, ref.sampleAspect.den);
  EXPECT_EQ(ref.width, s.w);
  ASSERT_EQ(got.framePlanes.size(), 9u);
  ASSERT_EQ(ref.framePlanes.size(), 9u);
  EXPECT_EQ(got.packetData[1], got.packetData[0]) << "a still repeats its one compressed frame";
  for (std::size_t k = 0; k < got.framePlanes.size(); ++k) {
    const movietest::PlaneDifference d = movietest::ComparePlanes(
        got.framePlanes[k], Resized(ref.framePlanes[k], s.w, s.h, s.storedW, s.storedH));
    ASSERT_GE(d.largest, 0) << "frame " << k << ": planes of another size";
    // Resized after the compression or before it: the two differ by the compression's rounding.
    EXPECT_LT(d.mean, 1.5) << "frame " << k;
    EXPECT_LE(d.largest, 24) << "frame " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, StoredSize,
                         testing::Values(Sizes{768, 576, 720, 576}, Sizes{1024, 576, 720, 576},
                                         Sizes{640, 480, 720, 480}, Sizes{161, 121, 200, 90}),
                         [](const testing::TestParamInfo<Sizes>& info) {
                           const Sizes& s = info.param;
                           return std::to_string(s.w) + "x" + std::to_string(s.h) + "_to_" + std::to_string(s.storedW) +
                                  "x" + std::to_string(s.storedH);
                         });

// A still stored at another size is resized and compressed once, however long it lasts; the
// size is set before the first frame only, and only to a picture's size.
TEST(StoredSizeTrack, AStillIsStoredOnceAndTheSizeIsSetBeforeTheFirstFrame) {
  ScratchDir dir;
  auto make = [&](const std::string& name, int frames) {
    const std::string path = dir / name;
    fw::EditableMovie m = fw::CreateMovie(path);
    fw::QTVideoTrack vt = m.NewVideoTrack(768, 576, 25.0);
    EXPECT_FALSE(vt.StoreAt(0, 576));
    EXPECT_FALSE(vt.StoreAt(720, fw::kMaxPictureSide + 1));
    EXPECT_EQ(vt.StoredWidth(), 768) << "a refused size changes nothing";
    EXPECT_TRUE(vt.StoreAt(720, 576));
    const fw::Picture p = Stripes(768, 576, 2);
    for (int i = 0; i < frames; ++i) EXPECT_TRUE(vt.AppendPicture(p));
    EXPECT_FALSE(vt.StoreAt(640, 576)) << "after the first frame";
    EXPECT_EQ(vt.StoredWidth(), 720);
    EXPECT_TRUE(m.Close()) << m.LastError();
    const fw::EditableMovie opened = fw::OpenEditableMovie(path);
    EXPECT_EQ(opened.VideoTrack(1).StoredWidth(), 720);
    EXPECT_FALSE(opened.VideoTrack(1).StoreAt(640, 576)) << "an opened movie";
    return movietest::FileSize(path);
  };
  const std::int64_t one = make("one.mov", 1), many = make("many.mov", 300);
  ASSERT_GT(one, 0);
  // The tables grow by a few bytes per frame; the picture's bytes do not repeat.
  EXPECT_LT(many, one + 300 * 40);
}

}  // namespace
