#pragma once

#include <any>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "framework/core/Errors.h"

namespace fw {

// A tag: a value of any copyable type, kept with the type it holds, as list cells, popup rows
// and menu items carry. Reading it back as another type is an error rather than a silent
// conversion: a cell that holds a picture is never read as a photo record by mistake.
class Tag {
 public:
  Tag() = default;
  Tag(const Tag&) = default;
  Tag(Tag&&) noexcept = default;
  Tag& operator=(const Tag&) = default;
  Tag& operator=(Tag&&) noexcept = default;

  // Text literals are kept as std::string so that a tag set from "KILL_ALL" reads back as text.
  Tag(const char* text) : value_(std::string(text ? text : "")) {}

  template <class T, class D = std::decay_t<T>,
            class = std::enable_if_t<!std::is_same_v<D, Tag> && !std::is_same_v<D, const char*> &&
                                     !std::is_same_v<D, char*> && !std::is_array_v<std::remove_reference_t<T>>>>
  Tag(T&& value) : value_(std::forward<T>(value)) {}

  bool IsNull() const { return !value_.has_value(); }
  explicit operator bool() const { return value_.has_value(); }
  void Clear() { value_.reset(); }

  template <class T>
  bool Is() const {
    return value_.has_value() && value_.type() == typeid(T);
  }

  // The held value, or TypeMismatchException when it holds another type or nothing.
  template <class T>
  const T& As() const {
    const T* p = std::any_cast<T>(&value_);
    if (!p) throw TypeMismatchException(MismatchText(typeid(T)));
    return *p;
  }
  template <class T>
  T& As() {
    T* p = std::any_cast<T>(&value_);
    if (!p) throw TypeMismatchException(MismatchText(typeid(T)));
    return *p;
  }

  // The held value, or nullptr: for callers that treat "nothing of this type" as a normal case.
  template <class T>
  const T* TryAs() const {
    return std::any_cast<T>(&value_);
  }

  // Text of a value that is text or a number; "" when it holds nothing. Other types are a
  // mismatch, as reading a picture as text would be.
  std::string StringValue() const;

  // Readable name of the held type ("" when null), for messages.
  std::string TypeName() const;

 private:
  std::string MismatchText(const std::type_info& wanted) const;

  std::any value_;
};

}  // namespace fw
