// The time-code fields of per-photo editing (the settings panel's two durations and the batch
// duration dialogs): what the user may type into them, and how their text becomes frames. One
// conversion for every field, so that a code typed in either place gives the same frame count.
#pragma once

#include <cstdint>
#include <string_view>

namespace fw {
class EditField;
}

namespace editing {

// Keeps only the characters of "1234567890:" in the field's text. The caret goes back to the
// index it had, not moved back for the characters dropped (so after a refused character it
// stands one place further right). A text with nothing to drop is left alone.
void FilterTimeCode(fw::EditField& field);

// The frames of a time code at the video standard chosen in the main window: hours, minutes and
// seconds read at the real rate (25, or 30000/1001 on NTSC), plus the frames, the fraction
// dropped. A text of fewer than four ":" fields is first normalised as leaving the field would
// normalise it (a bare number is a frame count); four fields or more are read as they stand
// (the first four). The count is held to the longest duration (movie::kLongestDuration,
// 99:59:59:24), however many hours were typed.
std::int32_t TimeCodeToFrames(std::string_view text);

}  // namespace editing
