// Export: flattening the built movie into a QuickTime file of each compression type.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "framework/core/FolderItem.h"
#include "framework/movie/Movie.h"
#include "movie_testing.h"

namespace {

using movietest::Near;
using movietest::ReadMovie;
using movietest::ScratchDir;
using movietest::Solid;

// A small built movie: `frames` frames alternating two colours every 5, and a second of sound.
std::string BuildSource(const ScratchDir& dir, int w, int h, int frames, bool sound = true) {
  const std::string path = dir / "Movietemp";
  fw::EditableMovie m = fw::CreateMovie(path);
  fw::QTVideoTrack vt = m.NewVideoTrack(w, h, 30000, 1001);
  const fw::Picture a = Solid(w, h, 0xD03020), b = Solid(w, h, 0x2050D0);
  for (int i = 0; i < frames; ++i) EXPECT_TRUE(vt.AppendPicture((i / 5) % 2 ? b : a));
  if (sound) {
    const std::string wav = dir / "music.wav";
    EXPECT_TRUE(movietest::WriteWav(wav, 44100, 2, 44100));
    fw::QTSoundTrack st = m.NewSoundTrack();
    EXPECT_TRUE(st.AppendSoundTrackSegment(fw::OpenEditableMovie(wav).SoundTrack(1), 0, 1.0,
                                           true, false));
  }
  EXPECT_TRUE(m.Close()) << m.LastError();
  return path;
}

struct TypeCase {
  const char* type;
  AVCodecID codec;
  const char* tag;
  int paddedW, paddedH;  // for a 65 x 49 movie
};

class FlattenType : public testing::TestWithParam<TypeCase> {};

TEST_P(FlattenType, PlaysBackWithEveryFrame) {
  const TypeCase& c = GetParam();
  ScratchDir dir;
  const std::string src = BuildSource(dir, 65, 49, 40);
  fw::EditableMovie m = fw::OpenEditableMovie(src);
  ASSERT_TRUE(m);
  fw::QTVideoTrack vt = m.VideoTrack(1);
  ASSERT_TRUE(vt);
  EXPECT_EQ(vt.FrameCount(), 40);
  vt.SetCompressionQuality(100.0);
  vt.SetCompressionType(c.type);
  const std::string dest = dir / "mon film.mov";
  ASSERT_TRUE(m.Flatten(dest, false, false, true)) << m.LastError();
  const auto facts = ReadMovie(dest);
  ASSERT_TRUE(facts.hasVideo);
  EXPECT_EQ(facts.videoCodec, c.codec);
  EXPECT_EQ(facts.videoTag, c.tag);
  EXPECT_EQ(facts.width, c.paddedW);
  EXPECT_EQ(facts.height, c.paddedH);
  EXPECT_EQ(facts.videoPackets, 40);
  EXPECT_EQ(facts.decodedFrames, 40);
  EXPECT_EQ(facts.videoTimeBase.den, 30000) << "NTSC keeps its 1/30000 time base";
  EXPECT_NEAR(facts.VideoSeconds(), 40 * 1001 / 30000.0, 1e-9);
  ASSERT_EQ(facts.centres.size(), 40u);
  // Cinepak is a coarse vector quantiser; the others keep colours close.
  const int tol = std::string(c.type) == "cvid" ? 40 : 16;
  EXPECT_TRUE(Near(facts.centres[0], 0xD03020, tol)) << std::hex << facts.centres[0];
  EXPECT_TRUE(Near(facts.centres[7], 0x2050D0, tol)) << std::hex << facts.centres[7];
  EXPECT_TRUE(Near(facts.centres[39], 0x2050D0, tol)) << std::hex << facts.centres[39];
  // The sound is copied untouched.
  EXPECT_TRUE(facts.hasAudio);
  EXPECT_EQ(facts.audioCodec, AV_CODEC_ID_PCM_S16LE);
  EXPECT_EQ(facts.audioSamples, 48000);
  EXPECT_EQ(dir.Entries().size(), 3u) << "source, music and the movie: no leftovers";
}

INSTANTIATE_TEST_SUITE_P(
    Types, FlattenType,
    testing::Values(TypeCase{"avc1", AV_CODEC_ID_H264, "avc1", 66, 50},
                    TypeCase{"mp4v", AV_CODEC_ID_MPEG4, "mp4v", 66, 50},
                    TypeCase{"cvid", AV_CODEC_ID_CINEPAK, "cvid", 68, 52},
                    TypeCase{"mjpa", AV_CODEC_ID_MJPEG, "mjpa", 65, 49},
                    // No encoder for Motion JPEG B: written as Motion JPEG A.
                    TypeCase{"mjpb", AV_CODEC_ID_MJPEG, "mjpa", 65, 49},
                    // No type set: the frames are copied as they are.
                    TypeCase{"", AV_CODEC_ID_MJPEG, "jpeg", 65, 49}),
    [](const testing::TestParamInfo<TypeCase>& i) {
      return std::string(*i.param.type ? i.param.type : "copy");
    });

// Mean difference of two pictures of one size, over every channel of every pixel.
double MeanDifference(const fw::Picture& a, const fw::Picture& b) {
  double sum = 0;
  for (int y = 0; y < a.Height(); ++y) {
    const std::uint32_t* ra = a.ScanLine(y);
    const std::uint32_t* rb = b.ScanLine(y);
    for (int x = 0; x < a.Width(); ++x)
      for (int shift : {16, 8, 0})
        sum += std::abs(static_cast<int>((ra[x] >> shift) & 0xFF) - static_cast<int>((rb[x] >> shift) & 0xFF));
  }
  return sum / (3.0 * a.Width() * a.Height());
}

// A picture held for many frames (a slide) is refined by Cinepak for a few frames; then the
// packet of its last refinement stands for every further frame, which decodes to the same
// picture, no worse than the first.
TEST(MovieFlatten, AHeldPictureIsRefinedThenItsLastRefinementRepeats) {
  ScratchDir dir;
  const std::string src = dir / "Movietemp";
  constexpr int kHeld = 40;
  {
    // Slide A, 4 frames that all differ, slide B.
    fw::EditableMovie m = fw::CreateMovie(src);
    fw::QTVideoTrack vt = m.NewVideoTrack(64, 48, 25.0);
    const fw::Picture a = movietest::Detailed(64, 48, 1), b = movietest::Detailed(64, 48, 2);
    for (int i = 0; i < kHeld; ++i) ASSERT_TRUE(vt.AppendPicture(a));
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(vt.AppendPicture(movietest::Detailed(64, 48, 10 + i)));
    for (int i = 0; i < kHeld; ++i) ASSERT_TRUE(vt.AppendPicture(b));
    ASSERT_TRUE(m.Close()) << m.LastError();
  }
  fw::EditableMovie m = fw::OpenEditableMovie(src);
  m.VideoTrack(1).SetCompressionType("cvid");
  const std::string dest = dir / "cinepak.mov";
  ASSERT_TRUE(m.Flatten(dest, false, false, false)) << m.LastError();
  const auto facts = ReadMovie(dest, true, true);
  const std::vector<fw::Picture> source = movietest::ReadFrames(src), written = movietest::ReadFrames(dest);
  ASSERT_EQ(facts.videoPackets, 2 * kHeld + 4);
  ASSERT_EQ(written.size(), source.size());
  const std::int64_t step = facts.packetPts[1] - facts.packetPts[0];
  for (std::size_t k = 1; k < facts.packetPts.size(); ++k)
    EXPECT_EQ(facts.packetPts[k] - facts.packetPts[k - 1], step) << "every frame keeps its time";

  for (int held : {0, kHeld + 4}) {
    // From where the refinements end, one packet, not a key frame, stands for the rest.
    int from = held + kHeld - 1;
    while (from > held && facts.packetData[from - 1] == facts.packetData[held + kHeld - 1]) --from;
    EXPECT_LE(from - held, 9) << "refined for at most 8 frames after the first";
    EXPECT_GE(from - held, 1);
    for (int k = from; k < held + kHeld; ++k) EXPECT_EQ(facts.framePlanes[k], facts.framePlanes[from]) << k;
    EXPECT_LE(MeanDifference(written[from], source[from]), MeanDifference(written[held], source[held]));
  }
  for (int k = kHeld; k < kHeld + 4; ++k) EXPECT_NE(facts.framePlanes[k], facts.framePlanes[k - 1]) << k;
}

// Higher quality never makes a smaller file.
TEST(MovieFlatten, QualityIsMonotonic) {
  ScratchDir dir;
  const std::string src = dir / "Movietemp";
  {
    fw::EditableMovie m = fw::CreateMovie(src);
    fw::QTVideoTrack vt = m.NewVideoTrack(96, 64, 25.0);
    fw::Picture p(96, 64);
    for (int i = 0; i < 12; ++i) {
      for (int y = 0; y < 64; ++y) {
        std::uint32_t* row = p.ScanLine(y);
        for (int x = 0; x < 96; ++x)
          row[x] = 0xFF000000u | (((x * 7 + i * 3) & 0xFF) << 16) | (((y * 5 + x * x) & 0xFF) << 8) |
                   ((x * y + i) & 0xFF);
      }
      ASSERT_TRUE(vt.AppendPicture(p));
    }
  }
  for (const char* type : {"avc1", "mp4v", "mjpa"}) {
    std::int64_t last = 0;
    for (double q : {1.0, 30.0, 60.0, 100.0}) {
      fw::EditableMovie m = fw::OpenEditableMovie(src);
      m.VideoTrack(1).SetCompressionType(type);
      m.VideoTrack(1).SetCompressionQuality(q);
      const std::string dest = dir / "q.mov";
      ASSERT_TRUE(m.Flatten(dest, false, false, false)) << m.LastError();
      const std::int64_t size = movietest::FileSize(dest);
      EXPECT_GT(size, last) << type << " at quality " << q;
      last = size;
    }
  }
}

TEST(MovieFlatten, ProgressFastStartAndSettings) {
  ScratchDir dir;
  const std::string src = BuildSource(dir, 32, 24, 30);
  fw::EditableMovie m = fw::OpenEditableMovie(src);
  fw::QTVideoTrack vt = m.VideoTrack(1);
  EXPECT_EQ(vt.CompressionType(), "");
  EXPECT_EQ(vt.CompressionQuality(), 100.0);
  vt.SetCompressionQuality(250);
  EXPECT_EQ(vt.CompressionQuality(), 100.0);
  vt.SetCompressionQuality(-3);
  EXPECT_EQ(vt.CompressionQuality(), 1.0);
  vt.SetCompressionType("mjpa");
  EXPECT_EQ(m.VideoTrack(1).CompressionType(), "mjpa") << "tracks are shared handles";

  std::vector<double> seen;
  fw::SetMovieProgressHook([&](double f) { seen.push_back(f); });
  const std::string dest = dir / "fast.mov";
  const bool ok = m.Flatten(dest, false, true, true);
  fw::SetMovieProgressHook(nullptr);
  ASSERT_TRUE(ok) << m.LastError();
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen.front(), 0.0);
  EXPECT_EQ(seen.back(), 1.0);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  // Fast start: the index comes before the frames.
  std::ifstream f(dest, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_LT(bytes.find("moov"), bytes.find("mdat"));
}

TEST(MovieFlatten, CompressionDialogHook) {
  ScratchDir dir;
  const std::string src = BuildSource(dir, 16, 16, 2, false);
  fw::EditableMovie m = fw::OpenEditableMovie(src);
  fw::QTVideoTrack vt = m.VideoTrack(1);
  vt.SetCompressionType("avc1");
  vt.SetCompressionQuality(70);
  EXPECT_FALSE(vt.SelectCompressionSettings()) << "no dialog installed: cancelled";
  EXPECT_EQ(vt.CompressionType(), "avc1");

  fw::CompressionSettings shown;
  fw::SetCompressionDialogHook([&](fw::CompressionSettings& s) {
    shown = s;
    return false;
  });
  EXPECT_FALSE(vt.SelectCompressionSettings());
  EXPECT_EQ(shown.type, "avc1");
  EXPECT_EQ(shown.quality, 70);
  EXPECT_EQ(vt.CompressionQuality(), 70);

  fw::SetCompressionDialogHook([](fw::CompressionSettings& s) {
    s.type = "cvid";
    s.quality = 20;
    return true;
  });
  EXPECT_TRUE(vt.SelectCompressionSettings());
  fw::SetCompressionDialogHook(nullptr);
  EXPECT_EQ(vt.CompressionType(), "cvid");
  EXPECT_EQ(vt.CompressionQuality(), 20);
  EXPECT_EQ(fw::CompressionTypes(),
            (std::vector<std::string>{"avc1", "mp4v", "cvid", "mjpa", "mjpb"}));
}

// A flatten that fails leaves the destination as it was and nothing beside it.
TEST(MovieFlatten, FailureLeavesNothing) {
  ScratchDir dir;
  const std::string src = BuildSource(dir, 16, 16, 3, false);
  const std::string dest = dir / "out.mov";
  { std::ofstream(dest) << "an earlier file"; }
  const auto before = dir.Entries().size();

  // A built movie cannot be flattened before it is closed.
  fw::EditableMovie building = fw::CreateMovie(dir / "b.mov");
  fw::QTVideoTrack bt = building.NewVideoTrack(16, 16, 25.0);
  ASSERT_TRUE(bt.AppendPicture(Solid(16, 16, 0)));
  EXPECT_FALSE(building.Flatten(dest, false, false, false));
  EXPECT_FALSE(building.LastError().empty());
  building = fw::EditableMovie();  // closed here: b.mov appears
  EXPECT_TRUE(movietest::Exists(dir / "b.mov"));
  ::unlink((dir / "b.mov").c_str());

  fw::EditableMovie m = fw::OpenEditableMovie(src);
  EXPECT_FALSE(m.Flatten(dir / "missing/out.mov", false, false, false));
  // The source vanishes between opening and flattening.
  std::filesystem::rename(src, dir / "elsewhere");
  EXPECT_FALSE(m.Flatten(dest, false, false, true));
  EXPECT_FALSE(m.LastError().empty());
  std::ifstream f(dest);
  std::string text;
  std::getline(f, text);
  EXPECT_EQ(text, "an earlier file");
  EXPECT_EQ(dir.Entries().size(), before);
}

// A write that fails on the system's side says which error it met, so that the program can
// name the likely cause (a full disk, a folder it may not write in); other failures say 0.
TEST(MovieFlatten, FailureGivesTheSystemsErrorNumber) {
  ScratchDir dir;
  const std::string src = BuildSource(dir, 32, 32, 50, false);
  fw::EditableMovie m = fw::OpenEditableMovie(src);
  ASSERT_TRUE(m);
  m.VideoTrack(1).SetCompressionType("mjpa");

  ASSERT_TRUE(m.Flatten(dir / "ok.mov", false, false, false)) << m.LastError();
  EXPECT_EQ(m.LastErrorCode(), 0);
  const std::int64_t size = movietest::FileSize(dir / "ok.mov");
  ASSERT_GT(size, 4096);

  EXPECT_FALSE(m.Flatten(dir / "missing/out.mov", false, false, false));
  EXPECT_EQ(m.LastErrorCode(), ENOENT) << m.LastError();

  std::filesystem::create_directories(dir / "folder.mov/inside");
  EXPECT_FALSE(m.Flatten(dir / "folder.mov", false, false, false));
  EXPECT_TRUE(m.LastErrorCode() == EISDIR || m.LastErrorCode() == ENOTEMPTY || m.LastErrorCode() == EEXIST)
      << m.LastError();

  // Files may not grow past half the movie: the write fails as on a full disk.
  { std::ofstream(dir / "out.mov") << "an earlier file"; }
  const auto before = dir.Entries();
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = static_cast<rlim_t>(size / 2);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool written = m.Flatten(dir / "out.mov", false, false, false);
  const int code = m.LastErrorCode();
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(written);
  EXPECT_EQ(code, EFBIG) << m.LastError();
  std::ifstream f(dir / "out.mov");
  std::string text;
  std::getline(f, text);
  EXPECT_EQ(text, "an earlier file");
  auto after = dir.Entries();
  auto sorted = before;
  std::sort(sorted.begin(), sorted.end());
  std::sort(after.begin(), after.end());
  EXPECT_EQ(after, sorted) << "no partial file left";

  // A source that cannot be read is no system failure of the write.
  std::filesystem::rename(src, dir / "elsewhere");
  EXPECT_FALSE(m.Flatten(dir / "out.mov", false, false, false));
  EXPECT_EQ(m.LastErrorCode(), 0) << m.LastError();
}

// A name as long as a folder allows is a name like any other: the movie is built and written
// under it (what is written meanwhile has short names of its own). One byte more cannot be, and
// the write says why.
TEST(MovieFlatten, NamesAsLongAsTheSystemAllows) {
  ScratchDir dir;
  const std::string longest = std::string(251, 'n') + ".mov";
  ASSERT_EQ(longest.size(), 255u);
  {
    fw::EditableMovie built = fw::CreateMovie(dir / longest);
    fw::QTVideoTrack vt = built.NewVideoTrack(16, 16, 25.0);
    ASSERT_TRUE(vt) << built.LastError();
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(vt.AppendPicture(Solid(16, 16, 0x20A040)));
    ASSERT_TRUE(built.Close()) << built.LastError();
  }
  EXPECT_EQ(ReadMovie(dir / longest).decodedFrames, 5);
  fw::EditableMovie m = fw::OpenEditableMovie(dir / longest);
  ASSERT_TRUE(m);
  const std::string other = std::string(251, 'o') + ".mov";
  ASSERT_TRUE(m.Flatten(dir / other, false, false, false)) << m.LastError();
  EXPECT_EQ(ReadMovie(dir / other).decodedFrames, 5);
  EXPECT_FALSE(fw::NameTooLong(fw::FolderItem(dir / other)));

  const std::string tooLong = std::string(252, 'x') + ".mov";
  EXPECT_TRUE(fw::NameTooLong(fw::FolderItem(dir / tooLong)));
  EXPECT_FALSE(m.Flatten(dir / tooLong, false, false, false));
  EXPECT_EQ(m.LastErrorCode(), ENAMETOOLONG) << m.LastError();
  auto entries = dir.Entries();
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::string>{longest, other})) << "nothing else is left";
  EXPECT_TRUE(fw::NameTooLong(fw::FolderItem("/" + std::string(5000, 'd') + "/f.mov")));
}

// What an outside encoder wrote counts as a movie only when its first picture decodes.
TEST(MovieProbe, AMovieIsAFileWhoseFirstPictureDecodes) {
  ScratchDir dir;
  const std::string built = BuildSource(dir, 32, 24, 10);
  fw::EditableMovie m = fw::OpenEditableMovie(built);
  ASSERT_TRUE(m);
  m.VideoTrack(1).SetCompressionType("avc1");
  ASSERT_TRUE(m.Flatten(dir / "h264.mov", false, false, false)) << m.LastError();
  ASSERT_TRUE(movietest::WriteWav(dir / "sound.wav", 44100, 2, 44100));
  { std::ofstream(dir / "empty.mpg"); }
  { std::ofstream(dir / "text.avi") << "ffmpeg wrote this instead of a movie\n"; }
  {
    // The head of a real movie, cut before its first picture is whole.
    std::ifstream in(dir / "h264.mov", std::ios::binary);
    std::string head(std::istreambuf_iterator<char>(in), {});
    std::ofstream(dir / "cut.mov", std::ios::binary) << head.substr(0, 40);
  }
  std::filesystem::create_directories(dir / "folder.mov");

  const struct {
    const char* name;
    bool movie;
  } cases[] = {
      {"Movietemp", true},   {"h264.mov", true},  {"sound.wav", false}, {"empty.mpg", false},
      {"text.avi", false},   {"cut.mov", false},  {"folder.mov", false}, {"missing.mov", false},
  };
  for (const auto& c : cases) EXPECT_EQ(fw::MovieHasVideoFrame(dir / c.name), c.movie) << c.name;
}

}  // namespace
