#include "framework/core/PictureReadAhead.h"

#include "framework/core/Parallel.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace fw {

namespace {

// A half-scale 24-megapixel photo holds about 24 MB: two kept cover the slide being built and
// the next one, and memory stays flat however many photos a build reads.
constexpr std::size_t kMostKept = 2;

// True on the read-ahead thread: its own OpenReduced calls decode, they take nothing.
thread_local bool t_onReadAheadThread = false;

// What tells a file from the one read earlier under the same name: replacing it (a new file
// renamed over it) changes the inode, rewriting it in place changes the size or the times.
struct FileIdentity {
  bool found = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};

  bool operator==(const FileIdentity& o) const {
    if (found != o.found) return false;
    if (!found) return true;
    return device == o.device && inode == o.inode && size == o.size &&
           modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
           changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
  }
};

// Links are followed, as the decode follows them.
FileIdentity identityOf(const std::string& path) {
  FileIdentity id;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return id;
  id.found = true;
  id.device = st.st_dev;
  id.inode = st.st_ino;
  id.size = st.st_size;
  id.modified = st.st_mtim;
  id.changed = st.st_ctim;
  return id;
}

struct Request {
  std::string path;
  int minWidth = 0;
  int minHeight = 0;
  bool operator==(const Request& o) const {
    return minWidth == o.minWidth && minHeight == o.minHeight && path == o.path;
  }
};

// One read-ahead. Its fields are read and written under the keeper's lock only; the thread
// fills in the result and marks it decoded in one step.
struct Entry {
  enum class State { Queued, Decoding, Decoded };
  Request request;
  State state = State::Queued;
  // The header's size as the caller read it, and the file it was read from.
  bool hasHeader = false;
  FileIdentity headerIdentity;
  int fullWidth = 0;
  int fullHeight = 0;
  FileIdentity identity;  // of the file as its decode began
  bool changedWhileRead = false;
  Picture picture;
  std::exception_ptr error;
};

class Keeper {
 public:
  // Made on first use and never destroyed, like the worker pool: its thread ends with the
  // process, so no read-ahead can meet a keeper torn down by another destructor at exit.
  static Keeper& instance() {
    static Keeper* keeper = new Keeper;
    return *keeper;
  }

  // `header`, when given, holds the header's size and the file it was read from.
  void start(Request request, const Entry* header) {
    if (!enabled()) return;
    std::shared_ptr<Entry> dropped;  // released after the lock
    std::lock_guard<std::mutex> lock(m_);
    if (!ensureThread()) return;
    const auto same = std::find_if(kept_.begin(), kept_.end(),
                                   [&](const auto& e) { return e->request == request; });
    if (same != kept_.end()) {
      if (header) copyHeader(*header, **same);
      return;
    }
    auto entry = std::make_shared<Entry>();
    entry->request = std::move(request);
    if (header) copyHeader(*header, *entry);
    if (kept_.size() >= kMostKept) {
      dropped = std::move(kept_.front());
      kept_.pop_front();
    }
    kept_.push_back(std::move(entry));
    wake_.notify_one();
  }

  std::optional<Picture> take(const Request& request) {
    if (t_onReadAheadThread) return std::nullopt;
    std::shared_ptr<Entry> entry;
    {
      std::unique_lock<std::mutex> lock(m_);
      const auto it = std::find_if(kept_.begin(), kept_.end(),
                                   [&](const auto& e) { return e->request == request; });
      if (it == kept_.end()) return std::nullopt;
      entry = *it;
      kept_.erase(it);
      // Not begun: the thread would only start it now, the caller decodes it at once.
      if (entry->state == Entry::State::Queued) return std::nullopt;
      decoded_.wait(lock, [&] { return entry->state == Entry::State::Decoded; });
    }
    // Read by this thread alone from here: the entry has left the keeper and its decode ended.
    if (entry->changedWhileRead || !(identityOf(entry->request.path) == entry->identity))
      return std::nullopt;
    if (entry->error) std::rethrow_exception(entry->error);
    return std::move(entry->picture);
  }

  bool imageSize(const std::string& path, int& width, int& height) {
    Entry header;
    {
      std::lock_guard<std::mutex> lock(m_);
      const auto it = std::find_if(kept_.begin(), kept_.end(),
                                   [&](const auto& e) { return e->hasHeader && e->request.path == path; });
      if (it == kept_.end()) return false;
      copyHeader(**it, header);
    }
    if (!(identityOf(path) == header.headerIdentity)) return false;
    width = header.fullWidth;
    height = header.fullHeight;
    return true;
  }

  void dropAll() {
    std::deque<std::shared_ptr<Entry>> dropped;  // released after the lock
    std::unique_lock<std::mutex> lock(m_);
    dropped.swap(kept_);
    const std::shared_ptr<Entry> running = decoding_;
    if (running) decoded_.wait(lock, [&] { return decoding_ != running; });
  }

  void settle() {
    std::unique_lock<std::mutex> lock(m_);
    decoded_.wait(lock, [&] {
      return std::all_of(kept_.begin(), kept_.end(),
                         [](const auto& e) { return e->state == Entry::State::Decoded; });
    });
  }

  void enable(bool on) { enabled_.store(on ? 1 : 0, std::memory_order_relaxed); }

  // Whether a read-ahead asked for now would be started.
  bool accepting() {
    if (!enabled()) return false;
    std::lock_guard<std::mutex> lock(m_);
    return !threadFailed_;
  }

  int count() {
    std::lock_guard<std::mutex> lock(m_);
    return static_cast<int>(kept_.size());
  }

 private:
  Keeper() = default;

  // A process that may run on one core only gains nothing by decoding ahead: the decode would
  // take turns with the caller's work instead of running beside it.
  bool enabled() {
    if (t_onReadAheadThread) return false;
    int on = enabled_.load(std::memory_order_relaxed);
    if (on < 0) {
      const int decided = UsableCores() > 1 ? 1 : 0;
      on = enabled_.compare_exchange_strong(on, decided, std::memory_order_relaxed) ? decided : on;
    }
    return on == 1;
  }

  static void copyHeader(const Entry& from, Entry& to) {
    to.hasHeader = from.hasHeader;
    to.headerIdentity = from.headerIdentity;
    to.fullWidth = from.fullWidth;
    to.fullHeight = from.fullHeight;
  }

  // Called with the lock held. A process that cannot have one more thread reads nothing ahead.
  bool ensureThread() {
    if (threadMade_) return true;
    if (threadFailed_) return false;
    try {
      std::thread([this] { work(); }).detach();
      threadMade_ = true;
    } catch (const std::system_error&) {
      threadFailed_ = true;
    }
    return threadMade_;
  }

  void work() {
    t_onReadAheadThread = true;
    std::unique_lock<std::mutex> lock(m_);
    for (;;) {
      std::shared_ptr<Entry> entry;
      wake_.wait(lock, [&] {
        const auto it = std::find_if(kept_.begin(), kept_.end(),
                                     [](const auto& e) { return e->state == Entry::State::Queued; });
        if (it != kept_.end()) entry = *it;
        return entry != nullptr;
      });
      entry->state = Entry::State::Decoding;
      decoding_ = entry;
      const Request request = entry->request;
      lock.unlock();

      const FileIdentity before = identityOf(request.path);
      Picture picture;
      std::exception_ptr error;
      try {
        picture = Picture::OpenReduced(request.path, request.minWidth, request.minHeight);
      } catch (...) {
        error = std::current_exception();
      }
      const bool changed = !(identityOf(request.path) == before);

      lock.lock();
      entry->identity = before;
      entry->changedWhileRead = changed;
      entry->picture = std::move(picture);
      entry->error = error;
      entry->state = Entry::State::Decoded;
      decoding_.reset();
      decoded_.notify_all();
      // A dropped entry's picture goes with the last handle: ours, released without the lock.
      lock.unlock();
      entry.reset();
      error = nullptr;
      lock.lock();
    }
  }

  std::mutex m_;
  std::condition_variable wake_;     // the thread: a read-ahead is queued
  std::condition_variable decoded_;  // takers and droppers: a decode ended
  std::deque<std::shared_ptr<Entry>> kept_;  // oldest first
  std::shared_ptr<Entry> decoding_;          // on the thread now, kept or already dropped
  std::atomic<int> enabled_{-1};  // 1 on, 0 off, -1 decided by the cores on first use
  bool threadMade_ = false;
  bool threadFailed_ = false;
};

}  // namespace

void ReadAheadReduced(const std::string& path, int minWidth, int minHeight) {
  Keeper::instance().start(Request{path, minWidth, minHeight}, nullptr);
}

void ReadAheadReduced(const std::string& path, const ReducedRequest& request) {
  // The header is not read for nothing: the taker would read it again.
  if (!Keeper::instance().accepting()) return;
  Entry header;
  // Taken before the header is read: a file replaced meanwhile no longer matches it.
  header.headerIdentity = identityOf(path);
  if (!Picture::ImageSize(path, header.fullWidth, header.fullHeight)) return;
  header.hasHeader = true;
  int minWidth = 0, minHeight = 0;
  if (!request(header.fullWidth, header.fullHeight, minWidth, minHeight)) return;
  Keeper::instance().start(Request{path, minWidth, minHeight}, &header);
}

void DropReadAheads() { Keeper::instance().dropAll(); }

int PendingReadAheads() { return Keeper::instance().count(); }

std::optional<Picture> detail::TakeReadAhead(const std::string& path, int minWidth, int minHeight) {
  return Keeper::instance().take(Request{path, minWidth, minHeight});
}

void detail::SettleReadAheads() { Keeper::instance().settle(); }

void detail::EnableReadAheads(bool on) { Keeper::instance().enable(on); }

bool detail::ReadAheadImageSize(const std::string& path, int& width, int& height) {
  return Keeper::instance().imageSize(path, width, height);
}

}  // namespace fw
