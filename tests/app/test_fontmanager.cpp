/*
 * Checks how FontManager::LoadFonts sorts a list of font names into families. The result is four
 * parallel lists (plain, bold, italic, bold italic) with one entry per family and "" where a face
 * is missing. Names starting with "#" come after all the others, iFontCount equals the number of
 * families, and bHasLoadedFonts is set. Every test reads the static lists right after a LoadFonts
 * call, so the tests depend on each call rebuilding those lists from scratch.
 */
#include "app/FontManager.h"

#include "framework/ui/Fonts.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace {

using Names = std::vector<std::string>;

// Index k of all four lists describes the same family, so the lists always have the same length.
struct Families {
  Names font, bold, italic, boldItalic;
};

// Copies the four static lists at once, because the next LoadFonts call overwrites them.
Families load(const Names& names) {
  FontManager::LoadFonts(names);
  return {FontManager::sFont, FontManager::sFontBold, FontManager::sFontItalic, FontManager::sFontBoldItalic};
}

TEST(FontList, GroupsVariantsUnderTheirFamily) {
  // "F" and "#X" open the two families, with "#X" last, so only index 0 gets the Bold, Italic and
  // Bold Italic faces and index 1 has "" in each.
  const Families f = load({"F Italic", "#X", "F Bold Italic", "F", "F Bold"});
  EXPECT_EQ(f.font, (Names{"F", "#X"}));
  EXPECT_EQ(f.bold, (Names{"F Bold", ""}));
  EXPECT_EQ(f.italic, (Names{"F Italic", ""}));
  EXPECT_EQ(f.boldItalic, (Names{"F Bold Italic", ""}));
  EXPECT_EQ(FontManager::iFontCount, 2);
  EXPECT_TRUE(FontManager::bHasLoadedFonts);
}

TEST(FontList, Cases) {
  struct Case {
    const char* what;
    Names in;
    Families out;
  };
  // In the "F  Bold" row, the second name has two blanks and still counts as F's bold, replacing
  // "F Bold". In the Arial row, "ArialBold" likewise replaces "Arial Bold".
  const Case cases[] = {
      {"no fonts", {}, {}},
      {"a variant without its plain family opens its own", {"G Bold"}, {{"G Bold"}, {""}, {""}, {""}}},
      {"Oblique is no style of ours", {"F", "F Bold Oblique"}, {{"F", "F Bold Oblique"}, {"", ""}, {"", ""}, {"", ""}}},
      {"a plain name always opens a family", {"F", "F"}, {{"F", "F"}, {"", ""}, {"", ""}, {"", ""}}},
      {"names starting with # come last", {"#B", "#A", "Z"}, {{"Z", "#A", "#B"}, {"", "", ""}, {"", "", ""}, {"", "", ""}}},
      {"all names starting with #", {"#B", "#A"}, {{"#A", "#B"}, {"", ""}, {"", ""}, {"", ""}}},
      {"a later variant of the same style replaces an earlier one",
       {"F", "F Bold", "F  Bold"},
       {{"F"}, {"F Bold"}, {""}, {""}}},
      {"the base is the name without Bold, blank or not",
       {"Arial", "Arial Bold", "ArialBold"},
       {{"Arial"}, {"ArialBold"}, {""}, {""}}},
      {"a variant that sorts before its family opens its own", {"F", "Bold F"}, {{"Bold F", "F"}, {"", ""}, {"", ""}, {"", ""}}},
      {"only the first Bold is removed", {"Bold Bold", "Bold"}, {{"Bold"}, {"Bold Bold"}, {""}, {""}}},
  };
  for (const Case& c : cases) {
    const Families f = load(c.in);
    EXPECT_EQ(f.font, c.out.font) << c.what;
    EXPECT_EQ(f.bold, c.out.bold) << c.what;
    EXPECT_EQ(f.italic, c.out.italic) << c.what;
    EXPECT_EQ(f.boldItalic, c.out.boldItalic) << c.what;
    // The expected count is the number of plain names, one per family.
    EXPECT_EQ(FontManager::iFontCount, static_cast<std::int32_t>(c.out.font.size())) << c.what;
    EXPECT_TRUE(FontManager::bHasLoadedFonts);
  }
}

TEST(FontList, EveryCallRebuilds) {
  // "DejaVu Sans Bold Oblique" is no style, so it opens a third family next to the two plain
  // names, which gives a count of 3.
  const Names names = {"Liberation Sans", "Liberation Sans Bold", "DejaVu Sans", "DejaVu Sans Bold Oblique"};
  const Families first = load(names);
  const Families second = load(names);
  EXPECT_EQ(second.font, first.font);
  EXPECT_EQ(FontManager::iFontCount, 3);
  // Loading an empty list after a full one leaves nothing behind.
  load({});
  EXPECT_EQ(FontManager::iFontCount, 0);
  EXPECT_TRUE(FontManager::sFontBold.empty());
}

TEST(FontList, InstalledFonts) {
  // The no-argument form is expected to give the same plain and bold lists as loading
  // fw::FontNames() explicitly.
  FontManager::LoadFonts();
  EXPECT_TRUE(FontManager::bHasLoadedFonts);
  const Families installed{FontManager::sFont, FontManager::sFontBold, FontManager::sFontItalic, FontManager::sFontBoldItalic};
  EXPECT_EQ(FontManager::iFontCount, static_cast<std::int32_t>(installed.font.size()));
  const Families fromList = load(fw::FontNames());
  EXPECT_EQ(installed.font, fromList.font);
  EXPECT_EQ(installed.bold, fromList.bold);
  // The project installs Liberation Sans (the metric twin of Arial) with its four faces.
  const auto it = std::find(installed.font.begin(), installed.font.end(), "Liberation Sans");
  if (it == installed.font.end()) GTEST_SKIP() << "Liberation Sans is not installed here";
  // Position of the family in the plain list; the same index reads its faces from the other three
  // lists.
  const auto k = static_cast<std::size_t>(it - installed.font.begin());
  EXPECT_EQ(installed.bold[k], "Liberation Sans Bold");
  EXPECT_EQ(installed.italic[k], "Liberation Sans Italic");
  EXPECT_EQ(installed.boldItalic[k], "Liberation Sans Bold Italic");
}

}  // namespace
