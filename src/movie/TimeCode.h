// Frame rate, time codes and the guarded conversion of real frame counts.
//
// Every duration is a whole number of frames. Durations are shown as time codes
// "hh:mm:ss:ff" at the display rate (25 on PAL, 29 on NTSC: the real rate with its fraction
// dropped) and read back into frames at the real rate (25 or 30000/1001).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Module1 {

// The rate of the video standard chosen in the main window's PopupMenu6: 25.0 on row 0,
// 30000/1001 (29.97002997002997) on any other row. Read afresh at every call.
double Frame_rate();
// The same for a given row of PopupMenu6.
double Frame_rate(int standardRow);

// A frame count as "hh:mm:ss<sep>ff" at the whole rate `rate` (25 or 29). Each field has at
// least two digits and a minus sign in front when negative; hours are not limited. A rate
// below 1 gives every frame to the frames field.
std::string second2string(std::int32_t count, std::int32_t rate, std::string_view sep);

// Typed time-code text in its four-field form: the last four ":" fields are kept, missing ones
// are "00" at the front, minutes and seconds are limited to 59 and frames to 24 (PAL) or 29
// (NTSC); a single field is a frame count written at 25 or 29 frames to the second. The
// standard is the one chosen in PopupMenu6 (row 1 NTSC, any other PAL).
std::string Format_Time(std::string_view text);
// The same for a given row of PopupMenu6.
std::string Format_Time(std::string_view text, int standardRow);

// A time code read back into frames at `rate`: hh x (rate x 3600) + mm x (rate x 60) +
// ss x rate + ff, taking the leading numbers of the first four ":" fields (0 for a missing
// one), unrounded.
double TimeCodeFrames(std::string_view text, double rate);

}  // namespace Module1

namespace movie {

// The longest time a photo or a transition may last: 99:59:59:24, the largest time code that a
// duration field shows with its two-digit hours, in frames at 25 a second (8,999,999). The same
// count holds at either standard, as every stored count does.
inline constexpr std::int32_t kLongestDuration = 8'999'999;

// A duration read from anywhere (a field, a project file, a fit), as a whole number of frames
// held to -kLongestDuration..kLongestDuration, the fraction dropped toward zero; NaN gives 0.
std::int32_t HeldDuration(double frames);

// A real value as a 32-bit integer, the fraction dropped toward zero. NaN and infinities give
// 0, values beyond the 32-bit range the nearest end of it.
std::int32_t ToInt32Guarded(double value);

}  // namespace movie
