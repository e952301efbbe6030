// The memory that picture reads running at once share: however many threads read, they hold no
// more than the budget between them; a read larger than the whole budget runs alone; none waits
// forever.
#include <gtest/gtest.h>

#include <jpeglib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "framework/CoreTestUtil.h"
#include "framework/HostilePictures.h"
#include "framework/Watchdog.h"
#include "framework/core/Parallel.h"
#include "framework/core/Picture.h"
#include "framework/core/ReadBudget.h"

using fw::detail::ReadShare;

using coretest::Watchdog;

namespace {

// The budget of the machine again once the test ends.
struct BudgetOf {
  explicit BudgetOf(std::int64_t bytes) { fw::detail::SetReadBudget(bytes); }
  ~BudgetOf() { fw::detail::SetReadBudget(0); }
};

}  // namespace

// Eight threads take shares of every size over and over, some larger than the whole budget: what
// the holders counted on their side never passes the budget, unless one holds it alone, and every
// thread gets through.
TEST(ReadBudget, SharesStayWithinTheBudgetAndALargeOneRunsAlone) {
  constexpr std::int64_t kBudget = 100;
  const BudgetOf budget(kBudget);
  const Watchdog watchdog(std::chrono::seconds(120), "a wait for a read share");
  std::atomic<std::int64_t> held{0};
  std::atomic<int> holders{0};
  std::atomic<int> wrong{0};
  std::atomic<int> alone{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 400; ++i) {
        const std::int64_t bytes = (i + t) % 37 == 0 ? 150 : 1 + (i * 7 + t * 13) % 45;
        const ReadShare share(bytes);
        const std::int64_t now = held.fetch_add(bytes) + bytes;
        const int others = holders.fetch_add(1);
        if (now > kBudget && !(bytes > kBudget && others == 0)) ++wrong;
        if (bytes > kBudget) ++alone;
        std::this_thread::yield();
        holders.fetch_sub(1);
        held.fetch_sub(bytes);
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_GT(alone.load(), 0);
  EXPECT_LE(fw::detail::MostReadBytesHeld(), 150);
}

// A thread that holds a share takes another at once, though the budget is spent: it would
// otherwise wait for itself.
TEST(ReadBudget, AShareWithinAShareDoesNotWait) {
  const BudgetOf budget(10);
  const Watchdog watchdog(std::chrono::seconds(60), "a wait for a read share");
  const ReadShare outer(10);
  const ReadShare inner(10);
  EXPECT_EQ(fw::detail::MostReadBytesHeld(), 20);
}

// Pictures read at once on the layer's workers take their shares: the coefficients of a
// progressive JPEG and the picture made. With a budget of two reads, they hold no more than that
// between them; with a budget smaller than one read, each still reads, alone.
TEST(ReadBudget, PicturesReadAtOnceShareTheBudget) {
  coretest::TempFolder t;
  const std::string path = t / "progressive.jpg";
  ASSERT_TRUE(hostile::WriteBytes(path, hostile::PlainJpeg(1024, 768, 0x3366CC, [](jpeg_compress_struct& c) {
                                    c.comp_info[0].h_samp_factor = c.comp_info[0].v_samp_factor = 1;
                                    jpeg_simple_progression(&c);
                                  })));
  // 128 x 96 blocks of each of three components, 128 bytes each; 1024 x 768 pixels of 4 bytes.
  const std::int64_t oneRead = 128 * 96 * 3 * 128 + 1024 * 768 * 4;
  for (const std::int64_t total : {2 * oneRead + oneRead / 2, oneRead / 2}) {
    SCOPED_TRACE(total);
    const BudgetOf budget(total);
    const Watchdog watchdog(std::chrono::seconds(120), "a wait for a read share");
    std::atomic<int> read{0};
    fw::ParallelBands(8, [&](int) {
      if (!fw::Picture::Open(path).IsNull()) ++read;
    });
    EXPECT_EQ(read.load(), 8);
    EXPECT_GE(fw::detail::MostReadBytesHeld(), oneRead);
    EXPECT_LE(fw::detail::MostReadBytesHeld(), std::max(total, oneRead));
  }
}
