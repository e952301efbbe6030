#pragma once

// Shared by the files of the metadata reader only.

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "metadata/ExifInfo.h"

namespace metadata::detail {

inline void Append(std::string& out, std::string_view s) { out.append(s); }
inline void Append(std::string& out, const std::string& s) { out.append(s); }
inline void Append(std::string& out, const char* s) { out.append(s); }
inline void Append(std::string& out, char c) { out.push_back(c); }
template <class T>
  requires std::is_integral_v<T>
void Append(std::string& out, T n) {
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, n);
  out.append(buf, res.ptr);
}

}  // namespace metadata::detail

// One trail line: the open levels, a blank, the parts one after the other, a line end.
template <class... Parts>
void ExifInfo::Trail(const Parts&... parts) {
  DebugData += debugPrefix_;
  DebugData += ' ';
  (metadata::detail::Append(DebugData, parts), ...);
  DebugData += '\n';
}

// Registers a walk as open for its lifetime, unless it leads back to a structure already walked
// or open in this file, or the nesting is too deep; then the walk must not run.
class ExifInfo::WalkGuard {
 public:
  WalkGuard(ExifInfo& reader, WalkKind kind, std::uint64_t pos) : reader_(reader) {
    // Positions are far below 2^62, which leaves the top bits for the kind.
    const std::uint64_t key = (pos & (~std::uint64_t(0) >> 2)) | std::uint64_t(kind) << 62;
    if (reader.openWalks_.size() >= kMaxDepth || !reader.walked_.insert(key).second) {
      reader.Trail("---------- Block at byte ", pos,
                   " not read: it is already being read or lies too deep");
      return;
    }
    reader.openWalks_.emplace_back(kind, pos);
    open_ = true;
  }
  ~WalkGuard() {
    if (open_) reader_.openWalks_.pop_back();
  }
  WalkGuard(const WalkGuard&) = delete;
  WalkGuard& operator=(const WalkGuard&) = delete;
  explicit operator bool() const { return open_; }

 private:
  ExifInfo& reader_;
  bool open_ = false;
};
