// Frame rate, time codes and their reading back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "mainwindow/MainWindowFixture.h"
#include "movie/TimeCode.h"

namespace {

// Row indexes of the standard popup, which is PopupMenu6 in the window test below.
constexpr int kPal = 0;
constexpr int kNtsc = 1;

// Only row 0 gives 25; any other row, -1 included, gives exactly 30000/1001, which truncates to
// the 29 used below as the integer NTSC rate.
TEST(FrameRate, RowZeroIsPalEveryOtherRowNtscBitExact) {
  EXPECT_EQ(Module1::Frame_rate(kPal), 25.0);
  EXPECT_EQ(Module1::Frame_rate(kNtsc), 30000.0 / 1001.0);
  EXPECT_EQ(Module1::Frame_rate(kNtsc), 29.97002997002997);
  // No row selected reads as NTSC here (and as PAL in Format_Time).
  EXPECT_EQ(Module1::Frame_rate(-1), 30000.0 / 1001.0);
  EXPECT_EQ(static_cast<int>(Module1::Frame_rate(kNtsc)), 29);
}

struct S2SCase {
  std::int32_t count;
  std::int32_t rate;
  const char* sep;
  const char* expected;
};

// The cases split the count into hours, minutes, seconds and frames by truncating division: 86399
// at 25 is 3455 s rem 24, i.e. 57 min 35 s; -30 gives -1 s rem -5, each signed field padded to two
// digits; hours are not capped, so 9000000 gives 100.
TEST(Second2String, WorkedExamples) {
  const S2SCase cases[] = {
      {0, 25, ".", "00:00:00.00"},
      {90000, 25, ":", "01:00:00:00"},
      {86399, 25, ":", "00:57:35:24"},
      {9000000, 25, ":", "100:00:00:00"},
      {100, 29, ":", "00:00:03:13"},
      {1799, 29, ":", "00:01:02:01"},
      {-30, 25, ":", "00:00:-01:-05"},
      {2147483647, 25, ":", "23860:55:45:22"},
      {-2147483647 - 1, 25, ":", "-23860:-55:-45:-23"},
      {24, 25, ":", "00:00:00:24"},
      {25, 25, ":", "00:00:01:00"},
      {-3600 * 25, 25, ":", "-01:00:00:00"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Module1::second2string(c.count, c.rate, c.sep), c.expected) << c.count << " @" << c.rate;
}

TEST(Second2String, RateBelowOneDoesNotDivide) {
  // With a rate below one nothing is divided, and the whole count lands in the frame field.
  EXPECT_EQ(Module1::second2string(100, 0, ":"), "00:00:00:100");
  EXPECT_EQ(Module1::second2string(-7, -3, ":"), "00:00:00:-07");
}

struct FormatCase {
  const char* typed;
  const char* pal;
  const char* ntsc;
};

// A bare number is a frame count shown at 25 or 29, e.g. 750 at 29 is 25 s rem 25; colon text
// fills fields from the right, so "12:" is 12 seconds and "1:2:3:4:5" keeps the last four. Minutes
// and seconds clamp to 59 and frames to 24 or 29, but hours do not clamp. The oversized count acts
// as 2147483647, which at 29 is 74051160 s rem 7.
TEST(FormatTime, WorkedExamplesAtBothStandards) {
  const FormatCase cases[] = {
      {"", "00:00:00:00", "00:00:00:00"},
      {"100", "00:00:04:00", "00:00:03:13"},
      {"750", "00:00:30:00", "00:00:25:25"},
      {"90000", "01:00:00:00", "00:51:43:13"},
      {"1:30", "00:00:01:24", "00:00:01:29"},
      {"5:00", "00:00:05:00", "00:00:05:00"},
      {"12:", "00:00:12:00", "00:00:12:00"},
      {"1::2", "00:01:00:02", "00:01:00:02"},
      {"::", "00:00:00:00", "00:00:00:00"},
      {"0:0:90:40", "00:00:59:24", "00:00:59:29"},
      {"2:75:80:40", "02:59:59:24", "02:59:59:29"},
      {"1:2:3:4:5", "02:03:04:05", "02:03:04:05"},
      {"123:0:0:0", "123:00:00:00", "123:00:00:00"},
      // A stored count passed as a number by the settings panel, negative included.
      {"-30", "00:00:-01:-05", "00:00:-01:-01"},
      {"130", "00:00:05:05", "00:00:04:14"},
      // Fields that hold no number count 0.
      {"ab:cd", "00:00:00:00", "00:00:00:00"},
      // Beyond 32 bits: the largest count.
      {"99999999999", "23860:55:45:22", "20569:46:00:07"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Module1::Format_Time(c.typed, kPal), c.pal) << '"' << c.typed << '"';
    EXPECT_EQ(Module1::Format_Time(c.typed, kNtsc), c.ntsc) << '"' << c.typed << '"';
    // No row selected: PAL.
    EXPECT_EQ(Module1::Format_Time(c.typed, -1), c.pal) << '"' << c.typed << '"';
  }
}

TEST(FormatTime, NormalFormIsStable) {
  // Text already in normal form comes back unchanged when formatted again.
  for (const char* t : {"00:00:59:24", "123:00:00:00", "02:59:59:24"})
    EXPECT_EQ(Module1::Format_Time(Module1::Format_Time(t, kPal), kPal), Module1::Format_Time(t, kPal));
}

struct ReadBackCase {
  const char* text;
  double pal;
  double ntsc;
};

TEST(TimeCodeFrames, ReadBackAtTheRealRate) {
  // The cases fit (h*3600+m*60+s)*rate+ff: "00:00:03:13" is 3*25+13=88 at PAL and
  // 3*29.97...+13=102.91... at NTSC. Format_Time keeps the last four fields, but here the first
  // four are read.
  const ReadBackCase cases[] = {
      {"00:00:00:00", 0.0, 0.0},
      {"00:00:03:13", 88.0, 102.91008991008991},
      {"00:01:30:12", 2262.0, 2709.302697302697},
      {"00:30:00:00", 45000.0, 53946.05394605395},
      {"01:00:00:00", 90000.0, 107892.10789210789},
      {"02:00:00:00", 180000.0, 215784.21578421578},
      {"00:01:00:00", 1500.0, 1798.2017982017983},
      // Unnormalised text is read as it stands: 90 minutes, no clamp; fields after the fourth
      // are ignored.
      {"0:90:0:0", 135000.0, 161838.16183816185},
      {"0:0:1:2:3", 27.0, 31.97002997002997},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Module1::TimeCodeFrames(c.text, 25.0), c.pal) << c.text;
    EXPECT_EQ(Module1::TimeCodeFrames(c.text, 30000.0 / 1001.0), c.ntsc) << c.text;
  }
}

TEST(TimeCodeFrames, PalRoundTripKeepsTheCountNtscDoesNot) {
  for (std::int32_t n : {0, 1, 24, 25, 100, 1499, 1500, 89999, 90000, 123456}) {
    EXPECT_EQ(Module1::TimeCodeFrames(Module1::second2string(n, 25, ":"), 25.0), n);
  }
  // At NTSC a count is shown at 29 frames to the second and read back at the real rate.
  EXPECT_EQ(Module1::second2string(100, 29, ":"), "00:00:03:13");
  EXPECT_EQ(static_cast<std::int32_t>(Module1::TimeCodeFrames("00:00:03:13", 30000.0 / 1001.0)), 102);
}

TEST(GuardedConversion, NonFiniteAndOutOfRange) {
  const double inf = std::numeric_limits<double>::infinity();
  // NaN and both infinities map to 0, out-of-range values saturate at the int32 limits, and other
  // values truncate toward zero.
  EXPECT_EQ(movie::ToInt32Guarded(std::nan("")), 0);
  EXPECT_EQ(movie::ToInt32Guarded(inf), 0);
  EXPECT_EQ(movie::ToInt32Guarded(-inf), 0);
  EXPECT_EQ(movie::ToInt32Guarded(1e12), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(movie::ToInt32Guarded(-1e12), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(movie::ToInt32Guarded(54.99999999999999), 54);
  EXPECT_EQ(movie::ToInt32Guarded(-5.9), -5);
}

// Every duration read from anywhere is held to 99:59:59:24, however it was written.
TEST(HeldDuration, LongestIsTheLargestTimeCodeShown) {
  const double inf = std::numeric_limits<double>::infinity();
  // 99*90000+59*1500+59*25+24 is 8999999, the frame count at 25 per second of 99:59:59:24.
  EXPECT_EQ(movie::kLongestDuration, 99 * 90000 + 59 * 1500 + 59 * 25 + 24);
  EXPECT_EQ(Module1::second2string(movie::kLongestDuration, 25, ":"), "99:59:59:24");
  struct Case {
    double in;
    std::int32_t out;
  };
  const Case cases[] = {
      {0, 0},           {100, 100},         {54.99, 54},           {-5.9, -5},
      {8999999, 8999999}, {9000000, 8999999}, {2147483648.0, 8999999}, {1e308, 8999999},
      {inf, 8999999},   {-inf, -8999999},   {-2147483648.0, -8999999}, {std::nan(""), 0},
  };
  // Values truncate and then clamp to ±8999999; unlike ToInt32Guarded, infinities clamp to that
  // limit instead of becoming 0, while NaN still gives 0.
  for (const auto& c : cases) EXPECT_EQ(movie::HeldDuration(c.in), c.out) << c.in;
}

// The standard is read from the main window at every call.
class TimeCodeWindowTest : public testmw::MainWindowTest {};

// The no-argument Frame_rate and Format_Time follow the popup's current row: "0:0:90:40" clamps
// frames to 24 at row 0 and to 29 at row 1.
TEST_F(TimeCodeWindowTest, FollowsThePopupAtEveryCall) {
  auto& standard = Popup("PopupMenu6");
  // Exactly two rows, so row 1 is the only NTSC choice.
  ASSERT_EQ(standard.ListCount(), 2);
  standard.SetListIndex(0);
  EXPECT_EQ(Module1::Frame_rate(), 25.0);
  EXPECT_EQ(Module1::Format_Time("100"), "00:00:04:00");
  EXPECT_EQ(Module1::Format_Time("0:0:90:40"), "00:00:59:24");
  standard.SetListIndex(1);
  EXPECT_EQ(Module1::Frame_rate(), 30000.0 / 1001.0);
  EXPECT_EQ(Module1::Format_Time("100"), "00:00:03:13");
  EXPECT_EQ(Module1::Format_Time("0:0:90:40"), "00:00:59:29");
}

}  // namespace
