// Picture files whose few bytes would cost a careless reader gigabytes or minutes: a PNG whose
// compressed text inflates a thousand times, a JPEG of thousands of scans. Every way the layer
// reads a picture reads the one in bounded memory and refuses the other at once; the PNGs of
// every kind still give the pixels Qt's reader gave.
#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <png.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/CoreTestUtil.h"
#include "framework/HostileFiles.h"
#include "framework/HostilePictures.h"
#include "framework/core/JpegReader.h"
#include "framework/core/Picture.h"
#include "framework/core/PictureReadAhead.h"

using coretest::TempFolder;
using fw::Picture;

namespace {

constexpr std::uint32_t kColour = 0x3366CC;

// One way the layer reads a picture file, as the program's callers use it.
struct Road {
  const char* name;
  std::function<Picture(const std::string& path, const std::string& bytes)> read;
};

std::vector<Road> Roads() {
  return {
      {"Open", [](const std::string& path, const std::string&) { return Picture::Open(path); }},
      {"OpenReduced", [](const std::string& path, const std::string&) { return Picture::OpenReduced(path, 32, 24); }},
      {"OpenReduced, a band of rows",
       [](const std::string& path, const std::string&) {
         return Picture::OpenReduced(path, 32, 24, [](int, int) { return Picture::RowBand{4, 8}; });
       }},
      {"OpenReducedData",
       [](const std::string&, const std::string& bytes) {
         return Picture::OpenReducedData(bytes.data(), bytes.size(), 32, 24);
       }},
      {"read ahead",
       [](const std::string& path, const std::string&) {
         fw::detail::EnableReadAheads(true);  // also on one core
         fw::DropReadAheads();
         fw::ReadAheadReduced(path, 32, 24);
         fw::detail::SettleReadAheads();
         Picture p = Picture::OpenReduced(path, 32, 24);
         fw::DropReadAheads();
         return p;
       }},
  };
}

// From now on hostile::PeakMegabytes gives the peak of this process's memory since this call.
void ForgetThePeak() {
  std::FILE* f = std::fopen("/proc/self/clear_refs", "w");
  ASSERT_NE(f, nullptr);
  EXPECT_GT(std::fputs("5", f), 0);
  ASSERT_EQ(std::fclose(f), 0);
}

bool AllOfColour(const Picture& p, std::uint32_t colour, int tolerance) {
  for (int y = 0; y < p.Height(); ++y)
    for (int x = 0; x < p.Width(); ++x) {
      const fw::Color c = p.ScanLine(y)[x] & 0xFFFFFF;
      if (std::abs(fw::Red(c) - fw::Red(colour)) > tolerance || std::abs(fw::Green(c) - fw::Green(colour)) > tolerance ||
          std::abs(fw::Blue(c) - fw::Blue(colour)) > tolerance)
        return false;
    }
  return true;
}

}  // namespace

// A hundred text chunks that inflate to 1 MiB each, in a file of 100 KB, before the pixels or
// after them: no way of reading the picture inflates them or keeps them with the picture.
TEST(HostilePictures, PngTextIsNeitherInflatedNorKept) {
  TempFolder t;
  const struct {
    const char* what;
    hostile::TextChunk kind;
  } kinds[] = {{"zTXt before the pixels", hostile::TextChunk::zTXtBeforePixels},
               {"compressed iTXt before the pixels", hostile::TextChunk::iTXtBeforePixels},
               {"zTXt after the pixels", hostile::TextChunk::zTXtAfterPixels}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.what);
    const std::string bytes = hostile::TextBombPng(64, 48, kColour, 100, 1 << 20, k.kind);
    ASSERT_LT(bytes.size(), 200u * 1024);
    const std::string path = t / "text.png";
    ASSERT_TRUE(hostile::WriteBytes(path, bytes));

    ForgetThePeak();
    double before = hostile::PeakMegabytes();
    int w = 0, h = 0;
    EXPECT_TRUE(Picture::ImageSize(path, w, h));
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 48);
    w = h = 0;
    EXPECT_TRUE(Picture::ImageSize(bytes.data(), bytes.size(), w, h));
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 48);
    EXPECT_LT(hostile::PeakMegabytes() - before, hostile::Allowance(30)) << "the size";

    for (const Road& road : Roads()) {
      SCOPED_TRACE(road.name);
      ForgetThePeak();
      before = hostile::PeakMegabytes();
      const Picture p = road.read(path, bytes);
      EXPECT_LT(hostile::PeakMegabytes() - before, hostile::Allowance(30));
      ASSERT_FALSE(p.IsNull());
      EXPECT_EQ(p.Width(), 64);
      EXPECT_EQ(p.Height(), 48);
      EXPECT_TRUE(AllOfColour(p, kColour, 0));
      EXPECT_TRUE(p.qimage()->textKeys().isEmpty()) << "text kept with the picture";
    }
  }
}

namespace {

struct PngSpec {
  const char* name;
  int colourType;  // PNG_COLOR_TYPE_*
  int bitDepth;
  bool interlaced = false;
  bool transparentColour = false;  // a tRNS chunk: palette alphas, or one grey or RGB value
  // Qt's painter drew 16-bit transparency over white by arithmetic of its own: a level of
  // difference here and there.
  int tolerance = 0;
};

// A PNG of that kind written by libpng, with values that change from pixel to pixel in every
// channel, every alpha from 0 to 255 included.
std::string EncodePng(const PngSpec& s, int width, int height) {
  std::string bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(
      png, &bytes,
      [](png_structp p, png_bytep data, png_size_t n) {
        static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), n);
      },
      nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), s.bitDepth, s.colourType,
               s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  const int levels = 1 << s.bitDepth;
  std::vector<png_color> palette;
  std::vector<png_byte> alphas;
  if (s.colourType == PNG_COLOR_TYPE_PALETTE) {
    for (int i = 0; i < levels; ++i) {
      palette.push_back({static_cast<png_byte>(i * 37), static_cast<png_byte>(255 - i * 11), static_cast<png_byte>(i * 5)});
      alphas.push_back(static_cast<png_byte>(i * 255 / (levels - 1)));
    }
    png_set_PLTE(png, info, palette.data(), levels);
    if (s.transparentColour) png_set_tRNS(png, info, alphas.data(), levels, nullptr);
  } else if (s.transparentColour) {
    png_color_16 one{};
    one.red = one.green = one.blue = one.gray = static_cast<png_uint_16>(levels / 3);
    png_set_tRNS(png, info, nullptr, 0, &one);
  }
  png_write_info(png, info);
  const int channels = png_get_channels(png, info);
  const int sampleBytes = s.bitDepth == 16 ? 2 : 1;
  const std::size_t rowBytes = png_get_rowbytes(png, info);
  std::vector<std::vector<png_byte>> rows(static_cast<std::size_t>(height), std::vector<png_byte>(rowBytes, 0));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < channels; ++c) {
        const unsigned v = static_cast<unsigned>((x * (c + 3) * 7919 + y * (c + 1) * 104729 + c * 50000) % levels);
        auto& row = rows[static_cast<std::size_t>(y)];
        if (s.bitDepth >= 8) {
          const std::size_t at = (static_cast<std::size_t>(x) * channels + c) * sampleBytes;
          if (sampleBytes == 2) {
            row[at] = static_cast<png_byte>(v >> 8);
            row[at + 1] = static_cast<png_byte>(v);
          } else {
            row[at] = static_cast<png_byte>(v);
          }
        } else {  // one channel packed, first pixel in the high bits
          const std::size_t bit = static_cast<std::size_t>(x) * s.bitDepth;
          row[bit / 8] |= static_cast<png_byte>(v << (8 - s.bitDepth - bit % 8));
        }
      }
  std::vector<png_bytep> pointers;
  for (auto& row : rows) pointers.push_back(row.data());
  png_write_image(png, pointers.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return bytes;
}

// What the layer gave for a PNG before it read them itself: Qt's reader, transparent parts
// drawn over white.
QImage QtDecode(const std::string& path) {
  QImageReader reader(QString::fromStdString(path));
  const QImage image = reader.read();
  if (!image.hasAlphaChannel()) return image.convertToFormat(QImage::Format_RGB32);
  QImage out(image.size(), QImage::Format_RGB32);
  out.fill(0xFFFFFFFFu);
  QPainter p(&out);
  p.drawImage(0, 0, image);
  return out;
}

}  // namespace

// Every kind of PNG: the pixels of Qt's reader, as before (every road reads the whole picture
// for such a size).
TEST(HostilePictures, PngsOfEveryKindGiveQtsPixels) {
  const PngSpec specs[] = {
      {"grey 1 bit", PNG_COLOR_TYPE_GRAY, 1},
      {"grey 2 bits", PNG_COLOR_TYPE_GRAY, 2},
      {"grey 4 bits", PNG_COLOR_TYPE_GRAY, 4},
      {"grey 8 bits", PNG_COLOR_TYPE_GRAY, 8},
      {"grey 16 bits", PNG_COLOR_TYPE_GRAY, 16},
      {"grey 8 bits, one grey transparent", PNG_COLOR_TYPE_GRAY, 8, false, true},
      {"grey and alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8},
      {"grey and alpha 16 bits", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, false, 1},
      {"palette 2 bits", PNG_COLOR_TYPE_PALETTE, 2},
      {"palette 8 bits", PNG_COLOR_TYPE_PALETTE, 8},
      {"palette with alphas", PNG_COLOR_TYPE_PALETTE, 8, false, true},
      {"RGB", PNG_COLOR_TYPE_RGB, 8},
      {"RGB 16 bits", PNG_COLOR_TYPE_RGB, 16},
      {"RGB, one colour transparent", PNG_COLOR_TYPE_RGB, 8, false, true},
      {"RGBA", PNG_COLOR_TYPE_RGB_ALPHA, 8},
      {"RGBA 16 bits", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, false, 1},
      {"RGB interlaced", PNG_COLOR_TYPE_RGB, 8, true},
      {"RGBA interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, true},
      {"palette 4 bits interlaced", PNG_COLOR_TYPE_PALETTE, 4, true},
  };
  TempFolder t;
  for (const PngSpec& spec : specs) {
    SCOPED_TRACE(spec.name);
    const std::string bytes = EncodePng(spec, 67, 45);
    const std::string path = t / "kind.png";
    ASSERT_TRUE(hostile::WriteBytes(path, bytes));
    const QImage expected = QtDecode(path);
    ASSERT_FALSE(expected.isNull());
    for (const Road& road : Roads()) {
      SCOPED_TRACE(road.name);
      const Picture got = road.read(path, bytes);
      ASSERT_FALSE(got.IsNull());
      ASSERT_EQ(got.Width(), expected.width());
      ASSERT_EQ(got.Height(), expected.height());
      long differing = 0;
      for (int y = 0; y < got.Height(); ++y)
        for (int x = 0; x < got.Width(); ++x) {
          const std::uint32_t g = got.ScanLine(y)[x], e = reinterpret_cast<const std::uint32_t*>(expected.constScanLine(y))[x];
          for (int shift : {24, 16, 8, 0})
            if (std::abs(static_cast<int>((g >> shift) & 0xFF) - static_cast<int>((e >> shift) & 0xFF)) > spec.tolerance) {
              ++differing;
              break;
            }
        }
      EXPECT_EQ(differing, 0);
    }
  }
}

// A progressive photo has about ten scans; a JPEG of more than the limit is refused on every road
// as unreadable, though its header still gives its size (so the import tells it unreadable).
// Colour JPEGs are read by the layer's own decoder, CMYK ones by Qt's reader.
TEST(HostilePictures, JpegsOfTooManyScansAreRefusedOnEveryRoad) {
  TempFolder t;
  const int most = fw::detail::kMostJpegScans;
  const struct {
    const char* what;
    hostile::JpegKind kind;
    int scans;
    bool readable;
  } cases[] = {
      {"a progressive photo", hostile::JpegKind::Colour, 10, true},
      {"as many scans as a read decodes", hostile::JpegKind::Colour, most, true},
      {"one more", hostile::JpegKind::Colour, most + 1, false},
      {"200,000", hostile::JpegKind::Colour, 200000, false},
      {"CMYK, as many scans as a read decodes", hostile::JpegKind::Cmyk, most, true},
      {"CMYK, one more", hostile::JpegKind::Cmyk, most + 1, false},
      {"CMYK, 20,000", hostile::JpegKind::Cmyk, 20000, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string bytes = hostile::ManyScansJpeg(64, 48, kColour, c.scans, c.kind);
    ASSERT_EQ(hostile::ScansOf(bytes), c.scans);
    const std::string path = t / "scans.jpg";
    ASSERT_TRUE(hostile::WriteBytes(path, bytes));
    int w = 0, h = 0;
    EXPECT_TRUE(Picture::ImageSize(path, w, h));
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 48);
    for (const Road& road : Roads()) {
      SCOPED_TRACE(road.name);
      const Picture p = road.read(path, bytes);
      EXPECT_EQ(p.IsNull(), !c.readable);
      if (!p.IsNull() && c.kind == hostile::JpegKind::Colour && road.name == std::string("Open")) {
        EXPECT_TRUE(AllOfColour(p, kColour, 8));
      }
    }
    if (c.kind == hostile::JpegKind::Colour) {
      Picture scaled;
      EXPECT_TRUE(fw::detail::ReadJpegAtScale(bytes.data(), bytes.size(), 2, scaled));
      EXPECT_EQ(scaled.IsNull(), !c.readable) << "at the decoder's own scale";
    }
  }
}
