/*
 * Runs whole-file copies on worker threads and hands back their results strictly in the order they
 * were added. Add puts an entry at the back of held_. A worker takes the first Waiting entry,
 * marks it Writing, runs CopyWhole without the lock, then stores the result as Finished and wakes
 * Next. Next returns only the front entry, so a copy that ends early waits behind earlier ones.
 * Writes and Reads compare folded paths of unfinished entries, and a test hook is called between
 * writing a copy and committing it.
 */
#include "framework/core/CopyQueue.h"

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <utility>

#include "framework/core/AtomicFile.h"
#include "framework/core/FolderItem.h"
#include "framework/core/SameEntry.h"

namespace fw {

namespace {

std::mutex g_seamMutex;
std::function<void(const std::string&)> g_written;

// The hook is copied under its lock and called outside it, so a hook that calls
// SimulateCopyWritten itself does not wait on a lock already held.
void Written(const std::string& target) {
  std::function<void(const std::string&)> then;
  {
    std::lock_guard lock(g_seamMutex);
    then = g_written;
  }
  if (then) then(target);
}

// `path` as a disk that ignores case and Unicode composition takes it; a path that is not UTF-8
// as it stands (marked apart, so that it matches no folded text).
std::string Folded(const std::string& path) { return FoldedName(path).value_or(std::string(1, '\0') + path); }

}  // namespace

// When AtomicFile cannot make its temporary file, CopyFrom fails and LastErrorCode gives the
// constructor's error, for example ENOENT for a missing folder.
FileCopyResult CopyWhole(const FileCopy& copy) {
  FileCopyResult result;
  AtomicFile out{FolderItem(copy.target)};
  if (!out.CopyFrom(FolderItem(copy.source))) {
    result.error = out.LastErrorCode();
    return result;
  }
  // Given once the copy stands at its name: until then it keeps the times of its writing, by
  // which the next start knows it for the run's own should the run be killed meanwhile.
  if (copy.date) out.DateInPlace(*copy.date);
  Written(copy.target);
  if (!out.Commit(copy.replace)) {
    result.error = out.LastErrorCode();
    // With replace false, EEXIST is a name taken while the copy was being written.
    result.nameTaken = !copy.replace && result.error == EEXIST;
    return result;
  }
  // dateError stays empty when the date was given or none was asked for.
  if (const int e = out.DateErrorCode(); e != 0) result.dateError = e;
  return result;
}

struct CopyQueue::Entry {
  enum class State { Waiting, Writing, Finished };
  std::uint64_t number = 0;
  FileCopy copy;
  std::string key;  // the target, folded
  std::string sourceKey;
  State state = State::Waiting;
  FileCopyResult result;
};

CopyQueue::CopyQueue(int workers, int most) : most_(static_cast<std::size_t>(std::max(most, 1))) {
  for (int i = 0; i < std::max(workers, 1); ++i) {
    try {
      threads_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
      // Fewer threads, or none: Add then writes the copy itself.
      break;
    }
  }
}

CopyQueue::~CopyQueue() {
  // Cancel runs first, so the woken workers find no Waiting entry and stop; join then waits for
  // the copies being written, which end whole.
  Cancel();
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_.notify_all();
  for (std::thread& t : threads_) t.join();
}

std::uint64_t CopyQueue::Add(FileCopy copy) {
  auto entry = std::make_shared<Entry>();
  // Paths are folded before the lock is taken, so folding does not keep other threads waiting.
  entry->key = Folded(copy.target);
  entry->sourceKey = Folded(copy.source);
  entry->copy = std::move(copy);
  std::unique_lock lock(mutex_);
  // Numbers are given under the lock, so they follow the order of held_, which is the order in
  // which Next returns results.
  entry->number = ++added_;
  held_.push_back(entry);
  if (threads_.empty()) {
    // Marked Writing before the lock is released, so Writes and Reads count this copy and no
    // worker can take it.
    entry->state = Entry::State::Writing;
    lock.unlock();
    FileCopyResult result = CopyWhole(entry->copy);
    lock.lock();
    entry->result = std::move(result);
    entry->state = Entry::State::Finished;
  } else {
    work_.notify_one();
  }
  return entry->number;
}

// Finished copies still count until Next takes them back.
bool CopyQueue::Full() const {
  std::lock_guard lock(mutex_);
  return held_.size() >= most_;
}

std::size_t CopyQueue::Held() const {
  std::lock_guard lock(mutex_);
  return held_.size();
}

bool CopyQueue::Writes(const std::string& target) const {
  const std::string key = Folded(target);
  std::lock_guard lock(mutex_);
  return std::any_of(held_.begin(), held_.end(), [&](const std::shared_ptr<Entry>& e) {
    return e->state != Entry::State::Finished && e->key == key;
  });
}

bool CopyQueue::Reads(const std::string& source) const {
  const std::string key = Folded(source);
  std::lock_guard lock(mutex_);
  return std::any_of(held_.begin(), held_.end(), [&](const std::shared_ptr<Entry>& e) {
    return e->state != Entry::State::Finished && e->sourceKey == key;
  });
}

std::optional<CopyQueue::Finished> CopyQueue::Next(bool wait) {
  std::unique_lock lock(mutex_);
  if (held_.empty()) return std::nullopt;
  // Only the front entry is ever returned, so results come back in the order added even when later
  // copies finish first.
  if (held_.front()->state != Entry::State::Finished) {
    if (!wait) return std::nullopt;
    done_.wait(lock, [&] { return held_.front()->state == Entry::State::Finished; });
  }
  const std::shared_ptr<Entry> first = held_.front();
  held_.pop_front();
  // The entry leaves the deque here, so its copy and its result are moved out rather than copied.
  return Finished{first->number, std::move(first->copy), std::move(first->result)};
}

void CopyQueue::Cancel() {
  std::lock_guard lock(mutex_);
  for (const std::shared_ptr<Entry>& e : held_) {
    // Copies being written are left to end, and finished ones keep their own result.
    if (e->state != Entry::State::Waiting) continue;
    e->state = Entry::State::Finished;
    e->result.error = ECANCELED;
  }
  // Wakes a Next that waits on an entry cancelled here.
  done_.notify_all();
}

void CopyQueue::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    std::shared_ptr<Entry> next;
    // The wait ends on the first Waiting entry in the order added, or, when there is none, only
    // once stopping_ is set; next is then empty and the thread returns.
    work_.wait(lock, [&] {
      for (const std::shared_ptr<Entry>& e : held_) {
        if (e->state == Entry::State::Waiting) {
          next = e;
          return true;
        }
      }
      return stopping_;
    });
    if (!next) return;
    next->state = Entry::State::Writing;
    // The lock is released for the copy itself, so other workers write side by side while Add,
    // Next and the lookups go on.
    lock.unlock();
    FileCopyResult result = CopyWhole(next->copy);
    lock.lock();
    next->result = std::move(result);
    next->state = Entry::State::Finished;
    // Every waiting Next rechecks whether its front entry is now finished.
    done_.notify_all();
  }
}

void SimulateCopyWritten(std::function<void(const std::string& target)> then) {
  std::lock_guard lock(g_seamMutex);
  g_written = std::move(then);
}

}  // namespace fw
