// The slideshow's length and its fitting to the music or to a typed length.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "framework/core/Errors.h"
#include "movie/Fitting.h"
#include "MovieFixtures.h"

namespace {

using mvt::ColourSlide;

class FittingTest : public mvt::MovieTest {
 protected:
  void AddTimings(const std::vector<std::pair<int, int>>& timings, bool ticked = true) {
    for (const auto& [d, t] : timings) AddPhoto(ColourSlide(fw::RGB(9, 9, 9), d, 0, t), ticked);
  }
  void TenPhotos() {
    for (int i = 0; i < 10; ++i) AddPhoto(ColourSlide(fw::RGB(9, 9, 9), 100, 0, 30), i % 2 == 0);
  }
  // A mono 8 kHz WAV of exactly that length (the length is its sample count over its rate).
  std::string Music8k(const std::string& name, double seconds) {
    const std::string path = Scratch() / name;
    EXPECT_TRUE(movietest::WriteWav(path, 8000, 1, std::llround(seconds * 8000)));
    return path;
  }
  std::vector<std::pair<int, int>> Timings() {
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < Photos().ListCount(); ++i) out.emplace_back(PhotoAt(i).duration, PhotoAt(i).duration_transition);
    return out;
  }
};

TEST_F(FittingTest, MeasuresCountEveryRowTickedOrNot) {
  AddTimings({{100, 30}, {50, 0}});
  AddTimings({{7, 3}}, false);
  AddPhoto(ColourSlide(fw::RGB(1, 2, 3), 11, -1, 4), false);
  EXPECT_EQ(Module1::get_filmduration(), 100 + 30 + 50 + 7 + 3 + 11 + 4);
  EXPECT_EQ(Module1::Get_Filmduration_Sequence(), 100 + 50 + 7 + 11);
  EXPECT_EQ(Module1::get_filmnbrsequence(), 4);
  Photos().DeleteAllRows();
  EXPECT_EQ(Module1::get_filmduration(), 0);
  EXPECT_EQ(Module1::get_filmnbrsequence(), 0);
}

struct MusicFitCase {
  const char* name;
  int standardRow;
  std::vector<double> music;
  int duration;  // every photo's duration afterwards
};

TEST_F(FittingTest, FitToTheMusic) {
  const MusicFitCase cases[] = {
      // M = Ceil(157.3 x 25) = 3933, F = 1300, per = 263.
      {"lengthening", 0, {95.3, 62.0}, 363},
      // M = 750, per = 55.
      {"shortening", 0, {30.0}, 45},
      // M = 250, per = 105: 100 - 105 would make every photo vanish; one frame is left.
      {"below one frame", 0, {10.0}, 1},
      // M = Ceil(60 x 29.97002997002997) = 1799, per = Floor(499 / 10) = 49.
      {"NTSC", 1, {60.0}, 149},
      // M = F = 1300: nothing changes.
      {"equal lengths", 0, {52.0}, 100},
  };
  // (A photo lengthened past the longest duration: below.)
  int n = 0;
  for (const auto& c : cases) {
    Photos().DeleteAllRows();
    Music().DeleteAllRows();
    Popup("PopupMenu6").SetListIndex(c.standardRow);
    TenPhotos();
    for (const double s : c.music) AddMusic(Music8k("f" + std::to_string(n++) + ".wav", s));
    Module1::Adjust2music();
    for (int i = 0; i < 10; ++i) {
      EXPECT_EQ(PhotoAt(i).duration, c.duration) << c.name << " row " << i;
      EXPECT_EQ(PhotoAt(i).duration_transition, 30) << c.name << " row " << i;
    }
  }
}

TEST_F(FittingTest, FitToTheMusicHoldsEveryDurationToTheLongest) {
  // F = -9, M = 250: per = Floor(259 / 2) = 129.
  AddTimings({{8999990, 0}, {-8999999, 0}});
  AddMusic(Music8k("dix.wav", 10.0));
  Module1::Adjust2music();
  EXPECT_EQ(Timings(), (std::vector<std::pair<int, int>>{{8999999, 0}, {1, 0}}));
  EXPECT_EQ(Module1::get_filmduration(), 8999999 + 1);
}

TEST_F(FittingTest, FitToTheMusicChangesNothingWithoutMusicOrPhotos) {
  AddTimings({{100, 30}, {20, 5}});
  Module1::Adjust2music();
  EXPECT_EQ(Timings(), (std::vector<std::pair<int, int>>{{100, 30}, {20, 5}}));

  Photos().DeleteAllRows();
  AddMusic(Music8k("a.wav", 1.0));
  EXPECT_NO_THROW(Module1::Adjust2music());
}

TEST_F(FittingTest, MusicThatDoesNotOpenAddsNothingAndAPathThatLeadsNowhereStopsFirst) {
  AddTimings({{10, 0}, {10, 0}});
  // Not a sound file: 0 s of music, M = 0, per = 10, each photo is left 1 frame.
  const std::string junk = Scratch() / "junk.mp3";
  testmw::WriteFile(junk, "not music");
  AddMusic(junk);
  Module1::Adjust2music();
  EXPECT_EQ(Timings(), (std::vector<std::pair<int, int>>{{1, 0}, {1, 0}}));

  // A path whose folder is gone raises before any photo changes.
  AddMusic(Music8k("long.wav", 10.0));
  AddMusic(Scratch() / "gone/x.wav");
  EXPECT_THROW(Module1::Adjust2music(), fw::NilObjectException);
  EXPECT_EQ(Timings(), (std::vector<std::pair<int, int>>{{1, 0}, {1, 0}}));
}

struct TimeFitCase {
  const char* name;
  std::vector<std::pair<int, int>> before;
  double target;
  int duration, transition;
};

TEST_F(FittingTest, FitToADuration) {
  const TimeFitCase cases[] = {
      {"four photos to 1500", {{100, 30}, {100, 30}, {100, 30}, {100, 30}}, 1500.0, 288, 87},
      {"uneven photos", {{50, 25}, {150, 0}, {100, 40}, {300, 35}}, 2000.0, 428, 72},
      // 75 x (11 / 15) is 54.99999999999999: the quotient is taken first.
      {"order of operations", {{11, 4}}, 75.0, 54, 21},
      {"NTSC minute", {{100, 30}, {100, 30}, {100, 30}, {100, 30}}, 1798.2017982017983, 345, 104},
      // P = 0: the photo keeps one frame, the transition none.
      {"tiny target", {{100, 30}, {100, 30}, {100, 30}, {100, 30}}, 3.0, 1, 0},
      // Nothing to share in proportion: everything goes to the photo.
      {"no time at all", {{0, 0}, {0, 0}}, 100.0, 50, 0},
      {"only transitions", {{0, 10}, {0, 10}}, 100.0, 1, 49},
      {"fraction rounded down per photo", {{10, 0}, {10, 0}}, 41.9, 20, 0},
      {"NaN target", {{10, 5}}, std::numeric_limits<double>::quiet_NaN(), 1, 0},
      // The target is a duration like any other: held to 99:59:59:24.
      {"huge target", {{10, 0}}, 1e30, 8999999, 0},
      {"huge target over two photos", {{10, 0}, {10, 0}}, std::numeric_limits<double>::infinity(), 4499999, 0},
      // The slideshow's sums go past 32 bits: shown and transition times are still half each.
      {"sums beyond 32 bits", std::vector<std::pair<int, int>>(240, {8999999, 8999999}), 1500.0, 3, 3},
  };
  for (const auto& c : cases) {
    Photos().DeleteAllRows();
    AddTimings(c.before);
    Module1::Adjust2Time(c.target);
    for (int i = 0; i < Photos().ListCount(); ++i) {
      EXPECT_EQ(PhotoAt(i).duration, c.duration) << c.name << " row " << i;
      EXPECT_EQ(PhotoAt(i).duration_transition, c.transition) << c.name << " row " << i;
    }
  }
}

TEST_F(FittingTest, FitToADurationActsOnUntickedRowsAndNothingWithoutRows) {
  AddTimings({{100, 30}, {100, 30}});
  AddTimings({{100, 30}, {100, 30}}, false);
  Module1::Adjust2Time(1500.0);
  EXPECT_EQ(Timings(), (std::vector<std::pair<int, int>>(4, {288, 87})));
  EXPECT_EQ(Module1::get_filmduration(), 4 * 375);
  Photos().DeleteAllRows();
  EXPECT_NO_THROW(Module1::Adjust2Time(1500.0));
}

}  // namespace
