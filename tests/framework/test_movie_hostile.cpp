// Music files that are not what they claim: pipes, devices, gigabytes of zeros, a sound that
// stops and leaves zeros behind, a rate of 1 Hz. Each is refused or cut short at once, and the
// movie around it is still made.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "framework/HostileFiles.h"
#include "framework/core/Shell.h"
#include "framework/movie/Movie.h"
#include "movie_testing.h"

namespace {

using movietest::ReadMovie;
using movietest::ScratchDir;
using movietest::Solid;
using movietest::WriteWav;

// A 2-second movie of 16 x 16 frames with a sound track made of the given music file.
struct Built {
  bool appended = false;
  std::string error;
  movietest::MovieFacts facts;
  double growth = 0;  // of the peak memory, in megabytes, while opening and laying the music
};
Built BuildWith(const ScratchDir& dir, const std::function<fw::QTSoundTrack()>& source) {
  Built out;
  fw::EditableMovie m = fw::CreateMovie(dir / "Movietemp");
  fw::QTVideoTrack vt = m.NewVideoTrack(16, 16, 25.0);
  for (int i = 0; i < 50; ++i) EXPECT_TRUE(vt.AppendPicture(Solid(16, 16, 0x404040)));
  fw::QTSoundTrack st = m.NewSoundTrack();
  out.appended = st.AppendSoundTrackSegment(source(), 0.0, 2.0, true, false);
  out.error = m.LastError();
  EXPECT_TRUE(m.Close()) << m.LastError();
  out.facts = ReadMovie(dir / "Movietemp", false);
  return out;
}

// The same with the music file at `path`, opened here.
Built BuildWithFile(const ScratchDir& dir, const std::string& path) {
  const double before = hostile::PeakMegabytes();
  const fw::EditableMovie opened = fw::OpenEditableMovie(path);
  EXPECT_FALSE(opened.IsNull());
  Built out = BuildWith(dir, [&] { return opened.SoundTrack(1); });
  out.growth = hostile::PeakMegabytes() - before;
  return out;
}

// Without the layer's own opening, FFmpeg would wait on the pipe for ever, read the device
// without end, and gather the zeros into one buffer as large as the file.
TEST(MovieHostile, MusicThatIsNoSoundFileIsRefusedAtOnce) {
  std::vector<hostile::Hostile> cases = hostile::NoSound();
  cases.push_back({"folder", [](const std::string& p) { ASSERT_TRUE(std::filesystem::create_directory(p)); }});
  for (const hostile::Hostile& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    const std::string music = dir / "musique.mp3";
    c.make(music);
    const double before = hostile::PeakMegabytes();
    EXPECT_TRUE(fw::OpenEditableMovie(music).IsNull());
    EXPECT_LT(hostile::PeakMegabytes() - before, hostile::Allowance(150.0));

    // A file that was sound when it was opened, and is something else when it is laid.
    const std::string swapped = dir / "avant.wav";
    ASSERT_TRUE(WriteWav(swapped, 48000, 2, 48000));
    const fw::EditableMovie opened = fw::OpenEditableMovie(swapped);
    ASSERT_FALSE(opened.IsNull());
    ASSERT_EQ(std::remove(swapped.c_str()), 0);
    c.make(swapped);
    const Built built = BuildWith(dir, [&] { return opened.SoundTrack(1); });
    EXPECT_FALSE(built.appended);
    EXPECT_FALSE(built.error.empty());
    EXPECT_EQ(built.facts.videoPackets, 50) << "the movie is made all the same";
    EXPECT_FALSE(built.facts.hasAudio);
  }
}

// Sound, then hundreds of megabytes of zeros: the sound is kept, the zeros are not read to the
// end (the MP3 parser would gather them all into one buffer, looking for the next frame).
TEST(MovieHostile, ZerosAfterTheSoundEndIt) {
  ScratchDir dir;
  const std::string music = dir / "musique.mp3";
  fw::Shell ffmpeg;
  if (!ffmpeg.Execute("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-c:a",
                                 "libmp3lame", music}) ||
      ffmpeg.ErrorCode() != 0)
    GTEST_SKIP() << "no ffmpeg to make an MP3";
  ASSERT_EQ(::truncate(music.c_str(), std::int64_t{600} << 20), 0);  // the rest zeros
  const Built built = BuildWithFile(dir, music);
  EXPECT_LT(built.growth, hostile::Allowance(150.0));
  EXPECT_TRUE(built.appended) << built.error;
  EXPECT_GT(built.facts.audioSamples, 40000) << "the second of sound";
  EXPECT_LT(built.facts.audioSamples, 96000);
}

// The converter's output for one packet grows with the ratio of the rates: 48,000 samples for
// each sample of a file that declares 1 Hz.
TEST(MovieHostile, ARateOfOneHertzIsConvertedInSmallPieces) {
  ScratchDir dir;
  const std::string music = dir / "lent.wav";
  ASSERT_TRUE(movietest::WriteWavSamples(music, 1, 1, std::vector<std::int16_t>(4096, 1000)));
  const Built built = BuildWithFile(dir, music);
  EXPECT_LT(built.growth, hostile::Allowance(100.0));
  EXPECT_TRUE(built.appended) << built.error;
  EXPECT_EQ(built.facts.audioSamples, 96000) << "the two seconds asked for";
}

}  // namespace
