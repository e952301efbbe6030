// Hostile files made in the tests: pipes, links to devices, sparse files, picture headers that
// declare sizes their data never holds, and PNG files written row by row (so that one of
// hundreds of megapixels costs the test no memory).
#pragma once

#include <gtest/gtest.h>

#include <png.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "framework/CoreTestUtil.h"
#include "framework/HostilePictures.h"
#include "framework/core/Sanitizers.h"
#include "framework/core/Picture.h"

namespace hostile {

// A file name that is not UTF-8 (a Latin-1 "é"), as older cards and archives still write them.
inline std::string Latin1Name(const std::string& stem, const std::string& extension) {
  return stem + "caf\xE9" + extension;
}

inline void MakeFifo(const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path; }

inline void LinkTo(const std::string& target, const std::string& path) {
  ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0) << path;
}

// A file of `bytes` zero bytes that takes no room on disk.
inline void Sparse(const std::string& path, std::int64_t bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(bytes)), 0);
}

// Something a test puts at a path in place of a file.
struct Hostile {
  const char* what;
  std::function<void(const std::string& path)> make;
};

// Items that a read would wait on for ever, or never see the end of.
inline std::vector<Hostile> Endless() {
  return {{"pipe", [](const std::string& p) { MakeFifo(p); }},
          {"link to /dev/zero", [](const std::string& p) { LinkTo("/dev/zero", p); }}};
}

// The endless items and a file of zeros, sparse: what no sound file is.
inline std::vector<Hostile> NoSound() {
  std::vector<Hostile> items = Endless();
  items.push_back({"512 MB of zeros", [](const std::string& p) { Sparse(p, std::int64_t{512} << 20); }});
  return items;
}

// A small real JPEG whose frame header is rewritten to declare width x height.
inline std::string JpegDeclaring(int width, int height) {
  fw::Picture p(16, 16);
  coretest::TempFolder t;
  EXPECT_TRUE(p.Save(t / "small.jpg", "jpg", 80));
  const std::string bytes = coretest::readFile(t / "small.jpg");
  std::string declaring = DeclaredSizeJpeg(bytes, width, height);
  if (declaring == bytes) ADD_FAILURE() << "no frame header";
  return declaring;
}

// A PNG written row by row: rowOf(y, row) fills one row of 0xAARRGGBB values. Grey takes the
// blue byte, Rgb the three colour bytes, Rgba the alpha byte too (255 opaque).
enum class PngKind { Grey, Rgb, Rgba };
inline bool WritePng(const std::string& path, int width, int height, PngKind kind,
                     const std::function<void(int y, std::vector<std::uint32_t>& row)>& rowOf) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::vector<std::uint32_t> row(static_cast<std::size_t>(width));
  const int channels = kind == PngKind::Grey ? 1 : kind == PngKind::Rgb ? 3 : 4;
  std::vector<png_byte> bytes(static_cast<std::size_t>(width) * static_cast<std::size_t>(channels));
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_compression_level(png, 1);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               kind == PngKind::Grey ? PNG_COLOR_TYPE_GRAY : kind == PngKind::Rgb ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    rowOf(y, row);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t v = row[static_cast<std::size_t>(x)];
      png_byte* out = &bytes[static_cast<std::size_t>(x) * static_cast<std::size_t>(channels)];
      if (kind == PngKind::Grey) {
        out[0] = static_cast<png_byte>(v & 0xFF);
      } else {
        out[0] = static_cast<png_byte>((v >> 16) & 0xFF);
        out[1] = static_cast<png_byte>((v >> 8) & 0xFF);
        out[2] = static_cast<png_byte>(v & 0xFF);
        if (kind == PngKind::Rgba) out[3] = static_cast<png_byte>(v >> 24);
      }
    }
    png_write_row(png, bytes.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0;
}

// A PNG of one grey level whose header declares width x height (written row by row: cheap
// however large it is).
inline void PlainPng(const std::string& path, int width, int height) {
  ASSERT_TRUE(WritePng(path, width, height, PngKind::Grey, [](int, std::vector<std::uint32_t>& row) {
    std::fill(row.begin(), row.end(), 0x808080u);
  }));
}

// A bound on memory growth, in megabytes. AddressSanitizer keeps freed blocks aside for a while
// and pads every block, so its builds get four times the room (what these bounds catch, a
// picture or a file held whole, is gigabytes either way).
inline double Allowance(double megabytes) {
#if defined(MARAVEL_ADDRESS_SANITIZER)
  return 4 * megabytes;
#else
  return megabytes;
#endif
}

// The most memory this process has held so far, in megabytes.
inline double PeakMegabytes() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// From now on PeakMegabytes gives the peak of this process's memory since this call.
inline void ForgetThePeak() {
  std::FILE* f = std::fopen("/proc/self/clear_refs", "w");
  ASSERT_NE(f, nullptr);
  EXPECT_GT(std::fputs("5", f), 0);
  ASSERT_EQ(std::fclose(f), 0);
}

}  // namespace hostile
