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

    hostile::ForgetThePeak();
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
      hostile::ForgetThePeak();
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

namespace {

// A width x height JPEG of grey noise over a gradient, as near a photo as a test needs, of
// components with those sampling factors, written by `setUp` (progressive, a scan script).
std::string NoisyJpeg(int width, int height, int hSampling, int vSampling,
                      const std::function<void(jpeg_compress_struct&)>& setUp) {
  std::uint32_t seed = 12345;
  return hostile::EncodeJpeg(
      width, height, 3, JCS_RGB,
      [&](jpeg_compress_struct& c) {
        jpeg_set_quality(&c, 85, TRUE);
        c.comp_info[0].h_samp_factor = hSampling;
        c.comp_info[0].v_samp_factor = vSampling;
        setUp(c);
      },
      [&](int y, unsigned char* row) {
        for (int x = 0; x < width; ++x) {
          seed = seed * 1664525u + 1013904223u;
          const int noise = static_cast<int>(seed >> 27);
          row[3 * x] = static_cast<unsigned char>((x * 200 / width + noise) & 0xFF);
          row[3 * x + 1] = static_cast<unsigned char>((y * 200 / height + noise) & 0xFF);
          row[3 * x + 2] = static_cast<unsigned char>(((x + y) % 256 + noise) & 0xFF);
        }
      });
}

// A progressive scan script of `scans` scans: the DC of every component, then each component's
// AC coefficients in bands, one band a scan.
std::vector<jpeg_scan_info> BandedScans(int scans) {
  std::vector<jpeg_scan_info> script;
  script.push_back({3, {0, 1, 2, 0}, 0, 0, 0, 0});
  const int bands = (scans - 1) / 3;  // a component's AC scans
  for (int c = 0; c < 3; ++c)
    for (int b = 0; b < bands; ++b) {
      const int first = 1 + 63 * b / bands, last = 63 * (b + 1) / bands;
      script.push_back({1, {c, 0, 0, 0}, first, last, 0, 0});
    }
  return script;
}

}  // namespace

// A progressive JPEG keeps the coefficients of its whole picture, whatever the scale it is read
// at; a baseline one read whole makes the whole picture. A file of a few hundred bytes whose frame
// header declares a picture of hundreds of megapixels (within the picture limits) cost gigabytes
// and seconds at every read, and the reads of an import ran several at once. Its data cannot hold
// such a picture: it is refused as unreadable at once, on every road, Qt's reader's (CMYK)
// included, and arithmetic coding too. A file whose bytes could hold its blocks but not justify
// the memory of their coefficients is refused for that memory. A BMP of rows stored from the
// top, whose negative height Qt's reader gave as no size at all, is judged by its size like any
// picture. Real photos, whose data is megabytes, still read.
TEST(HostilePictures, PicturesAreReadAtTheCostTheirBytesJustify) {
  const auto arithmetic = [](jpeg_compress_struct& c) {
    c.arith_code = TRUE;
    jpeg_simple_progression(&c);
  };
  const struct {
    const char* what;
    std::string bytes;
    int width, height;  // in its header
  } cases[] = {
      {"progressive, 30000 x 13000", hostile::DeclaredSizeJpeg(hostile::ProgressiveJpeg(16, 16, kColour), 30000, 13000),
       30000, 13000},
      {"progressive, 100 scans, 20000 x 20000",
       hostile::DeclaredSizeJpeg(hostile::ManyScansJpeg(16, 16, kColour, 100), 20000, 20000), 20000, 20000},
      {"progressive CMYK, 20000 x 20000",
       hostile::DeclaredSizeJpeg(hostile::ProgressiveJpeg(16, 16, kColour, hostile::JpegKind::Cmyk), 20000, 20000),
       20000, 20000},
      {"baseline, 20000 x 20000", hostile::DeclaredSizeJpeg(hostile::PlainJpeg(16, 16, kColour), 20000, 20000), 20000,
       20000},
      {"baseline 4:4:4, 8000 x 20000",
       hostile::DeclaredSizeJpeg(hostile::PlainJpeg(16, 16, kColour,
                                                    [](jpeg_compress_struct& c) {
                                                      c.comp_info[0].h_samp_factor = c.comp_info[0].v_samp_factor = 1;
                                                    }),
                                 8000, 20000),
       8000, 20000},
      {"progressive, arithmetic coding, 20000 x 20000",
       hostile::DeclaredSizeJpeg(hostile::PlainJpeg(16, 16, kColour, arithmetic), 20000, 20000), 20000, 20000},
      // Bytes enough for the blocks, a bit and a half each, but not for the memory of their
      // coefficients: 1.2 GB.
      {"progressive, 20000 x 20000, its file padded to 1.76 MB",
       hostile::PaddedJpeg(hostile::DeclaredSizeJpeg(hostile::ProgressiveJpeg(16, 16, kColour), 20000, 20000),
                           9375000 * 3 / 16),
       20000, 20000},
      {"BMP, 48 x -4,653,031", hostile::DeclaredSizeBmp(48, -4653031, 213), 48, 4653031},
  };
  TempFolder t;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_LT(c.bytes.size(), 2000000u);
    const std::string path = t / "declared";
    ASSERT_TRUE(hostile::WriteBytes(path, c.bytes));
    int w = 0, h = 0;
    EXPECT_TRUE(Picture::ImageSize(path, w, h));
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);
    for (const Road& road : Roads()) {
      SCOPED_TRACE(road.name);
      hostile::ForgetThePeak();
      const double before = hostile::PeakMegabytes();
      EXPECT_TRUE(road.read(path, c.bytes).IsNull());
      EXPECT_LT(hostile::PeakMegabytes() - before, hostile::Allowance(20));
    }
    if (c.bytes.compare(0, 2, "BM") != 0) {
      Picture scaled;
      EXPECT_TRUE(fw::detail::ReadJpegAtScale(c.bytes.data(), c.bytes.size(), 8, scaled));
      EXPECT_TRUE(scaled.IsNull()) << "at the decoder's own scale";
    }
  }

  // Real photos up to the picture limits still read, as a thumbnail and whole: a progressive
  // photo of a hundred scans, 24-megapixel photos in 4:2:0 and 4:4:4 (flat and dark: the least
  // data such a picture has; the 4:4:4 one progressive, which takes the most memory, the same
  // for its thumbnail as for the whole: read as a thumbnail only), and a flat, dark 100-megapixel
  // baseline photo.
  const std::vector<jpeg_scan_info> hundred = BandedScans(100);
  const auto flatDark = [](int width, int height, int sampling, bool progressive) {
    return hostile::PlainJpeg(width, height, 0x080A06, [=](jpeg_compress_struct& c) {
      jpeg_set_quality(&c, 90, TRUE);
      c.comp_info[0].h_samp_factor = c.comp_info[0].v_samp_factor = sampling;
      if (progressive) jpeg_simple_progression(&c);
    });
  };
  const struct {
    const char* what;
    std::string bytes;
    int width, height;
    bool whole = true;
  } photos[] = {
      {"progressive, 100 scans, 2000 x 1500",
       NoisyJpeg(2000, 1500, 2, 2,
                 [&](jpeg_compress_struct& c) {
                   c.scan_info = hundred.data();
                   c.num_scans = static_cast<int>(hundred.size());
                 }),
       2000, 1500},
      {"24 megapixels, 4:2:0, flat and dark", flatDark(6000, 4000, 2, false), 6000, 4000},
      {"24 megapixels, 4:4:4, flat and dark, progressive", flatDark(6000, 4000, 1, true), 6000, 4000, false},
      {"100 megapixels, flat and dark, baseline", flatDark(12500, 8000, 2, false), 12500, 8000},
  };
  ASSERT_EQ(hostile::ScansOf(photos[0].bytes), 100);
  for (const auto& c : photos) {
    SCOPED_TRACE(c.what);
    const std::string path = t / "photo.jpg";
    ASSERT_TRUE(hostile::WriteBytes(path, c.bytes));
    const Picture thumbnail = Picture::OpenReduced(path, 360, 240);
    ASSERT_FALSE(thumbnail.IsNull());
    EXPECT_GE(thumbnail.Width(), 360);
    if (!c.whole) continue;
    const Picture whole = Picture::Open(path);
    ASSERT_FALSE(whole.IsNull());
    EXPECT_EQ(whole.Width(), c.width);
    EXPECT_EQ(whole.Height(), c.height);
  }
}
