#pragma once

#include <cstdint>
#include <string>

namespace fw {

// A moment in local time. Copyable value.
//
// TotalSeconds counts seconds since 1970-01-01 00:00:00 UTC (fractions kept); the calendar
// fields are those of the local time zone. The text forms are fixed, never taken from the
// locale, so that what is written and tested does not change with LANG.
class Date {
 public:
  // The current date and time.
  Date();
  static Date Now();
  // A local date and time; out-of-range fields roll over as the C library's mktime does
  // (month 13 is January of the next year).
  Date(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
  static Date FromTotalSeconds(double totalSeconds);

  double TotalSeconds() const { return seconds_; }
  void SetTotalSeconds(double totalSeconds) { seconds_ = totalSeconds; }

  int Year() const;
  int Month() const;   // 1..12
  int Day() const;     // 1..31
  int Hour() const;    // 0..23
  int Minute() const;
  int Second() const;
  int DayOfWeek() const;  // 1 Sunday .. 7 Saturday

  std::string ShortDate() const;    // "dd/MM/yyyy"
  std::string ShortTime() const;    // "HH:mm"
  std::string LongTime() const;     // "HH:mm:ss"
  std::string SQLDate() const;      // "yyyy-MM-dd"
  std::string SQLDateTime() const;  // "yyyy-MM-dd HH:mm:ss"

  friend bool operator==(const Date& a, const Date& b) { return a.seconds_ == b.seconds_; }
  friend auto operator<=>(const Date& a, const Date& b) { return a.seconds_ <=> b.seconds_; }

 private:
  struct Fields {
    int year, month, day, hour, minute, second, weekday;
  };
  Fields fields() const;
  double seconds_ = 0;
};

}  // namespace fw
