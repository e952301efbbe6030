/*
 * Keeps the entries in a vector in insertion order, and a hash map from each key to its position
 * in that vector; every change updates both. Lookups go through indexOf, which returns Count() for
 * a missing key, so one comparison tells found from absent. New keys are appended to both
 * containers, and a removal erases the vector slot and renumbers the later positions.
 */
#include "framework/core/Dictionary.h"

#include "framework/core/Errors.h"

namespace fw {

std::size_t Dictionary::indexOf(std::string_view key) const {
  const auto it = index_.find(std::string(key));
  // entries_.size() is never a valid position, which is why it can stand for "absent".
  return it == index_.end() ? entries_.size() : it->second;
}

bool Dictionary::HasKey(std::string_view key) const { return indexOf(key) < entries_.size(); }

const Variant& Dictionary::Value(std::string_view key) const {
  const std::size_t i = indexOf(key);
  if (i >= entries_.size()) throw KeyNotFoundException("key not found: " + std::string(key));
  return entries_[i].second;
}

Variant Dictionary::Lookup(std::string_view key, const Variant& fallback) const {
  const std::size_t i = indexOf(key);
  return i < entries_.size() ? entries_[i].second : fallback;
}

void Dictionary::Value(std::string_view key, Variant value) { (*this)[key] = std::move(value); }

Variant& Dictionary::operator[](std::string_view key) {
  const std::size_t i = indexOf(key);
  // A new key is appended with a default Variant, so reading a missing key through this operator
  // adds it.
  if (i < entries_.size()) return entries_[i].second;
  index_.emplace(std::string(key), entries_.size());
  entries_.emplace_back(std::string(key), Variant());
  return entries_.back().second;
}

void Dictionary::Remove(std::string_view key) {
  const std::size_t i = indexOf(key);
  if (i >= entries_.size()) throw KeyNotFoundException("key not found: " + std::string(key));
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
  index_.erase(std::string(key));
  // Later positions shift down by one: with keys a, b, c at 0, 1, 2, removing b leaves c at 1.
  for (auto& [k, at] : index_)
    if (at > i) --at;
}

void Dictionary::Clear() {
  entries_.clear();
  index_.clear();
}

const std::string& Dictionary::Key(std::size_t i) const {
  if (i >= entries_.size()) throw OutOfBoundsException("dictionary entry out of bounds");
  return entries_[i].first;
}

const Variant& Dictionary::ValueAt(std::size_t i) const {
  if (i >= entries_.size()) throw OutOfBoundsException("dictionary entry out of bounds");
  return entries_[i].second;
}

}  // namespace fw
