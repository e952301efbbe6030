#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The installed fonts grouped into families, each with the names of its bold, italic and bold
// italic fonts.
namespace FontManager {

// Per family k: the name that opened the family, and its variants' names or "".
extern std::vector<std::string> sFont;
extern std::vector<std::string> sFontBold;
extern std::vector<std::string> sFontItalic;
extern std::vector<std::string> sFontBoldItalic;
extern std::int32_t iFontCount;
extern bool bHasLoadedFonts;

// Rebuild the lists from scratch from the installed fonts (every call does the whole work).
void LoadFonts();
// The same from the given font names (in any order).
void LoadFonts(const std::vector<std::string>& fontNames);

// Empty the lists (at program end).
void ReleaseFonts();

}  // namespace FontManager
