/*
 * Converts between frame counts and "hh:mm:ss:ff" time codes, and turns real values into guarded
 * 32-bit frame counts. The standard is PopupMenu6's row, read at each call. second2string formats
 * a count, Format_Time normalizes typed text (through second2string for a bare number), and
 * TimeCodeFrames reads a code back at the real rate.
 */
#include "movie/TimeCode.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "framework/core/Text.h"
#include "framework/ui/PopupMenu.h"
#include "mainwindow/Window1.h"

namespace {

constexpr double kPalRate = 25.0;
constexpr double kNtscRate = 30000.0 / 1001.0;

int StandardRow() { return Window1::instance().Control<fw::PopupMenu>("PopupMenu6").ListIndex(); }

// A time-code field: at least two digits, the sign in front.
std::string Field(std::int64_t v) {
  // Negating v+1 first keeps the lowest int64 from overflowing: v = -5 gives 4, then 5.
  const std::uint64_t magnitude = v < 0 ? static_cast<std::uint64_t>(-(v + 1)) + 1 : static_cast<std::uint64_t>(v);
  std::string digits = std::to_string(magnitude);
  // Pads to two digits: 7 becomes "07"; longer values stay whole.
  if (digits.size() < 2) digits.insert(0, 2 - digits.size(), '0');
  return v < 0 ? "-" + digits : digits;
}

// The leading number of a field, dropped to a whole 32-bit value.
std::int64_t FieldValue(std::string_view field) { return movie::ToInt32Guarded(fw::Val(field)); }

}  // namespace

namespace movie {

std::int32_t ToInt32Guarded(double value) {
  if (!std::isfinite(value)) return 0;
  constexpr double lo = std::numeric_limits<std::int32_t>::min();
  constexpr double hi = std::numeric_limits<std::int32_t>::max();
  if (value <= lo) return std::numeric_limits<std::int32_t>::min();
  if (value >= hi) return std::numeric_limits<std::int32_t>::max();
  // The cast drops the fraction toward zero: -2.7 gives -2.
  return static_cast<std::int32_t>(value);
}

std::int32_t HeldDuration(double frames) {
  if (std::isnan(frames)) return 0;
  // Clamped before conversion: 9.5e6 frames gives 8,999,999.
  return ToInt32Guarded(std::clamp(frames, -static_cast<double>(kLongestDuration), static_cast<double>(kLongestDuration)));
}

}  // namespace movie

namespace Module1 {

// Any row but 0 is NTSC here, unlike Format_Time, where only row 1 is.
double Frame_rate(int standardRow) { return standardRow == 0 ? kPalRate : kNtscRate; }

double Frame_rate() { return Frame_rate(StandardRow()); }

std::string second2string(std::int32_t count, std::int32_t rate, std::string_view sep) {
  const std::int64_t n = count;
  const std::int64_t r = rate;
  // Whole seconds by a division in real arithmetic, dropped toward zero; a rate below 1 has no
  // whole seconds to give.
  const std::int64_t s = r >= 1 ? movie::ToInt32Guarded(static_cast<double>(n) / static_cast<double>(r)) : 0;
  // The frames left over: 93 at 29 gives s = 3, f = 6; -30 at 25 gives s = -1, f = -5.
  const std::int64_t f = n - r * s;
  // s = 3725 gives h = 1, m = 2, c = 5.
  const std::int64_t h = movie::ToInt32Guarded(static_cast<double>(s) / 3600.0);
  const std::int64_t m = movie::ToInt32Guarded(static_cast<double>(s - 3600 * h) / 60.0);
  const std::int64_t c = s - 3600 * h - 60 * m;
  std::string out = Field(h);
  out += ':';
  out += Field(m);
  out += ':';
  out += Field(c);
  out += sep;
  out += Field(f);
  return out;
}

std::string Format_Time(std::string_view text, int standardRow) {
  const bool ntsc = standardRow == 1;
  std::vector<std::string> fields = fw::Split(text, ":");
  // An empty split still goes through the bare-number branch as one empty field.
  if (fields.empty()) fields.emplace_back();
  while (fields.size() > 4) fields.erase(fields.begin());
  if (fields.size() == 1) {
    // A bare number is a frame count; one too large for 32 bits is taken as the largest.
    return second2string(movie::ToInt32Guarded(fw::Val(fields[0])), ntsc ? 29 : 25, ":");
  }
  while (fields.size() < 4) fields.insert(fields.begin(), "00");
  // Hours (-1) are unlimited and keep their sign. The other fields are made positive, then capped:
  // "1:75:-3" gives "00:01:59:03".
  const std::int64_t limits[4] = {-1, 59, 59, ntsc ? 29 : 24};
  std::vector<std::string> out;
  out.reserve(4);
  for (std::size_t i = 0; i < 4; ++i) {
    std::int64_t v = FieldValue(fields[i]);
    if (limits[i] >= 0) v = std::min<std::int64_t>(std::llabs(v), limits[i]);
    out.push_back(Field(v));
  }
  return fw::Join(out, ":");
}

std::string Format_Time(std::string_view text) { return Format_Time(text, StandardRow()); }

double TimeCodeFrames(std::string_view text, double rate) {
  const std::vector<std::string> fields = fw::Split(text, ":");
  double v[4] = {0, 0, 0, 0};
  for (std::size_t i = 0; i < 4 && i < fields.size(); ++i) v[i] = fw::Val(fields[i]);
  // Unrounded: "00:01:00:00" at 30000/1001 gives about 1798.2 frames.
  return v[0] * (rate * 3600) + v[1] * (rate * 60) + v[2] * rate + v[3];
}

}  // namespace Module1
