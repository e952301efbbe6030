// Sound tracks: music files laid end to end, cut to whole samples at the video's end.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <fcntl.h>

#include <algorithm>
#include <fstream>

#include "framework/movie/Movie.h"
#include "movie_testing.h"

// Declared here because posix_spawnp below passes the test's own environment on to the ffmpeg
// child.
extern char** environ;

namespace {

using movietest::ReadMovie;
using movietest::ScratchDir;
using movietest::Solid;
using movietest::WriteWav;

// Builds `frames` frames of video, then lays the music files by the builder's rule: a file
// goes in whole while the track stays strictly shorter than the video, else what is left.
std::string BuildWithMusic(const ScratchDir& dir, int timeScale, int frameDuration, int frames,
                           const std::vector<std::string>& music, std::vector<double>* lengths) {
  // The movie is built under a fixed name in the scratch folder and closed before returning, so
  // callers read a finished file.
  const std::string path = dir / "Movietemp";
  fw::EditableMovie m = fw::CreateMovie(path);
  fw::QTVideoTrack vt = m.NewVideoTrack(16, 16, timeScale, frameDuration);
  const fw::Picture p = Solid(16, 16, 0x202020);
  for (int i = 0; i < frames; ++i) EXPECT_TRUE(vt.AppendPicture(p));
  fw::QTSoundTrack st = m.NewSoundTrack();
  EXPECT_TRUE(st);
  for (const auto& file : music) {
    fw::EditableMovie mm = fw::OpenEditableMovie(file);
    // A file that does not open, or has no sound track, is skipped without a length being
    // recorded; MissingFileSkipped depends on this.
    if (!mm || !mm.SoundTrack(1)) continue;
    // The video's length in seconds, read again for each file. For example, 180 frames at 25 fps
    // give 7.2.
    const double V = vt.TimeDuration() * (1.0 / vt.TimeScale());
    const double M = mm.Duration(), S = st.Duration();
    // The comparison is strict. With V = 7.2 and files of 5, 4 and 3 s: 5 + 0 < 7.2 gives 5; 4 + 5
    // >= 7.2 gives 2.2; 3 + 7.2 >= 7.2 gives 0. With no video, V is 0, so every length is 0.
    const double len = M + S < V ? M : V - S;
    if (lengths) lengths->push_back(len);
    // The last argument asks for progress reports; ProgressIsReported shows that nothing is
    // reported when it is false.
    EXPECT_TRUE(st.AppendSoundTrackSegment(mm.SoundTrack(1), 0.0, len, true, true));
  }
  EXPECT_TRUE(m.Close()) << m.LastError();
  return path;
}

struct FillCase {
  const char* name;
  int timeScale, frameDuration, frames;
  // A length of 0 writes no file at that path, so opening it fails and the builder passes it over.
  std::vector<std::pair<int, double>> files;  // rate, seconds (0: missing file)
  // Counted per channel at the track's 48 kHz rate. For example, 7.2 s × 48000 = 345600.
  std::int64_t expectSamples;
};

class SoundFill : public testing::TestWithParam<FillCase> {};

TEST_P(SoundFill, SegmentsFillExactly) {
  const FillCase& c = GetParam();
  ScratchDir dir;
  std::vector<std::string> music;
  for (std::size_t i = 0; i < c.files.size(); ++i) {
    const auto [rate, seconds] = c.files[i];
    const std::string f = dir / ("music" + std::to_string(i) + ".wav");
    if (seconds > 0) {
      // The sample count is rounded from seconds × rate. For example, 5.0 × 44100 = 220500 samples
      // per channel.
      ASSERT_TRUE(WriteWav(f, rate, 2, std::llround(seconds * rate)));
    }
    music.push_back(f);
  }
  const std::string path = BuildWithMusic(dir, c.timeScale, c.frameDuration, c.frames, music,
                                          nullptr);
  const auto facts = ReadMovie(path, false);
  // NoVideo expects no sound track at all, not an empty one.
  ASSERT_EQ(facts.hasAudio, c.expectSamples > 0);
  if (c.expectSamples > 0) {
    EXPECT_EQ(facts.audioCodec, AV_CODEC_ID_PCM_S16LE);
    EXPECT_EQ(facts.sampleRate, 48000);
    EXPECT_EQ(facts.channels, 2);
  }
  EXPECT_EQ(facts.audioSamples, c.expectSamples);
}

INSTANTIATE_TEST_SUITE_P(
    Music, SoundFill,
    testing::Values(
        // 5.0 + 2.2 + 0 seconds fill the 7.2 s of 180 frames at 25 fps exactly.
        FillCase{"ThreeFilesPal", 25, 1, 180, {{44100, 5.0}, {44100, 4.0}, {44100, 3.0}}, 345600},
        // 180 frames at 30000/1001 are 6.006 s: 288,288 samples.
        FillCase{"ThreeFilesNtsc", 30000, 1001, 180, {{48000, 5.0}, {22050, 4.0}}, 288288},
        // One long file is cut at the video's end.
        FillCase{"LongFileCut", 25, 1, 180, {{44100, 10.0}}, 345600},
        // Shorter music leaves the end silent: nothing is repeated.
        FillCase{"ShortFile", 25, 1, 180, {{32000, 3.0}}, 144000},
        // A missing file is passed over.
        FillCase{"MissingFileSkipped", 25, 1, 50, {{44100, 0}, {44100, 1.0}}, 48000},
        // No video: every length is 0 and the movie gets no sound track.
        FillCase{"NoVideo", 25, 1, 0, {{44100, 2.0}}, 0}),
    [](const testing::TestParamInfo<FillCase>& i) { return std::string(i.param.name); });

TEST(SoundTrack, LengthsAsTheBuilderSeesThem) {
  ScratchDir dir;
  std::vector<std::string> music;
  for (double s : {5.0, 4.0, 3.0}) {
    music.push_back(dir / ("m" + std::to_string(music.size()) + ".wav"));
    ASSERT_TRUE(WriteWav(music.back(), 44100, 2, std::llround(s * 44100)));
  }
  std::vector<double> lengths;
  BuildWithMusic(dir, 25, 1, 180, music, &lengths);
  ASSERT_EQ(lengths.size(), 3u);
  // These are the lengths traced at the len rule above: the first file whole, the second cut to
  // 2.2, the third to nothing.
  EXPECT_DOUBLE_EQ(lengths[0], 5.0);
  EXPECT_NEAR(lengths[1], 2.2, 1e-9);
  EXPECT_NEAR(lengths[2], 0.0, 1e-9);
}

// Mono at another rate is resampled to 48 kHz and goes unchanged to both channels; a stereo
// file keeps its channels apart.
TEST(SoundTrack, MonoToBothChannelsStereoKept) {
  ScratchDir dir;
  const std::string mono = dir / "mono.wav", stereo = dir / "stereo.wav";
  ASSERT_TRUE(WriteWav(mono, 22050, 1, 22050));
  ASSERT_TRUE(WriteWav(stereo, 48000, 2, 48000));
  const std::string path = BuildWithMusic(dir, 25, 1, 100, {mono, stereo}, nullptr);
  const auto facts = ReadMovie(path, false);
  // 100 frames at 25 fps last 4 s, but the two files add only 1 s each. The track therefore holds
  // 2 s, or 96000 samples.
  ASSERT_EQ(facts.audioSamples, 96000);
  ASSERT_EQ(facts.pcm.size(), 96000u * 2);
  int loud = 0;
  // The first second comes from the mono file. Each left sample must equal its right one, and a
  // count of samples above 4000 shows the tone was not weakened.
  for (std::size_t i = 0; i < 48000; ++i) {
    ASSERT_EQ(facts.pcm[2 * i], facts.pcm[2 * i + 1]) << "sample " << i;
    loud += std::abs(facts.pcm[2 * i]) > 4000;
  }
  EXPECT_GT(loud, 10000) << "the tone is there, at its level";
  // The check expects the stereo file's right channel to be the negation of its left. More than
  // 40000 of its 48000 frames keeping that relation shows the two channels were not mixed.
  int opposite = 0;
  for (std::size_t i = 48000; i < 96000; ++i)
    opposite += facts.pcm[2 * i] == -facts.pcm[2 * i + 1] && facts.pcm[2 * i] != 0;
  EXPECT_GT(opposite, 40000);
}

TEST(SoundTrack, PositionLengthAndRefusals) {
  ScratchDir dir;
  const std::string wav = dir / "a.wav";
  ASSERT_TRUE(WriteWav(wav, 48000, 2, 48000 * 3));
  fw::EditableMovie music = fw::OpenEditableMovie(wav);
  ASSERT_TRUE(music);
  EXPECT_DOUBLE_EQ(music.Duration(), 3.0);
  EXPECT_FALSE(music.VideoTrack(1));
  EXPECT_FALSE(music.SoundTrack(2));
  const fw::QTSoundTrack src = music.SoundTrack(1);
  EXPECT_EQ(src.TimeScale(), 48000);
  EXPECT_EQ(src.TimeDuration(), 48000 * 3);

  fw::EditableMovie m = fw::CreateMovie(dir / "m.mov");
  fw::QTVideoTrack vt = m.NewVideoTrack(16, 16, 25.0);
  for (int i = 0; i < 250; ++i) ASSERT_TRUE(vt.AppendPicture(Solid(16, 16, 0)));
  fw::QTSoundTrack st = m.NewSoundTrack();
  // The second request yields a null track.
  EXPECT_FALSE(m.NewSoundTrack()) << "one sound track per movie";
  // A length of zero or less adds nothing and still succeeds.
  EXPECT_TRUE(st.AppendSoundTrackSegment(src, 0.0, 0.0, true, false)) << "nothing to add";
  EXPECT_TRUE(st.AppendSoundTrackSegment(src, 0.0, -0.5, true, false)) << "nothing to add";
  EXPECT_EQ(st.TimeDuration(), 0);
  // Starting at 2.5 s of a 3 s file leaves only 0.5 s, which is 24000 units at the track's 48000
  // time scale.
  EXPECT_TRUE(st.AppendSoundTrackSegment(src, 2.5, 2.0, true, false)) << "from 2.5 s: 0.5 s left";
  EXPECT_EQ(st.TimeDuration(), 24000);
  EXPECT_TRUE(st.AppendSoundTrackSegment(src, 0.0, 1.25, true, false));
  // 1.25 s adds 60000 units, giving 84000, or 1.75 s.
  EXPECT_EQ(st.TimeDuration(), 24000 + 60000);
  EXPECT_DOUBLE_EQ(st.Duration(), 1.75);
  EXPECT_FALSE(st.AppendSoundTrackSegment(fw::QTSoundTrack(), 0.0, 1.0, true, false));
  // A movie's own track is refused as a source, even one appended to itself.
  EXPECT_FALSE(st.AppendSoundTrackSegment(st, 0.0, 1.0, true, false)) << "not a file's track";
  ASSERT_TRUE(m.Close());
  // Once the movie is closed, further appends fail.
  EXPECT_FALSE(st.AppendSoundTrackSegment(src, 0.0, 1.0, true, false)) << "closed";
  // The video lasts 10 s (250 frames at 25 fps), so the 1.75 s of sound is written uncut.
  EXPECT_EQ(ReadMovie(dir / "m.mov", false).audioSamples, 84000);
}

TEST(SoundTrack, FilesWithoutSound) {
  ScratchDir dir;
  EXPECT_FALSE(fw::OpenEditableMovie(dir / "missing.mp3"));
  const std::string text = dir / "notes.txt";
  { std::ofstream(text) << "not music at all"; }
  const fw::EditableMovie t = fw::OpenEditableMovie(text);
  EXPECT_FALSE(t && t.SoundTrack(1));
  // A picture opens as a one-frame movie but has no sound track.
  const std::string png = dir / "p.png";
  ASSERT_TRUE(Solid(8, 8, 0xFF0000).Save(png));
  const fw::EditableMovie pic = fw::OpenEditableMovie(png);
  EXPECT_FALSE(pic && pic.SoundTrack(1));
}

// Duration is the decoded length, cached until the file changes.
TEST(SoundTrack, DurationFollowsTheFile) {
  ScratchDir dir;
  const std::string wav = dir / "a.wav";
  ASSERT_TRUE(WriteWav(wav, 44100, 1, 44100 * 2));
  EXPECT_DOUBLE_EQ(fw::OpenEditableMovie(wav).Duration(), 2.0);
  ASSERT_TRUE(WriteWav(wav, 44100, 1, 44100));
  // The access time is set to now and the modification time to a fixed old value. This ensures the
  // file's time differs from the one the cached duration was taken at, even if both writes fall
  // within the same second.
  timespec times[2] = {{0, UTIME_NOW}, {12345, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, wav.c_str(), times, 0), 0);
  EXPECT_DOUBLE_EQ(fw::OpenEditableMovie(wav).Duration(), 1.0);
}

// An MP3 (made by the ffmpeg program) measures what its decoder gives: the encoder's delay and
// padding are not counted, and the measure matches the samples a full segment adds. Its
// cover picture is no video track.
TEST(SoundTrack, Mp3WithCoverMeasuresDecodedSamples) {
  ScratchDir dir;
  const std::string wav = dir / "a.wav", cover = dir / "c.png", mp3 = dir / "a.mp3";
  ASSERT_TRUE(WriteWav(wav, 44100, 2, 44100 * 2));
  ASSERT_TRUE(Solid(16, 16, 0x00FF00).Save(cover));
  std::vector<std::string> args = {"ffmpeg", "-v", "error", "-y", "-i", wav, "-i", cover,
                                   "-map", "0:a", "-map", "1:v", "-c:a", "libmp3lame", "-b:a",
                                   "128k", "-c:v", "png", "-disposition:v", "attached_pic", mp3};
  std::vector<char*> argv;
  // data() gives the non-const char pointers that posix_spawnp takes; args must outlive the spawn.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawnp(&pid, "ffmpeg", nullptr, nullptr, argv.data(), environ), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // If ffmpeg cannot be started or exits with an error, this test fails; it is not skipped.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  fw::EditableMovie music = fw::OpenEditableMovie(mp3);
  ASSERT_TRUE(music);
  EXPECT_FALSE(music.VideoTrack(1)) << "the cover is not a track";
  ASSERT_TRUE(music.SoundTrack(1));
  const double d = music.Duration();
  // The tolerance allows for the MP3 frame granularity left after the encoder's delay and padding
  // are removed.
  EXPECT_NEAR(d, 2.0, 0.03);

  fw::EditableMovie m = fw::CreateMovie(dir / "m.mov");
  fw::QTVideoTrack vt = m.NewVideoTrack(16, 16, 25.0);
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(vt.AppendPicture(Solid(16, 16, 0)));
  fw::QTSoundTrack st = m.NewSoundTrack();
  ASSERT_TRUE(st.AppendSoundTrackSegment(music.SoundTrack(1), 0.0, d, true, false));
  // A full segment must add what Duration measured, within 2 units. For example, d = 2.0 gives
  // about 96000.
  EXPECT_NEAR(st.TimeDuration(), std::llround(d * 48000), 2);
}

TEST(SoundTrack, ProgressIsReported) {
  ScratchDir dir;
  const std::string wav = dir / "a.wav";
  ASSERT_TRUE(WriteWav(wav, 48000, 2, 48000 * 4));
  std::vector<double> seen;
  // The hook captures seen by reference, so it must be cleared before seen goes out of scope.
  fw::SetMovieProgressHook([&](double f) { seen.push_back(f); });
  {
    fw::EditableMovie m = fw::CreateMovie(dir / "m.mov");
    fw::QTVideoTrack vt = m.NewVideoTrack(16, 16, 25.0);
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(vt.AppendPicture(Solid(16, 16, 0)));
    fw::QTSoundTrack st = m.NewSoundTrack();
    const auto src = fw::OpenEditableMovie(wav).SoundTrack(1);
    ASSERT_TRUE(st.AppendSoundTrackSegment(src, 0.0, 1.0, true, false));
    // The first append passed false for progress, so nothing was recorded.
    EXPECT_TRUE(seen.empty()) << "no progress unless asked";
    ASSERT_TRUE(st.AppendSoundTrackSegment(src, 0.0, 3.0, true, true));
  }
  // Cleared after the block closes the movie, so that any report made while closing is still
  // captured.
  fw::SetMovieProgressHook(nullptr);
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen.front(), 0.0);
  EXPECT_EQ(seen.back(), 1.0);
  // Completion is reported exactly once, even though the movie was built through two appends and a
  // close.
  EXPECT_EQ(std::count(seen.begin(), seen.end(), 1.0), 1);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
}

}  // namespace
