// Layer-internal: the memory that picture reads running at once may hold between them. The
// import reads several files at once and a movie build reads the next photo while the render
// goes on; a decode's big allocations (a progressive JPEG's coefficients, the picture it makes)
// are taken from one budget, so that a folder of large pictures does not multiply the peak by
// the number of cores.
#pragma once

#include <cstdint>

namespace fw::detail {

// The bytes the reads running at once may hold between them: a quarter of the machine's
// memory, within [256 MiB, 1 GiB].
std::int64_t ReadBudgetBytes();

// A read's share of the budget, held from before its big allocations until it has made its
// picture (the picture then belongs to the caller and leaves the budget).
//
// Taking a share waits until it fits in what the other reads leave, shares being given in the
// order they were asked for, so a large read is not kept waiting by smaller ones that come after
// it. A share larger than the whole budget waits until no other read holds one, then is taken
// alone: one read can always go on, whatever its size. A thread that already holds a share
// takes another at once, counted all the same (a read within a read never waits for itself).
class ReadShare {
 public:
  explicit ReadShare(std::int64_t bytes);
  ~ReadShare();
  ReadShare(const ReadShare&) = delete;
  ReadShare& operator=(const ReadShare&) = delete;

 private:
  std::int64_t bytes_;
};

// Tests only: the budget from now on (0 or less: the machine's own, as above); the most bytes
// the reads held at once since it was last set.
void SetReadBudget(std::int64_t bytes);
std::int64_t MostReadBytesHeld();

}  // namespace fw::detail
