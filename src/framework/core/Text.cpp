/*
 * Gives BASIC-style string functions over UTF-8 bytes. byteOffset and charCount turn 1-based
 * character positions into byte offsets and back by counting lead bytes, so each character
 * function walks from the start of the string. Case mapping goes through QString; numbers go
 * through to_chars and from_chars, which ignore the locale. Bytes are not checked as UTF-8: each
 * byte that is not a continuation byte counts as one character.
 */
#include "framework/core/Text.h"

#include <QString>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace fw {

namespace {

// Continuation bytes have the form 10xxxxxx.
bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Byte offset of character index k (0-based); s.size() when k is at or past the end.
std::size_t byteOffset(std::string_view s, std::size_t k) {
  std::size_t i = 0;
  while (i < s.size() && k > 0) {
    // Steps over one lead byte, then its continuation bytes: in "héllo", k = 2 passes h (1 byte)
    // and é (2 bytes) and gives 3.
    ++i;
    while (i < s.size() && isContinuation(static_cast<unsigned char>(s[i]))) ++i;
    --k;
  }
  return i;
}

// Number of characters in the first b bytes.
std::size_t charCount(std::string_view s, std::size_t b) {
  std::size_t n = 0;
  // Counts lead bytes only: the first 3 bytes of "héllo" hold 2 characters.
  for (std::size_t i = 0; i < b && i < s.size(); ++i)
    if (!isContinuation(static_cast<unsigned char>(s[i]))) ++n;
  return n;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

QString toQ(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
std::string fromQ(const QString& s) { return s.toStdString(); }

}  // namespace

std::size_t Len(std::string_view s) { return charCount(s, s.size()); }

std::string Left(std::string_view s, long n) {
  if (n <= 0) return {};
  // byteOffset stops at the end, so an n past the end gives all of s.
  return std::string(s.substr(0, byteOffset(s, static_cast<std::size_t>(n))));
}

std::string Right(std::string_view s, long n) {
  if (n <= 0) return {};
  const std::size_t len = Len(s);
  if (static_cast<std::size_t>(n) >= len) return std::string(s);
  // Right("héllo", 2): len 5, byte offset of character 3 (0-based) is 4, giving "lo".
  return std::string(s.substr(byteOffset(s, len - static_cast<std::size_t>(n))));
}

std::string Mid(std::string_view s, long start) {
  if (start < 1) start = 1;
  // A start past the end gives a byte offset of s.size(), hence "".
  return std::string(s.substr(byteOffset(s, static_cast<std::size_t>(start - 1))));
}

std::string Mid(std::string_view s, long start, long len) {
  if (start < 1) start = 1;
  if (len <= 0) return {};
  const std::size_t b = byteOffset(s, static_cast<std::size_t>(start - 1));
  const std::string_view rest = s.substr(b);
  // len is counted within the rest, starting from the first character taken.
  return std::string(rest.substr(0, byteOffset(rest, static_cast<std::size_t>(len))));
}

long InStr(std::string_view s, std::string_view find) { return InStr(1, s, find); }

long InStr(long start, std::string_view s, std::string_view find) {
  if (find.empty()) return 0;
  if (start < 1) start = 1;
  // Searches bytes from the start character, then turns the byte hit back into characters: "l" in
  // "héllo" is at byte 3, charCount 2, result 3.
  const std::size_t from = byteOffset(s, static_cast<std::size_t>(start - 1));
  const std::size_t at = s.find(find, from);
  if (at == std::string_view::npos) return 0;
  return static_cast<long>(charCount(s, at)) + 1;
}

long InStrB(long start, std::string_view s, std::string_view find) {
  if (find.empty()) return 0;
  if (start < 1) start = 1;
  // start counts bytes here; a start past the end makes find give npos, hence 0.
  const std::size_t at = s.find(find, static_cast<std::size_t>(start - 1));
  return at == std::string_view::npos ? 0 : static_cast<long>(at) + 1;
}

std::string Chr(std::uint32_t c) {
  std::string out;
  // Encodes as 1 to 4 UTF-8 bytes by range: Chr(0xE9) gives 0xC3 0xA9.
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | ((c >> 18) & 0x07));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

std::uint32_t Asc(std::string_view s) {
  if (s.empty()) return 0;
  const auto b0 = static_cast<unsigned char>(s[0]);
  // The lead byte gives the number of continuation bytes; a byte below 0xC0 is returned as its own
  // value. A sequence cut short by the end of s decodes only the bytes present.
  int extra = b0 >= 0xF0 ? 3 : b0 >= 0xE0 ? 2 : b0 >= 0xC0 ? 1 : 0;
  std::uint32_t c = extra == 3 ? (b0 & 0x07u) : extra == 2 ? (b0 & 0x0Fu) : extra == 1 ? (b0 & 0x1Fu) : b0;
  for (int i = 1; i <= extra && static_cast<std::size_t>(i) < s.size(); ++i)
    c = (c << 6) | (static_cast<unsigned char>(s[static_cast<std::size_t>(i)]) & 0x3Fu);
  return c;
}

std::string Uppercase(std::string_view s) { return fromQ(toQ(s).toUpper()); }
std::string Lowercase(std::string_view s) { return fromQ(toQ(s).toLower()); }
// Both sides are uppercased whole through Qt, so a mapping that changes length still compares.
bool EqualsNoCase(std::string_view a, std::string_view b) { return Uppercase(a) == Uppercase(b); }
bool ContainsNoCase(std::string_view s, std::string_view find) {
  return Uppercase(s).find(Uppercase(find)) != std::string::npos;
}

std::string LTrim(std::string_view s) {
  std::size_t b = 0;
  while (b < s.size() && isBlank(s[b])) ++b;
  return std::string(s.substr(b));
}

std::string RTrim(std::string_view s) {
  std::size_t e = s.size();
  while (e > 0 && isBlank(s[e - 1])) --e;
  return std::string(s.substr(0, e));
}

// RTrim first, then LTrim on its result.
std::string Trim(std::string_view s) { return LTrim(RTrim(s)); }

// Matches go left to right without overlap, and the search resumes after the match in s, so
// replacement text is never searched: "aaa" with "aa" to "X" gives "Xa".
std::string ReplaceAll(std::string_view s, std::string_view find, std::string_view replacement) {
  if (find.empty()) return std::string(s);
  std::string out;
  out.reserve(s.size());
  std::size_t pos = 0;
  while (true) {
    const std::size_t at = s.find(find, pos);
    if (at == std::string_view::npos) break;
    out.append(s.substr(pos, at - pos));
    out.append(replacement);
    pos = at + find.size();
  }
  out.append(s.substr(pos));
  return out;
}

std::string Replace(std::string_view s, std::string_view find, std::string_view replacement) {
  if (find.empty()) return std::string(s);
  const std::size_t at = s.find(find);
  if (at == std::string_view::npos) return std::string(s);
  std::string out(s.substr(0, at));
  out.append(replacement);
  out.append(s.substr(at + find.size()));
  return out;
}

// Adjacent separators give empty parts: "a,,b" split at "," gives "a", "", "b"; an empty sep gives
// s as the only part.
std::vector<std::string> Split(std::string_view s, std::string_view sep) {
  std::vector<std::string> parts;
  if (sep.empty()) {
    parts.emplace_back(s);
    return parts;
  }
  std::size_t pos = 0;
  while (true) {
    const std::size_t at = s.find(sep, pos);
    if (at == std::string_view::npos) break;
    parts.emplace_back(s.substr(pos, at - pos));
    pos = at + sep.size();
  }
  parts.emplace_back(s.substr(pos));
  return parts;
}

std::string Join(const std::vector<std::string>& parts, std::string_view sep) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out.append(sep);
    out.append(parts[i]);
  }
  return out;
}

std::string NthField(std::string_view s, std::string_view sep, long n) {
  if (n < 1) return {};
  // With no separator there is only one field, the whole of s.
  if (sep.empty()) return n == 1 ? std::string(s) : std::string();
  std::size_t pos = 0;
  // Skips n - 1 separators; fewer of them means field n does not exist, hence "".
  for (long i = 1; i < n; ++i) {
    const std::size_t at = s.find(sep, pos);
    if (at == std::string_view::npos) return {};
    pos = at + sep.size();
  }
  const std::size_t end = s.find(sep, pos);
  // The last field runs to the end of s.
  return std::string(s.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos));
}

long CountFields(std::string_view s, std::string_view sep) {
  // An empty separator counts as one field, as in NthField and Split.
  if (sep.empty()) return 1;
  long n = 1;
  std::size_t pos = 0;
  while (true) {
    const std::size_t at = s.find(sep, pos);
    if (at == std::string_view::npos) break;
    ++n;
    pos = at + sep.size();
  }
  return n;
}

std::string CutUtf8(std::string_view s, std::size_t maxBytes) {
  // s[cut] is the first byte to be dropped; while it is a continuation byte, the cut would split a
  // character. "é" (0xC3 0xA9) with maxBytes 1 gives "".
  if (s.size() <= maxBytes) return std::string(s);
  std::size_t cut = maxBytes;
  while (cut > 0 && isContinuation(static_cast<unsigned char>(s[cut]))) --cut;
  return std::string(s.substr(0, cut));
}

std::string Str(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  if (value == 0) return "0";
  // Whole values below 1e15 print as integers; larger ones go to to_chars, so 1e20 gives "1e+20".
  if (std::trunc(value) == value && std::fabs(value) < 1e15)
    return std::to_string(static_cast<long long>(value));
  char buf[64];
  // to_chars without a format gives the shortest text that reads back to the same value.
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

std::string Str(bool value) { return value ? "True" : "False"; }

double Val(std::string_view s) {
  // Only spaces and tabs are skipped here, not the other blanks of Trim.
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  std::string num;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    // A '+' is dropped, since from_chars does not take a leading '+'.
    if (s[i] == '-') num += '-';
    ++i;
  }
  bool digits = false;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') num += s[i++], digits = true;
  if (i < s.size() && s[i] == '.') {
    num += s[i++];
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') num += s[i++], digits = true;
  }
  // A sign or point without digits, such as "-" or ".", gives 0.
  if (!digits) return 0.0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t j = i + 1;
    std::string exp = "e";
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) exp += s[j++];
    bool expDigits = false;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9') exp += s[j++], expDigits = true;
    // An exponent without digits is left out: "2e" reads as 2.
    if (expDigits) num += exp;
  }
  double v = 0.0;
  const auto r = std::from_chars(num.data(), num.data() + num.size(), v);
  // A value too large, such as "1e400", gives an infinity of its sign.
  if (r.ec == std::errc::result_out_of_range)
    return num[0] == '-' ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  return v;
}

double CDbl(std::string_view s) { return Val(s); }

std::int32_t ToInt32(double value) {
  if (std::isnan(value)) return 0;
  const double t = std::trunc(value);
  // Values at or beyond the int32 range clamp to its ends; the comparisons are done on doubles
  // before any cast.
  if (t >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (t <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(t);
}

std::string Format(double value, std::string_view pattern) {
  // The pattern splits at its first point. The '0's of the whole part set the fewest whole digits;
  // in the fractional part, '0' counts towards both the fewest and the most decimals, '#' only
  // towards the most.
  const std::size_t dot = pattern.find('.');
  const std::string_view intPat = pattern.substr(0, dot);
  const std::string_view fracPat = dot == std::string_view::npos ? std::string_view() : pattern.substr(dot + 1);
  const auto minInt = static_cast<std::size_t>(std::count(intPat.begin(), intPat.end(), '0'));
  const bool group = intPat.find(',') != std::string_view::npos;
  std::size_t minFrac = 0, maxFrac = 0;
  for (char c : fracPat) {
    if (c == '0') ++minFrac, ++maxFrac;
    else if (c == '#') ++maxFrac;
  }
  // NaN and infinities are written as Str writes them.
  if (!std::isfinite(value)) return Str(value);

  char buf[512];
  // Rounds the magnitude to maxFrac decimals in fixed form; the sign is added at the end.
  const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed,
                               static_cast<int>(maxFrac));
  std::string digits(buf, r.ptr);
  const std::size_t p = digits.find('.');
  std::string ip = digits.substr(0, p);
  std::string fp = p == std::string::npos ? std::string() : digits.substr(p + 1);
  while (fp.size() > minFrac && fp.back() == '0') fp.pop_back();
  // With no '0' in the whole part, a zero whole part disappears: 0.5 with "#.##" gives ".5".
  if (ip == "0" && minInt == 0) ip.clear();
  while (ip.size() < minInt) ip.insert(ip.begin(), '0');
  if (group && ip.size() > 3) {
    std::string g;
    for (std::size_t i = 0; i < ip.size(); ++i) {
      // A comma goes before each group of three counted from the right: 1234567 gives "1,234,567".
      if (i && (ip.size() - i) % 3 == 0) g += ',';
      g += ip[i];
    }
    ip = g;
  }
  std::string out = ip;
  if (!fp.empty()) out += "." + fp;
  if (out.empty()) out.push_back('0');
  // A negative value that rounds to zero, such as -0.004 with "0.00", is written without a minus.
  const bool allZero = out.find_first_not_of("0.,") == std::string::npos;
  if (value < 0 && !allZero) out.insert(out.begin(), '-');
  return out;
}

}  // namespace fw
