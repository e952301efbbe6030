/*
 * Converts the stored value to each reading type by switching on the alternative it holds. Texts
 * become numbers through Val, and values become text through Str. IntegerValue and Int32Value
 * reuse DoubleValue for reals and texts.
 */
#include "framework/core/Variant.h"

#include "framework/core/Text.h"

#include <cmath>
#include <limits>

namespace fw {

bool Variant::BooleanValue() const {
  switch (GetType()) {
    case Type::Nil: return false;
    case Type::Boolean: return std::get<bool>(value_);
    case Type::Integer: return std::get<std::int64_t>(value_) != 0;
    case Type::Double: return std::get<double>(value_) != 0;
    // Only a text that EqualsNoCase finds equal to "True" is true, so "1" or "yes" read as false,
    // unlike the numeric types, where any nonzero value is true.
    case Type::String: return EqualsNoCase(std::get<std::string>(value_), "True");
  }
  return false;
}

std::int64_t Variant::IntegerValue() const {
  switch (GetType()) {
    case Type::Nil: return 0;
    case Type::Boolean: return std::get<bool>(value_) ? 1 : 0;
    case Type::Integer: return std::get<std::int64_t>(value_);
    case Type::Double:
    case Type::String: {
      // Reals and texts share one path: a text is first read as a number by DoubleValue, so "3.9"
      // gives 3, since the cast cuts toward zero.
      const double d = DoubleValue();
      if (std::isnan(d)) return 0;
      // Casting a double beyond the int64 range is undefined. 9.2e18 lies just under the int64
      // maximum (about 9.223e18), so anything at or past it, infinities included, clamps to the
      // limits instead.
      if (d >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
      if (d <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
      return static_cast<std::int64_t>(d);
    }
  }
  return 0;
}

std::int32_t Variant::Int32Value() const {
  if (GetType() == Type::Integer) return ToInt32(static_cast<double>(std::get<std::int64_t>(value_)));
  return ToInt32(DoubleValue());
}

double Variant::DoubleValue() const {
  switch (GetType()) {
    case Type::Nil: return 0;
    case Type::Boolean: return std::get<bool>(value_) ? 1 : 0;
    case Type::Integer: return static_cast<double>(std::get<std::int64_t>(value_));
    case Type::Double: return std::get<double>(value_);
    case Type::String: return Val(std::get<std::string>(value_));
  }
  return 0;
}

std::string Variant::StringValue() const {
  switch (GetType()) {
    case Type::Nil: return {};
    case Type::Boolean: return Str(std::get<bool>(value_));
    case Type::Integer: return Str(std::get<std::int64_t>(value_));
    case Type::Double: return Str(std::get<double>(value_));
    case Type::String: return std::get<std::string>(value_);
  }
  return {};
}

}  // namespace fw
