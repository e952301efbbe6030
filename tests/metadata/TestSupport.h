/*
 * Helpers that run an ExifInfo over fixture bytes, either straight from memory under a given name
 * or through a temporary file on disk, and flatten a TagDict into ordered key/value pairs.
 */
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "metadata/ExifInfo.h"
#include "metadata/MetadataFixtures.h"

namespace fixtures {

inline ExifInfo ReadMemory(const Bytes& bytes, const std::string& name = "test.jpg") {
  ExifInfo info;
  info.ProcessBytes(bytes.data(), bytes.size(), name);
  return info;
}

inline ExifInfo ReadFile(const Bytes& bytes) {
  TempFile file(bytes);
  ExifInfo info;
  info.ProcessFile(file.Path());
  return info;
}

inline std::vector<std::pair<std::string, std::string>> Pairs(const TagDict& dict) {
  return {dict.begin(), dict.end()};
}

}  // namespace fixtures
