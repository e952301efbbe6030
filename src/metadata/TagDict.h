#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// A dictionary from text to text that remembers the order in which keys were first added: the
// metadata panel lists the pairs in the order the file holds them. Keys compare byte for byte.
class TagDict {
 public:
  using Pair = std::pair<std::string, std::string>;
  using const_iterator = std::vector<Pair>::const_iterator;

  bool HasKey(std::string_view key) const { return Index(key) != npos; }
  std::size_t Count() const { return pairs_.size(); }
  bool Empty() const { return pairs_.empty(); }

  // The text under `key`, or an empty text when the key is absent.
  const std::string& Value(std::string_view key) const;
  // The text under `key`, or `fallback` when the key is absent.
  std::string Lookup(std::string_view key, std::string_view fallback) const;
  // The stored text for in-place changes, or nullptr.
  std::string* Find(std::string_view key);
  const std::string* Find(std::string_view key) const;

  // Replaces the text of an existing key where it stands, or adds the key at the end.
  void Set(std::string_view key, std::string value);
  // Removes a key; later keys keep their order.
  bool Remove(std::string_view key);
  void Clear();

  const std::string& Key(std::size_t i) const { return pairs_[i].first; }
  const std::string& ValueAt(std::size_t i) const { return pairs_[i].second; }
  const_iterator begin() const { return pairs_.begin(); }
  const_iterator end() const { return pairs_.end(); }

  bool operator==(const TagDict& other) const { return pairs_ == other.pairs_; }

 private:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::size_t Index(std::string_view key) const;

  std::vector<Pair> pairs_;
  std::unordered_map<std::string, std::size_t, Hash, std::equal_to<>> index_;
};
