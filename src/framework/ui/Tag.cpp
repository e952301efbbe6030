/*
 * Supplies Tag's out-of-line parts: readable type names through the C++ ABI demangler, messages
 * for mismatched reads, and text for held strings, ints, longs, long longs and bools.
 */
#include "framework/ui/Tag.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace fw {

namespace {

std::string Demangle(const std::type_info& type) {
  int status = 0;
  // The demangler's buffer comes from malloc, so it is released with free. When demangling fails,
  // the raw name is used instead.
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                              std::free);
  return (status == 0 && name) ? std::string(name.get()) : std::string(type.name());
}

}  // namespace

std::string Tag::TypeName() const { return value_.has_value() ? Demangle(value_.type()) : std::string(); }

std::string Tag::MismatchText(const std::type_info& wanted) const {
  return "Type mismatch: value of type '" + (value_.has_value() ? TypeName() : std::string("nothing")) +
         "' read as '" + Demangle(wanted) + "'";
}

std::string Tag::StringValue() const {
  if (!value_.has_value()) return {};
  if (auto s = std::any_cast<std::string>(&value_)) return *s;
  if (auto i = std::any_cast<int>(&value_)) return std::to_string(*i);
  if (auto l = std::any_cast<long>(&value_)) return std::to_string(*l);
  if (auto ll = std::any_cast<long long>(&value_)) return std::to_string(*ll);
  // Held types must match exactly, so a short or a double falls through to the throw.
  if (auto b = std::any_cast<bool>(&value_)) return *b ? "True" : "False";
  throw TypeMismatchException(MismatchText(typeid(std::string)));
}

}  // namespace fw
