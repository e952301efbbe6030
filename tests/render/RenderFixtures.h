// Pictures, records, files and comparisons shared by the slide rendering tests.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/Module1Photo.h"
#include "framework/core/Picture.h"

namespace rfx {

inline fw::Color px(const fw::Picture& p, int x, int y) { return p.RGBSurface().Pixel(x, y); }

inline fw::Picture solid(int w, int h, fw::Color c) {
  fw::Picture p(w, h);
  for (int y = 0; y < h; ++y) {
    std::uint32_t* row = p.ScanLine(y);
    for (int x = 0; x < w; ++x) row[x] = 0xFF000000u | c;
  }
  return p;
}

// Colour bands crossed with gradients: every pixel differs from its neighbours in both
// directions, so a picture drawn one pixel off shows at once. Never pure black, white, or the
// test background colours.
inline fw::Picture banded(int w, int h) {
  fw::Picture p(w, h);
  for (int y = 0; y < h; ++y) {
    std::uint32_t* row = p.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      const int band = (x * 4 / w) + 4 * (y * 3 / h);  // 12 bands
      row[x] = 0xFF000000u | fw::RGB(40 + (x * 5) % 170, 40 + (y * 7) % 170, 20 + band * 17);
    }
  }
  return p;
}

inline std::uint64_t checksum(const fw::Picture& p) {
  std::uint64_t h = 1469598103934665603ull;
  for (int y = 0; y < p.Height(); ++y)
    for (int x = 0; x < p.Width(); ++x) h = (h ^ p.ScanLine(y)[x]) * 1099511628211ull;
  return h;
}

// Every pixel of (x, y, w, h) of `pic` equals `expected(x, y)`; names the first few misses.
inline ::testing::AssertionResult regionMatches(const fw::Picture& pic, int x0, int y0, int w, int h,
                                                const std::function<fw::Color(int, int)>& expected) {
  if (pic.IsNull()) return ::testing::AssertionFailure() << "null picture";
  int misses = 0;
  std::ostringstream out;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) {
      const fw::Color got = pic.ScanLine(y)[x] & 0xFFFFFFu, want = expected(x, y) & 0xFFFFFFu;
      if (got != want && misses++ < 3)
        out << std::hex << " (" << std::dec << x << "," << y << ") got " << std::hex << got
            << " want " << want;
    }
  if (misses == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << std::dec << misses << " pixels differ:" << out.str();
}

inline ::testing::AssertionResult regionIs(const fw::Picture& pic, int x0, int y0, int w, int h,
                                           fw::Color c) {
  return regionMatches(pic, x0, y0, w, h, [c](int, int) { return c; });
}

inline ::testing::AssertionResult samePixels(const fw::Picture& a, const fw::Picture& b) {
  if (a.IsNull() || b.IsNull()) return ::testing::AssertionFailure() << "null picture";
  if (a.Width() != b.Width() || a.Height() != b.Height())
    return ::testing::AssertionFailure() << "sizes " << a.Width() << "x" << a.Height() << " and "
                                         << b.Width() << "x" << b.Height();
  return regionMatches(a, 0, 0, a.Width(), a.Height(), [&b](int x, int y) { return px(b, x, y); });
}

// The bounding box of the pixels that satisfy `pred`; empty (w == 0) when none do.
struct Box {
  int x = 0, y = 0, w = 0, h = 0;
  int right() const { return x + w; }
  int bottom() const { return y + h; }
};
inline Box boxOf(const fw::Picture& p, const std::function<bool(fw::Color)>& pred) {
  int x0 = p.Width(), y0 = p.Height(), x1 = -1, y1 = -1;
  for (int y = 0; y < p.Height(); ++y)
    for (int x = 0; x < p.Width(); ++x)
      if (pred(p.ScanLine(y)[x] & 0xFFFFFFu)) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
      }
  if (x1 < 0) return {};
  return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// One named change to a record, for tables of slide settings.
struct Setting {
  const char* name;
  std::function<void(Module1::photo&)> set;
};

// A record as a fresh import would leave it, without titles: zoom 100, the rest zero.
inline Module1::photo plainRecord(fw::Color background) {
  Module1::photo p;
  p.resize = 100;
  p.background = background;
  return p;
}

// A folder of its own for one test, removed afterwards.
class TempDir {
 public:
  TempDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "render-test-XXXXXX").string();
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    path_ = mkdtemp(buf.data());
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

inline void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A JPEG whose APP1 segment carries a little-endian TIFF block with the given ASCII entries of
// IFD0 (tag number, text), placed right after the start-of-image marker of `jpeg`.
inline std::string withExif(const std::string& jpeg,
                            const std::vector<std::pair<std::uint16_t, std::string>>& entries) {
  auto u16 = [](std::uint32_t v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; };
  auto u32 = [&](std::uint32_t v) { return u16(v & 0xFFFF) + u16(v >> 16); };
  std::string tiff = "II" + u16(42) + u32(8);
  const std::uint32_t dirSize = 2 + 12 * static_cast<std::uint32_t>(entries.size()) + 4;
  std::uint32_t dataOffset = 8 + dirSize;
  std::string dir = u16(static_cast<std::uint32_t>(entries.size())), data;
  for (const auto& [tag, text] : entries) {
    const std::string value = text + '\0';
    dir += u16(tag) + u16(2) + u32(static_cast<std::uint32_t>(value.size()));
    if (value.size() <= 4) {
      dir += value + std::string(4 - value.size(), '\0');
    } else {
      dir += u32(dataOffset + static_cast<std::uint32_t>(data.size()));
      data += value;
      if (data.size() % 2) data += '\0';
    }
  }
  dir += u32(0);
  tiff += dir + data;
  const std::string payload = std::string("Exif\0\0", 6) + tiff;
  const std::size_t len = payload.size() + 2;
  std::string app1 = std::string("\xFF\xE1", 2) + char((len >> 8) & 0xFF) + char(len & 0xFF) + payload;
  return jpeg.substr(0, 2) + app1 + jpeg.substr(2);
}

}  // namespace rfx
