#pragma once

#include <string>

namespace fw {

// The installed font family that text drawn in the font `name` really uses (pictures draw text
// this way): `name`'s own family when it is installed, otherwise the family that the system's
// font matching puts in its place (on Debian, "Liberation Sans" for "Arial"). "" when no font
// is installed at all.
std::string DrawnFontFamily(const std::string& name);

}  // namespace fw
