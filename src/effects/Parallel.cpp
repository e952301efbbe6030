// Row slices on worker threads. Results never depend on the split: each slice computes its
// rows exactly as a single pass would.
#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "effects/Internal.h"

namespace ImageEffects::detail {

namespace {

constexpr int kMostSlices = 8;

// Workers kept for the life of the program: a blur runs dozens of passes, each split anew.
class Workers {
 public:
  static Workers& instance() {
    static Workers w;
    return w;
  }

  // fn(0) .. fn(n - 1); this thread takes part. False when no worker could be started.
  bool run(int n, const std::function<void(int)>& fn) {
    if (!start(n - 1)) return false;
    std::unique_lock<std::mutex> one(running_);  // one split job at a time
    {
      std::lock_guard<std::mutex> lk(m_);
      job_ = &fn;
      next_ = 0;
      total_ = n;
      unfinished_ = n;
    }
    wake_.notify_all();
    work();
    std::unique_lock<std::mutex> lk(m_);
    finished_.wait(lk, [&] { return unfinished_ == 0; });
    job_ = nullptr;
    return true;
  }

  ~Workers() {
    {
      std::lock_guard<std::mutex> lk(m_);
      stop_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
  }

 private:
  bool start(int wanted) {
    std::lock_guard<std::mutex> lk(m_);
    while (static_cast<int>(threads_.size()) < wanted) {
      try {
        threads_.emplace_back([this] { loop(); });
      } catch (const std::system_error&) {
        break;
      }
    }
    return !threads_.empty();
  }

  // Takes slices until none is left.
  void work() {
    std::unique_lock<std::mutex> lk(m_);
    while (job_ && next_ < total_) {
      const int i = next_++;
      const std::function<void(int)>* fn = job_;
      lk.unlock();
      (*fn)(i);
      lk.lock();
      if (--unfinished_ == 0) finished_.notify_all();
    }
  }

  void loop() {
    std::unique_lock<std::mutex> lk(m_);
    for (;;) {
      wake_.wait(lk, [&] { return stop_ || (job_ && next_ < total_); });
      if (stop_) return;
      lk.unlock();
      work();
      lk.lock();
    }
  }

  std::mutex running_, m_;
  std::condition_variable wake_, finished_;
  std::vector<std::thread> threads_;
  const std::function<void(int)>* job_ = nullptr;
  int next_ = 0, total_ = 0, unfinished_ = 0;
  bool stop_ = false;
};

}  // namespace

std::int64_t& PixelsPerSlice() {
  // Below this, handing work to another thread costs more than it saves.
  static std::int64_t pixels = std::int64_t{1} << 19;
  return pixels;
}

int SliceCount(int count, std::int64_t pixels) {
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const std::int64_t bySize = pixels / std::max<std::int64_t>(1, PixelsPerSlice());
  return static_cast<int>(std::max<std::int64_t>(
      1, std::min<std::int64_t>({bySize, cores, kMostSlices, std::max(count, 1)})));
}

void ForEachSlice(int n, const std::function<void(int)>& fn) {
  if (n > 1 && Workers::instance().run(n, fn)) return;
  for (int i = 0; i < n; ++i) fn(i);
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
