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

// Registers a walk as open for its lifetime, unless it leads back into a walk already open or
// the nesting is too deep; then the walk must not run.
class ExifInfo::WalkGuard {
 public:
  WalkGuard(ExifInfo& reader, WalkKind kind, std::uint64_t pos) : reader_(reader) {
    bool refused = reader.openWalks_.size() >= kMaxDepth;
    for (const auto& open : reader.openWalks_) {
      if (open.first == kind && open.second == pos) refused = true;
    }
    if (refused) {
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
