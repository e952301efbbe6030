// The QuickTime file a built movie becomes, read back through libavformat: every frame at its
// time, a repeated frame shows the pixels of its first showing, the sound is the samples given.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/movie/Movie.h"
#include "movie_testing.h"

namespace {

using movietest::ScratchDir;

// A movie's plan: slides of `hold` frames each, cross-faded or wiped over `blend` frames, and
// sound of `soundSeconds` (appended before the video when `soundFirst`, so that the video does
// not cut it).
struct Case {
  const char* name;
  int timeScale, frameDuration;
  int slides, hold, blend;
  double soundSeconds;
  bool soundFirst;
};

class QuickTimeFile : public testing::TestWithParam<Case> {};

TEST_P(QuickTimeFile, ReadsBackFrameForFrameAndSampleForSample) {
  const Case& c = GetParam();
  ScratchDir dir;
  const int w = 96, h = 64;
  const std::string path = dir / (std::string(c.name) + ".mov");
  std::vector<std::int16_t> music;
  const std::string wav = dir / "music.wav";
  if (c.soundSeconds > 0) {
    const auto n = static_cast<std::size_t>(std::llround(c.soundSeconds * 48000));
    std::uint32_t x = 12345;
    for (std::size_t i = 0; i < 2 * n; ++i) {
      x = x * 1103515245u + 12345u;
      music.push_back(static_cast<std::int16_t>(x >> 16));
    }
    ASSERT_TRUE(movietest::WriteWavSamples(wav, 48000, 2, music));
  }
  // Which slide each frame shows (-1: a transition step), for the expected repeats.
  std::vector<int> shows;
  {
    fw::EditableMovie m = fw::CreateMovie(path);
    ASSERT_TRUE(m);
    fw::QTSoundTrack st;
    auto addSound = [&] {
      if (c.soundSeconds <= 0) return;
      st = m.NewSoundTrack();
      fw::EditableMovie src = fw::OpenEditableMovie(wav);
      ASSERT_TRUE(src && src.SoundTrack(1));
      EXPECT_TRUE(st.AppendSoundTrackSegment(src.SoundTrack(1), 0.0, c.soundSeconds, true, false));
    };
    if (c.soundFirst) addSound();
    if (c.slides > 0) {
      fw::QTVideoTrack vt = m.NewVideoTrack(w, h, c.timeScale, c.frameDuration);
      ASSERT_TRUE(vt);
      std::vector<fw::Picture> pics;
      for (int i = 0; i < c.slides; ++i) pics.push_back(movietest::Detailed(w, h, i + 1));
      for (int i = 0; i < c.slides; ++i) {
        for (int k = 0; k < c.hold; ++k) {
          ASSERT_TRUE(vt.AppendPicture(pics[static_cast<std::size_t>(i)]));
          shows.push_back(i);
        }
        if (i + 1 < c.slides && c.blend > 0) {
          fw::QTEffectSequence seq(i % 2 ? fw::GetQTSMPTEEffect(1) : fw::GetQTCrossFadeEffect(),
                                   pics[static_cast<std::size_t>(i)], pics[static_cast<std::size_t>(i) + 1], c.blend);
          for (int j = 1; j <= c.blend; ++j) {
            seq.SetFrame(j);
            ASSERT_TRUE(vt.AppendEffectFrame(seq));
            shows.push_back(-1);
          }
        }
      }
    }
    if (!c.soundFirst) addSound();
    ASSERT_TRUE(m.Close()) << m.LastError();
  }
  // Kept on request, to compare the files by hand (ffprobe, framemd5) with another build's.
  if (const char* keep = std::getenv("MARAVEL_KEEP_MOVIES"))
    std::filesystem::copy_file(path, std::string(keep) + "/" + c.name + ".mov",
                               std::filesystem::copy_options::overwrite_existing);

  const movietest::MovieFacts r = movietest::ReadMovie(path, true, true);
  ASSERT_TRUE(r.opened);
  ASSERT_EQ(r.packetData.size(), shows.size());
  ASSERT_EQ(r.framePlanes.size(), shows.size());
  for (std::size_t k = 0; k < r.packetData.size(); ++k) {
    // pts / base == k frameDuration / timeScale, exactly.
    EXPECT_EQ(r.packetPts[k] * r.videoTimeBase.num * c.timeScale,
              static_cast<std::int64_t>(k) * c.frameDuration * r.videoTimeBase.den)
        << "frame " << k;
    EXPECT_EQ(r.packetDurations[static_cast<std::size_t>(k)] * r.videoTimeBase.num * c.timeScale,
              std::int64_t{c.frameDuration} * r.videoTimeBase.den)
        << "frame " << k;
    if (k > 0 && shows[k] >= 0 && shows[k] == shows[k - 1]) {
      EXPECT_EQ(r.packetData[k], r.packetData[k - 1]) << "frame " << k;
      EXPECT_EQ(r.framePlanes[k], r.framePlanes[k - 1]) << "frame " << k;
    } else if (k > 0) {
      EXPECT_NE(r.framePlanes[k], r.framePlanes[k - 1]) << "frame " << k;
    }
  }
  // The sound: cut at the video's end unless it came first, and sample for sample as given.
  std::int64_t samples = std::llround(c.soundSeconds * 48000);
  if (!c.soundFirst && !shows.empty())
    samples = std::min<std::int64_t>(
        samples, av_rescale_rnd(static_cast<std::int64_t>(shows.size()) * c.frameDuration, 48000,
                                c.timeScale, AV_ROUND_NEAR_INF));
  if (c.soundSeconds <= 0) {
    EXPECT_EQ(r.sampleRate, 0);
    return;
  }
  EXPECT_EQ(r.audioCodec, AV_CODEC_ID_PCM_S16LE);
  EXPECT_EQ(r.sampleRate, 48000);
  EXPECT_EQ(r.channels, 2);
  EXPECT_EQ(r.audioEnd, samples);
  ASSERT_EQ(static_cast<std::int64_t>(r.pcm.size()), 2 * samples);
  EXPECT_TRUE(std::equal(r.pcm.begin(), r.pcm.end(), music.begin()));
}

INSTANTIATE_TEST_SUITE_P(
    Movies, QuickTimeFile,
    testing::Values(Case{"pal_repeats", 25, 1, 4, 12, 5, 0, false},
                    Case{"pal_no_repeats", 25, 1, 3, 1, 2, 0, false},
                    Case{"ntsc_sound_shorter", 30000, 1001, 3, 20, 6, 1.3, false},
                    Case{"pal_sound_cut", 25, 1, 3, 10, 4, 9.0, false},
                    Case{"pal_sound_longer", 25, 1, 2, 15, 5, 3.5, true},
                    Case{"ntsc_sound_only", 30000, 1001, 0, 0, 0, 2.25, false}),
    [](const testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

// Distinct frames are stored once: a long still costs no more than the frame it shows.
TEST(QuickTimeFile, RepeatedFramesTakeNoRoom) {
  ScratchDir dir;
  auto make = [&](const std::string& name, int frames) {
    const std::string path = dir / name;
    fw::EditableMovie m = fw::CreateMovie(path);
    fw::QTVideoTrack vt = m.NewVideoTrack(320, 240, 25, 1);
    const fw::Picture p = movietest::Detailed(320, 240, 3);
    for (int i = 0; i < frames; ++i) EXPECT_TRUE(vt.AppendPicture(p));
    EXPECT_TRUE(m.Close()) << m.LastError();
    return movietest::FileSize(path);
  };
  const std::int64_t one = make("one.mov", 1), many = make("many.mov", 500);
  ASSERT_GT(one, 0);
  // The tables grow by a few bytes per frame; the picture's bytes do not repeat.
  EXPECT_LT(many, one + 500 * 40);
}

}  // namespace
