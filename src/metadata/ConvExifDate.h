#pragma once

#include <string>

namespace Module1 {

// "YYYY:MM:DD HH:MM:SS" -> "DD/MM/YYYY HH:MM:SS" by fixed positions; the separators are not
// checked, the time is the last eight characters, and a short input never fails.
std::string ConvExifDate(const std::string& date);

}  // namespace Module1
