#pragma once

#include "framework/core/FolderItem.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace fw {

// Reading a text file, as its bytes (no conversion). The file is read whole when opened.
class TextInputStream {
 public:
  // None when the file cannot be read, is not a regular file (see RegularFile), or holds more
  // than maxBytes bytes.
  static std::unique_ptr<TextInputStream> Open(const FolderItem& file, std::size_t maxBytes = SIZE_MAX);
  explicit TextInputStream(std::string text) : text_(std::move(text)) {}

  // The next line without its end ("\n", "\r\n" or "\r"); "" at the end.
  std::string ReadLine();
  // Everything from the current place to the end.
  std::string ReadAll();
  bool EndOfFile() const { return pos_ >= text_.size(); }

 private:
  std::string text_;
  std::size_t pos_ = 0;
};

}  // namespace fw
