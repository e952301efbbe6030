/*
 * Holds a moment as seconds since the Unix epoch in a double, and works out every calendar field
 * from it on demand in the local time zone. The calendar constructor goes the other way through
 * mktime; FromTotalSeconds and Now skip the calendar and set the seconds directly. Each accessor
 * and text form calls fields() once per call, and the text comes from fixed printf patterns, not
 * the locale.
 */
#include "framework/core/Date.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace fw {

Date::Date() : Date(Now()) {}

Date Date::Now() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return FromTotalSeconds(std::chrono::duration<double>(now).count());
}

Date::Date(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // -1 lets mktime decide whether daylight saving applies on that date, so a summer date is not
  // shifted by an hour.
  tm.tm_isdst = -1;
  seconds_ = static_cast<double>(std::mktime(&tm));
}

Date Date::FromTotalSeconds(double totalSeconds) {
  Date d(1970, 1, 1);
  d.seconds_ = totalSeconds;
  return d;
}

Date::Fields Date::fields() const {
  // floor rounds toward earlier times, so -0.5 becomes -1, the last second before the epoch,
  // rather than 0.
  const auto t = static_cast<std::time_t>(std::floor(seconds_));
  std::tm tm{};
  localtime_r(&t, &tm);
  // tm_wday counts Sunday as 0, so adding 1 gives 1 for Sunday through 7 for Saturday.
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_wday + 1};
}

int Date::Year() const { return fields().year; }
int Date::Month() const { return fields().month; }
int Date::Day() const { return fields().day; }
int Date::Hour() const { return fields().hour; }
int Date::Minute() const { return fields().minute; }
int Date::Second() const { return fields().second; }
int Date::DayOfWeek() const { return fields().weekday; }

namespace {
std::string print(const char* fmt, int a, int b, int c, int d = 0, int e = 0, int f = 0) {
  char buf[64];
  // snprintf ignores the arguments a pattern does not use, and it truncates anything past 63
  // characters.
  std::snprintf(buf, sizeof buf, fmt, a, b, c, d, e, f);
  return buf;
}
}  // namespace

std::string Date::ShortDate() const {
  const Fields f = fields();
  return print("%02d/%02d/%04d", f.day, f.month, f.year);
}

std::string Date::ShortTime() const {
  const Fields f = fields();
  return print("%02d:%02d", f.hour, f.minute, 0);
}

std::string Date::LongTime() const {
  const Fields f = fields();
  return print("%02d:%02d:%02d", f.hour, f.minute, f.second);
}

std::string Date::SQLDate() const {
  const Fields f = fields();
  return print("%04d-%02d-%02d", f.year, f.month, f.day);
}

std::string Date::SQLDateTime() const {
  const Fields f = fields();
  return print("%04d-%02d-%02d %02d:%02d:%02d", f.year, f.month, f.day, f.hour, f.minute, f.second);
}

}  // namespace fw
