/*
 * Checks the value types against literal results. Date gives fixed text forms, its fields, and
 * seconds that match local-time mktime. Dictionary keeps insertion order, replaces a value where
 * it stands, and throws distinct exceptions for missing keys and indexes. Variant converts between
 * nil, numbers, booleans and strings. Only one test changes shared state: it switches the locale
 * for its own scope.
 */
#include "framework/core/Date.h"
#include "framework/core/Dictionary.h"
#include "framework/core/Errors.h"
#include "framework/core/Variant.h"

#include "framework/CoreTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

using namespace fw;

namespace {

// The short date is day first and the times are 24-hour. DayOfWeek counts Sunday as 1, so the
// Thursday checked here gives 5.
TEST(CoreDate, FixedTextForms) {
  const Date d(2009, 3, 5, 14, 7, 9);
  EXPECT_EQ(d.ShortDate(), "05/03/2009");
  EXPECT_EQ(d.ShortTime(), "14:07");
  EXPECT_EQ(d.LongTime(), "14:07:09");
  EXPECT_EQ(d.SQLDate(), "2009-03-05");
  EXPECT_EQ(d.SQLDateTime(), "2009-03-05 14:07:09");
  EXPECT_EQ(d.Year(), 2009);
  EXPECT_EQ(d.Month(), 3);
  EXPECT_EQ(d.Day(), 5);
  EXPECT_EQ(d.Hour(), 14);
  EXPECT_EQ(d.Minute(), 7);
  EXPECT_EQ(d.Second(), 9);
  EXPECT_EQ(d.DayOfWeek(), 5) << "5 March 2009 was a Thursday";
}

// A French locale is active only for this test's scope. The forms must still come out
// day/month/year with colons. The test is skipped where no such locale can be made.
TEST(CoreDate, TextFormsDoNotFollowTheLocale) {
  coretest::FrenchLocale french;
  if (!french.active()) GTEST_SKIP() << "no French locale can be made on this machine";
  const Date d(2010, 12, 31, 23, 59, 0);
  EXPECT_EQ(d.ShortDate(), "31/12/2010");
  EXPECT_EQ(d.ShortTime(), "23:59");
}

// The std::tm holds the same local wall time: tm_year counts from 1900, tm_mon from 0, and
// tm_isdst -1 lets mktime decide daylight saving. TotalSeconds must equal mktime's result exactly.
TEST(CoreDate, TotalSecondsAreUnixTimeAndRoundTrip) {
  const Date d(2009, 3, 5, 14, 7, 9);
  std::tm tm{};
  tm.tm_year = 109;
  tm.tm_mon = 2;
  tm.tm_mday = 5;
  tm.tm_hour = 14;
  tm.tm_min = 7;
  tm.tm_sec = 9;
  tm.tm_isdst = -1;
  EXPECT_EQ(d.TotalSeconds(), static_cast<double>(std::mktime(&tm)));
  // The added quarter second stays in the value but not in the text, which shows whole seconds. So
  // the text is equal, yet e compares greater than d.
  const Date e = Date::FromTotalSeconds(d.TotalSeconds() + 0.25);
  EXPECT_EQ(e.SQLDateTime(), d.SQLDateTime());
  EXPECT_LT(d, e);
  // Out-of-range fields are normalised: month 13 becomes January of the following year.
  EXPECT_EQ(Date(2009, 13, 1).SQLDate(), "2010-01-01") << "fields roll over";
  // A default Date is the current time, so it must fall between the time read just before and five
  // seconds after.
  const double before = static_cast<double>(std::time(nullptr));
  const Date now;
  EXPECT_GE(now.TotalSeconds(), before);
  EXPECT_LT(now.TotalSeconds(), before + 5);
}

// Value(key, v) and operator[] both append a key that is new.
TEST(CoreDictionary, KeepsInsertionOrder) {
  Dictionary d;
  d.Value("Orientation", "90 deg CW");
  d.Value("Modele", "X100");
  d["Width"] = 4000;
  d.Value("Modele", "X200");  // replaced where it stands
  ASSERT_EQ(d.Count(), 3u);
  EXPECT_EQ(d.Key(0), "Orientation");
  EXPECT_EQ(d.Key(1), "Modele");
  EXPECT_EQ(d.Key(2), "Width");
  EXPECT_EQ(d.ValueAt(1).StringValue(), "X200");
  EXPECT_EQ(d.Value("Width").IntegerValue(), 4000);

  // Removing the first key shifts the later keys down by one, and lookup by name still finds them.
  d.Remove("Orientation");
  ASSERT_EQ(d.Count(), 2u);
  EXPECT_EQ(d.Key(0), "Modele");
  EXPECT_EQ(d.Value("Width").Int32Value(), 4000) << "the index follows a removal";
  d["Orientation"] = "Normal";
  EXPECT_EQ(d.Key(2), "Orientation") << "a removed key comes back at the end";
}

// Each missing entry fails its own way. Lookup and removal by name throw KeyNotFoundException,
// Key(index) throws OutOfBoundsException, and ValueAt throws std::out_of_range. Lookup returns its
// default instead of throwing.
TEST(CoreDictionary, MissingKeysAndIndexesAreErrors) {
  Dictionary d;
  d["a"] = 1;
  EXPECT_FALSE(d.HasKey("b"));
  EXPECT_THROW(d.Value("b"), KeyNotFoundException);
  EXPECT_THROW(d.Remove("b"), KeyNotFoundException);
  EXPECT_THROW(d.Key(1), OutOfBoundsException);
  EXPECT_THROW(d.ValueAt(5), std::out_of_range);
  EXPECT_EQ(d.Lookup("b", "none").StringValue(), "none");
  d.Clear();
  EXPECT_EQ(d.Count(), 0u);
  EXPECT_FALSE(d.HasKey("a"));
}

// Strings convert by their leading number, so "12.5 mm" gives 12.5 and 12, and only "True" reads
// as true. A double beyond the int32 range saturates at its largest value, and a size_t becomes an
// Integer.
TEST(CoreVariant, ConversionsBetweenTypes) {
  EXPECT_TRUE(Variant().IsNil());
  EXPECT_EQ(Variant().StringValue(), "");
  EXPECT_EQ(Variant(0.5).StringValue(), "0.5");
  EXPECT_EQ(Variant(7).StringValue(), "7");
  EXPECT_EQ(Variant(true).StringValue(), "True");
  EXPECT_EQ(Variant("12.5 mm").DoubleValue(), 12.5);
  EXPECT_EQ(Variant("12.5 mm").IntegerValue(), 12);
  EXPECT_EQ(Variant("True").BooleanValue(), true);
  EXPECT_EQ(Variant("yes").BooleanValue(), false);
  EXPECT_EQ(Variant(std::size_t{3}).GetType(), Variant::Type::Integer);
  EXPECT_EQ(Variant(1e12).Int32Value(), 2147483647);
  EXPECT_EQ(Variant(std::string("x")), Variant("x"));
  EXPECT_NE(Variant(1), Variant(1.0)) << "equality is by type and value";
}

}  // namespace
