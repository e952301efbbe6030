// Row slices on worker threads. Results never depend on the split: each slice computes its
// rows exactly as a single pass would.
#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

#include "effects/Internal.h"

namespace ImageEffects::detail {

namespace {
// Below this many pixels per slice, starting a thread costs more than it saves.
constexpr std::int64_t kPixelsPerSlice = std::int64_t{1} << 18;
constexpr int kMostSlices = 8;
}  // namespace

int SliceCount(int count, std::int64_t pixels) {
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const std::int64_t bySize = pixels / kPixelsPerSlice;
  return static_cast<int>(std::max<std::int64_t>(
      1, std::min<std::int64_t>({bySize, cores, kMostSlices, std::max(count, 1)})));
}

void ForEachSlice(int n, const std::function<void(int)>& fn) {
  std::vector<std::thread> workers;
  workers.reserve(static_cast<std::size_t>(std::max(n - 1, 0)));
  for (int i = 1; i < n; ++i) {
    try {
      workers.emplace_back(fn, i);
    } catch (const std::system_error&) {
      fn(i);  // no thread to be had: do that slice here
    }
  }
  if (n > 0) fn(0);
  for (auto& t : workers) t.join();
}

void ForSlices(int count, std::int64_t pixels, const std::function<void(int, int)>& fn) {
  if (count <= 0) return;
  const int n = SliceCount(count, pixels);
  if (n <= 1) {
    fn(0, count);
    return;
  }
  ForEachSlice(n, [&](int i) {
    fn(static_cast<int>(static_cast<std::int64_t>(count) * i / n),
       static_cast<int>(static_cast<std::int64_t>(count) * (i + 1) / n));
  });
}

}  // namespace ImageEffects::detail
