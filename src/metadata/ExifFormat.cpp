#include "metadata/ExifFormat.h"

#include <array>
#include <charconv>
#include <cmath>

namespace metadata {

void AppendNumberText(std::string& out, double value) {
  if (std::isnan(value)) {
    out += "nan";
    return;
  }
  if (value == 0) {  // also turns -0 into "0"
    out += '0';
    return;
  }
  // Integral values that fit an int64 take the short road; they print the same either way.
  if (std::fabs(value) < 9.0e15 && value == std::trunc(value)) {
    std::array<char, 24> buf;
    auto res = std::to_chars(buf.data(), buf.data() + buf.size(), static_cast<std::int64_t>(value));
    out.append(buf.data(), res.ptr);
    return;
  }
  // Fixed notation of the shortest round-trip digits; the longest double (a subnormal) needs
  // about 330 characters.
  std::array<char, 512> buf;
  auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed);
  if (res.ec != std::errc()) {
    out += std::isinf(value) ? (value < 0 ? "-inf" : "inf") : "nan";
    return;
  }
  out.append(buf.data(), res.ptr);
}

std::string NumberText(double value) {
  std::string s;
  AppendNumberText(s, value);
  return s;
}

void AppendHexText(std::string& out, std::string_view bytes) {
  static constexpr char digits[] = "0123456789ABCDEF";
  const std::size_t start = out.size();
  out.resize(start + bytes.size() * 2);
  char* p = out.data() + start;
  for (unsigned char c : bytes) {
    *p++ = digits[c >> 4];
    *p++ = digits[c & 0x0F];
  }
}

std::string HexText(std::string_view bytes) {
  std::string s;
  AppendHexText(s, bytes);
  return s;
}

double RoundHalfUp(double x, int places) {
  if (places < 0) places = 0;
  const double p = std::pow(10.0, places);
  return std::floor(x * p + 0.5) / p;
}

}  // namespace metadata
