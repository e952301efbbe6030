#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Text forms shared by every part of the metadata reader, so that a number reads the same in
// every key and in the trail.
namespace metadata {

// Whole values without a fraction ("72"), any other value in plain decimal with the fewest digits
// that give the value back ("0.33", "5.66"): never an exponent, never a locale comma.
std::string NumberText(double value);
void AppendNumberText(std::string& out, double value);

// Each byte as two upper-case hex digits, no separator ("FFD8").
std::string HexText(std::string_view bytes);
void AppendHexText(std::string& out, std::string_view bytes);

// Rounds half up to `places` decimals (below 0 counts as 0): floor(x * 10^n + 0.5) / 10^n.
double RoundHalfUp(double x, int places);

}  // namespace metadata
