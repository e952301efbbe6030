#pragma once

#include "framework/core/FolderItem.h"

#include <memory>
#include <string>
#include <string_view>

namespace fw {

// Writing text to a file, as the bytes given (no conversion).
class TextOutputStream {
 public:
  // A new or emptied file; none when it cannot be opened.
  static std::unique_ptr<TextOutputStream> Create(const FolderItem& file);
  // A file opened for appending: writing starts after its last byte; a missing file is created.
  static std::unique_ptr<TextOutputStream> Append(const FolderItem& file);
  ~TextOutputStream();
  TextOutputStream(const TextOutputStream&) = delete;
  TextOutputStream& operator=(const TextOutputStream&) = delete;

  // Written after each line by WriteLine.
  std::string Delimiter = "\n";

  bool Write(std::string_view text);
  // text and the delimiter, written in one piece.
  bool WriteLine(std::string_view text);
  // False when the file could not be closed cleanly (or a write had failed).
  bool Close();

 private:
  explicit TextOutputStream(int fd) : fd_(fd) {}
  int fd_ = -1;
  bool failed_ = false;
};

}  // namespace fw
