// The movie builder: frames of each ticked photo, transitions between them, music under them,
// read back from the written temporary movie.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <vector>

#include "framework/core/PictureReadAhead.h"
#include "framework/core/StandardFolders.h"
#include "framework/movie/Movie.h"
#include "framework/ui/Application.h"
#include "framework/ui/Canvas.h"
#include "movie/MovieBuilder.h"
#include "MovieFixtures.h"

namespace {

using movietest::Near;
using movietest::ReadMovie;
using mvt::ColourSlide;
using mvt::kBlack;
using mvt::kBlue;
using mvt::kGreen;
using mvt::kH;
using mvt::kRed;
using mvt::kW;
using mvt::PhotoFile;

class MovieBuilderTest : public mvt::MovieTest {
 protected:
  movietest::MovieFacts Build(double fps = 25.0, bool decode = true) {
    EXPECT_TRUE(Module1::Make_Quicktime(kW, kH, fps));
    ExpectWindowRestored();
    return ReadMovie(TemporaryMoviePath(), decode);
  }
  // A ticked red (100, cross-fade 30), an unticked green, a ticked blue (50, cross-fade 30).
  void WorkedExample() {
    AddPhoto(ColourSlide(kRed, 100, 0, 30));
    AddPhoto(ColourSlide(kGreen, 60, 0, 30), false);
    AddPhoto(ColourSlide(kBlue, 50, 0, 30));
  }
};

TEST_F(MovieBuilderTest, WorkedExampleAtPal) {
  WorkedExample();
  const auto m = Build(25.0);
  ASSERT_TRUE(m.opened);
  EXPECT_EQ(m.width, kW);
  EXPECT_EQ(m.height, kH);
  ASSERT_EQ(m.videoPackets, 180);
  EXPECT_DOUBLE_EQ(m.VideoSeconds(), 7.2);
  ASSERT_EQ(m.centres.size(), 180u);
  for (int i = 0; i < 100; ++i) EXPECT_TRUE(Near(m.centres[i], kRed)) << "frame " << i;
  for (int i = 130; i < 180; ++i) EXPECT_TRUE(Near(m.centres[i], kBlue)) << "frame " << i;
  // The cross-fade leaves red and reaches blue step by step, equal to neither end.
  for (int i = 100; i < 130; ++i) {
    EXPECT_FALSE(Near(m.centres[i], kRed, 4)) << i;
    EXPECT_FALSE(Near(m.centres[i], kBlue, 4)) << i;
    EXPECT_LE(fw::Red(m.centres[i]), fw::Red(m.centres[i - 1]) + 2) << i;
    EXPECT_GE(fw::Blue(m.centres[i]), fw::Blue(m.centres[i - 1]) - 2) << i;
  }
  EXPECT_FALSE(m.hasAudio);
  // The bar counted the ticked rows only.
  EXPECT_EQ(Bar().Maximum(), 2);
  EXPECT_EQ(Bar().Value(), 2);
}

TEST_F(MovieBuilderTest, NtscAndAnyRateOtherThan25Give30000Over1001) {
  for (const double fps : {30000.0 / 1001.0, 24.0}) {
    Photos().DeleteAllRows();
    WorkedExample();
    const auto m = Build(fps, false);
    ASSERT_EQ(m.videoPackets, 180) << fps;
    EXPECT_NEAR(m.VideoSeconds(), 6.006, 1e-9) << fps;
    for (const std::int64_t d : m.packetDurations)
      EXPECT_EQ(av_rescale_q(d, m.videoTimeBase, AVRational{1, 30000}), 1001) << fps;
  }
}

struct CountCase {
  const char* name;
  std::vector<std::pair<Module1::photo, bool>> rows;
  std::int64_t frames;
};

TEST_F(MovieBuilderTest, FrameCounts) {
  const CountCase cases[] = {
      // A zero duration still takes part in transitions; the last photo's transition is unused.
      {"zero duration and no transition",
       {{ColourSlide(kRed, 50, 0, 10), true},
        {ColourSlide(kGreen, 0, 101, 5), true},
        {ColourSlide(kBlue, 25, -1, 20), true}},
       90},
      {"single ticked photo among unticked rows",
       {{ColourSlide(kGreen, 10, 0, 10), false},
        {ColourSlide(kRed, 75, 0, 30), true},
        {ColourSlide(kBlue, 10, 0, 10), false}},
       75},
      {"no transition between two photos", {{ColourSlide(kRed, 40, -1, 25), true}, {ColourSlide(kBlue, 40, 0, 25), true}}, 80},
      {"zero transition length", {{ColourSlide(kRed, 10, 0, 0), true}, {ColourSlide(kBlue, 10, 0, 9), true}}, 20},
      {"negative lengths add nothing", {{ColourSlide(kRed, -5, 0, -3), true}, {ColourSlide(kBlue, 10, 0, 9), true}}, 10},
      {"an SMPTE wipe", {{ColourSlide(kRed, 5, 1, 7), true}, {ColourSlide(kBlue, 5, 0, 0), true}}, 17},
  };
  for (const auto& c : cases) {
    Photos().DeleteAllRows();
    for (const auto& [p, ticked] : c.rows) AddPhoto(p, ticked);
    const auto m = Build(25.0, false);
    EXPECT_EQ(m.videoPackets, c.frames) << c.name;
    int ticked = 0;
    for (const auto& row : c.rows) ticked += row.second ? 1 : 0;
    EXPECT_EQ(Bar().Maximum(), ticked) << c.name;
    EXPECT_EQ(Bar().Value(), ticked) << c.name;
  }
}

// A long slide is thousands of frames of one picture: the bar moves through it, at the event
// loop's turns, which come at the latest every few thousand frames however fast they are made.
TEST_F(MovieBuilderTest, TheBarMovesDuringALongSlide) {
  AddPhoto(ColourSlide(kRed, 20000, 0, 5000));
  AddPhoto(ColourSlide(kBlue, 10, 0, 0));
  std::vector<double> seen;
  bool building = true;
  std::function<void()> poll = [&] {
    seen.push_back(Bar().Progress());
    if (building) fw::Application::CallLater(poll);
  };
  fw::Application::CallLater(poll);
  const bool built = Module1::Make_Quicktime(kW, kH, 25.0);
  building = false;
  fw::Application::Instance()->DoEvents();  // the last poll, before `seen` goes
  EXPECT_TRUE(built);
  EXPECT_EQ(Bar().Value(), 2);
  EXPECT_DOUBLE_EQ(Bar().Progress(), 2.0);
  std::vector<double> within;
  for (const double v : seen)
    if (v > 0.0 && v < 1.0) within.push_back(v);
  // 25,000 frames of the first photo (its own and its transition's): a turn at least every 4096.
  EXPECT_GE(within.size(), 5u) << "the bar stood still through the first photo";
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << "it never goes back";
  const auto m = ReadMovie(TemporaryMoviePath(), false);
  EXPECT_EQ(m.videoPackets, 25010);
}

TEST_F(MovieBuilderTest, NoTransitionMeansTheNextSlideAtOnce) {
  AddPhoto(ColourSlide(kRed, 40, -1, 25));
  AddPhoto(ColourSlide(kBlue, 40, 0, 25));
  const auto m = Build();
  ASSERT_EQ(m.centres.size(), 80u);
  EXPECT_TRUE(Near(m.centres[39], kRed));
  EXPECT_TRUE(Near(m.centres[40], kBlue));
}

TEST_F(MovieBuilderTest, NoTickedPhotoGivesNoFrames) {
  AddPhoto(ColourSlide(kRed, 40, 0, 25), false);
  EXPECT_TRUE(Module1::Make_Quicktime(kW, kH, 25.0));
  ExpectWindowRestored();
  EXPECT_EQ(Bar().Maximum(), 0);
  const auto m = ReadMovie(TemporaryMoviePath(), false);
  EXPECT_EQ(m.videoPackets, 0);
}

TEST_F(MovieBuilderTest, SlideThatCannotBeRenderedIsBlackAndNothingFadesIntoIt) {
  AddPhoto(ColourSlide(kRed, 20, 0, 10));
  AddPhoto(PhotoFile(Scratch() / "missing.jpg", 15, 0, 10));
  AddPhoto(ColourSlide(kBlue, 20, 0, 10));
  const auto m = Build();
  // 20 red, no transition into the missing photo, 15 black, 10 from black to blue, 20 blue.
  ASSERT_EQ(m.centres.size(), 65u);
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(Near(m.centres[i], kRed)) << i;
  for (int i = 20; i < 35; ++i) EXPECT_TRUE(Near(m.centres[i], kBlack)) << i;
  for (int i = 35; i < 45; ++i) EXPECT_TRUE(fw::Blue(m.centres[i]) > 0 && fw::Blue(m.centres[i]) < 215) << i;
  for (int i = 45; i < 65; ++i) EXPECT_TRUE(Near(m.centres[i], kBlue)) << i;
}

TEST_F(MovieBuilderTest, PhotoFilesAreRenderedAtTheFrameSize) {
  const std::string a = Scratch() / "a.png";
  const std::string b = Scratch() / "b.png";
  ASSERT_TRUE(movietest::Solid(320, 240, kGreen).Save(a));
  ASSERT_TRUE(movietest::Solid(320, 240, kBlue).Save(b));
  AddPhoto(PhotoFile(a, 3, 0, 2));
  AddPhoto(PhotoFile(b, 3, 0, 2));
  const auto m = Build();
  ASSERT_EQ(m.centres.size(), 8u);
  EXPECT_TRUE(Near(m.centres[0], kGreen));
  EXPECT_TRUE(Near(m.centres[7], kBlue));
}

// The slide rendered for a transition serves its own row only while that row is unchanged:
// a record edited in between (the event loop runs inside the build) is rendered anew.
TEST_F(MovieBuilderTest, ARowEditedDuringTheBuildIsRenderedAsItNowIs) {
  WorkedExample();
  int polls = 0;
  std::function<void()> poll = [&] {
    if (Bar().Value() >= 1) {
      Module1::photo p = PhotoAt(2);
      p.background = kGreen;
      Photos().SetCellTag(2, 1, p);
      return;
    }
    if (++polls < 100000) fw::Application::CallLater(poll);
  };
  fw::Application::CallLater(poll);
  const auto m = Build();
  ASSERT_EQ(m.centres.size(), 180u);
  EXPECT_TRUE(Near(m.centres[129], kBlue, 40)) << "the transition still led to the old slide";
  for (int i = 130; i < 180; ++i) EXPECT_TRUE(Near(m.centres[i], kGreen)) << i;
}

// The preview skips frames while a build runs, but whenever the event loop turns between
// slides it shows the last frame appended, and the build ends on the last frame of the movie.
TEST_F(MovieBuilderTest, PreviewShowsTheLastFrameAppendedWhenTheLoopTurns) {
  AddPhoto(ColourSlide(kRed, 30, -1, 0));
  AddPhoto(ColourSlide(kGreen, 30, 0, 10));
  AddPhoto(ColourSlide(kBlue, 30, -1, 0));
  std::vector<std::pair<int, fw::Color>> seen;
  int polls = 0;
  std::function<void()> poll = [&] {
    const int done = Bar().Value();
    if (done > 0 && (seen.empty() || seen.back().first != done)) {
      fw::Canvas& canvas = C<fw::Canvas>("Canvas1");
      fw::Picture shown = canvas.Content();
      seen.emplace_back(done, shown.RGBSurface().Pixel(shown.Width() / 2, shown.Height() / 2));
    }
    if (done < 3 && ++polls < 100000) fw::Application::CallLater(poll);
  };
  fw::Application::CallLater(poll);
  Build(25.0, false);
  // After the green slide, the cross-fade's last step: nearly blue, no longer green.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_TRUE(Near(seen[0].second, kRed, 2));
  EXPECT_FALSE(Near(seen[1].second, kGreen, 40));
  EXPECT_TRUE(Near(seen[1].second, kBlue, 40));
  EXPECT_TRUE(Near(seen[2].second, kBlue, 2));
}

// Photos are decoded ahead on another thread during a build; the movie is the one built
// without that, frame for frame, also when a photo file is replaced after its read-ahead began.
TEST_F(MovieBuilderTest, PhotosReadAheadGiveTheMovieBuiltWithoutThem) {
  constexpr fw::Color kYellow = fw::RGB(220, 220, 30);
  constexpr fw::Color kMagenta = fw::RGB(220, 30, 220);
  const std::string a = Scratch() / "a.jpg", b = Scratch() / "b.jpg", d = Scratch() / "d.jpg";
  ASSERT_TRUE(movietest::Solid(640, 480, kGreen).Save(a));
  ASSERT_TRUE(movietest::Solid(640, 480, kYellow).Save(d));
  AddPhoto(PhotoFile(a, 6, 0, 4));
  AddPhoto(ColourSlide(kRed, 5, -1, 0));
  AddPhoto(PhotoFile(b, 5, 1, 3));
  AddPhoto(PhotoFile(d, 5, 0, 3), false);
  AddPhoto(PhotoFile(d, 5, 0, 3));
  AddPhoto(PhotoFile(Scratch() / "missing.jpg", 4, 0, 2));
  AddPhoto(PhotoFile(a, 4, 0, 2));

  const auto build = [&](bool readAhead, int& mostKept) {
    EXPECT_TRUE(movietest::Solid(480, 640, kBlue).Save(b));
    fw::detail::EnableReadAheads(readAhead);
    mostKept = 0;
    bool replaced = false;
    int polls = 0;
    std::function<void()> poll = [&] {
      mostKept = std::max(mostKept, fw::PendingReadAheads());
      // The first slide is done: the third one's photo is on its way and changes now.
      if (!replaced && Bar().Value() >= 1) replaced = movietest::Solid(480, 640, kMagenta).Save(b);
      if (Bar().Value() < Bar().Maximum() && ++polls < 100000) fw::Application::CallLater(poll);
    };
    fw::Application::CallLater(poll);
    const bool built = Module1::Make_Quicktime(kW, kH, 25.0);
    fw::detail::EnableReadAheads(true);
    EXPECT_TRUE(built);
    EXPECT_TRUE(replaced);
    EXPECT_EQ(fw::PendingReadAheads(), 0) << "kept after the build";
    return ReadMovie(TemporaryMoviePath(), true, true);
  };
  int keptWithout = 0, keptWith = 0;
  const auto without = build(false, keptWithout);
  const auto with = build(true, keptWith);
  EXPECT_EQ(keptWithout, 0);
  EXPECT_GT(keptWith, 0) << "nothing was read ahead";
  EXPECT_LE(keptWith, 2);
  // A 6 + fade 4, red 5, B 5 + wipe 3, D 5, black 4 + fade 2, A 4.
  ASSERT_EQ(with.videoPackets, 38);
  ASSERT_EQ(with.packetData.size(), without.packetData.size());
  for (std::size_t i = 0; i < with.packetData.size(); ++i)
    EXPECT_TRUE(with.packetData[i] == without.packetData[i]) << "frame " << i;
  ASSERT_EQ(with.centres.size(), 38u);
  EXPECT_TRUE(Near(with.centres[0], kGreen));
  EXPECT_TRUE(Near(with.centres[15], kMagenta)) << "the replaced photo";
  EXPECT_TRUE(Near(with.centres[23], kYellow));
  EXPECT_TRUE(Near(with.centres[28], kBlack));
  EXPECT_TRUE(Near(with.centres[37], kGreen));
}

TEST_F(MovieBuilderTest, FindNextPictureTakesTheFirstTickedRowFromStart) {
  AddPhoto(ColourSlide(kRed, 1, 0, 1));
  AddPhoto(ColourSlide(kGreen, 1, 0, 1), false);
  AddPhoto(ColourSlide(kBlue, 1, 0, 1));
  const fw::Picture next = Module1::find_nextpicture(1, kW, kH);
  ASSERT_FALSE(next.IsNull());
  EXPECT_EQ(next.Width(), kW);
  EXPECT_EQ(next.RGBSurface().Pixel(kW / 2, kH / 2), kBlue);
  EXPECT_TRUE(Module1::find_nextpicture(3, kW, kH).IsNull());
  EXPECT_TRUE(Module1::find_nextpicture(99, kW, kH).IsNull());
}

// Sound: the music files end to end, cut where the video ends.
class MovieMusicTest : public MovieBuilderTest {
 protected:
  // 180 frames: 7.2 s at 25 frames per second.
  void SetUp() override {
    MovieBuilderTest::SetUp();
    WorkedExample();
  }
  std::string Wav(const std::string& name, double seconds, std::int16_t level) {
    const std::string path = Scratch() / name;
    EXPECT_TRUE(mvt::WriteLevelWav(path, seconds, level));
    return path;
  }
};

TEST_F(MovieMusicTest, FilesEndToEndCutAtTheVideoLength) {
  AddMusic(Wav("a.wav", 5.0, 1000));
  AddMusic(Wav("b.wav", 4.0, 2000));
  AddMusic(Wav("c.wav", 3.0, 3000));
  const auto m = Build(25.0, false);
  ASSERT_TRUE(m.hasAudio);
  EXPECT_EQ(m.sampleRate, 48000);
  ASSERT_EQ(m.audioSamples, 345600);  // exactly 7.2 s
  ASSERT_EQ(m.pcm.size(), 345600u * 2);
  // All of the first file, then the first 2.2 s of the second, none of the third.
  EXPECT_EQ(m.pcm[0], 1000);
  EXPECT_EQ(m.pcm[2 * 239999], 1000);
  EXPECT_EQ(m.pcm[2 * 240000], 2000);
  EXPECT_EQ(m.pcm[2 * 345599 + 1], 2000);
}

struct SoundCase {
  const char* name;
  std::vector<double> seconds;  // < 0: a row whose file is missing
  bool hasAudio;
  std::int64_t samples;
};

TEST_F(MovieMusicTest, ShortLongMissingAndNoMusic) {
  const SoundCase cases[] = {
      {"shorter than the video: silent end", {3.0}, true, 144000},
      {"longer than the video: cut", {10.0}, true, 345600},
      {"a missing file is passed over", {-1, 2.0}, true, 96000},
      {"no music row: no sound track", {}, false, 0},
  };
  int n = 0;
  for (const auto& c : cases) {
    Music().DeleteAllRows();
    for (const double s : c.seconds) {
      const std::string name = "m" + std::to_string(n++) + ".wav";
      if (s < 0)
        AddMusic(Scratch() / name);
      else
        AddMusic(Wav(name, s, 500));
    }
    const auto m = Build(25.0, false);
    EXPECT_EQ(m.videoPackets, 180) << c.name;
    EXPECT_EQ(m.hasAudio, c.hasAudio) << c.name;
    EXPECT_EQ(m.audioSamples, c.samples) << c.name;
  }
}

// Failures and re-entry.
TEST_F(MovieBuilderTest, AFrameSizeBelowOneLeavesNoMovie) {
  AddPhoto(ColourSlide(kRed, 5, 0, 5));
  EXPECT_FALSE(Module1::Make_Quicktime(0, 0, 25.0));
  ExpectWindowRestored();
  EXPECT_FALSE(movietest::Exists(TemporaryMoviePath()));
}

TEST_F(MovieBuilderTest, AnErrorHalfWayRestoresTheWindowAndLeavesNoMovie) {
  AddPhoto(ColourSlide(kRed, 5, 0, 5));
  AddMusic(Scratch() / "x.wav");
  ASSERT_TRUE(mvt::WriteLevelWav(Scratch() / "x.wav", 1.0, 100));
  // An earlier movie must not pass for this one.
  ASSERT_TRUE(Module1::Make_Quicktime(kW, kH, 25.0));
  ASSERT_TRUE(movietest::Exists(TemporaryMoviePath()));
  // The music's progress raises an error in the middle of the build.
  fw::SetMovieProgressHook([](double fraction) {
    if (fraction == 0.0) throw std::runtime_error("interrupted");
  });
  EXPECT_THROW(Module1::Make_Quicktime(kW, kH, 25.0), std::runtime_error);
  fw::SetMovieProgressHook({});
  ExpectWindowRestored();
  EXPECT_FALSE(movietest::Exists(TemporaryMoviePath()));
  const auto folder = movie::TemporaryMovie("Movietemp")->Parent();
  ASSERT_TRUE(folder);
  EXPECT_EQ(folder->Count(), 0) << "side files left behind";
}

TEST_F(MovieBuilderTest, ASecondBuildStartedInsideTheFirstDoesNothing) {
  AddPhoto(ColourSlide(kRed, 10, 0, 5));
  AddPhoto(ColourSlide(kBlue, 10, 0, 5));
  int nested = -1;
  bool busyInside = false;
  fw::Application::CallLater([&] {
    busyInside = movie::ExportBusy();
    nested = Module1::Make_Quicktime(kW, kH, 25.0) ? 1 : 0;
  });
  const auto m = Build(25.0, false);
  EXPECT_TRUE(busyInside);
  EXPECT_EQ(nested, 0);
  EXPECT_EQ(m.videoPackets, 25);
}

// Closing the main window while it builds ends the build: nothing of the window is touched
// afterwards and no movie is left.
TEST_F(MovieBuilderTest, ClosingTheWindowDuringTheBuildAbandonsIt) {
  AddPhoto(ColourSlide(kRed, 30, 0, 10));
  AddPhoto(ColourSlide(kBlue, 30, 0, 10));
  Window1* win = &Window();
  fw::Application::CallLater([win] { win->Close(); });
  // Once the build has stopped, the photos are not saved.
  fw::DialogScript::Queue(fw::DialogAnswer::Press(fw::DialogButton::Alternate));
  EXPECT_FALSE(Module1::Make_Quicktime(kW, kH, 25.0));
  EXPECT_EQ(Window1::existing(), nullptr);
  EXPECT_EQ(fw::Application::Instance()->MouseCursor(), fw::Cursor::Arrow);
  EXPECT_FALSE(movie::ExportBusy());
  EXPECT_FALSE(movietest::Exists(TemporaryMoviePath()));
  for (int i = 0; i < 3; ++i) fw::Application::Instance()->DoEvents();  // the window goes
}

TEST_F(MovieBuilderTest, TemporaryMovieIsPrivateToThisRun) {
  const auto f = movie::TemporaryMovie("Movietemp");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->Name(), "Movietemp");
  const auto folder = f->Parent();
  ASSERT_TRUE(folder);
  EXPECT_NE(folder->NativePath(), fw::TemporaryFolder().NativePath());
  // The run's folder lies in a holder of its own in the temporary folder.
  EXPECT_EQ(folder->Parent()->Parent()->NativePath(), fw::TemporaryFolder().NativePath());
  EXPECT_EQ(movie::TemporaryMovie("Movietemp2")->Parent()->NativePath(), folder->NativePath());
}

}  // namespace
