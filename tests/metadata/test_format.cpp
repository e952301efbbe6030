// Number text, rounding, hex text, the EXIF date conversion and the ordered dictionary.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "metadata/ConvExifDate.h"
#include "metadata/ExifFormat.h"
#include "metadata/TagDict.h"

namespace {

// One expected NumberText result: the cases show whole values with no decimal point, negative zero
// as 0, no exponent at any magnitude, and inf and nan in lower case.
struct NumberCase {
  double value;
  const char* text;
};

class NumberTextTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberTextTest, PlainDecimalWithoutExponent) {
  EXPECT_EQ(metadata::NumberText(GetParam().value), GetParam().text);
}

// Fractions expect the shortest digits that name the double: 1.0/3.0 gives sixteen threes, and
// 0.1f widened to double keeps its float error as 0.10000000149011612 rather than 0.1.
INSTANTIATE_TEST_SUITE_P(
    Values, NumberTextTest,
    ::testing::Values(NumberCase{72, "72"}, NumberCase{0, "0"}, NumberCase{-0.0, "0"},
                      NumberCase{-5, "-5"}, NumberCase{4294967295.0, "4294967295"},
                      NumberCase{-2147483648.0, "-2147483648"}, NumberCase{0.33, "0.33"},
                      NumberCase{-0.67, "-0.67"}, NumberCase{5.66, "5.66"},
                      NumberCase{0.004, "0.004"}, NumberCase{90.5, "90.5"},
                      NumberCase{1.0 / 3.0, "0.3333333333333333"},
                      NumberCase{1e20, "100000000000000000000"},
                      NumberCase{1e-7, "0.0000001"}, NumberCase{-2.5e-5, "-0.000025"},
                      NumberCase{static_cast<double>(0.1f), "0.10000000149011612"},
                      NumberCase{std::numeric_limits<double>::infinity(), "inf"},
                      NumberCase{std::nan(""), "nan"}));

// The largest double has 309 integer digits and must come out as digits only; the smallest
// subnormal must start with 0.000, hold no exponent and end in 5.
TEST(NumberText, ExtremeValuesStayPlainDecimal) {
  const std::string big = metadata::NumberText(std::numeric_limits<double>::max());
  EXPECT_EQ(big.size(), 309u);
  EXPECT_EQ(big.find_first_not_of("0123456789"), std::string::npos);
  const std::string tiny = metadata::NumberText(std::numeric_limits<double>::denorm_min());
  EXPECT_EQ(tiny.rfind("0.000", 0), 0u);
  EXPECT_EQ(tiny.find('e'), std::string::npos);
  EXPECT_EQ(tiny.back(), '5');
}

struct RoundCase {
  double x;
  int places;
  double expected;
};

class RoundTest : public ::testing::TestWithParam<RoundCase> {};

TEST_P(RoundTest, HalfUp) {
  EXPECT_DOUBLE_EQ(metadata::RoundHalfUp(GetParam().x, GetParam().places), GetParam().expected);
}

// Halves round toward positive infinity, so 2.5 gives 3 but -2.5 gives -2; a negative place count
// is expected to act like zero, 7.44 at -3 giving 7, and 0.001 at two places gives 0.
INSTANTIATE_TEST_SUITE_P(
    Values, RoundTest,
    ::testing::Values(RoundCase{1.0 / 3.0, 2, 0.33}, RoundCase{-2.0 / 3.0, 2, -0.67},
                      RoundCase{2.5, 0, 3}, RoundCase{-2.5, 0, -2}, RoundCase{2.8, 2, 2.8},
                      RoundCase{0.6666, 3, 0.667}, RoundCase{7.44, -3, 7},
                      RoundCase{90.50966799187809, 1, 90.5}, RoundCase{0.001, 2, 0}));

// The third call passes an explicit length so the embedded zero byte is kept and printed as 00.
TEST(HexText, UpperCaseTwoDigitsPerByte) {
  EXPECT_EQ(metadata::HexText(""), "");
  EXPECT_EQ(metadata::HexText("\xFF\xD8"), "FFD8");
  EXPECT_EQ(metadata::HexText(std::string("\x01\x0a\x00", 3)), "010A00");
  EXPECT_EQ(metadata::HexText("MM"), "4D4D");
}

struct DateCase {
  const char* in;
  const char* out;
};

class ConvExifDateTest : public ::testing::TestWithParam<DateCase> {};

TEST_P(ConvExifDateTest, FixedPositions) {
  EXPECT_EQ(Module1::ConvExifDate(GetParam().in), GetParam().out);
}

// Day, month and year are cut from fixed positions and the time is the last eight characters, with
// short input clipped: for 2009:0 the day slice is empty, the month slice is 0 and the whole
// string is the time, giving /0/2009 2009:0.
INSTANTIATE_TEST_SUITE_P(
    Values, ConvExifDateTest,
    ::testing::Values(DateCase{"2009:06:14 15:30:00", "14/06/2009 15:30:00"},
                      // The time is the last eight characters wherever they stand.
                      DateCase{"2009:06:14 15:30:00 ", "14/06/2009 5:30:00 "},
                      DateCase{"2009-06-14T15:30:00", "14/06/2009 15:30:00"},
                      DateCase{"2009:06:14", "14/06/2009 09:06:14"},
                      DateCase{"2009:0", "/0/2009 2009:0"}, DateCase{"", "// "},
                      DateCase{"20", "//20 20"}));

// Setting a key that exists replaces its value without moving it, so Constructeur stays second
// after its second Set.
TEST(TagDict, KeepsInsertionOrderAndReplacesInPlace) {
  TagDict d;
  d.Set("Orientation", "90 deg CCW");
  d.Set("Constructeur", "Acme");
  d.Set("DateTime", "x");
  d.Set("Constructeur", "Other");
  ASSERT_EQ(d.Count(), 3u);
  EXPECT_EQ(d.Key(0), "Orientation");
  EXPECT_EQ(d.Key(1), "Constructeur");
  EXPECT_EQ(d.ValueAt(1), "Other");
  EXPECT_EQ(d.Key(2), "DateTime");
  std::vector<std::string> keys;
  for (const auto& [k, v] : d) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"Orientation", "Constructeur", "DateTime"}));
}

// Value and Lookup differ only for absent keys: a present key with an empty value gives the empty
// string, not the fallback.
TEST(TagDict, LookupsOfMissingKeys) {
  TagDict d;
  d.Set("a", "");
  EXPECT_TRUE(d.HasKey("a"));
  EXPECT_FALSE(d.HasKey("A"));  // keys compare byte for byte
  EXPECT_EQ(d.Value("missing"), "");
  EXPECT_EQ(d.Lookup("missing", "fallback"), "fallback");
  EXPECT_EQ(d.Lookup("a", "fallback"), "");
  EXPECT_EQ(d.Find("missing"), nullptr);
}

// Removing shifts later keys down, a removed key added again goes to the end, and Find hands back
// a pointer through which the stored value can be changed.
TEST(TagDict, RemoveKeepsTheOrderOfTheOthers) {
  TagDict d;
  for (const char* k : {"a", "b", "c", "d"}) d.Set(k, k);
  EXPECT_TRUE(d.Remove("b"));
  EXPECT_FALSE(d.Remove("b"));
  ASSERT_EQ(d.Count(), 3u);
  EXPECT_EQ(d.Value("c"), "c");
  EXPECT_EQ(d.Value("d"), "d");
  d.Set("b", "again");
  EXPECT_EQ(d.Key(3), "b");
  *d.Find("c") += "!";
  EXPECT_EQ(d.Value("c"), "c!");
  d.Clear();
  EXPECT_TRUE(d.Empty());
  EXPECT_FALSE(d.HasKey("a"));
}

}  // namespace
