#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <variant>

namespace fw {

// A small typed value: nothing, a Boolean, an integer, a real or a text. Reading it as another
// type converts where that makes sense (a number as text gives its C-locale text, a text as a
// number the number it starts with); reading nothing gives the type's zero.
class Variant {
 public:
  enum class Type { Nil, Boolean, Integer, Double, String };

  Variant() = default;
  Variant(bool v) : value_(v) {}
  template <std::integral T>
    requires(!std::same_as<T, bool>)
  Variant(T v) : value_(static_cast<std::int64_t>(v)) {}
  Variant(double v) : value_(v) {}
  Variant(std::string v) : value_(std::move(v)) {}
  Variant(const char* v) : value_(std::string(v)) {}

  Type GetType() const { return static_cast<Type>(value_.index()); }
  bool IsNil() const { return value_.index() == 0; }

  bool BooleanValue() const;
  std::int64_t IntegerValue() const;
  std::int32_t Int32Value() const;
  double DoubleValue() const;
  std::string StringValue() const;

  friend bool operator==(const Variant&, const Variant&) = default;

 private:
  std::variant<std::monostate, bool, std::int64_t, double, std::string> value_;
};

}  // namespace fw
