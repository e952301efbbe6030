// Camera-like photos for the benchmarks: 12-megapixel pictures with a photo's detail, saved as
// JPEGs with a camera's EXIF block.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "../tests/metadata/MetadataFixtures.h"
#include "framework/core/Picture.h"

namespace benchphotos {

constexpr int kW = 4000, kH = 3000;

// A photo-like picture: smooth gradients in the photo's own hue, a grid, and fine texture so
// that the JPEG holds as much detail as a camera's does.
inline fw::Picture MakePicture(int index) {
  fw::Picture p(kW, kH);
  const int r0 = (index * 67) % 160, g0 = (index * 131) % 160, b0 = (index * 29) % 160;
  std::uint32_t noise = 2463534242u + static_cast<std::uint32_t>(index);
  for (int y = 0; y < kH; ++y) {
    std::uint32_t* row = p.ScanLine(y);
    const int gy = y * 60 / kH;
    for (int x = 0; x < kW; ++x) {
      noise ^= noise << 13;
      noise ^= noise >> 17;
      noise ^= noise << 5;
      const int n = static_cast<int>(noise & 15);
      const bool line = (x % 250) < 2 || (y % 250) < 2;
      const int r = line ? 250 : r0 + x * 60 / kW + n;
      const int g = line ? 250 : g0 + gy + n;
      const int b = line ? 250 : b0 + ((x ^ y) & 31) + n;
      row[x] = 0xFF000000u | (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) |
               static_cast<std::uint32_t>(b);
    }
  }
  return p;
}

// A camera's EXIF block: maker, model, orientation, dates and exposure settings.
inline std::string ExifSegment(int orientation) {
  fixtures::Tiff t(true);
  auto& e = t.e;
  t.Add(e.Ascii(0x010F, "Canon"))
      .Add(e.Ascii(0x0110, "Canon EOS 450D"))
      .Add(e.Short(0x0112, {static_cast<std::uint16_t>(orientation)}))
      .Add(e.Rational(0x011A, {{72, 1}}))
      .Add(e.Rational(0x011B, {{72, 1}}))
      .Add(e.Ascii(0x0132, "2009:03:05 14:07:09"))
      .Add(e.SubIfdPointer());
  t.Sub(e.Rational(0x829A, {{1, 250}}))
      .Sub(e.Rational(0x829D, {{56, 10}}))
      .Sub(e.Short(0x8827, {200}))
      .Sub(e.Ascii(0x9003, "2009:03:05 14:07:09"))
      .Sub(e.Ascii(0x9004, "2009:03:05 14:07:09"))
      .Sub(e.Rational(0x920A, {{18, 1}}))
      .Sub(e.Long(0xA002, {kW}))
      .Sub(e.Long(0xA003, {kH}));
  return fixtures::App1Exif(t.Build());
}

// Photo `index` saved at `path` as a camera JPEG (quality 90) with its EXIF block; `temp` is a
// scratch file name ending in ".jpg".
inline void WriteCameraJpeg(int index, int orientation, const std::string& path, const std::string& temp) {
  MakePicture(index).Save(temp, "jpg", 90);
  std::string bytes;
  {
    std::ifstream in(temp, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  bytes.insert(2, ExifSegment(orientation));
  std::ofstream(path, std::ios::binary) << bytes;
}

// Photos 0 .. count-1 of WriteCameraJpeg (orientation 1) as IMG_1000.jpg, IMG_1001.jpg ... in
// `dir`, written on `threads` threads.
inline void WriteCameraPhotos(const std::filesystem::path& dir, int count, int threads = 1) {
  std::filesystem::create_directories(dir);
  std::vector<std::thread> writers;
  for (int t = 0; t < threads; ++t) {
    writers.emplace_back([&dir, count, threads, t] {
      const std::string temp = (dir / ("writing" + std::to_string(t) + ".jpg.tmp")).string();
      for (int i = t; i < count; i += threads) {
        char name[32];
        std::snprintf(name, sizeof name, "IMG_%04d.jpg", 1000 + i);
        WriteCameraJpeg(i, 1, (dir / name).string(), temp);
      }
      std::filesystem::remove(temp);
    });
  }
  for (std::thread& w : writers) w.join();
}

// `count` camera photos in `dir` as IMG_1000.JPG, IMG_1001.JPG ...: `distinct` of them made by
// WriteCameraJpeg (orientation 1), the rest copies of those in turn, as a card holds several
// shots of one scene. Their paths, in order.
inline std::vector<std::string> WriteRepeatedPhotos(const std::filesystem::path& dir, int count, int distinct) {
  const auto name = [&](int i) { return dir / ("IMG_" + std::to_string(1000 + i) + ".JPG"); };
  const std::string temp = (dir / "writing.jpg").string();
  for (int i = 0; i < distinct; ++i) WriteCameraJpeg(i, 1, name(i).string(), temp);
  std::filesystem::remove(temp);
  for (int i = distinct; i < count; ++i) std::filesystem::copy_file(name(i % distinct), name(i));
  std::vector<std::string> files;
  for (int i = 0; i < count; ++i) files.push_back(name(i).string());
  return files;
}

}  // namespace benchphotos
