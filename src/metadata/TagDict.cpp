/*
 * Keeps the pairs in a vector in insertion order and a hash map from each key to its position
 * there; the transparent Hash and equal_to<> let a string_view find a key without building a
 * string.
 */
#include "metadata/TagDict.h"

std::size_t TagDict::Index(std::string_view key) const {
  auto it = index_.find(key);
  return it == index_.end() ? npos : it->second;
}

const std::string& TagDict::Value(std::string_view key) const {
  // A static empty text, so the returned reference stays valid when the key is absent.
  static const std::string empty;
  const std::size_t i = Index(key);
  return i == npos ? empty : pairs_[i].second;
}

std::string TagDict::Lookup(std::string_view key, std::string_view fallback) const {
  const std::size_t i = Index(key);
  return i == npos ? std::string(fallback) : pairs_[i].second;
}

std::string* TagDict::Find(std::string_view key) {
  const std::size_t i = Index(key);
  return i == npos ? nullptr : &pairs_[i].second;
}

const std::string* TagDict::Find(std::string_view key) const {
  const std::size_t i = Index(key);
  return i == npos ? nullptr : &pairs_[i].second;
}

void TagDict::Set(std::string_view key, std::string value) {
  const std::size_t i = Index(key);
  if (i != npos) {
    pairs_[i].second = std::move(value);
    return;
  }
  if (pairs_.empty()) {  // a photo has some 50 tags: grow once, not five times
    pairs_.reserve(64);
    index_.reserve(64);
  }
  index_.emplace(std::string(key), pairs_.size());
  pairs_.emplace_back(std::string(key), std::move(value));
}

bool TagDict::Remove(std::string_view key) {
  const std::size_t i = Index(key);
  if (i == npos) return false;
  // Every index above the removed one moves down by one, keeping the map on the same pairs; each
  // removal walks the whole map.
  index_.erase(index_.find(key));
  pairs_.erase(pairs_.begin() + static_cast<std::ptrdiff_t>(i));
  for (auto& entry : index_) {
    if (entry.second > i) --entry.second;
  }
  return true;
}

void TagDict::Clear() {
  pairs_.clear();
  index_.clear();
}
