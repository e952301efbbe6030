// JPEG files decoded straight into pictures: the pixels Qt's reader gives for the same file and
// scale (it is the reference here, read as the layer read every JPEG before), damaged files
// failing or degrading as they did, and a band of rows decoded alone.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "framework/CoreTestUtil.h"
#include "framework/HostilePictures.h"
#include "framework/core/JpegReader.h"
#include "framework/core/Picture.h"

using coretest::TempFolder;
using fw::Picture;

namespace {

constexpr std::uint32_t kPoison = 0x005A3C96u;  // what an unwritten pixel of a poisoned picture holds

enum class Kind { Colour, Grey, Cmyk };

struct JpegSpec {
  const char* name;
  int width, height;
  Kind kind = Kind::Colour;
  int hSample = 2, vSample = 2;  // of the luma, against chroma at 1 x 1
  bool progressive = false;
  int restartRows = 0;
  bool arithmetic = false;
};

// A JPEG written by libjpeg itself, so that every sampling and coding choice can be made: detail
// that changes from pixel to pixel, so that a misplaced row or column shows.
std::string EncodeJpeg(const JpegSpec& s) {
  const int comps = s.kind == Kind::Grey ? 1 : s.kind == Kind::Cmyk ? 4 : 3;
  return hostile::EncodeJpeg(
      s.width, s.height, comps, s.kind == Kind::Grey ? JCS_GRAYSCALE : s.kind == Kind::Cmyk ? JCS_CMYK : JCS_RGB,
      [&](jpeg_compress_struct& c) {
        jpeg_set_quality(&c, 88, TRUE);
        if (s.kind == Kind::Colour) {
          c.comp_info[0].h_samp_factor = s.hSample;
          c.comp_info[0].v_samp_factor = s.vSample;
        }
        if (s.progressive) jpeg_simple_progression(&c);
        c.restart_in_rows = s.restartRows;
        c.arith_code = s.arithmetic ? TRUE : FALSE;
      },
      [&](int y, unsigned char* row) {
        for (int x = 0; x < s.width; ++x)
          for (int k = 0; k < comps; ++k)
            row[x * comps + k] =
                static_cast<unsigned char>(((x * (k + 3) * 7) ^ (y * 13 * (k + 1))) + ((x * y) >> 6) * (k + 1));
      });
}

// What the layer gave before for these bytes: Qt's reader at the scaled size, as RGB32.
QImage QtDecode(const std::string& bytes, int denom) {
  QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAutoTransform(false);
  const QSize full = reader.size();
  if (denom > 1 && full.isValid())
    reader.setScaledSize(QSize((full.width() + denom - 1) / denom, (full.height() + denom - 1) / denom));
  reader.setAllocationLimit(2048);
  return reader.read().convertToFormat(QImage::Format_RGB32);
}

// Pixels of `got` that differ from `expected` (top byte included), or -1 for another size.
long Differing(const Picture& got, const QImage& expected) {
  if (got.IsNull() || got.Width() != expected.width() || got.Height() != expected.height()) return -1;
  long n = 0;
  for (int y = 0; y < got.Height(); ++y) {
    const auto* e = reinterpret_cast<const std::uint32_t*>(expected.constScanLine(y));
    for (int x = 0; x < got.Width(); ++x) n += got.ScanLine(y)[x] != e[x] ? 1 : 0;
  }
  return n;
}

struct Poisoned {
  Poisoned() { fw::detail::PoisonUnfilledPictures(true); }
  ~Poisoned() { fw::detail::PoisonUnfilledPictures(false); }
};

// Whether the direct reader takes the file for this request (or leaves it to Qt's reader).
bool TakenDirectly(const std::string& bytes, bool reduce, int minW, int minH) {
  Picture ignored;
  return fw::detail::ReadJpeg(bytes.data(), bytes.size(), reduce, minW, minH, {}, ignored);
}

struct EqualCase {
  JpegSpec spec;
  bool directAtEveryScale;  // false: some scales are left to Qt's reader
};

// Every way of opening gives, at every scale, the very pixels of Qt's reader, rows poisoned so
// that one left unwritten would show.
TEST(JpegReader, PixelsEqualQtsReaderAtEveryScale) {
  const EqualCase cases[] = {
      {{"4:2:0", 400, 304}, true},
      {{"4:2:2", 400, 304, Kind::Colour, 2, 1}, true},
      {{"4:4:4", 400, 304, Kind::Colour, 1, 1}, true},
      {{"4:4:0", 400, 304, Kind::Colour, 1, 2}, true},
      {{"grey", 400, 304, Kind::Grey}, true},
      {{"progressive 4:2:0", 400, 304, Kind::Colour, 2, 2, true}, true},
      {{"progressive grey", 408, 200, Kind::Grey, 1, 1, true}, true},
      {{"restart markers", 400, 304, Kind::Colour, 2, 2, false, 1}, true},
      {{"arithmetic coding", 400, 304, Kind::Colour, 2, 2, false, 0, true}, true},
      // Sides the scales do not divide: Qt's reader decodes at a larger scale and shrinks.
      {{"odd 4:2:0", 401, 299}, true},
      {{"odd 4:2:2 progressive", 403, 211, Kind::Colour, 2, 1, true}, true},
      {{"odd 4:4:4", 77, 33, Kind::Colour, 1, 1}, true},
      {{"400 x 300 at 1/8", 400, 300}, true},
      // Resampled by Qt in grey, or on one side only: left to Qt's reader.
      {{"odd grey", 1001, 7, Kind::Grey}, false},
      {{"one row", 64, 1}, false},
      {{"CMYK", 64, 48, Kind::Cmyk}, false},
  };
  TempFolder t;
  for (const EqualCase& c : cases) {
    SCOPED_TRACE(c.spec.name);
    const std::string bytes = EncodeJpeg(c.spec);
    const std::string path = t / "photo.jpg";
    coretest::writeFile(path, bytes);
    bool allDirect = true;
    for (int denom : {1, 2, 4, 8}) {
      SCOPED_TRACE(denom);
      const QImage expected = QtDecode(bytes, denom);
      ASSERT_FALSE(expected.isNull());
      const int minW = (c.spec.width + denom - 1) / denom, minH = (c.spec.height + denom - 1) / denom;
      Poisoned poison;
      if (denom == 1) {
        EXPECT_EQ(Differing(Picture::Open(path), expected), 0);
      }
      EXPECT_EQ(Differing(Picture::OpenReduced(path, minW, minH), expected), 0);
      EXPECT_EQ(Differing(Picture::OpenReducedData(bytes.data(), bytes.size(), minW, minH), expected), 0);
      allDirect = allDirect && TakenDirectly(bytes, true, minW, minH);
    }
    EXPECT_EQ(allDirect, c.directAtEveryScale);
    EXPECT_EQ(TakenDirectly(bytes, false, 0, 0), c.spec.kind != Kind::Cmyk) << "at full size";
  }
}

// libjpeg's own picture at scale 1/denom (accurate transform, smooth upsampling), as RGB32.
QImage LibjpegDecode(const std::string& bytes, int denom) {
  jpeg_decompress_struct d{};
  jpeg_error_mgr e{};
  d.err = jpeg_std_error(&e);
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&d, TRUE);
  d.scale_num = 1;
  d.scale_denom = static_cast<unsigned int>(denom);
  d.out_color_space = JCS_RGB;
  d.dct_method = JDCT_ISLOW;
  d.do_fancy_upsampling = TRUE;
  jpeg_start_decompress(&d);
  QImage out(static_cast<int>(d.output_width), static_cast<int>(d.output_height), QImage::Format_RGB32);
  std::vector<unsigned char> row(static_cast<std::size_t>(d.output_width) * 3);
  while (d.output_scanline < d.output_height) {
    const int y = static_cast<int>(d.output_scanline);
    JSAMPROW r = row.data();
    jpeg_read_scanlines(&d, &r, 1);
    auto* line = reinterpret_cast<std::uint32_t*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x)
      line[x] = 0xFF000000u | (std::uint32_t{row[3 * x]} << 16) | (std::uint32_t{row[3 * x + 1]} << 8) | row[3 * x + 2];
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  return out;
}

// The decoder's own scales: each side divided and rounded up, the very pixels libjpeg gives at
// that scale, with no resampling after it (whatever Qt's reader would do for such a side).
TEST(JpegReader, OwnScalesGiveLibjpegsScaledPictures) {
  const JpegSpec specs[] = {
      {"4:4:4", 360, 270, Kind::Colour, 1, 1},
      {"odd 4:4:4", 361, 269, Kind::Colour, 1, 1},
      {"odd 4:2:0", 401, 299},
      {"odd progressive", 403, 211, Kind::Colour, 2, 1, true},
      {"grey", 120, 90, Kind::Grey},
  };
  for (const JpegSpec& spec : specs) {
    SCOPED_TRACE(spec.name);
    const std::string bytes = EncodeJpeg(spec);
    for (int denom : {1, 2, 4, 8}) {
      SCOPED_TRACE(denom);
      Poisoned poison;
      Picture got;
      ASSERT_TRUE(fw::detail::ReadJpegAtScale(bytes.data(), bytes.size(), denom, got));
      EXPECT_EQ(got.Width(), (spec.width + denom - 1) / denom);
      EXPECT_EQ(got.Height(), (spec.height + denom - 1) / denom);
      EXPECT_EQ(Differing(got, LibjpegDecode(bytes, denom)), 0);
    }
  }
  const std::string bytes = EncodeJpeg(specs[0]);
  Picture got;
  for (int denom : {0, 3, 16, -1}) EXPECT_FALSE(fw::detail::ReadJpegAtScale(bytes.data(), bytes.size(), denom, got));
  EXPECT_FALSE(fw::detail::ReadJpegAtScale("PNG", 3, 1, got)) << "not a JPEG";
  const std::string cmyk = EncodeJpeg({"CMYK", 64, 48, Kind::Cmyk});
  EXPECT_FALSE(fw::detail::ReadJpegAtScale(cmyk.data(), cmyk.size(), 1, got)) << "left to Qt's reader";
}

std::string Cut(std::string bytes, double fraction) {
  bytes.resize(static_cast<std::size_t>(static_cast<double>(bytes.size()) * fraction));
  return bytes;
}

// Offset of the n-th start of scan.
std::size_t StartOfScan(const std::string& b, int n) {
  for (std::size_t i = 2; i + 1 < b.size(); ++i)
    if (static_cast<unsigned char>(b[i]) == 0xFF && static_cast<unsigned char>(b[i + 1]) == 0xDA && n-- == 0) return i;
  ADD_FAILURE() << "no such scan";
  return 0;
}

// Reads with standard error sent to a file; gives what was written there.
std::string StandardErrorOf(const std::function<void()>& f) {
  TempFolder t;
  const std::string path = t / "stderr";
  std::fflush(stderr);
  const int saved = ::dup(2);
  std::FILE* sink = std::fopen(path.c_str(), "w");
  ::dup2(::fileno(sink), 2);
  f();
  std::fflush(stderr);
  ::dup2(saved, 2);
  ::close(saved);
  std::fclose(sink);
  return coretest::readFile(path);
}

// A damaged file gives what Qt's reader gave: a picture with grey where data is missing, or none
// when libjpeg gives up. Nothing is written to the terminal.
TEST(JpegReader, DamagedFilesFailOrDegradeAsBefore) {
  const std::string baseline = EncodeJpeg({"baseline", 320, 240});
  const std::string progressive = EncodeJpeg({"progressive", 320, 240, Kind::Colour, 2, 2, true});
  std::string garbage = baseline;
  for (std::size_t i = 2; i < 40; ++i) garbage[i] = 0x55;
  std::string badScan = progressive;
  badScan[StartOfScan(badScan, 3) + 4] = 7;  // more components than the frame has
  std::string markerInData = baseline;
  const std::size_t data = StartOfScan(baseline, 0) + 300;
  markerInData[data] = '\xFF';
  markerInData[data + 1] = '\x66';  // no such marker
  struct Case {
    const char* what;
    std::string bytes;
    bool picture;
  };
  const Case cases[] = {
      {"cut in the middle", Cut(baseline, 0.5), true},
      {"cut before its end marker", Cut(baseline, 0.999), true},
      {"cut in the header", Cut(baseline, 0.02), true},
      {"progressive, cut", Cut(progressive, 0.4), true},
      {"garbage after the start", garbage, false},
      {"a bad progressive scan", badScan, false},
      {"an unknown marker in the data", markerInData, false},
      {"only a start marker", std::string("\xFF\xD8", 2), false},
  };
  TempFolder t;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    coretest::writeFile(t / "damaged.jpg", c.bytes);
    for (int denom : {1, 2}) {
      const QImage expected = QtDecode(c.bytes, denom);
      ASSERT_EQ(!expected.isNull(), c.picture) << "the reference";
      const int minW = denom == 1 ? 0 : 160, minH = denom == 1 ? 0 : 120;
      Picture fromFile, fromBytes;
      const std::string said = StandardErrorOf([&] {
        fromFile = denom == 1 ? Picture::Open(t / "damaged.jpg") : Picture::OpenReduced(t / "damaged.jpg", minW, minH);
        fromBytes = Picture::OpenReducedData(c.bytes.data(), c.bytes.size(), denom == 1 ? 320 : minW, denom == 1 ? 240 : minH);
      });
      EXPECT_EQ(said, "");
      for (const Picture& got : {fromFile, fromBytes}) {
        if (c.picture) {
          EXPECT_EQ(Differing(got, expected), 0);
        } else {
          EXPECT_TRUE(got.IsNull());
        }
      }
    }
  }
}

// Bytes changed at random all through a file: whatever libjpeg makes of them, the picture (or
// its absence) is the one Qt's reader gave.
TEST(JpegReader, RandomlyDamagedFilesGiveWhatQtsReaderGave) {
  const std::string sources[] = {EncodeJpeg({"baseline", 96, 80}),
                                 EncodeJpeg({"progressive", 96, 80, Kind::Colour, 2, 1, true}),
                                 EncodeJpeg({"grey, restart markers", 96, 80, Kind::Grey, 1, 1, false, 1})};
  std::mt19937 random(7);
  int pictures = 0, failures = 0;
  for (const std::string& source : sources) {
    for (int round = 0; round < 150; ++round) {
      std::string bytes = source;
      const auto at = [&] { return 2 + random() % (bytes.size() - 2); };
      switch (round % 3) {
        case 0:  // a few bytes changed
          for (int k = 0; k < 1 + round % 4; ++k) bytes[at()] = static_cast<char>(random());
          break;
        case 1:  // a marker where there was data or a header field
          bytes[at()] = '\xFF';
          break;
        default:  // cut short, after a change
          bytes[at()] ^= static_cast<char>(1 << (round % 8));
          bytes.resize(at());
      }
      SCOPED_TRACE(round);
      // A size field may have been changed into one that takes long to decode: kept small.
      int w = 0, h = 0;
      if (Picture::ImageSize(bytes.data(), bytes.size(), w, h) && std::int64_t{w} * h > 1000000) continue;
      for (int denom : {1, 2}) {
        const QImage expected = QtDecode(bytes, denom);
        // Asking for more than any picture has gives the full size.
        const Picture got = denom == 1 ? Picture::OpenReducedData(bytes.data(), bytes.size(), fw::kMaxPictureSide, 1)
                                       : Picture::OpenReducedData(bytes.data(), bytes.size(), (w + 1) / 2, (h + 1) / 2);
        if (expected.isNull()) {
          EXPECT_TRUE(got.IsNull());
          ++failures;
        } else {
          EXPECT_EQ(Differing(got, expected), 0);
          ++pictures;
        }
      }
    }
  }
  // Both outcomes were met often, or the damage tested little.
  EXPECT_GT(pictures, 100);
  EXPECT_GT(failures, 100);
}

// Only the band asked for is decoded (the rows around it stay as memory gave them), and its rows
// are those of the whole picture, wherever the band starts and ends.
TEST(JpegReader, ABandOfRowsIsDecodedAlone) {
  const JpegSpec specs[] = {
      {"4:2:0", 480, 360},
      {"4:2:2", 480, 360, Kind::Colour, 2, 1},
      {"4:4:0 progressive", 480, 360, Kind::Colour, 1, 2, true},
      {"grey with restart markers", 480, 360, Kind::Grey, 1, 1, false, 2},
      {"odd sides, shrunk after decoding", 481, 359},
  };
  std::mt19937 random(19);
  for (const JpegSpec& s : specs) {
    SCOPED_TRACE(s.name);
    const std::string bytes = EncodeJpeg(s);
    for (int denom : {1, 2, 4}) {
      SCOPED_TRACE(denom);
      const int minW = (s.width + denom - 1) / denom, minH = (s.height + denom - 1) / denom;
      const Picture whole = Picture::OpenReducedData(bytes.data(), bytes.size(), minW, minH);
      ASSERT_FALSE(whole.IsNull());
      const int H = whole.Height();
      std::vector<Picture::RowBand> bands = {{0, 1}, {0, H / 3}, {H - 1, 1}, {H / 2, H - H / 2}, {7, 9}, {-5, 20}, {H - 3, 50}};
      for (int i = 0; i < 12; ++i) {
        const int first = static_cast<int>(random() % static_cast<unsigned>(H));
        bands.push_back({first, 1 + static_cast<int>(random() % static_cast<unsigned>(H - first))});
      }
      for (const Picture::RowBand band : bands) {
        SCOPED_TRACE(testing::Message() << "rows " << band.first << " + " << band.count);
        int askedW = 0, askedH = 0;
        Poisoned poison;
        const Picture got = Picture::OpenReducedData(bytes.data(), bytes.size(), minW, minH, [&](int w, int h) {
          askedW = w;
          askedH = h;
          return band;
        });
        ASSERT_EQ(got.Width(), whole.Width());
        ASSERT_EQ(got.Height(), H);
        EXPECT_EQ(askedW, whole.Width());
        EXPECT_EQ(askedH, H);
        int wrongInside = 0, writtenOutside = 0;
        for (int y = 0; y < H; ++y) {
          const bool inside = y >= band.first && y < band.first + band.count;
          for (int x = 0; x < got.Width(); ++x) {
            if (inside) {
              wrongInside += got.ScanLine(y)[x] != whole.ScanLine(y)[x] ? 1 : 0;
            } else {
              writtenOutside += got.ScanLine(y)[x] != kPoison ? 1 : 0;
            }
          }
        }
        EXPECT_EQ(wrongInside, 0);
        EXPECT_EQ(writtenOutside, 0);
      }
    }
  }
}

}  // namespace
