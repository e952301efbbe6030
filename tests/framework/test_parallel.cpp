// The layer's worker threads: every band of a split ends before the call returns, whatever
// the timing, from one caller or several, with bands that throw or split again.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "framework/Watchdog.h"
#include "framework/core/Parallel.h"

using coretest::Watchdog;

namespace {

// Splits `count` rows `calls` times into bands of a row or two; after each call every row
// must have been visited exactly once. Returns the number of calls that failed that.
int splitMany(int calls, int count) {
  std::vector<int> visits(static_cast<std::size_t>(count));
  int wrong = 0;
  const int bands = std::max(2, count / 2);
  for (int c = 0; c < calls; ++c) {
    fw::ParallelRows(count, bands, [&](int first, int last) {
      for (int y = first; y < last; ++y) ++visits[static_cast<std::size_t>(y)];
    });
    bool ok = true;
    for (int& v : visits) {
      ok = ok && v == 1;
      v = 0;
    }
    if (!ok) ++wrong;
  }
  return wrong;
}

constexpr int kCalls = 200000;

}  // namespace

TEST(ParallelTest, ManyTinySplitsEachEndBeforeTheyReturn) {
  Watchdog guard(std::chrono::seconds(240), "split work");
  EXPECT_EQ(splitMany(kCalls, 16), 0);
  EXPECT_EQ(splitMany(kCalls / 100, 1080), 0);
}

TEST(ParallelTest, TwoThreadsSplittingAtOnceBothComplete) {
  Watchdog guard(std::chrono::seconds(240), "split work");
  int wrongA = -1, wrongB = -1;
  std::thread a([&] { wrongA = splitMany(kCalls / 2, 16); });
  std::thread b([&] { wrongB = splitMany(kCalls / 2, 24); });
  a.join();
  b.join();
  EXPECT_EQ(wrongA, 0);
  EXPECT_EQ(wrongB, 0);
}

TEST(ParallelTest, ABandThatThrowsReachesTheCallerAfterEveryBandEnded) {
  Watchdog guard(std::chrono::seconds(60), "split work");
  for (int round = 0; round < 200; ++round) {
    std::atomic<int> ended{0};
    try {
      fw::ParallelBands(12, [&](int i) {
        if (i % 4 == 1) {
          ended.fetch_add(1);
          throw std::runtime_error("band " + std::to_string(i));
        }
        std::this_thread::yield();
        ended.fetch_add(1);
      });
      ADD_FAILURE() << "no exception reached the caller";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()).rfind("band ", 0), 0u);
    }
    ASSERT_EQ(ended.load(), 12) << "returned before every band ended, round " << round;
  }
}

TEST(ParallelTest, ASplitInsideABandRunsThereAndCompletes) {
  Watchdog guard(std::chrono::seconds(60), "split work");
  const int outer = 2 * fw::ParallelThreads(), inner = 40;
  std::vector<int> visits(static_cast<std::size_t>(outer * inner));
  fw::ParallelBands(outer, [&](int i) {
    const std::thread::id mine = std::this_thread::get_id();
    fw::ParallelRows(inner, inner, [&](int first, int last) {
      EXPECT_EQ(std::this_thread::get_id(), mine);
      for (int y = first; y < last; ++y) ++visits[static_cast<std::size_t>(i * inner + y)];
    });
  });
  for (int v : visits) EXPECT_EQ(v, 1);

  // An exception from the inner split still reaches the outer caller.
  EXPECT_THROW(fw::ParallelBands(3, [](int) {
                 fw::ParallelBands(2, [](int j) {
                   if (j == 1) throw std::logic_error("inner");
                 });
               }),
               std::logic_error);
}

TEST(ParallelTest, RowRangesCoverTheRowsOnAlignedBounds) {
  struct Case {
    int count, bands, align;
    std::vector<std::pair<int, int>> ranges;
  };
  const Case cases[] = {
      {10, 3, 1, {{0, 3}, {3, 6}, {6, 10}}},
      {1080, 4, 2, {{0, 270}, {270, 540}, {540, 810}, {810, 1080}}},
      {7, 2, 2, {{0, 4}, {4, 7}}},  // the odd row goes with the last band
      {5, 9, 2, {{0, 2}, {2, 4}, {4, 5}}},  // more bands than pairs: one pair each
      {3, 0, 1, {{0, 3}}},
      {1, 8, 1, {{0, 1}}},
      {0, 4, 1, {}},
      {-5, 4, 1, {}},
  };
  for (const Case& c : cases) {
    std::mutex m;
    std::vector<std::pair<int, int>> seen;
    fw::ParallelRows(c.count, c.bands, [&](int first, int last) {
      std::lock_guard<std::mutex> lock(m);
      seen.emplace_back(first, last);
    }, c.align);
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, c.ranges) << c.count << " rows in " << c.bands << " bands by " << c.align;
  }
}
