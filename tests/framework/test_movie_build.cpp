// Building movies: frame counts and timing as written, repeated pictures, failures.
#include <sys/stat.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "framework/movie/Movie.h"
#include "framework/movie/QuickTimeWriter.h"
#include "movie_testing.h"

// The test's own environment, handed to the spawned ffprobe so that it runs with the same
// variables.
extern char** environ;

namespace {

using movietest::Near;
using movietest::ReadMovie;
using movietest::ScratchDir;
using movietest::Solid;

// One frame-rate setup: the rate is given either as frames per second or as a time scale with a
// frame duration, and the expect fields are the track's time units after 180 appends, e.g. 25 fps
// gives scale 25 and duration 180, so 180 / 25 = 7.2 s.
struct RateCase {
  const char* name;
  double fps;          // used when timeScale is 0
  // frameDuration counts units of timeScale; it is also the duration each packet in the file must
  // have when fileBase is set, which is why the rate-given NTSC case still carries 1001.
  int timeScale, frameDuration;
  std::int64_t expectScale, expectDuration;
  double seconds;
  // When num is non-zero, the file's video time base must equal this and every packet must last
  // frameDuration.
  AVRational fileBase;  // 0/1: any
};

class MovieRate : public testing::TestWithParam<RateCase> {};

// 180 appends: the builder's worked example, 7.2 s at 25 fps and 6.006 s at 30000/1001.
TEST_P(MovieRate, FrameCountAndTimingReadBack) {
  const RateCase& c = GetParam();
  ScratchDir dir;
  const std::string path = dir / "Movietemp";
  fw::EditableMovie m = fw::CreateMovie(path);
  ASSERT_TRUE(m);
  // With a time scale the track takes the exact rational rate; otherwise it derives one from fps,
  // and 29.97002997... must come out as 30000 / 1001, the same as the case given by scale.
  fw::QTVideoTrack vt = c.timeScale ? m.NewVideoTrack(32, 24, c.timeScale, c.frameDuration)
                                    : m.NewVideoTrack(32, 24, c.fps);
  ASSERT_TRUE(vt);
  const fw::Picture a = Solid(32, 24, 0xC02020), b = Solid(32, 24, 0x2020C0);
  // The first 100 appends are red and the last 80 blue, so frames 99 and 100 straddle the change
  // checked below.
  for (int i = 0; i < 180; ++i) ASSERT_TRUE(vt.AppendPicture(i < 100 ? a : b));
  EXPECT_EQ(vt.TimeScale(), c.expectScale);
  EXPECT_EQ(vt.TimeDuration(), c.expectDuration);
  // Seconds derived from the track's own units, e.g. 180 frames x 1001 = 180180 units, / 30000 =
  // 6.006 s.
  EXPECT_NEAR(vt.TimeDuration() * (1.0 / vt.TimeScale()), c.seconds, 1e-12);
  EXPECT_FALSE(movietest::Exists(path)) << "the file appears only when complete";
  ASSERT_TRUE(m.Close()) << m.LastError();
  // After Close only the finished movie may remain in the folder.
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"Movietemp"}) << "side files removed";

  const auto facts = ReadMovie(path);
  ASSERT_TRUE(facts.hasVideo);
  EXPECT_FALSE(facts.hasAudio);
  EXPECT_EQ(facts.videoPackets, 180);
  EXPECT_EQ(facts.decodedFrames, 180);
  EXPECT_DOUBLE_EQ(facts.VideoSeconds(), c.seconds);
  if (c.fileBase.num) {
    EXPECT_EQ(facts.videoTimeBase.num, c.fileBase.num);
    EXPECT_EQ(facts.videoTimeBase.den, c.fileBase.den);
    // ASSERT stops at the first wrong packet rather than reporting up to 180 failures.
    for (auto d : facts.packetDurations) ASSERT_EQ(d, c.frameDuration);
  }
  ASSERT_EQ(facts.centres.size(), 180u);
  EXPECT_TRUE(Near(facts.centres[99], 0xC02020));
  EXPECT_TRUE(Near(facts.centres[100], 0x2020C0));

  // Opened again, the movie tells the same length.
  fw::EditableMovie again = fw::OpenEditableMovie(path);
  ASSERT_TRUE(again);
  EXPECT_EQ(again.VideoTrack(1).FrameCount(), 180);
  EXPECT_NEAR(again.Duration(), c.seconds, 1e-9);
  EXPECT_FALSE(again.SoundTrack(1));
}

// Each case's name field becomes its test name.
INSTANTIATE_TEST_SUITE_P(
    Rates, MovieRate,
    testing::Values(RateCase{"Pal", 25.0, 0, 1, 25, 180, 7.2, {0, 1}},
                    RateCase{"NtscByScale", 0, 30000, 1001, 30000, 180180, 6.006, {1, 30000}},
                    RateCase{"NtscByRate", 29.97002997002997, 0, 1001, 30000, 180180, 6.006,
                             {1, 30000}}),
    [](const testing::TestParamInfo<RateCase>& i) { return std::string(i.param.name); });

// The figures once more through the ffprobe program, as another reader sees them.
TEST(MovieBuild, FfprobeAgrees) {
  ScratchDir dir;
  const std::string path = dir / "probe.mov";
  {
    fw::EditableMovie m = fw::CreateMovie(path);
    fw::QTVideoTrack vt = m.NewVideoTrack(48, 32, 30000, 1001);
    const fw::Picture p = Solid(48, 32, 0x808080);
    for (int i = 0; i < 180; ++i) ASSERT_TRUE(vt.AppendPicture(p));
  }  // dropping the movie closes it
  // ffprobe's standard output goes to this file through the spawn file action that opens
  // descriptor 1.
  const std::string out = dir / "probe.txt";
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // -count_packets makes nb_read_packets available, and the default writer without wrappers prints
  // one key=value line per field, which the loop below parses.
  std::vector<std::string> args = {"ffprobe", "-v", "error", "-count_packets", "-select_streams",
                                   "v:0", "-show_entries",
                                   "stream=nb_read_packets,time_base,duration,codec_name",
                                   "-of", "default=noprint_wrappers=1", path};
  std::vector<char*> argv;
  // argv needs non-const char pointers into args, which must outlive the spawn; the list ends with
  // a null pointer.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // A non-zero return means the program could not be spawned, e.g. ffprobe missing from PATH.
  ASSERT_EQ(posix_spawnp(&pid, "ffprobe", &fa, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&fa);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // A non-zero exit status or death by a signal fails the test before the output is read.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::map<std::string, std::string> kv;
  std::ifstream f(out);
  // Lines without '=' are skipped; a key seen twice keeps its last value.
  for (std::string line; std::getline(f, line);) {
    const auto eq = line.find('=');
    if (eq != std::string::npos) kv[line.substr(0, eq)] = line.substr(eq + 1);
  }
  EXPECT_EQ(kv["codec_name"], "mjpeg");
  EXPECT_EQ(kv["nb_read_packets"], "180");
  EXPECT_EQ(kv["time_base"], "1/30000");
  // 180 frames x 1001 / 30000 = 6.006 seconds.
  EXPECT_EQ(kv["duration"], "6.006000");
}

// A picture appended again reuses its frame only while its pixels are untouched: every way of
// writing to a picture shows in the next frame.
TEST(MovieBuild, ChangedPictureIsCompressedAgain) {
  ScratchDir dir;
  const std::string path = dir / "m.mov";
  fw::EditableMovie m = fw::CreateMovie(path);
  fw::QTVideoTrack vt = m.NewVideoTrack(32, 24, 25.0);
  fw::Picture p = Solid(32, 24, 0xFF0000);
  std::vector<std::uint32_t> expect;
  // Appends p in its current state and records the colour its frame must show.
  auto append = [&](std::uint32_t colour) {
    ASSERT_TRUE(vt.AppendPicture(p));
    expect.push_back(colour);
  };
  append(0xFF0000);
  // The same untouched picture a second time, which may reuse the previous frame.
  append(0xFF0000);
  // Writing straight through scanlines must still mark the picture as changed.
  for (int y = 0; y < 24; ++y) std::fill_n(p.ScanLine(y), 32, 0xFF00FF00u);  // scanlines
  append(0x00FF00);
  p.Graphics().SetForeColor(0x0000FF);
  p.Graphics().FillRect(0, 0, 32, 24);  // drawing
  append(0x0000FF);
  append(0x0000FF);
  // A third way of writing, through the pixel surface, must also be noticed.
  fw::RGBSurface s = p.RGBSurface();
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 32; ++x) s.SetPixel(x, y, 0xFFFF00);  // pixel surface
  append(0xFFFF00);
  const fw::Picture other = Solid(32, 24, 0x00FFFF);
  ASSERT_TRUE(vt.AppendPicture(other));
  expect.push_back(0x00FFFF);
  // p has not changed since its earlier append, but another picture came between, so its frame
  // must still be yellow and not the cyan one.
  append(0xFFFF00);  // back to an earlier picture, not the last one
  ASSERT_TRUE(m.Close());
  const auto facts = ReadMovie(path);
  // Counts are checked first so the loop never indexes past the frames read back.
  ASSERT_EQ(facts.centres.size(), expect.size());
  for (std::size_t i = 0; i < expect.size(); ++i)
    EXPECT_TRUE(Near(facts.centres[i], expect[i])) << "frame " << i << std::hex << " got "
                                                   << facts.centres[i];
}

// A slide is one picture appended for its whole duration: each frame after the first costs
// the movie its index entry (a size and an offset), never the picture again.
TEST(MovieBuild, ARepeatedFrameCostsItsIndexEntryOnly) {
  ScratchDir dir;
  const fw::Picture pic = Solid(64, 48, 0x336699);
  // Builds a movie of `frames` copies of one picture and returns its file size, or -1 when an
  // append or Close fails.
  auto fileBytes = [&](const std::string& name, int frames) -> std::int64_t {
    fw::EditableMovie m = fw::CreateMovie(dir / name);
    fw::QTVideoTrack vt = m.NewVideoTrack(64, 48, 25.0);
    for (int i = 0; i < frames; ++i)
      if (!vt.AppendPicture(pic)) return -1;
    EXPECT_EQ(vt.FrameCount(), frames);
    if (!m.Close()) return -1;
    return static_cast<std::int64_t>(std::filesystem::file_size(dir / name));
  };
  const std::int64_t one = fileBytes("un.mov", 1), many = fileBytes("beaucoup.mov", 200001);
  ASSERT_GT(one, 0);
  ASSERT_GT(many, 0);
  // 200,000 extra frames at most 8 bytes each is a growth of at most 1,600,000 bytes.
  EXPECT_LE(many - one, 200000 * 8) << "a 32-bit size and a 32-bit offset a frame";
  const auto facts = ReadMovie(dir / "beaucoup.mov", false);
  EXPECT_EQ(facts.videoPackets, 200001);
}

// A long movie's index is larger than what opening a file may otherwise read (32 MB): a movie
// of 4,500,000 frames (50 hours, 36 MB of index) opens again, for its export.
TEST(MovieBuild, ALongMovieOpensAgain) {
  ScratchDir dir;
  const std::string path = dir / "long.mov";
  // 4,500,000 frames / 25 fps = 180,000 s, 50 hours; at 8 index bytes a frame, 36,000,000 bytes.
  constexpr int kFrames = 4500000;
  {
    fw::EditableMovie m = fw::CreateMovie(path);
    fw::QTVideoTrack vt = m.NewVideoTrack(32, 24, 25.0);
    const fw::Picture pic = Solid(32, 24, 0x808080);
    for (int i = 0; i < kFrames; ++i) ASSERT_TRUE(vt.AppendPicture(pic));
    ASSERT_TRUE(m.Close()) << m.LastError();
  }
  // 32 << 20 = 33,554,432 bytes; the file must pass this so that reopening reads an index larger
  // than that bound.
  ASSERT_GT(std::filesystem::file_size(path), std::uintmax_t{32} << 20);
  const fw::EditableMovie again = fw::OpenEditableMovie(path);
  ASSERT_TRUE(again);
  EXPECT_EQ(again.VideoTrack(1).FrameCount(), kFrames);
  EXPECT_DOUBLE_EQ(again.Duration(), kFrames / 25.0);
}

// The index counts in 32 bits: a movie it could not describe is refused as it is built, and
// no file is left.
TEST(MovieBuild, AMovieLongerThanItsIndexCanHoldIsRefused) {
  ScratchDir dir;
  // Lowers the frame limit to 1000 so the refusal is reached without billions of appends.
  fw::moviedetail::SetMostVideoFramesForTesting(1000);
  fw::EditableMovie m = fw::CreateMovie(dir / "long.mov");
  fw::QTVideoTrack vt = m.NewVideoTrack(32, 24, 25.0);
  const fw::Picture pic = Solid(32, 24, 0x808080);
  int appended = 0;
  while (appended < 1100 && vt.AppendPicture(pic)) ++appended;
  // Restored right after the loop, before any check, so later tests see the default limit; the
  // last check confirms 0 brings back kMostIndexedFrames.
  fw::moviedetail::SetMostVideoFramesForTesting(0);
  // Exactly 1000 frames go in; the 1001st is refused.
  EXPECT_EQ(appended, 1000);
  EXPECT_FALSE(m.Close());
  EXPECT_NE(m.LastError().find("index"), std::string::npos) << m.LastError();
  EXPECT_FALSE(std::filesystem::exists(dir / "long.mov"));
  EXPECT_EQ(fw::moviedetail::MostVideoFrames(), fw::moviedetail::kMostIndexedFrames);
}

TEST(MovieBuild, SizesAndOddInputs) {
  ScratchDir dir;
  const std::string path = dir / "odd.mov";
  fw::EditableMovie m = fw::CreateMovie(path);
  EXPECT_FALSE(m.NewVideoTrack(0, 0, 25.0)) << "an empty size field gives no track";
  fw::QTVideoTrack vt = m.NewVideoTrack(65, 49, 25.0);
  ASSERT_TRUE(vt);
  // A movie takes one video track; a second request fails even with valid sizes.
  EXPECT_FALSE(m.NewVideoTrack(65, 49, 25.0)) << "one video track per movie";
  EXPECT_FALSE(vt.AppendPicture(fw::Picture())) << "no picture, no frame";
  ASSERT_TRUE(vt.AppendPicture(Solid(65, 49, 0x406080)));
  // A 130 x 20 picture is scaled into the 65 x 49 track rather than refused.
  ASSERT_TRUE(vt.AppendPicture(Solid(130, 20, 0x804020))) << "other sizes are scaled";
  // The refused empty picture adds no frame, so two remain.
  EXPECT_EQ(vt.FrameCount(), 2);
  ASSERT_TRUE(m.Close());
  EXPECT_FALSE(m.Close()) << "closed once";
  EXPECT_FALSE(vt.AppendPicture(Solid(65, 49, 0))) << "nothing after the movie is closed";
  const auto facts = ReadMovie(path);
  EXPECT_EQ(facts.width, 65);
  EXPECT_EQ(facts.height, 49);
  ASSERT_EQ(facts.centres.size(), 2u);
  EXPECT_TRUE(Near(facts.centres[0], 0x406080));
  EXPECT_TRUE(Near(facts.centres[1], 0x804020));
}

TEST(MovieBuild, FinishedMovieHasTheUsersFilePermissions) {
  ScratchDir dir;
  const std::string path = dir / "film.mov";
  // With umask 022 the expected mode is 0666 & ~022 = 0644; the old mask is restored once the
  // movie is closed.
  const mode_t old = ::umask(022);
  fw::EditableMovie m = fw::CreateMovie(path);
  fw::QTVideoTrack vt = m.NewVideoTrack(32, 24, 25.0);
  ASSERT_TRUE(vt.AppendPicture(Solid(32, 24, 0x808080)));
  ASSERT_TRUE(m.Close()) << m.LastError();
  ::umask(old);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST(MovieBuild, CreateReplacesAnOldMovieAtOnce) {
  ScratchDir dir;
  const std::string path = dir / "Movietemp";
  { std::ofstream(path) << "an older build"; }
  fw::EditableMovie m = fw::CreateMovie(path);
  ASSERT_TRUE(m);
  // CreateMovie removes the old file at once, so a later failed build cannot leave it looking like
  // a result.
  EXPECT_FALSE(movietest::Exists(path)) << "an old movie must not pass for this build";
  EXPECT_FALSE(fw::CreateMovie(dir / "no-such-folder/Movietemp"));
  // A path naming an existing folder is refused.
  EXPECT_FALSE(fw::CreateMovie(dir.path())) << "a folder is not a movie";
}

TEST(MovieBuild, SideFilesGoWhereAsked) {
  ScratchDir dir, side;
  const std::string path = dir / "m.mov";
  // The second argument names the folder for the temporary side files.
  fw::EditableMovie m = fw::CreateMovie(path, side.path());
  fw::QTVideoTrack vt = m.NewVideoTrack(16, 16, 25.0);
  fw::QTSoundTrack st = m.NewSoundTrack();
  ASSERT_TRUE(vt.AppendPicture(Solid(16, 16, 0x123456)));
  // While building, the two side files sit in the side folder and nothing is in the movie's
  // folder.
  EXPECT_EQ(side.Entries().size(), 2u);
  EXPECT_TRUE(dir.Entries().empty());
  ASSERT_TRUE(m.Close());
  EXPECT_TRUE(side.Entries().empty());
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"m.mov"});
}

// A write that fails (the file size limit stands in for a full disk) leaves nothing behind.
TEST(MovieBuild, FailedWriteLeavesNoFile) {
  ScratchDir dir;
  const std::string path = dir / "big.mov";
  // SIGXFSZ is ignored so that passing the size limit makes a write fail instead of ending the
  // process.
  struct sigaction ignore {}, old {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &old);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  bool appended = true, closed = true;
  std::string error;
  {
    fw::EditableMovie m = fw::CreateMovie(path);
    fw::QTVideoTrack vt = m.NewVideoTrack(320, 240, 25.0);
    fw::Picture p(320, 240);
    for (int y = 0; y < 240; ++y) {
      std::uint32_t* row = p.ScanLine(y);
      // A pattern that changes from pixel to pixel, so each frame compresses to many bytes and the
      // 64 KB limit is soon reached.
      for (int x = 0; x < 320; ++x) row[x] = 0xFF000000u | static_cast<std::uint32_t>(x * y * 2654435761u >> 8);
    }
    rlimit small = saved;
    small.rlim_cur = 64 * 1024;
    // The limit is set only after the movie and track exist, so the failure falls on frame
    // writing.
    setrlimit(RLIMIT_FSIZE, &small);
    // Appending stops at the first failure; Close is still called to gather the error.
    for (int i = 0; i < 40 && appended; ++i) {
      p.ScanLine(0)[0] ^= 0xFFFFFF;  // a new frame each time
      appended = vt.AppendPicture(p);
    }
    closed = m.Close();
    error = m.LastError();
    // Restored inside the block, before the movie is destroyed, so its cleanup is not limited too.
    setrlimit(RLIMIT_FSIZE, &saved);
  }
  sigaction(SIGXFSZ, &old, nullptr);
  // Either an append or Close must fail under the limit.
  EXPECT_FALSE(appended && closed) << "the write limit must make the movie fail";
  EXPECT_FALSE(error.empty());
  EXPECT_NE(error.find("write"), std::string::npos) << error;
  EXPECT_TRUE(dir.Entries().empty()) << "no partial movie and no side file";
}

}  // namespace

namespace {

// No ticked photo: the movie is written with an empty video track, and reads as no frames.
TEST(MovieBuild, EmptyTracks) {
  ScratchDir dir;
  const std::string path = dir / "empty.mov";
  {
    fw::EditableMovie m = fw::CreateMovie(path);
    fw::QTVideoTrack vt = m.NewVideoTrack(32, 24, 25.0);
    fw::QTSoundTrack st = m.NewSoundTrack();
    ASSERT_TRUE(vt && st);
    // Both tracks report zero duration before any append.
    EXPECT_EQ(vt.TimeDuration(), 0);
    EXPECT_EQ(st.Duration(), 0);
    // Closing succeeds with an empty video track.
    EXPECT_TRUE(m.Close()) << m.LastError();
  }
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"empty.mov"});
  fw::EditableMovie again = fw::OpenEditableMovie(path);
  ASSERT_TRUE(again);
  EXPECT_EQ(again.VideoTrack(1).FrameCount(), 0);
  // The sound track got no samples, so the reopened movie has none.
  EXPECT_FALSE(again.SoundTrack(1)) << "a sound track that got no samples is left out";
  EXPECT_EQ(again.Duration(), 0);

  // A movie without any track is no movie.
  fw::EditableMovie none = fw::CreateMovie(dir / "none.mov");
  // Closing a movie that has no track fails and leaves no file beside the earlier one.
  EXPECT_FALSE(none.Close());
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"empty.mov"});
}

}  // namespace
