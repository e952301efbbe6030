#pragma once

#include <memory>
#include <string>

#include "metadata/ExifInfo.h"

// The metadata of picture files, read once and kept for the files used last. A file is read again
// when its modification time or size has changed. Slide rendering asks for the same photo's
// metadata frame after frame; this keeps it to one read per photo.
class ExifCache {
 public:
  // The reader's results for `path` (an empty or unreadable path gives the reader's status
  // texts, and is not kept). The result stays valid as long as it is held.
  static std::shared_ptr<const ExifInfo> Get(const std::string& path);
  // Forgets every file.
  static void Clear();
  // How many files are kept at most.
  static constexpr std::size_t kCapacity = 64;
};
