/*
 * Splits a picture's rows into bands and runs them on a shared pool of worker threads made on
 * first use, with the caller taking the first band itself. Each call then waits on its own counter
 * until every band it posted has finished.
 */
#include "framework/movie/Parallel.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace fw::moviedetail {

namespace {

class Pool {
 public:
  explicit Pool(unsigned workers) {
    for (unsigned i = 0; i < workers; ++i) threads_.emplace_back([this] { Work(); });
  }
  ~Pool() {
    {
      std::lock_guard<std::mutex> lock(m_);
      stop_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
  }
  unsigned Size() const { return static_cast<unsigned>(threads_.size()); }
  void Post(std::function<void()> job) {
    {
      std::lock_guard<std::mutex> lock(m_);
      jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
  }

 private:
  void Work() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock<std::mutex> lock(m_);
        wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
        // Queued jobs still run after stop is set; a thread exits only once the queue is empty.
        if (stop_ && jobs_.empty()) return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      job();
    }
  }
  std::mutex m_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::thread> threads_;
  bool stop_ = false;
};

Pool& pool() {
  // The caller counts as one worker. A single core gives no workers, so every call runs inline.
  static Pool p(std::clamp(std::thread::hardware_concurrency(), 1u, 8u) - 1);
  return p;
}

}  // namespace

void ParallelRows(int height, const std::function<void(int, int)>& rows) {
  if (height <= 0) return;
  Pool& p = pool();
  // Bands of at least 64 rows: below that handing a band over costs more than it saves.
  const int bands = static_cast<int>(std::min<unsigned>(p.Size() + 1, static_cast<unsigned>(height / 64 + 1)));
  if (bands <= 1) {
    rows(0, height);
    return;
  }
  // This is height over bands rounded up, then up again to even: height 150 in 2 bands gives step
  // 76, so the bands are 0..76 and 76..150.
  const int step = ((height + bands - 1) / bands + 1) & ~1;
  std::mutex m;
  std::condition_variable done;
  int pending = 0;
  for (int y0 = step; y0 < height; y0 += step) {
    ++pending;
    const int y1 = std::min(height, y0 + step);
    p.Post([&, y0, y1] {
      rows(y0, y1);
      std::lock_guard<std::mutex> lock(m);
      // Notifying under the lock stops the waiter from returning, and destroying these locals,
      // before the notify is done.
      if (--pending == 0) done.notify_one();
    });
  }
  rows(0, std::min(height, step));
  std::unique_lock<std::mutex> lock(m);
  done.wait(lock, [&] { return pending == 0; });
}

}  // namespace fw::moviedetail
