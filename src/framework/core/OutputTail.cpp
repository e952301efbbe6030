/*
 * Keeps a bounded tail of streamed output: Add splits each piece at "\r" and "\n", cuts over-long
 * lines with "…", and counts every byte it drops in omitted_. lineLength_ and cut_ carry the line
 * under way across pieces, so a line may arrive split anywhere. Bound trims the text to keptBytes_
 * from the front, and Add calls it only past twice that.
 */
#include "framework/core/OutputTail.h"

#include <algorithm>

namespace fw {

namespace {

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The bytes of a character whose lead byte is c (1 for a byte that leads nothing).
std::size_t CharacterLength(unsigned char c) {
  if (c >= 0xF0 && c < 0xF8) return 4;
  // Bytes F8 to FF lead no UTF-8 character, so they count as one byte.
  if (c >= 0xE0) return c < 0xF0 ? 3 : 1;
  if (c >= 0xC0) return 2;
  return 1;
}

// Removes the start of a character that the end of `text` leaves incomplete; the bytes removed.
std::size_t DropPartialCharacter(std::string& text) {
  std::size_t back = 0;
  // At most three continuation bytes follow a lead, so the search stops there.
  while (back < 3 && back < text.size() && IsContinuation(static_cast<unsigned char>(text[text.size() - 1 - back])))
    ++back;
  if (back == text.size()) return 0;
  const auto lead = static_cast<unsigned char>(text[text.size() - 1 - back]);
  const std::size_t length = CharacterLength(lead);
  // Example: text ending E2 82 has back 1 and length 3, so both bytes go; ending E2 82 AC is whole
  // and stays.
  if (length == 1 || length <= back + 1) return 0;
  text.resize(text.size() - 1 - back);
  return back + 1;
}

}  // namespace

OutputTail::OutputTail(std::size_t keptBytes, std::size_t lineBytes)
    : keptBytes_(std::max<std::size_t>(keptBytes, 1)), lineBytes_(std::max<std::size_t>(lineBytes, 1)) {}

void OutputTail::Add(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const std::size_t end = bytes.find_first_of("\r\n", i);
    const std::string_view part = bytes.substr(i, (end == std::string_view::npos ? bytes.size() : end) - i);
    // lineLength_ persists across pieces, so room stays zero for every later piece of a cut line.
    const std::size_t room = lineLength_ < lineBytes_ ? lineBytes_ - lineLength_ : 0;
    const std::size_t keep = std::min(room, part.size());
    text_.append(part.substr(0, keep));
    if (part.size() > keep) {
      // cut_ makes the ellipsis appear once per line.
      if (!cut_) {
        omitted_ += DropPartialCharacter(text_);
        text_ += "…";
        cut_ = true;
      }
      omitted_ += part.size() - keep;
    }
    lineLength_ += part.size();
    if (end == std::string_view::npos) break;
    text_ += bytes[end];
    lineLength_ = 0;
    cut_ = false;
    i = end + 1;
    if (text_.size() > 2 * keptBytes_) Bound();
  }
  if (text_.size() > 2 * keptBytes_) Bound();
}

const std::string& OutputTail::Text() {
  Bound();
  return text_;
}

std::string OutputTail::Take() {
  Bound();
  std::string out;
  out.swap(text_);
  return out;
}

void OutputTail::SetKeptBytes(std::size_t keptBytes) {
  keptBytes_ = std::max<std::size_t>(keptBytes, 1);
  if (text_.size() > keptBytes_) Bound();
}

void OutputTail::Bound() {
  if (text_.size() <= keptBytes_) return;
  // Whole lines go first: the text then starts after a line end.
  const std::size_t from = text_.size() - keptBytes_;
  // Searching from from-1 lets a line end just before from keep the text starting at from.
  // Example: size 10, keptBytes_ 4 gives from 6; a "\n" at 7 drops 8 bytes.
  std::size_t drop = text_.find_first_of("\r\n", from - 1);
  if (drop != std::string::npos && drop + 1 < text_.size()) {
    drop += 1;
  } else {
    // With no usable line end, the cut skips continuation bytes so the text never starts inside a
    // character.
    drop = from;
    while (drop < text_.size() && IsContinuation(static_cast<unsigned char>(text_[drop]))) ++drop;
  }
  omitted_ += drop;
  text_.erase(0, drop);
}

}  // namespace fw
