// Transition frames blended by the video track in the compressor's pixels: the same movie as
// the one made of the sequence's pictures, frame for frame, and exactly so for the patterns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/movie/Movie.h"
#include "movie_testing.h"

namespace {

using movietest::Detailed;
using movietest::MovieFacts;

// The video packets of a movie, kept byte for byte.
MovieFacts ReadPackets(const std::string& path) { return movietest::ReadMovie(path, false, true); }

// How the decoded samples (Y, U and V) of two Motion JPEG frames differ.
movietest::PlaneDifference SampleDifference(const std::string& p1, const std::string& p2) {
  return movietest::ComparePlanes(movietest::JpegPlanes(p1), movietest::JpegPlanes(p2));
}

struct Show {
  int code;  // 0: the cross-fade
  int width, height;
  int slides, slideFrames, transitionFrames;
};

// A slideshow of detailed pictures: each slide's frames, then the transition to the next. The
// transition frames go in as the sequence's pictures, or blended by the track. One transition
// frame is appended twice, which repeats it.
bool BuildShow(const Show& s, bool blendedByTrack, const std::string& path) {
  fw::EditableMovie m = fw::CreateMovie(path);
  fw::QTVideoTrack vt = m.NewVideoTrack(s.width, s.height, 25.0);
  if (!vt) return false;
  fw::Picture pic = Detailed(s.width, s.height, 1);
  for (int i = 0; i < s.slides; ++i) {
    for (int k = 0; k < s.slideFrames; ++k)
      if (!vt.AppendPicture(pic)) return false;
    if (i + 1 == s.slides) break;
    const fw::Picture next = Detailed(s.width, s.height, i + 2);
    // Patterns and cross-fades take turns after the first transition.
    const fw::QTEffect effect = s.code == 0 || i % 2 == 1 ? fw::GetQTCrossFadeEffect() : fw::GetQTSMPTEEffect(s.code);
    fw::QTEffectSequence seq(effect, pic, next, s.transitionFrames);
    for (int j = 1; j <= s.transitionFrames; ++j) {
      seq.SetFrame(j);
      for (int twice = 0; twice < (j == 2 ? 2 : 1); ++twice)
        if (!(blendedByTrack ? vt.AppendEffectFrame(seq) : vt.AppendPicture(seq.Image()))) return false;
    }
    pic = next;
  }
  return m.Close();
}

class EffectFrames : public testing::TestWithParam<Show> {};

// The same frames at the same times; a pattern's frames are the very same compressed frames,
// a cross-fade's within a step of rounding in every sample.
TEST_P(EffectFrames, EqualTheSequencePictures) {
  const Show s = GetParam();
  movietest::ScratchDir dir;
  ASSERT_TRUE(BuildShow(s, false, dir / "pictures.mov"));
  ASSERT_TRUE(BuildShow(s, true, dir / "blended.mov"));
  const MovieFacts ref = ReadPackets(dir / "pictures.mov");
  const MovieFacts got = ReadPackets(dir / "blended.mov");
  const std::size_t frames = static_cast<std::size_t>(
      s.slides * s.slideFrames + (s.slides - 1) * (s.transitionFrames + 1));
  ASSERT_EQ(ref.packetData.size(), frames);
  ASSERT_EQ(got.packetData.size(), frames);
  EXPECT_EQ(got.packetPts, ref.packetPts);
  EXPECT_EQ(got.packetDurations, ref.packetDurations);
  const int period = s.slideFrames + s.transitionFrames + 1;
  for (std::size_t k = 0; k < frames; ++k) {
    const int within = static_cast<int>(k) % period;
    const int transition = static_cast<int>(k) / period;
    const bool fading = within >= s.slideFrames && (s.code == 0 || transition % 2 == 1);
    if (!fading) {
      EXPECT_EQ(got.packetData[k], ref.packetData[k]) << "frame " << k;
    } else {
      const movietest::PlaneDifference d = SampleDifference(got.packetData[k], ref.packetData[k]);
      // A step of rounding in the compressor's input moves a quantised coefficient by a step,
      // which shows as up to a quantiser step in the decoded samples, rarely and locally.
      EXPECT_GE(d.largest, 0) << "frame " << k;
      EXPECT_LE(d.largest, 16) << "frame " << k;
      EXPECT_LE(d.mean, 2.0) << "frame " << k;
      // A step of the transition itself (not the repeated one) differs by more than that.
      if (ref.packetData[k] != ref.packetData[k - 1]) {
        EXPECT_GT(SampleDifference(ref.packetData[k], ref.packetData[k - 1]).mean, 4.0) << "frame " << k;
      }
    }
  }
  // The repeated transition frame is the frame before it again.
  EXPECT_EQ(got.packetData[static_cast<std::size_t>(s.slideFrames + 2)], got.packetData[static_cast<std::size_t>(s.slideFrames + 1)]);
}

INSTANTIATE_TEST_SUITE_P(
    Shows, EffectFrames,
    testing::Values(Show{0, 64, 48, 2, 2, 6}, Show{1, 64, 48, 3, 2, 6}, Show{101, 37, 29, 3, 2, 7},
                    Show{226, 38, 27, 3, 1, 5}, Show{301, 65, 33, 3, 2, 6}, Show{47, 33, 64, 3, 2, 6},
                    // Tall enough for the rows and the patterns' maps to be split over the
                    // workers, with many frames compressed side by side: the stress cases.
                    Show{71, 96, 300, 12, 3, 8}, Show{201, 64, 320, 8, 2, 6}, Show{301, 80, 260, 8, 2, 6}),
    [](const testing::TestParamInfo<Show>& i) {
      return "code" + std::to_string(i.param.code) + "_" + std::to_string(i.param.width) + "x" +
             std::to_string(i.param.height);
    });

// A transition longer than its levels repeats each level's frame: a cross-fade of 20,000 steps
// is 257 compressed frames and 20,000 index entries, and still every step in the movie.
TEST(EffectFramesLong, ATransitionCostsItsLevelsNotItsSteps) {
  movietest::ScratchDir dir;
  const fw::Picture a = Detailed(64, 48, 1), b = Detailed(64, 48, 2);
  constexpr int kSteps = 20000;
  fw::QTEffectSequence seq(fw::GetQTCrossFadeEffect(), a, b, kSteps);
  const std::string path = dir / "long.mov";
  fw::EditableMovie m = fw::CreateMovie(path);
  fw::QTVideoTrack vt = m.NewVideoTrack(64, 48, 25.0);
  for (int j = 1; j <= kSteps; ++j) {
    seq.SetFrame(j);
    ASSERT_TRUE(vt.AppendEffectFrame(seq));
  }
  ASSERT_TRUE(m.Close());
  const MovieFacts facts = ReadPackets(path);
  ASSERT_EQ(facts.videoPackets, kSteps);
  std::size_t largest = 0;
  for (const auto& packet : facts.packetData) largest = std::max(largest, packet.size());
  EXPECT_LE(std::filesystem::file_size(path), 257 * largest + kSteps * 8 + 8192);
  // The movie still goes from the first picture to the second, step by step.
  EXPECT_NE(facts.packetData.front(), facts.packetData.back());
  EXPECT_EQ(facts.packetData[0], facts.packetData[1]) << "steps of one level share their frame";
}

// A picture of another size than the track's is scaled as any picture is.
TEST(EffectFramesOtherSize, ScaledAsThePicture) {
  movietest::ScratchDir dir;
  const fw::Picture a = Detailed(80, 60, 1), b = Detailed(80, 60, 2);
  fw::QTEffectSequence seq(fw::GetQTSMPTEEffect(1), a, b, 4);
  std::vector<MovieFacts> movies;
  for (const bool blended : {false, true}) {
    const std::string path = dir / (blended ? "blended.mov" : "pictures.mov");
    fw::EditableMovie m = fw::CreateMovie(path);
    fw::QTVideoTrack vt = m.NewVideoTrack(40, 30, 25.0);
    for (int j = 1; j <= 4; ++j) {
      seq.SetFrame(j);
      ASSERT_TRUE(blended ? vt.AppendEffectFrame(seq) : vt.AppendPicture(seq.Image()));
    }
    ASSERT_TRUE(m.Close());
    movies.push_back(ReadPackets(path));
  }
  ASSERT_EQ(movies[0].packetData.size(), 4u);
  EXPECT_EQ(movies[1].packetData, movies[0].packetData);
  // Nothing to blend: refused, nothing appended.
  fw::EditableMovie m = fw::CreateMovie(dir / "none.mov");
  fw::QTVideoTrack vt = m.NewVideoTrack(40, 30, 25.0);
  EXPECT_FALSE(vt.AppendEffectFrame(fw::QTEffectSequence()));
  EXPECT_EQ(vt.FrameCount(), 0);
}

}  // namespace
