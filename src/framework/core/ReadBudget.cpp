#include "framework/core/ReadBudget.h"

#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace fw::detail {

namespace {

constexpr std::int64_t kMiB = 1024 * 1024;

std::int64_t machineBudget() {
  const long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGESIZE);
  const std::int64_t memory = pages > 0 && pageSize > 0 ? std::int64_t{pages} * pageSize : 0;
  return std::clamp<std::int64_t>(memory / 4, 256 * kMiB, 1024 * kMiB);
}

// Shares are served in the order they were asked for: each asker takes a ticket and waits for
// its turn, then for room.
class Budget {
 public:
  static Budget& instance() {
    static Budget* budget = new Budget;  // never destroyed: reads may run while the program ends
    return *budget;
  }

  void take(std::int64_t bytes) {
    std::unique_lock<std::mutex> lock(m_);
    const std::uint64_t ticket = nextTicket_++;
    changed_.wait(lock, [&] { return ticket == serving_ && (held_ == 0 || held_ + bytes <= total()); });
    held_ += bytes;
    most_ = std::max(most_, held_);
    ++serving_;
    changed_.notify_all();  // the next in line may fit too
  }

  // Counted at once, whatever the room: for a thread that already holds a share, which could
  // only wait for itself.
  void add(std::int64_t bytes) {
    std::lock_guard<std::mutex> lock(m_);
    held_ += bytes;
    most_ = std::max(most_, held_);
  }

  void give(std::int64_t bytes) {
    {
      std::lock_guard<std::mutex> lock(m_);
      held_ -= bytes;
    }
    changed_.notify_all();
  }

  void set(std::int64_t bytes) {
    {
      std::lock_guard<std::mutex> lock(m_);
      total_ = bytes;
      most_ = held_;
    }
    changed_.notify_all();
  }

  std::int64_t total() const { return total_ > 0 ? total_ : machine_; }

  std::int64_t publicTotal() {
    std::lock_guard<std::mutex> lock(m_);
    return total();
  }

  std::int64_t most() {
    std::lock_guard<std::mutex> lock(m_);
    return most_;
  }

 private:
  Budget() = default;

  std::mutex m_;
  std::condition_variable changed_;
  const std::int64_t machine_ = machineBudget();
  std::int64_t total_ = 0;  // set by a test; 0: the machine's
  std::int64_t held_ = 0;
  std::int64_t most_ = 0;  // since the budget was last set
  std::uint64_t nextTicket_ = 0, serving_ = 0;
};

thread_local int t_sharesHeld = 0;

}  // namespace

std::int64_t ReadBudgetBytes() { return Budget::instance().publicTotal(); }

ReadShare::ReadShare(std::int64_t bytes) : bytes_(std::max<std::int64_t>(0, bytes)) {
  if (bytes_ == 0) return;  // holds nothing, waits for nothing
  if (t_sharesHeld == 0)
    Budget::instance().take(bytes_);
  else
    Budget::instance().add(bytes_);
  ++t_sharesHeld;
}

ReadShare::~ReadShare() {
  if (bytes_ == 0) return;
  --t_sharesHeld;
  Budget::instance().give(bytes_);
}

void SetReadBudget(std::int64_t bytes) { Budget::instance().set(bytes); }

std::int64_t MostReadBytesHeld() { return Budget::instance().most(); }

}  // namespace fw::detail
