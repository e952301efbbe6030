#include "metadata/ConvExifDate.h"

#include <string_view>

namespace {

// Characters [first, first + count) counted from 1; positions past the end contribute nothing.
std::string_view Mid(std::string_view s, std::size_t first, std::size_t count) {
  if (first < 1 || first > s.size()) return {};
  return s.substr(first - 1, count);
}

std::string_view Right(std::string_view s, std::size_t count) {
  return count >= s.size() ? s : s.substr(s.size() - count);
}

}  // namespace

namespace Module1 {

std::string ConvExifDate(const std::string& date) {
  std::string out;
  out.reserve(19);
  out += Mid(date, 9, 2);
  out += '/';
  out += Mid(date, 6, 2);
  out += '/';
  out += Mid(date, 1, 4);
  out += ' ';
  out += Right(date, 8);
  return out;
}

}  // namespace Module1
