// Transition effects: the 133 SMPTE patterns, the random codes and the cross-fade.
#include <gtest/gtest.h>

#include <set>

#include "framework/movie/Movie.h"
#include "movie_testing.h"

namespace {

using movietest::Solid;

constexpr int W = 64, H = 48;
constexpr std::uint32_t kA = 0xFF102030u, kB = 0xFFE0D0C0u;

// How many pixels of the picture show the second slide; -1 when some pixel is neither slide
// (a border or a blend where a hard edge belongs).
int Revealed(const fw::Picture& p) {
  int n = 0;
  for (int y = 0; y < p.Height(); ++y) {
    const std::uint32_t* row = static_cast<const fw::Picture&>(p).ScanLine(y);
    for (int x = 0; x < p.Width(); ++x) {
      if (row[x] == kB) ++n;
      else if (row[x] != kA) return -1;
    }
  }
  return n;
}

bool ShowsB(const fw::Picture& p, int x, int y) {
  return static_cast<const fw::Picture&>(p).ScanLine(y)[x] == kB;
}

class EveryPattern : public testing::TestWithParam<int> {};

// Frame 0 is the first slide, the last state the second, every step between shows each
// pixel from one slide or the other, and the revealed area only grows.
TEST_P(EveryPattern, GoesFromFirstToSecondGrowing) {
  const int code = GetParam();
  const fw::QTEffect e = fw::GetQTSMPTEEffect(code);
  ASSERT_EQ(e.Code(), code);
  ASSERT_FALSE(e.IsCrossFade());
  const int n = 30;
  fw::QTEffectSequence seq(e, Solid(W, H, kA & 0xFFFFFF), Solid(W, H, kB & 0xFFFFFF), n);
  EXPECT_EQ(seq.PatternCode(), code);
  int before = -1;
  for (int j = 0; j <= n + 1; ++j) {
    seq.SetFrame(j);
    const int r = Revealed(seq.Image());
    ASSERT_GE(r, 0) << "frame " << j << ": a pixel from neither slide";
    if (j == 0) {
      EXPECT_EQ(r, 0) << "frame 0 is the first slide";
    }
    if (j == n + 1) {
      EXPECT_EQ(r, W * H) << "the last state is the second slide";
    }
    if (j == (n + 1) / 2) {
      EXPECT_GT(r, 0) << "half-way shows some of the second slide";
      EXPECT_LT(r, W * H) << "half-way keeps some of the first slide";
    }
    EXPECT_GE(r, before) << "frame " << j << ": the revealed area shrank";
    before = r;
  }
}

INSTANTIATE_TEST_SUITE_P(Codes, EveryPattern, testing::ValuesIn(fw::TransitionPatternCodes("")),
                         [](const testing::TestParamInfo<int>& i) {
                           return "Code" + std::to_string(i.param);
                         });

TEST(EffectPatterns, FamiliesAndDistinctPatterns) {
  EXPECT_EQ(fw::TransitionPatternCodes("Wipe").size(), 34u);
  EXPECT_EQ(fw::TransitionPatternCodes("Iris").size(), 26u);
  EXPECT_EQ(fw::TransitionPatternCodes("Radial").size(), 39u);
  EXPECT_EQ(fw::TransitionPatternCodes("Matrix").size(), 34u);
  const auto all = fw::TransitionPatternCodes("");
  ASSERT_EQ(all.size(), 133u);
  // No two codes draw the same pattern.
  std::set<std::vector<std::uint16_t>> seen;
  for (int code : all) {
    auto map = fw::TransitionThresholdMap(code, W, H);
    ASSERT_EQ(map.size(), static_cast<std::size_t>(W * H)) << code;
    // Ranks, not values: two maps differing only by scale are the same pattern.
    std::vector<std::uint16_t> coarse(map.size());
    for (std::size_t i = 0; i < map.size(); ++i) coarse[i] = map[i] / 4096;
    EXPECT_TRUE(seen.insert(coarse).second) << "code " << code << " repeats a pattern";
  }
  EXPECT_TRUE(fw::TransitionThresholdMap(0, W, H).empty());
  EXPECT_TRUE(fw::TransitionThresholdMap(409, W, H).empty());
  EXPECT_TRUE(fw::TransitionThresholdMap(1, 0, H).empty());
}

struct Spot {
  int code;
  double progress;
  int x, y;
  bool revealed;
};

// A few pixels per family where each pattern's geometry shows.
TEST(EffectPatterns, SpotPixels) {
  const int cx = W / 2, cy = H / 2;
  const std::vector<Spot> spots = {
      // Wipes
      {1, 0.5, 0, cy, true},            {1, 0.5, W - 1, cy, false},
      {2, 0.5, cx, 0, true},            {2, 0.5, cx, H - 1, false},
      {3, 0.2, 0, 0, true},             {3, 0.2, W - 1, H - 1, false},
      {5, 0.2, W - 1, H - 1, true},     {5, 0.2, 0, 0, false},
      {7, 0.2, W - 1, 0, true},         {7, 0.8, cx, cy, false},
      {21, 0.2, cx, 0, true},           {21, 0.8, 0, cy, false},
      {41, 0.1, 0, 0, true},            {41, 0.9, W - 1, H - 1, false},
      {61, 0.2, cx, 0, true},           {61, 0.2, 0, 0, false},
      {65, 0.1, cx, H - 1, true},       {65, 0.1, cx, 0, false},
      // Iris: the centre first
      {101, 0.1, cx, cy, true},         {101, 0.9, 0, 0, false},
      {119, 0.1, cx, cy, true},         {119, 0.5, 0, 0, false},
      // Radial: the hand from 12 o'clock sweeps clockwise.
      {201, 0.1, cx + 2, 2, true},      {201, 0.6, 0, cy, false},
      {201, 0.6, cx + 4, H - 1, true},
      {203, 0.1, cx - 2, H - 3, true},  {203, 0.1, cx + 2, H - 3, false},
      // A hand on the top edge's middle, starting toward 3 o'clock.
      {221, 0.1, W - 1, 1, true},       {221, 0.9, 0, 2, false},
      // A corner hand from the top-left along the top edge.
      {241, 0.2, W - 1, 0, true},       {241, 0.2, 0, H - 1, false},
      // Matrix: row snake from the top-left; clockwise spiral from the top-left.
      {301, 0.02, 0, 0, true},          {301, 0.2, W - 1, 0, true},
      {301, 0.2, 0, H / 8, false},      {301, 0.2, W - 1, H / 8, true},
      {310, 0.3, W - 1, H - 1, true},   {310, 0.3, 0, H - 1, false},
      {310, 0.9, cx, cy, false},
      {350, 0.05, 0, 0, true},          {350, 0.9, W - 1, H - 1, false},
  };
  for (const Spot& s : spots) {
    // One step at exactly this progress: j / (n + 1) with n + 1 = 100.
    fw::QTEffectSequence seq(fw::GetQTSMPTEEffect(s.code), Solid(W, H, kA & 0xFFFFFF),
                             Solid(W, H, kB & 0xFFFFFF), 99);
    seq.SetFrame(static_cast<int>(std::lround(s.progress * 100)));
    EXPECT_EQ(ShowsB(seq.Image(), s.x, s.y), s.revealed)
        << "code " << s.code << " at " << s.progress << " pixel (" << s.x << ", " << s.y << ")";
  }
}

struct Order {
  int code;
  int x1, y1, x2, y2;  // the first pixel is revealed strictly before the second
};

TEST(EffectPatterns, RevealOrder) {
  const int cx = W / 2, cy = H / 2;
  const std::vector<Order> orders = {
      {103, cx, cy - 9, cx, cy + 9},  // a triangle with its apex up reaches further up
      {105, cx, cy + 9, cx, cy - 9},  // and upside down, further down
      {104, cx + 9, cy, cx - 9, cy},  // apex right
      {127, cx, cy - 12, cx + 6, cy - 6},  // a star's point before the notch beside it
      {201, cx + 1, 0, 0, cy},        // just right of 12 o'clock before 9 o'clock
      {202, cx, H - 1, cx, 0},        // from 3 o'clock, 6 before 12
      {205, cx + 2, 0, cx - 2, 0},    // two hands from 12 and 6
      {211, cx + 2, 0, cx + 2, H - 1},  // the fan opens from 12 toward 6
      {231, cx, H - 1, 0, 0},         // the top fan opens from straight down
      {251, cx - 2, 1, 1, H - 1},     // saloon doors: the left hand starts along the top
      {302, 0, H - 1, W / 8, 0},      // column snake
      {303, W / 8, 0, W - 1, H - 1},  // diagonal snake from the top-left
      {320, W - 1, H / 8, cx - 1, 0},  // two column snakes from both top corners
      {352, W - 1, 0, 0, H - 1},      // rows cascading from the top
  };
  for (const Order& o : orders) {
    const auto map = fw::TransitionThresholdMap(o.code, W, H);
    ASSERT_FALSE(map.empty()) << o.code;
    EXPECT_LT(map[o.y1 * W + o.x1], map[o.y2 * W + o.x2])
        << "code " << o.code << ": (" << o.x1 << ", " << o.y1 << ") before (" << o.x2 << ", "
        << o.y2 << ")";
  }
}

// The circle stays round in pixels: at any step, points as far from the centre to the side
// and downward are revealed together.
TEST(EffectPatterns, CircleIsRoundInPixels) {
  const int w = 96, h = 48;
  fw::QTEffectSequence seq(fw::GetQTSMPTEEffect(119), Solid(w, h, kA & 0xFFFFFF),
                           Solid(w, h, kB & 0xFFFFFF), 99);
  for (int j = 1; j < 100; j += 7) {
    seq.SetFrame(j);
    const fw::Picture p = seq.Image();
    for (int d = 0; d < h / 2; d += 5)
      EXPECT_EQ(ShowsB(p, w / 2 + d, h / 2), ShowsB(p, w / 2, h / 2 + d)) << j << " " << d;
  }
}

TEST(EffectSequence, RandomCodesAreReproducibleAndStayInTheirFamily) {
  const fw::Picture a = Solid(W, H, kA & 0xFFFFFF), b = Solid(W, H, kB & 0xFFFFFF);
  const std::vector<std::pair<int, std::string>> randoms = {
      {501, "Wipe"}, {502, "Iris"}, {503, "Radial"}, {504, "Matrix"}, {409, ""}};
  for (const auto& [code, family] : randoms) {
    const auto members = fw::TransitionPatternCodes(family);
    std::set<int> picked;
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
      fw::SetEffectRandomSeed(seed);
      const fw::QTEffectSequence s1(fw::GetQTSMPTEEffect(code), a, b, 10);
      fw::SetEffectRandomSeed(seed);
      const fw::QTEffectSequence s2(fw::GetQTSMPTEEffect(code), a, b, 10);
      EXPECT_EQ(s1.PatternCode(), s2.PatternCode()) << "seed " << seed;
      EXPECT_NE(std::find(members.begin(), members.end(), s1.PatternCode()), members.end())
          << code << " picked " << s1.PatternCode();
      picked.insert(s1.PatternCode());
    }
    EXPECT_GT(picked.size(), 5u) << code << " should not always pick the same pattern";
  }
  // The pick is made once: every read of a step gives the same picture.
  fw::QTEffectSequence seq(fw::GetQTSMPTEEffect(409), a, b, 10);
  seq.SetFrame(4);
  const fw::Picture first = seq.Image();
  EXPECT_TRUE(first == seq.Image()) << "the same picture while the frame stays";
  const int revealed = Revealed(first);
  seq.SetFrame(5);
  seq.SetFrame(4);
  EXPECT_EQ(Revealed(seq.Image()), revealed);
}

TEST(EffectSequence, UnknownCodesFallBackToTheCrossFade) {
  for (int code : {0, -1, 9, 100, 126, 400, 505, 9999}) {
    const fw::QTEffect e = fw::GetQTSMPTEEffect(code);
    EXPECT_TRUE(e.IsCrossFade()) << code;
    EXPECT_FALSE(fw::IsSMPTECode(code)) << code;
  }
  EXPECT_TRUE(fw::GetQTCrossFadeEffect().IsCrossFade());
  for (int code : {1, 131, 264, 353, 409, 501, 504}) EXPECT_TRUE(fw::IsSMPTECode(code)) << code;
}

// Cross-fade: round(a (1 - p) + b p) in each channel, step j of n at p = j / (n + 1).
TEST(EffectSequence, CrossFadeBlendsEachChannel) {
  const fw::Color a = 0xC86400, b = 0x0064FA;
  fw::QTEffectSequence seq(fw::GetQTCrossFadeEffect(), Solid(5, 3, a), Solid(5, 3, b), 3);
  EXPECT_EQ(seq.PatternCode(), 0);
  for (int j = 0; j <= 4; ++j) {
    seq.SetFrame(j);
    const double p = j / 4.0;
    const fw::Color got = seq.Image().RGBSurface().Pixel(2, 1);
    EXPECT_EQ(fw::Red(got), std::lround(0xC8 * (1 - p)));
    EXPECT_EQ(fw::Green(got), 0x64);
    EXPECT_EQ(fw::Blue(got), std::lround(0xFA * p));
  }
  seq.SetFrame(99);
  EXPECT_EQ(seq.Image().RGBSurface().Pixel(0, 0), b) << "frames past the end show the second";
  seq.SetFrame(-5);
  EXPECT_EQ(seq.Image().RGBSurface().Pixel(0, 0), a) << "frames before the start show the first";
}

TEST(EffectSequence, EdgeCases) {
  const fw::Picture a = Solid(W, H, 0x112233), b = Solid(W, H, 0x445566);
  for (int n : {0, -3}) {
    fw::QTEffectSequence seq(fw::GetQTSMPTEEffect(101), a, b, n);
    EXPECT_EQ(seq.FrameCount(), 0);
    seq.SetFrame(0);
    EXPECT_EQ(seq.Image().RGBSurface().Pixel(1, 1), 0x112233u);
    seq.SetFrame(1);
    EXPECT_EQ(seq.Image().RGBSurface().Pixel(1, 1), 0x445566u);
  }
  // A second picture of another size is scaled to the first's; a missing one is black.
  fw::QTEffectSequence scaled(fw::GetQTSMPTEEffect(1), a, Solid(10, 10, 0x445566), 1);
  scaled.SetFrame(2);
  EXPECT_EQ(scaled.Image().Width(), W);
  EXPECT_EQ(scaled.Image().RGBSurface().Pixel(W - 1, H - 1), 0x445566u);
  fw::QTEffectSequence missing(fw::GetQTSMPTEEffect(1), fw::Picture(), b, 1);
  missing.SetFrame(0);
  EXPECT_EQ(missing.Image().RGBSurface().Pixel(0, 0), 0u);
  fw::QTEffectSequence none(fw::GetQTSMPTEEffect(1), fw::Picture(), fw::Picture(), 5);
  EXPECT_TRUE(none.Image().IsNull());
  EXPECT_TRUE(fw::QTEffectSequence().Image().IsNull());
  // Odd sizes, down to one pixel.
  for (auto [w, h] : {std::pair{1, 1}, std::pair{3, 7}, std::pair{65, 49}}) {
    fw::QTEffectSequence s(fw::GetQTSMPTEEffect(122), Solid(w, h, kA & 0xFFFFFF),
                           Solid(w, h, kB & 0xFFFFFF), 4);
    s.SetFrame(5);
    EXPECT_EQ(Revealed(s.Image()), w * h);
  }
}

}  // namespace
