#include "framework/core/TextInputStream.h"

#include <fstream>
#include <iterator>

namespace fw {

std::unique_ptr<TextInputStream> TextInputStream::Open(const FolderItem& file) {
  if (file.IsNull() || file.Directory()) return nullptr;
  std::ifstream in(file.NativePath(), std::ios::binary);
  if (!in) return nullptr;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return nullptr;
  return std::make_unique<TextInputStream>(std::move(text));
}

std::string TextInputStream::ReadLine() {
  if (pos_ >= text_.size()) return {};
  const std::size_t end = text_.find_first_of("\r\n", pos_);
  if (end == std::string::npos) return ReadAll();
  std::string line = text_.substr(pos_, end - pos_);
  pos_ = end + 1;
  if (text_[end] == '\r' && pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
  return line;
}

std::string TextInputStream::ReadAll() {
  std::string rest = pos_ < text_.size() ? text_.substr(pos_) : std::string();
  pos_ = text_.size();
  return rest;
}

}  // namespace fw
