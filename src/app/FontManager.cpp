/*
 * Groups font names into families. LoadFonts sorts the names, moves those starting with # to the
 * end, then walks them in order. A name that is not a Bold or Italic variant of a family already
 * seen opens a new family; a variant is filed into the bold, italic or bold-italic list at its
 * family's index. The four vectors stay the same length, which is iFontCount. The no-argument
 * LoadFonts reads the installed fonts through the framework and feeds them to the other.
 */
#include "app/FontManager.h"

#include "framework/core/Text.h"
#include "framework/ui/Fonts.h"

#include <algorithm>

namespace FontManager {

std::vector<std::string> sFont;
std::vector<std::string> sFontBold;
std::vector<std::string> sFontItalic;
std::vector<std::string> sFontBoldItalic;
std::int32_t iFontCount = 0;
bool bHasLoadedFonts = false;

void LoadFonts(const std::vector<std::string>& fontNames) {
  std::vector<std::string> names = fontNames;
  std::sort(names.begin(), names.end());
  // Names beginning with "#" go to the end, keeping their order.
  for (std::size_t i = 0; i < names.size() && !names.empty() && names.front().starts_with('#'); ++i)
    std::rotate(names.begin(), names.begin() + 1, names.end());

  sFont.clear();
  sFontBold.clear();
  sFontItalic.clear();
  sFontBoldItalic.clear();

  for (const std::string& name : names) {
    std::string base = name;
    // Variants are found by substring: "Arial Bold Italic" loses both words and is trimmed to the
    // base "Arial". Sorting puts "Arial" before "Arial Bold", so the family usually exists when
    // its variants arrive. A variant whose base was not seen opens a family under its full name.
    const bool bold = name.find("Bold") != std::string::npos;
    if (bold) base = fw::Trim(fw::Replace(base, "Bold", ""));
    const bool italic = name.find("Italic") != std::string::npos;
    if (italic) base = fw::Trim(fw::Replace(base, "Italic", ""));

    std::ptrdiff_t k = -1;
    if (bold || italic) {
      const auto it = std::find(sFont.begin(), sFont.end(), base);
      if (it != sFont.end()) k = it - sFont.begin();
    }
    if (k == -1) {
      sFont.push_back(name);
      sFontBold.emplace_back();
      sFontItalic.emplace_back();
      sFontBoldItalic.emplace_back();
    } else if (bold && italic) {
      sFontBoldItalic[static_cast<std::size_t>(k)] = name;
    } else if (bold) {
      sFontBold[static_cast<std::size_t>(k)] = name;
    } else {
      sFontItalic[static_cast<std::size_t>(k)] = name;
    }
  }
  iFontCount = static_cast<std::int32_t>(sFont.size());
  bHasLoadedFonts = true;
}

void LoadFonts() {
  std::vector<std::string> names;
  const int n = fw::FontCount();
  names.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) names.push_back(fw::Font(i));
  LoadFonts(names);
}

void ReleaseFonts() {
  sFont.clear();
  sFontBold.clear();
  sFontItalic.clear();
  sFontBoldItalic.clear();
}

}  // namespace FontManager
