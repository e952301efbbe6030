#include "framework/core/Parallel.h"

#include <sched.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

namespace fw {

namespace {

// More threads than this gain nothing on the memory-bound loops the program splits.
constexpr unsigned kMostThreads = 16;

// True on a thread while it runs a band: a split asked for there runs inline.
thread_local bool t_inBand = false;

// One split call. It lives on the caller's stack; every field is read and written under the
// pool's lock only. The caller returns once `ended` reaches `count`: the worker that ends the
// last band touches the job for the last time under that lock, so no worker can reach the job
// after its caller has gone.
struct Job {
  const std::function<void(int)>* band = nullptr;
  int count = 0;
  int claimed = 0;
  int ended = 0;
  std::exception_ptr error;
  std::condition_variable allEnded;
};

class Pool {
 public:
  // Made on first use and never destroyed: its idle workers end with the process, so no
  // split can meet a pool torn down by another object's destructor at exit.
  static Pool& instance() {
    static Pool* pool = new Pool;
    return *pool;
  }

  int threads() const { return workers_ + 1; }

  void run(int n, const std::function<void(int)>& band) {
    Job job;
    job.band = &band;
    job.count = n;
    std::unique_lock<std::mutex> lock(m_);
    queue_.push_back(&job);
    const int helpers = std::min(n - 1, workers_);
    for (int i = 0; i < helpers; ++i) wake_.notify_one();
    // The caller works on its own job until every band is claimed, then waits for the rest.
    while (job.claimed < job.count) runOne(job, lock);
    job.allEnded.wait(lock, [&] { return job.ended == job.count; });
    lock.unlock();
    if (job.error) std::rethrow_exception(job.error);
  }

 private:
  Pool() {
    // Workers beyond the cores the process may use would only take turns on them.
    const unsigned cores = std::clamp(static_cast<unsigned>(UsableCores()), 1u, kMostThreads);
    for (unsigned i = 1; i < cores; ++i) {
      try {
        std::thread([this] { work(); }).detach();
        ++workers_;
      } catch (const std::system_error&) {
        break;  // fewer workers; the callers do the rest themselves
      }
    }
  }

  // Claims the next band of `job` and runs it with the lock released. Called with the lock
  // held and a band left to claim; returns with the lock held.
  void runOne(Job& job, std::unique_lock<std::mutex>& lock) {
    const int i = job.claimed++;
    if (job.claimed == job.count) queue_.erase(std::find(queue_.begin(), queue_.end(), &job));
    const std::function<void(int)>& band = *job.band;
    lock.unlock();
    std::exception_ptr error;
    t_inBand = true;
    try {
      band(i);
    } catch (...) {
      error = std::current_exception();
    }
    t_inBand = false;
    lock.lock();
    if (error && !job.error) job.error = error;
    if (++job.ended == job.count) job.allEnded.notify_all();
  }

  void work() {
    std::unique_lock<std::mutex> lock(m_);
    for (;;) {
      wake_.wait(lock, [&] { return !queue_.empty(); });
      runOne(*queue_.front(), lock);
    }
  }

  std::mutex m_;
  std::condition_variable wake_;
  std::deque<Job*> queue_;  // jobs with bands still to claim, oldest first
  int workers_ = 0;
};

// Bands run one after another on this thread, with the same exception rule as a split.
void runInline(int n, const std::function<void(int)>& band) {
  std::exception_ptr error;
  for (int i = 0; i < n; ++i) {
    try {
      band(i);
    } catch (...) {
      if (!error) error = std::current_exception();
    }
  }
  if (error) std::rethrow_exception(error);
}

}  // namespace

int UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int n = CPU_COUNT(&set);
    if (n > 0) return n;
  }
  return static_cast<int>(std::max(std::thread::hardware_concurrency(), 1u));
}

int ParallelThreads() { return Pool::instance().threads(); }

void ParallelBands(int n, const std::function<void(int)>& band) {
  if (n <= 0) return;
  if (n == 1 || t_inBand) {
    runInline(n, band);
    return;
  }
  Pool& pool = Pool::instance();
  if (pool.threads() == 1) {
    runInline(n, band);
    return;
  }
  pool.run(n, band);
}

void ParallelRows(int count, int bands, const std::function<void(int, int)>& rows, int align) {
  if (count <= 0) return;
  align = std::max(align, 1);
  const std::int64_t groups = (std::int64_t{count} + align - 1) / align;
  const int n = static_cast<int>(std::clamp<std::int64_t>(bands, 1, groups));
  auto bound = [&](int i) {
    return static_cast<int>(std::min<std::int64_t>(count, groups * i / n * align));
  };
  if (n == 1) {
    rows(0, count);
    return;
  }
  ParallelBands(n, [&](int i) { rows(bound(i), bound(i + 1)); });
}

}  // namespace fw
