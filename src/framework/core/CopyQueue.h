// Files copied whole, several at once, by a few threads of the layer's own, while the caller
// goes on with what must keep its order (names, questions, messages).
//
// On a share each step of a copy (making its holder, opening, flushing, renaming) waits for a
// round trip to the server; copies in flight side by side wait together. Each copy is written
// as AtomicFile writes a file: in a holder of the program's own, recorded (so a kill leaves
// nothing after the next sweep), flushed, then moved to its name: a file stands under its name
// whole or not at all.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "framework/core/Date.h"

namespace fw {

// One copy: the bytes of `source` (links followed, never decoded) written whole at `target`.
struct FileCopy {
  std::string source;
  std::string target;
  // Over what bears the name when it is put in place; else only where nothing does (a file that
  // took the name meanwhile stays, and the copy is not put: `nameTaken`).
  bool replace = false;
  // The modification date the copy takes once it is in place, when given.
  std::optional<Date> date;
};

// How one copy went.
struct FileCopyResult {
  // 0 when the copy stands at its name; else the system's error number, nothing was put at the
  // name, and what bore it is as it was (ECANCELED: dropped before it began).
  int error = 0;
  // The copy was not put because something took the name while it was written (`replace` false).
  bool nameTaken = false;
  // The date could not be given: the system's error number, or kDateNotKept when the disk took
  // it but shows another (the copy stands all the same).
  std::optional<int> dateError;
};

// Makes one copy, on the calling thread.
FileCopyResult CopyWhole(const FileCopy& copy);

class CopyQueue {
 public:
  // `workers` threads (at least 1) write the copies, in the order they were added; at most
  // `most` copies are held (added and not yet taken back by Next).
  CopyQueue(int workers, int most);
  // The copies not begun are dropped; those being written end, whole, before it returns.
  ~CopyQueue();
  CopyQueue(const CopyQueue&) = delete;
  CopyQueue& operator=(const CopyQueue&) = delete;

  // Adds a copy to write: its number (from 1, in the order added). With no thread to spare, it
  // is written before Add returns.
  std::uint64_t Add(FileCopy copy);
  // Whether `most` copies are held: take one back (Next) before adding another.
  bool Full() const;
  // How many copies are held.
  std::size_t Held() const;
  // Whether a copy held and not finished writes to a path that may name `target` on a disk that
  // takes names as equal ignoring case and Unicode composition (the path folded so; a path that
  // is not UTF-8 only as it stands). What is looked up or read at that name must wait for it.
  bool Writes(const std::string& target) const;
  // The same for a copy that reads `source`: what is written at that name must wait for it.
  bool Reads(const std::string& source) const;
  // The first copy held, in the order added, and how it went, once it is finished; none when
  // none is held, or, unless `wait`, when that one is not finished yet.
  struct Finished {
    std::uint64_t number = 0;
    FileCopy copy;
    FileCopyResult result;
  };
  std::optional<Finished> Next(bool wait);
  // Drops the copies not begun (they come back with ECANCELED); those being written end whole.
  void Cancel();

 private:
  struct Entry;
  void Work();

  mutable std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable done_;
  std::deque<std::shared_ptr<Entry>> held_;
  std::vector<std::thread> threads_;
  std::size_t most_;
  std::uint64_t added_ = 0;
  bool stopping_ = false;
};

// For tests: `then` is called on the thread writing a copy, with its target, once its bytes are
// written in its holder and before it is put in place (and dated); none: nothing.
void SimulateCopyWritten(std::function<void(const std::string& target)> then);

}  // namespace fw
