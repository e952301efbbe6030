// Pictures decoded ahead on the layer's thread: a take gives exactly what a direct decode gives
// at that moment, whatever the file, the timing or the drops.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "CoreTestUtil.h"
#include "framework/core/Picture.h"
#include "framework/core/PictureReadAhead.h"

using fw::Picture;

namespace {

// A picture whose every pixel differs from its neighbours, so that a wrong scale, a wrong file
// or a shifted row shows in a comparison.
Picture pattern(int w, int h, int seed) {
  Picture p = Picture::Unfilled(w, h);
  for (int y = 0; y < h; ++y) {
    std::uint32_t* row = p.ScanLine(y);
    for (int x = 0; x < w; ++x)
      row[x] = 0xFF000000u | fw::RGB(x * 7 + seed * 40, y * 5 + seed * 90, (x + y) * 3 + seed * 20);
  }
  return p;
}

bool samePixels(const Picture& a, const Picture& b) {
  if (a.IsNull() || b.IsNull()) return a.IsNull() == b.IsNull();
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    if (!std::equal(a.ScanLine(y), a.ScanLine(y) + a.Width(), b.ScanLine(y))) return false;
  return true;
}

// Every test starts and ends with nothing kept, so that one test's read-aheads never serve
// another's requests.
class PictureReadAhead : public ::testing::Test {
 protected:
  void SetUp() override {
    fw::detail::EnableReadAheads(true);  // also when the tests run on one core
    fw::DropReadAheads();
    jpeg_ = dir_ / "photo.jpg";
    png_ = dir_ / "photo.png";
    ASSERT_TRUE(pattern(800, 600, 1).Save(jpeg_, "jpg", 90));
    ASSERT_TRUE(pattern(300, 200, 2).Save(png_, "png"));
  }
  void TearDown() override {
    fw::DropReadAheads();
    EXPECT_EQ(fw::PendingReadAheads(), 0);
  }

  coretest::TempFolder dir_;
  std::string jpeg_, png_;
};

struct FileCase {
  const char* what;
  std::string path;
  int minWidth, minHeight;
  int width;  // of the decoded picture; 0 for none
};

TEST_F(PictureReadAhead, TheTakenPictureIsTheDirectDecode) {
  coretest::writeFile(dir_ / "garbage.jpg", "not a picture at all, only some bytes");
  const FileCase cases[] = {
      {"JPEG at a quarter", jpeg_, 200, 150, 200},
      {"JPEG at full size", jpeg_, 800, 0, 800},
      {"PNG", png_, 100, 50, 300},
      {"unreadable file", dir_ / "garbage.jpg", 100, 100, 0},
      {"missing file", dir_ / "missing.jpg", 100, 100, 0},
      {"folder", dir_.path(), 100, 100, 0},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Picture direct = Picture::OpenReduced(c.path, c.minWidth, c.minHeight);
    EXPECT_EQ(direct.Width(), c.width);
    fw::ReadAheadReduced(c.path, c.minWidth, c.minHeight);
    fw::ReadAheadReduced(c.path, c.minWidth, c.minHeight);  // already coming: not twice
    EXPECT_EQ(fw::PendingReadAheads(), 1);
    fw::detail::SettleReadAheads();
    const Picture taken = Picture::OpenReduced(c.path, c.minWidth, c.minHeight);
    EXPECT_EQ(fw::PendingReadAheads(), 0);
    EXPECT_TRUE(samePixels(taken, direct));
    // Taken once: the same call again decodes the file again.
    EXPECT_TRUE(samePixels(Picture::OpenReduced(c.path, c.minWidth, c.minHeight), direct));
  }
}

// A request made from the header's size: the caller is given the header's size, which the
// taker's own size query then finds kept.
TEST_F(PictureReadAhead, ARequestMadeFromTheHeaderSize) {
  const Picture direct = Picture::OpenReduced(jpeg_, 200, 150);
  std::vector<std::pair<int, int>> asked;
  const auto quarter = [&](int W, int H, int& w, int& h) {
    asked.emplace_back(W, H);
    w = W / 4;
    h = H / 4;
    return true;
  };
  fw::ReadAheadReduced(jpeg_, quarter);
  ASSERT_EQ(asked, (std::vector<std::pair<int, int>>{{800, 600}}));
  ASSERT_EQ(fw::PendingReadAheads(), 1);
  int W = 0, H = 0;
  ASSERT_TRUE(Picture::ImageSize(jpeg_, W, H));
  EXPECT_EQ(std::pair(W, H), std::pair(800, 600));
  fw::detail::SettleReadAheads();
  EXPECT_TRUE(samePixels(Picture::OpenReduced(jpeg_, 200, 150), direct));
  EXPECT_EQ(fw::PendingReadAheads(), 0);

  // Nothing is read ahead when the caller wants none, or when the header cannot be read.
  fw::ReadAheadReduced(png_, [](int, int, int&, int&) { return false; });
  coretest::writeFile(dir_ / "garbage.png", "no header here");
  asked.clear();
  fw::ReadAheadReduced(dir_ / "garbage.png", quarter);
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(fw::PendingReadAheads(), 0);
}

TEST_F(PictureReadAhead, OtherRequestsDecodeAnewAndAtMostTwoAreKept) {
  fw::ReadAheadReduced(jpeg_, 200, 150);
  fw::detail::SettleReadAheads();
  // Another scale of the same file, and another file: decoded as ever, the read-ahead kept.
  const Picture half = Picture::OpenReduced(jpeg_, 400, 300);
  EXPECT_EQ(half.Width(), 400);
  EXPECT_TRUE(samePixels(Picture::OpenReduced(png_, 200, 150), Picture::Open(png_)));
  EXPECT_EQ(fw::PendingReadAheads(), 1);

  // A third one makes the oldest give way: asking for it then takes nothing.
  fw::ReadAheadReduced(png_, 10, 10);
  fw::ReadAheadReduced(jpeg_, 100, 75);
  EXPECT_EQ(fw::PendingReadAheads(), 2);
  fw::detail::SettleReadAheads();
  EXPECT_EQ(Picture::OpenReduced(jpeg_, 200, 150).Width(), 200);
  EXPECT_EQ(fw::PendingReadAheads(), 2);
  EXPECT_EQ(Picture::OpenReduced(jpeg_, 100, 75).Width(), 100);
  EXPECT_EQ(fw::PendingReadAheads(), 1);
  fw::DropReadAheads();
  EXPECT_EQ(fw::PendingReadAheads(), 0);
  EXPECT_TRUE(samePixels(Picture::OpenReduced(png_, 10, 10), Picture::Open(png_)));
}

// The file under the name changed after its read-ahead was decoded: the taker gets the new
// file's pixels and size, whichever way it changed.
TEST_F(PictureReadAhead, AFileChangedAfterItsReadAheadIsReadAnew) {
  const std::string path = dir_ / "changing.bmp";
  const std::string otherSize = dir_ / "other-size.bmp";
  const std::string sameSize = dir_ / "same-size.bmp";
  ASSERT_TRUE(pattern(500, 400, 5).Save(otherSize, "bmp"));
  ASSERT_TRUE(pattern(600, 450, 7).Save(sameSize, "bmp"));
  struct Change {
    const char* what;
    std::function<void()> change;
  };
  const Change changes[] = {
      {"another file renamed over it", [&] { ASSERT_TRUE(pattern(400, 300, 3).Save(path, "png")); }},
      {"rewritten in place, another size",
       [&] { coretest::writeFile(path, coretest::readFile(otherSize)); }},
      {"rewritten in place, same size, its time set back",
       [&] {
         coretest::writeFile(path, coretest::readFile(sameSize));
         const timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
         ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
       }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    const Picture original = pattern(600, 450, 4);
    ASSERT_TRUE(original.Save(path, "bmp"));
    fw::ReadAheadReduced(path, [](int W, int H, int& w, int& h) {
      w = W;
      h = H;
      return true;
    });
    ASSERT_EQ(fw::PendingReadAheads(), 1);
    fw::detail::SettleReadAheads();
    c.change();
    const Picture expected = Picture::Open(path);
    ASSERT_FALSE(samePixels(expected, original));
    int W = 0, H = 0;
    ASSERT_TRUE(Picture::ImageSize(path, W, H));
    EXPECT_EQ(std::pair(W, H), std::pair(expected.Width(), expected.Height()));
    EXPECT_TRUE(samePixels(Picture::OpenReduced(path, 600, 450), expected));
    EXPECT_EQ(fw::PendingReadAheads(), 0);
  }
}

// Drops land before, during and after the decode of a photo-sized picture; every later take or
// decode gives the file's pixels.
TEST_F(PictureReadAhead, DroppingWhileADecodeRunsIsSafe) {
  const std::string big = dir_ / "big.jpg";
  ASSERT_TRUE(pattern(3000, 2000, 6).Save(big, "jpg", 95));
  const Picture direct = Picture::OpenReduced(big, 3000, 2000);
  ASSERT_EQ(direct.Width(), 3000);
  for (const int waitMs : {0, 1, 3, 10, 30}) {
    fw::ReadAheadReduced(big, 3000, 2000);
    fw::ReadAheadReduced(jpeg_, 200, 150);
    std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
    fw::DropReadAheads();
    EXPECT_EQ(fw::PendingReadAheads(), 0);
    EXPECT_TRUE(samePixels(Picture::OpenReduced(big, 3000, 2000), direct)) << waitMs;
  }
}

// Many read-aheads, takes (also of decodes still running) and drops from two threads at once,
// run under ThreadSanitizer too: every picture is the direct decode's, at most two are kept.
TEST_F(PictureReadAhead, ReadAheadsTakesAndDropsFromTwoThreads) {
  coretest::writeFile(dir_ / "garbage.jpg", "garbage");
  const std::vector<std::pair<std::string, std::pair<int, int>>> requests = {
      {jpeg_, {200, 150}}, {jpeg_, {800, 600}}, {png_, {100, 50}},
      {dir_ / "garbage.jpg", {10, 10}}, {dir_ / "missing.jpg", {10, 10}},
  };
  std::vector<Picture> expected;
  for (const auto& [path, size] : requests)
    expected.push_back(Picture::OpenReduced(path, size.first, size.second));

  const auto run = [&](unsigned seed, int& wrong, int& overKept) {
    std::mt19937 random(seed);
    for (int i = 0; i < 300; ++i) {
      const std::size_t k = random() % requests.size();
      const auto& [path, size] = requests[k];
      switch (random() % 8) {
        case 0:
          fw::DropReadAheads();
          break;
        case 1:
        case 2:
        case 3:
          fw::ReadAheadReduced(path, size.first, size.second);
          break;
        default:
          if (!samePixels(Picture::OpenReduced(path, size.first, size.second), expected[k])) ++wrong;
      }
      if (fw::PendingReadAheads() > 2) ++overKept;
    }
  };
  int wrongA = 0, wrongB = 0, overA = 0, overB = 0;
  std::thread other([&] { run(2, wrongB, overB); });
  run(1, wrongA, overA);
  other.join();
  EXPECT_EQ(wrongA + wrongB, 0);
  EXPECT_EQ(overA + overB, 0);
}

}  // namespace
