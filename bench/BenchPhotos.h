// Pictures shared by the benchmarks.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "framework/core/Picture.h"

namespace benchphotos {

// A 12-megapixel JPEG (4000 x 3000) of gradients with noise, so that it compresses and decodes
// like a photo; `index` makes each one different. Written as photo<index>.jpg in `dir`.
inline std::string MakeCameraPhoto(const std::filesystem::path& dir, int index) {
  const std::string path = (dir / ("photo" + std::to_string(index) + ".jpg")).string();
  fw::Picture pic(4000, 3000);
  for (int y = 0; y < 3000; ++y) {
    std::uint32_t* row = pic.ScanLine(y);
    for (int x = 0; x < 4000; ++x) {
      const int noise = static_cast<int>((static_cast<unsigned>(x * 7919 + y * 104729 + index) >> 5) % 23);
      row[x] = 0xFF000000u | fw::RGB((x / 16 + noise + index * 40) & 0xFF, (y / 12 + noise) & 0xFF, ((x + y) / 28) & 0xFF);
    }
  }
  pic.Save(path, "jpg", 90);
  return path;
}

}  // namespace benchphotos
