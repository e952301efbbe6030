// The slideshow's length in frames and the fitting of every photo's timing to the music or to
// a chosen length. All of them act on every row of the photo list, ticked or not.
#pragma once

#include <cstdint>

namespace Module1 {

// Sum over the photo rows of duration + duration_transition, limited to the 32-bit range (the
// fits below compute with the whole sums).
std::int32_t get_filmduration();
// Sum over the photo rows of duration, limited the same way.
std::int32_t Get_Filmduration_Sequence();
// Number of photo rows.
std::int32_t get_filmnbrsequence();

// Both fits are long commands (PhotoList::LongCommand): refused, doing nothing, while another
// one runs; the lists stay as they are while they run. Each changed row is redrawn at once, and
// the settings panel shows the active photo's new durations when the fit ends.
//
// Spreads the difference between the music's length (rounded up to whole frames) and the
// slideshow's length evenly over the photos' durations; transitions keep theirs. Nothing
// happens without music rows or photo rows. A music row whose path leads nowhere raises
// fw::NilObjectException before any photo changes. No duration is left below 1 frame or above
// the longest (movie::kLongestDuration).
void Adjust2music();

// Gives every photo the same share of `frames` (rounded down per photo), split between its
// duration and its transition in the proportion of the slideshow's total shown time to its
// total transition time (all shown time when both are 0). The target is held to the longest
// duration (movie::kLongestDuration), as a time code typed anywhere is; no duration is left
// below 1 frame.
void Adjust2Time(double frames);

}  // namespace Module1
