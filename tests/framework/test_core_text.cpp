/*
 * Tests the framework's text helpers for byte-versus-character mistakes and locale dependence.
 * Positions taken by Left, Mid and InStr are 1-based character counts over UTF-8. Case mapping
 * covers accented letters, and field splitting keeps empty fields. Conversion between numbers and
 * text always uses a dot decimal, whatever the process locale. Most tests are tables of got/want
 * rows checked in one loop, so a new case is one more row.
 */
#include "framework/core/Text.h"

#include "framework/CoreTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace fw;

namespace {

// "é" is two bytes, "€" three, "𝄞" four: positions must count characters, not bytes.
const std::string kMixed = "aé€𝄞z";

TEST(CoreText, CharacterPositionsCountCharactersNotBytes) {
  EXPECT_EQ(Len(kMixed), 5u);
  EXPECT_EQ(Len(""), 0u);

  struct Case {
    std::string got, want;
  };
  // Mid(kMixed, 2, 2) starts at the second character, "é", and takes two characters, "é€", which
  // is five bytes. Counts out of range are clamped rather than failing: Left with -1 gives "", and
  // Mid from 6, past the fifth and last character, gives "".
  const Case cases[] = {
      {Left(kMixed, 2), "aé"},     {Left(kMixed, 0), ""},        {Left(kMixed, 99), kMixed},
      {Left(kMixed, -1), ""},      {Right(kMixed, 2), "𝄞z"},     {Right(kMixed, 9), kMixed},
      {Right(kMixed, 0), ""},      {Mid(kMixed, 2, 2), "é€"},    {Mid(kMixed, 3), "€𝄞z"},
      {Mid(kMixed, 0, 1), "a"},    {Mid(kMixed, 6), ""},         {Mid(kMixed, 4, 99), "𝄞z"},
      {Mid(kMixed, 2, 0), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);

  // InStr returns the 1-based character position of the first match and 0 when there is none; an
  // empty needle also gives 0.
  EXPECT_EQ(InStr(kMixed, "€"), 3);
  EXPECT_EQ(InStr(kMixed, "z"), 5);
  EXPECT_EQ(InStr(kMixed, "q"), 0);
  EXPECT_EQ(InStr(kMixed, ""), 0);
  // The start argument is a character position too: in "a.b.c" the search from 4 finds the dot at
  // 4, and the search from 5 finds nothing.
  EXPECT_EQ(InStr(4, "a.b.c", "."), 4);
  EXPECT_EQ(InStr(5, "a.b.c", "."), 0);
  EXPECT_EQ(InStr(1, "x", "x"), 1);
  EXPECT_EQ(InStr("Photo.jpg", "JPG"), 0) << "InStr is exact";
  EXPECT_TRUE(ContainsNoCase("Photo.jpg", ".JPG"));
  // InStrB counts bytes instead of characters: a, é, € and 𝄞 take 1+2+3+4 = 10 bytes, so "z" sits
  // at byte 11.
  EXPECT_EQ(InStrB(1, kMixed, "z"), 11);
}

TEST(CoreText, CaseMappingIsUnicode) {
  EXPECT_EQ(Uppercase("été à Noël"), "ÉTÉ À NOËL");
  EXPECT_EQ(Lowercase("ÉCOLE"), "école");
  EXPECT_TRUE(EqualsNoCase("Mpeg-4", "MPEG-4"));
  EXPECT_TRUE(EqualsNoCase("Préférences", "PRÉFÉRENCES"));
  EXPECT_FALSE(EqualsNoCase("a", "b"));
}

TEST(CoreText, CharactersAndCodes) {
  EXPECT_EQ(Chr(13), "\r");
  EXPECT_EQ(Chr(0xE9), "é");
  EXPECT_EQ(Chr(0x20AC), "€");
  EXPECT_EQ(Chr(0x1D11E), "𝄞");
  // Asc inverts Chr for code points of one, two, three and four UTF-8 bytes.
  for (std::uint32_t c : {0x41u, 0xE9u, 0x20ACu, 0x1D11Eu}) EXPECT_EQ(Asc(Chr(c)), c);
  EXPECT_EQ(Asc(""), 0u);
}

TEST(CoreText, TrimAndReplace) {
  EXPECT_EQ(Trim(" \t a b \r\n"), "a b");
  EXPECT_EQ(LTrim("  a "), "a ");
  EXPECT_EQ(RTrim("  a "), "  a");
  EXPECT_EQ(Trim("   "), "");
  EXPECT_EQ(ReplaceAll("libx264 out-libx264.mp4", "libx264", "h264"), "h264 out-h264.mp4");
  EXPECT_EQ(ReplaceAll("aaa", "aa", "a"), "aa") << "replacements do not rescan their own output";
  // An empty search pattern leaves the text unchanged instead of matching everywhere.
  EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
  // Replace changes only the first match, while ReplaceAll changes each one.
  EXPECT_EQ(Replace("a-b-c", "-", "+"), "a+b-c");
  EXPECT_EQ(ReplaceAll("x\ry\r", Chr(13), ""), "xy");
}

TEST(CoreText, FieldsFollowTheSeparators) {
  const std::string titling = "^Arial^10^50^50^255^255^255^0^0^0^0";
  // The leading "^" makes an empty first field, so 11 separators give 12 fields. Fields are
  // numbered from 1, and field 0 or 13 gives "".
  EXPECT_EQ(CountFields(titling, "^"), 12);
  EXPECT_EQ(NthField(titling, "^", 1), "");
  EXPECT_EQ(NthField(titling, "^", 2), "Arial");
  EXPECT_EQ(NthField(titling, "^", 12), "0");
  EXPECT_EQ(NthField(titling, "^", 13), "");
  EXPECT_EQ(NthField(titling, "^", 0), "");
  EXPECT_EQ(CountFields("1::2", ":"), 3);
  EXPECT_EQ(NthField("1::2", ":", 2), "");
  EXPECT_EQ(NthField("0*Défaut*Fondu", "*", 2), "Défaut");
  // An empty string still counts as one empty field.
  EXPECT_EQ(CountFields("", ","), 1);
  EXPECT_EQ(NthField("a<>b<>c", "<>", 3), "c");
  EXPECT_EQ(Split("a,,b", ","), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(Join({"a", "", "b"}, "/"), "a//b");
}

TEST(CoreText, CutUtf8NeverSplitsACharacter) {
  EXPECT_EQ(CutUtf8("abc", 3), "abc");
  EXPECT_EQ(CutUtf8("abcd", 3), "abc");
  EXPECT_EQ(CutUtf8("aé", 2), "a") << "the two bytes of é do not fit in two bytes after a";
  EXPECT_EQ(CutUtf8("a€", 3), "a");
  EXPECT_EQ(CutUtf8("a€", 4), "a€");
  // The four bytes of the clef do not fit in three, so nothing is kept.
  EXPECT_EQ(CutUtf8("𝄞", 3), "");
}

TEST(CoreText, NumbersToText) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {0, "0"},       {100, "100"},     {-1, "-1"},           {0.5, "0.5"},  {359.25, "359.25"},
      {1e20, "1e+20"}, {0.1, "0.1"},     {1234567.0, "1234567"}, {-0.0, "0"},
  };
  // Str writes the shortest form that reads back: 1e20 switches to exponent notation, and -0.0
  // loses its sign.
  for (const Case& c : cases) EXPECT_EQ(Str(c.value), c.text) << c.value;
  EXPECT_EQ(Str(42), "42");
  EXPECT_EQ(Str(std::int16_t{-7}), "-7");
  EXPECT_EQ(Str(true), "True");
  EXPECT_EQ(Str(false), "False");
  // Whatever Str writes, Val reads back exactly.
  for (double v : {0.1, 1.0 / 3.0, 29.97002997002997, 1e-7, 123456.789, -2.5e300})
    EXPECT_EQ(Val(Str(v)), v) << Str(v);
}

TEST(CoreText, TextToNumbersTakesTheLeadingNumber) {
  struct Case {
    const char* text;
    double value;
  };
  // Val reads the longest leading number and ignores the rest. "1e" stops before the incomplete
  // exponent and gives 1. "0,5" stops at the comma and gives 0. "12.5.6" gives 12.5.
  const Case cases[] = {
      {"720", 720},   {" 12abc", 12},  {"-3.5", -3.5}, {"+4", 4},    {"1e3", 1000}, {"1e", 1},
      {"abc", 0},     {"", 0},         {".5", 0.5},    {"0,5", 0},   {"-", 0},      {"12.5.6", 12.5},
      {"2E-2x", 0.02}, {"1280 px", 1280},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(Val(c.text), c.value) << c.text;
  EXPECT_EQ(CDbl("2.25"), 2.25);
}

TEST(CoreText, ConversionToInt32IsDefinedForEveryValue) {
  EXPECT_EQ(ToInt32(856.86), 856);
  EXPECT_EQ(ToInt32(-1.9), -1);
  // In-range values truncate toward zero, so -1.9 gives -1. Values beyond the int32 range saturate
  // at its bounds, and NaN gives 0.
  EXPECT_EQ(ToInt32(1e12), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(ToInt32(-1e12), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(ToInt32(std::nan("")), 0);
}

TEST(CoreText, FormatPatterns) {
  struct Case {
    double value;
    const char* pattern;
    const char* text;
  };
  // In a pattern, "0" places pad with zeros, "#" places drop trailing zeros, and "," groups
  // thousands. Rounding 2.75 with "0" gives 3, and -0.001 rounds to 0 with no minus sign.
  const Case cases[] = {
      {2009, "0000", "2009"}, {5, "0000", "0005"},   {3, "00", "03"},         {59, "00", "59"},
      {123, "00", "123"},     {4096, "0", "4096"},   {2.75, "0", "3"},        {0, "0", "0"},
      {1.5, "0.00", "1.50"},  {1.234, "0.##", "1.23"}, {1.2, "0.##", "1.2"},  {1.0, "0.##", "1"},
      {1234567, "#,##0", "1,234,567"}, {-3, "00", "-03"}, {-0.001, "0", "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(Format(c.value, c.pattern), c.text) << c.value << " " << c.pattern;
}

TEST(CoreText, NumbersIgnoreAFrenchLocale) {
  coretest::FrenchLocale french;
  if (!french.active()) GTEST_SKIP() << "no French locale can be made on this machine";
  EXPECT_EQ(Str(0.5), "0.5");
  EXPECT_EQ(Str(29.97), "29.97");
  EXPECT_EQ(Val("0.5"), 0.5);
  EXPECT_EQ(Val("0,5"), 0.0);
  EXPECT_EQ(CDbl("12.25"), 12.25);
  EXPECT_EQ(Format(1.5, "0.00"), "1.50");
  EXPECT_EQ(Format(1234567, "#,##0"), "1,234,567");
}

}  // namespace
