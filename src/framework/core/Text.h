#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Text helpers over UTF-8 std::string.
//
// Positions and lengths count characters (Unicode code points) and start at 1, as the program's
// algorithms are written; 0 means "not found". Comparisons and searches are exact (byte for byte)
// unless the name says NoCase. Numbers go to and from text in the C locale only: a point as the
// decimal separator whatever LC_ALL or LANG say.
namespace fw {

// ---- characters -------------------------------------------------------------------------------

// Number of characters of s.
std::size_t Len(std::string_view s);
// The first n characters (all of s when it is shorter; "" for n <= 0).
std::string Left(std::string_view s, long n);
// The last n characters.
std::string Right(std::string_view s, long n);
// The characters from position start (1-based) to the end; a start below 1 counts as 1.
std::string Mid(std::string_view s, long start);
// At most len characters from position start (1-based).
std::string Mid(std::string_view s, long start, long len);
// Position (1-based, in characters) of the first occurrence of find in s, 0 when none or find is "".
long InStr(std::string_view s, std::string_view find);
// The same, searching from character position start (1-based).
long InStr(long start, std::string_view s, std::string_view find);
// Byte position (1-based) of the first occurrence of find at or after byte start; 0 when none.
long InStrB(long start, std::string_view s, std::string_view find);

// The character with the given code point, as UTF-8 (Chr(13) is a carriage return).
std::string Chr(std::uint32_t codePoint);
// The code point of the first character of s, 0 for "".
std::uint32_t Asc(std::string_view s);

// Unicode case mapping ("é" -> "É").
std::string Uppercase(std::string_view s);
std::string Lowercase(std::string_view s);
bool EqualsNoCase(std::string_view a, std::string_view b);
bool ContainsNoCase(std::string_view s, std::string_view find);

// Remove blanks (space, tab, line feed, carriage return, vertical tab, form feed) at both ends,
// at the start only, or at the end only.
std::string Trim(std::string_view s);
std::string LTrim(std::string_view s);
std::string RTrim(std::string_view s);

// Every occurrence of find replaced by replacement (s unchanged when find is "").
std::string ReplaceAll(std::string_view s, std::string_view find, std::string_view replacement);
// The first occurrence only.
std::string Replace(std::string_view s, std::string_view find, std::string_view replacement);

// Fields separated by sep: field n (1-based) is the text between the (n-1)-th and the n-th
// separator; a field past the last separator is "". CountFields is the number of separators + 1
// (so "" has one, empty, field).
std::string NthField(std::string_view s, std::string_view sep, long n);
long CountFields(std::string_view s, std::string_view sep);
std::vector<std::string> Split(std::string_view s, std::string_view sep);
std::string Join(const std::vector<std::string>& parts, std::string_view sep);

// s cut to at most maxBytes bytes, never inside a UTF-8 character.
std::string CutUtf8(std::string_view s, std::size_t maxBytes);

// ---- numbers ----------------------------------------------------------------------------------

// A real as text: whole values below 1e15 without a fractional part ("100"), others in the
// shortest form that reads back to the same value ("0.5", "1e+20").
std::string Str(double value);
template <std::integral T>
  requires(!std::same_as<T, bool>)
std::string Str(T value) {
  return std::to_string(value);
}
// "True" or "False".
std::string Str(bool value);

// The number that the text starts with (after leading blanks): an optional sign, digits, an
// optional point and digits, an optional exponent. 0 when the text starts with no number.
double Val(std::string_view s);
// The same conversion (always the C locale).
double CDbl(std::string_view s);
// A real converted to a 32-bit integer: truncated toward zero, out-of-range values clamped,
// NaN 0. (A plain C++ cast of an out-of-range double is undefined.)
std::int32_t ToInt32(double value);

// A number formatted with a pattern of "0" (a digit always shown), "#" (a digit shown when
// significant), "." and ",": "0000" gives 2009 as "2009" and 5 as "0005"; "00" 3 as "03";
// "0" rounds to a whole number; "0.00" two decimals; "#,##0" groups thousands.
std::string Format(double value, std::string_view pattern);

}  // namespace fw
