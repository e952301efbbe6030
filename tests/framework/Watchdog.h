// Ends the whole test program when the guarded work has not finished in time: a lost wake-up or
// a wait that never ends would otherwise hang the suite instead of failing it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace coretest {

class Watchdog {
 public:
  // `what` names the work in the message printed before the program ends.
  Watchdog(std::chrono::seconds limit, const char* what)
      : thread_([this, limit, what] {
          std::unique_lock<std::mutex> lock(m_);
          if (!done_.wait_for(lock, limit, [&] { return finished_; })) {
            std::fprintf(stderr, "%s still running after %lld s: hung\n", what,
                         static_cast<long long>(limit.count()));
            std::abort();
          }
        }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(m_);
      finished_ = true;
    }
    done_.notify_all();
    thread_.join();
  }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  std::mutex m_;
  std::condition_variable done_;
  bool finished_ = false;
  std::thread thread_;
};

}  // namespace coretest
