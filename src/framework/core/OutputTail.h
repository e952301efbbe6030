// What is kept of a program's output, however much it writes: its last lines, each cut to a
// length that a person reads. Output arrives in pieces of any size, a line or a character
// split between two of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fw {

class OutputTail {
 public:
  // Lines end at a line feed or a carriage return (progress reports end in the latter). A line
  // longer than `lineBytes` keeps its first `lineBytes` bytes, never cut inside a UTF-8
  // character, followed by "…"; the rest of it is dropped as it comes. Of the lines, the last
  // `keptBytes` bytes at most are kept, whole lines (only a line longer than that, possible
  // when `keptBytes` is below `lineBytes`, is cut at its start). While pieces come, up to twice
  // that is held, so that older lines are not dropped piece by piece.
  OutputTail(std::size_t keptBytes, std::size_t lineBytes);

  void Add(std::string_view bytes);
  // What is kept, in the order written.
  const std::string& Text();
  // What is kept, which is then forgotten; a line under way goes on in the next piece (its
  // length so far still counts).
  std::string Take();
  // Bytes written but not kept (cut lines, older lines), since the start.
  std::uint64_t Omitted() const { return omitted_; }

  void SetKeptBytes(std::size_t keptBytes);

 private:
  void Bound();

  std::size_t keptBytes_;
  std::size_t lineBytes_;
  std::string text_;
  std::size_t lineLength_ = 0;  // bytes of the line under way, kept or not
  bool cut_ = false;            // the line under way was cut ("…" written)
  std::uint64_t omitted_ = 0;
};

}  // namespace fw
