/*
 * Checks the transition table Module1::smpte and the frame-size table Module1::resolution, both
 * filled by Module1::smpte_init, which SetUp calls before every test. Entries are strings of
 * '*'-separated fields, split here by the local fields helper. The tests cover the shape and
 * grouping of transition entries, the rows that callers index into, the full frame-size list, and
 * that a second fill leaves both tables unchanged.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/Module1.h"
#include "movie/Tables.h"

namespace {

// Splits on every '*' and keeps empty fields, so "a**b" gives a, an empty field, then b; once no
// star is left, substr takes the rest of the string.
std::vector<std::string> fields(const std::string& entry) {
  std::vector<std::string> out;
  std::string::size_type start = 0;
  for (;;) {
    const auto star = entry.find('*', start);
    out.push_back(entry.substr(start, star - start));
    if (star == std::string::npos) return out;
    start = star + 1;
  }
}

class Tables : public testing::Test {
 protected:
  void SetUp() override { Module1::smpte_init(); }
};

// 140 is the sum of the seven family counts checked below: 1+35+27+40+35+1+1.
TEST_F(Tables, TransitionFamiliesAreSevenRunsInOrderWithRisingUniqueCodes) {
  ASSERT_EQ(Module1::smpte.size(), 140u);
  struct Family {
    std::string name;
    int count = 0;
    int lastCode = 0;
  };
  std::vector<Family> families;
  std::set<int> codes;
  std::set<std::string> names;
  for (const std::string& entry : Module1::smpte) {
    const auto f = fields(entry);
    ASSERT_EQ(f.size(), 3u) << entry;
    for (const auto& field : f) EXPECT_FALSE(field.empty() || field.front() == ' ' || field.back() == ' ') << entry;
    const int code = std::stoi(f[0]);
    // Round-tripping through int rejects padded or signed forms, e.g. "007" reads as 7 and prints
    // back as "7".
    EXPECT_EQ(std::to_string(code), f[0]);  // written plainly
    EXPECT_TRUE(codes.insert(code).second) << "code twice: " << entry;
    EXPECT_TRUE(names.insert(f[2]).second) << "name twice: " << entry;
    if (families.empty() || families.back().name != f[1]) {
      // A name seen earlier but not just before means its run was split, so each family must form
      // one unbroken run.
      for (const auto& fam : families) ASSERT_NE(fam.name, f[1]) << "family split: " << entry;
      families.push_back({f[1], 0, code});
    } else {
      // Codes only have to rise within a family; across families they may fall, as from Matrix's
      // 504 to Alea's 409.
      EXPECT_GT(code, families.back().lastCode) << entry;
    }
    families.back().count++;
    families.back().lastCode = code;
  }
  const std::vector<std::pair<std::string, int>> expected = {
      {"Défaut", 1}, {"Wipe", 35}, {"Iris", 27}, {"Radial", 40}, {"Matrix", 35}, {"Alea", 1}, {"Sans", 1}};
  ASSERT_EQ(families.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(families[i].name, expected[i].first);
    EXPECT_EQ(families[i].count, expected[i].second) << expected[i].first;
  }
  // Each SMPTE family ends with its random entry.
  EXPECT_EQ(families[1].lastCode, 501);
  EXPECT_EQ(families[2].lastCode, 502);
  EXPECT_EQ(families[3].lastCode, 503);
  EXPECT_EQ(families[4].lastCode, 504);
}

TEST_F(Tables, TransitionEntriesThatReadersRelyOn) {
  const std::vector<std::pair<int, std::string>> cases = {
      {0, "0*Défaut*Fondu"},
      {1, "1*Wipe*Slide horizontal"},
      {35, "501*Wipe*Random wipe"},
      {50, "119*Iris*Circle"},
      {70, "211*Radial*Top to bottom 180\u00BA"},
      {77, "224*Radial*Left 180\u00BA"},
      {123, "326*Matrix*Horizontal start left opposite"},
      {137, "504*Matrix*Random matrix"},
      {138, "409*Alea*Random effect"},
      {139, "-1*Sans*Sans"},
  };
  // Index 35 is the last Wipe row and 137 the last Matrix row, since the runs up to them hold 1+35
  // and 1+35+27+40+35 entries.
  for (const auto& [index, entry] : cases) EXPECT_EQ(Module1::smpte.at(index), entry) << index;
  // The ordinal indicator, never the degree sign.
  int ordinals = 0;
  for (const std::string& e : Module1::smpte) {
    EXPECT_EQ(e.find("\u00B0"), std::string::npos) << e;
    ordinals += e.find("\u00BA") != std::string::npos;
  }
  // Counts entries that hold U+00BA, not occurrences, so an entry with two of them still adds one.
  EXPECT_EQ(ordinals, 8);
}

TEST_F(Tables, FrameSizes) {
  const std::vector<std::string> expected = {
      "libre*720*576",     "QCIF*176*144",          "CGA*320*200",   "QVGA*320*240",
      "CIF*352*288",       "VGA*640*480",           "DV/D1 PAL*720*576", "DV/D1 NTSC*720*480",
      "AVI 16/9*720*404",  "HD480*852*480",         "HD720 ou HD READY*1280*720", "WXGA*1366*768",
      "WSXGA*1600*1024",   "HDV*1440*1080",         "HD1080 ou FULL HD*1920*1080"};
  ASSERT_EQ(Module1::resolution.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(Module1::resolution[i], expected[i]) << i;
}

TEST_F(Tables, FillingAgainWritesTheSameTexts) {
  const auto smpte = Module1::smpte;
  const auto resolution = Module1::resolution;
  Module1::smpte_init();
  // Vector equality also compares sizes, so a second fill must not append to the rows already
  // there.
  EXPECT_EQ(Module1::smpte, smpte);
  EXPECT_EQ(Module1::resolution, resolution);
}

}  // namespace
