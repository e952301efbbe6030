#pragma once

#include "framework/core/Variant.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace fw {

// A dictionary from text keys to values that remembers the order in which keys were first
// added: Key(i) and ValueAt(i) walk the entries in that order. Assigning to an existing key
// keeps its place; removing a key closes the gap.
class Dictionary {
 public:
  std::size_t Count() const { return entries_.size(); }
  bool HasKey(std::string_view key) const;
  // The value of key; KeyNotFoundException when the key is absent.
  const Variant& Value(std::string_view key) const;
  // The value of key, or fallback when the key is absent.
  Variant Lookup(std::string_view key, const Variant& fallback) const;
  // Add key at the end, or replace its value where it stands.
  void Value(std::string_view key, Variant value);
  Variant& operator[](std::string_view key);
  // Remove key; KeyNotFoundException when the key is absent.
  void Remove(std::string_view key);
  void Clear();

  // Entry i (0-based) in insertion order; OutOfBoundsException outside 0..Count()-1.
  const std::string& Key(std::size_t i) const;
  const Variant& ValueAt(std::size_t i) const;

  friend bool operator==(const Dictionary& a, const Dictionary& b) { return a.entries_ == b.entries_; }

 private:
  std::size_t indexOf(std::string_view key) const;  // Count() when absent
  std::vector<std::pair<std::string, Variant>> entries_;
  std::unordered_map<std::string, std::size_t> index_;
};

}  // namespace fw
