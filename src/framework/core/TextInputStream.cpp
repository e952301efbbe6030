/*
 * Loads a whole file into memory through ReadRegularFile, then hands it out line by line or as one
 * remainder, with pos_ as the only cursor.
 */
#include "framework/core/TextInputStream.h"

#include <optional>

#include "framework/core/RegularFile.h"

namespace fw {

std::unique_ptr<TextInputStream> TextInputStream::Open(const FolderItem& file, std::size_t maxBytes) {
  if (file.IsNull()) return nullptr;
  std::optional<std::string> text = ReadRegularFile(file.NativePath(), maxBytes);
  if (!text) return nullptr;
  return std::make_unique<TextInputStream>(std::move(*text));
}

std::string TextInputStream::ReadLine() {
  // At the end, and for an empty line inside the text, the result is ""; EndOfFile tells the two
  // apart.
  if (pos_ >= text_.size()) return {};
  const std::size_t end = text_.find_first_of("\r\n", pos_);
  // A last line without a line end is returned as it stands.
  if (end == std::string::npos) return ReadAll();
  std::string line = text_.substr(pos_, end - pos_);
  pos_ = end + 1;
  // "\r\n" is taken as one line end: "a\r\nb" gives "a", then "b".
  if (text_[end] == '\r' && pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
  return line;
}

std::string TextInputStream::ReadAll() {
  std::string rest = pos_ < text_.size() ? text_.substr(pos_) : std::string();
  pos_ = text_.size();
  return rest;
}

}  // namespace fw
