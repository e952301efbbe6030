// How the picture operations split their rows. The threads are the platform layer's; here is
// only how much work is worth a slice. Results never depend on the split: each slice computes
// its rows exactly as a single pass would.
#include <algorithm>

#include "effects/Internal.h"
#include "framework/core/Parallel.h"

namespace ImageEffects::detail {

namespace {

constexpr int kMostSlices = 8;

}  // namespace

std::int64_t& PixelsPerSlice() {
  // Below this, handing work to another thread costs more than it saves.
  static std::int64_t pixels = std::int64_t{1} << 19;
  return pixels;
}

int& SliceThreads() {
  static int threads = 0;
  return threads;
}

int SliceCount(int count, std::int64_t pixels) {
  const std::int64_t bySize = pixels / std::max<std::int64_t>(1, PixelsPerSlice());
  const int threads = SliceThreads() > 0 ? SliceThreads() : fw::ParallelThreads();
  return static_cast<int>(std::max<std::int64_t>(
      1, std::min<std::int64_t>({bySize, threads, kMostSlices, std::max(count, 1)})));
}

void ForEachSlice(int n, const std::function<void(int)>& fn) { fw::ParallelBands(n, fn); }

void ForSlices(int count, std::int64_t pixels, const std::function<void(int, int)>& fn) {
  if (count <= 0) return;
  fw::ParallelRows(count, SliceCount(count, pixels), fn);
}

}  // namespace ImageEffects::detail
