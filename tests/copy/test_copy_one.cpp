// Copying one photo: each case of the options with the sizes it saves, read back by ImageMagick
// in each of the seven formats; the plain copy that never decodes; the date; the failures.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "CopyFixture.h"
#include "effects/ImageEffects.h"
#include "framework/HostilePictures.h"
#include "framework/core/RegularFile.h"
#include "framework/ui/GraphicsExporter.h"
#include "render/Render.h"
#include "support/UserDisks.h"

using copytest::CoderOfRow;
using copytest::CopyTest;
using PhotoCopy::CopyStatus;

namespace {

class CopyOne : public CopyTest {
 public:
  // Copies row `row` of the list into `target` with the options as they stand and an exporter
  // for `formatRow` (none for -1).
  // `error` gets the system's error number of a write that failed, `dateError` that of a date
  // that could not be given to the copy.
  CopyStatus Copy(int row, const std::string& target, int formatRow, int* error = nullptr,
                  std::optional<int>* dateError = nullptr) {
    std::unique_ptr<fw::QTGraphicsExporter> exporter;
    if (formatRow >= 0) exporter = fw::GetQTGraphicsExporter(PhotoCopy::ExporterType(formatRow));
    const Module1::photo p = Rec(row);
    return Window().Copymode(fw::FolderItem(p.shellpath.Get()), fw::FolderItem(target), p, exporter.get(), error,
                             dateError);
  }
};

TEST_F(CopyOne, ResizeRule) {
  struct Case {
    int w, h;
    const char* fieldW;
    const char* fieldH;
    bool ok;
    int rw, rh;
  };
  const Case cases[] = {
      {4000, 3000, "1280", "720", true, 1280, 960},  {3000, 4000, "1280", "720", true, 540, 720},
      {2000, 2000, "1280", "720", true, 720, 720},   {640, 480, "1280", "720", true, 1280, 960},
      {3872, 2592, "1280", "720", true, 1280, 856},  {4000, 3000, "0", "720", false, 0, 0},
      {3000, 4000, "1280", "0", false, 0, 0},        {4000, 3000, "100000", "720", false, 0, 0},
      {4000, 3000, "30000", "720", false, 0, 0},     {4000, 2, "1280", "720", false, 0, 0},
      {3000, 4000, "0", "720", true, 540, 720},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " " + c.fieldW + " " + c.fieldH);
    int w = 0, h = 0;
    EXPECT_EQ(PhotoCopy::ResizeSize(c.w, c.h, c.fieldW, c.fieldH, w, h), c.ok);
    if (c.ok) {
      EXPECT_EQ(w, c.rw);
      EXPECT_EQ(h, c.rh);
    }
  }
  EXPECT_EQ(PhotoCopy::ExporterType(0), "JPEG");
  EXPECT_EQ(PhotoCopy::ExporterType(3), "PNTG");
  EXPECT_EQ(PhotoCopy::ExporterType(7), ".SGI");
  EXPECT_EQ(PhotoCopy::ExporterType(8), "");
}

TEST_F(CopyOne, EachCaseInEachFormat) {
  READBACK_REQUIRE_TOOLS();
  const fw::Color colour = fw::RGB(40, 90, 200);
  const int large = Row(DatedPhoto("large.jpg", 4000, 3000, fw::Date(2007, 3, 5), colour));
  const int small = Row(DatedPhoto("small.jpg", 640, 480, fw::Date(2007, 3, 5), colour));
  // A frame of 10 red pixels, zoom 100 (as a new row has it), no rotation.
  for (const int row : {large, small})
    Edit(row, [](Module1::photo& p) {
      p.frame = true;
      p.frameThickness = 10;
      p.framecolor = fw::RGB(255, 0, 0);
    });
  struct Case {
    int number;
    bool settings, resize;
    int row;
    int width, height;
  };
  const Case cases[] = {
      {1, true, true, large, 1300, 980},   // resized to 1280 x 960, then framed
      {2, true, false, small, 660, 500},   // framed at full size
      {3, false, true, large, 1280, 960},  // resized only: no frame
      {4, false, false, small, 640, 480},  // converted only
  };
  for (int format = 1; format <= 7; ++format) {
    for (const Case& c : cases) {
      SCOPED_TRACE("case " + std::to_string(c.number) + ", format row " + std::to_string(format));
      Options(format, c.settings, c.resize);
      const std::string target = Dest() + "/case" + std::to_string(c.number) + "-" + std::to_string(format);
      ASSERT_EQ(Copy(c.row, target, format), CopyStatus::Copied);
      const char* coder = CoderOfRow(format);
      if (format == 3) {
        // MacPaint has one page size; the picture is fitted into it.
        EXPECT_EQ(readback::Identify(target, coder), "MAC 576x720");
        continue;
      }
      const readback::Image image = readback::ReadWithImageMagick(target, coder);
      ASSERT_EQ(image.width, c.width);
      ASSERT_EQ(image.height, c.height);
      const fw::Color centre = image.Pixel(c.width / 2, c.height / 2);
      EXPECT_NEAR(fw::Red(centre), 40, 8);
      EXPECT_NEAR(fw::Green(centre), 90, 8);
      EXPECT_NEAR(fw::Blue(centre), 200, 8);
      const fw::Color corner = image.Pixel(2, 2);
      if (c.settings) EXPECT_GT(fw::Red(corner), 200) << "the frame";
      else EXPECT_LT(fw::Red(corner), 80) << "no frame";
    }
  }
}

TEST_F(CopyOne, RotationOnlyWithTheSlideshowSettings) {
  READBACK_REQUIRE_TOOLS();
  const int row = Row(DatedPhoto("turn.jpg", 4000, 3000, fw::Date(2007, 3, 5)));
  Edit(row, [](Module1::photo& p) { p.angle = 90; });
  Options(4, false, true);
  ASSERT_EQ(Copy(row, Dest() + "/resized.png", 4), CopyStatus::Copied);
  EXPECT_EQ(readback::Identify(Dest() + "/resized.png", "PNG"), "PNG 1280x960") << "resize alone turns nothing";
  Options(4, true, true);
  ASSERT_EQ(Copy(row, Dest() + "/turned.png", 4), CopyStatus::Copied);
  // Turned by a quarter it is a portrait, resized as one: to the height field.
  EXPECT_EQ(readback::Identify(Dest() + "/turned.png", "PNG"), "PNG 540x720") << "resized by its turned size";
}

// A picture with its pixels read through `at` (0x00RRGGBB).
struct Pixels {
  int width = 0, height = 0;
  std::function<fw::Color(int, int)> at;
};
Pixels Of(const fw::Picture& p) {
  return {p.Width(), p.Height(), [p](int x, int y) { return p.RGBSurface().Pixel(x, y); }};
}
Pixels Of(const readback::Image& image) {
  return {image.width, image.height, [image](int x, int y) { return image.Pixel(x, y); }};
}

// The same picture but for what saving as JPEG and resampling change: the same size, every
// channel within a few levels on average and hardly any pixel far off. A picture shifted or
// enlarged by a few pixels, or bands where the other has the photo, are far off.
testing::AssertionResult Alike(const Pixels& a, const Pixels& b) {
  if (a.width != b.width || a.height != b.height || a.width < 1 || a.height < 1)
    return testing::AssertionFailure() << "sizes " << a.width << "x" << a.height << " and " << b.width << "x"
                                       << b.height;
  double sum = 0;
  long far = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const fw::Color p = a.at(x, y), q = b.at(x, y);
      const int d[] = {std::abs(fw::Red(p) - fw::Red(q)), std::abs(fw::Green(p) - fw::Green(q)),
                       std::abs(fw::Blue(p) - fw::Blue(q))};
      sum += d[0] + d[1] + d[2];
      if (d[0] > 24 || d[1] > 24 || d[2] > 24) ++far;
    }
  const double pixels = static_cast<double>(a.width) * a.height;
  const double mean = sum / (3 * pixels);
  if (mean <= 2.5 && far <= pixels / 500) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "mean difference " << mean << ", " << far << " pixels far off";
}

// A scene whose every part differs from every other, without edges that saving as JPEG would
// blur: red grows to the right, green downwards, blue towards the bottom right corner, so that a
// turn, a mirror or a shift shows.
fw::Picture Scene(int w, int h) {
  fw::Picture p(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      p.ScanLine(y)[x] = 0xFF000000u | fw::RGB(30 + x * 190 / w, 30 + y * 190 / h, 30 + x * y / w * 190 / h);
  return p;
}

// What shows a picture stored with each EXIF orientation upright, undone: the file's picture.
fw::Picture StoredAs(const fw::Picture& upright, int orientation) {
  struct Undo {
    double turn;
    int flipH, flipV;
  };
  // The turn and mirror of orientations 1 to 8 undone: the mirror first, then the turn back.
  static const Undo kUndo[] = {{0, 0, 0}, {0, 1, 0}, {180, 0, 0}, {180, 1, 0}, {90, 0, 1}, {270, 0, 0}, {270, 0, 1}, {90, 0, 0}};
  const Undo& u = kUndo[orientation - 1];
  fw::Picture p = ImageEffects::Utility_CopyPicture(upright);
  ImageEffects::Flip(p, u.flipH, u.flipV);
  return u.turn == 0 ? p : ImageEffects::Rotate(p, u.turn, 0, 1);
}

// A converted copy keeps none of the file's metadata: a photo stored turned or mirrored, as its
// orientation says, is written upright, as a viewer shows the original; the resize rule sees it
// upright too.
TEST_F(CopyOne, AConvertedCopyIsWrittenUpright) {
  READBACK_REQUIRE_TOOLS();
  const fw::Picture scene = Scene(240, 320);
  for (int orientation = 1; orientation <= 8; ++orientation) {
    SCOPED_TRACE("orientation " + std::to_string(orientation));
    const std::string path = Photos() + "/o" + std::to_string(orientation) + ".jpg";
    pltest::WritePictureFile(path, StoredAs(scene, orientation), orientation);
    const int row = Row(path);
    ASSERT_GE(row, 0);
    Options(4, false, false);
    const std::string converted = Dest() + "/o" + std::to_string(orientation) + ".png";
    ASSERT_EQ(Copy(row, converted, 4), CopyStatus::Copied);
    EXPECT_TRUE(Alike(Of(readback::ReadWithImageMagick(converted, "PNG")), Of(scene)));

    Options(4, false, true);  // 1280 x 720: a portrait takes the height field
    const std::string resized = Dest() + "/r" + std::to_string(orientation) + ".png";
    ASSERT_EQ(Copy(row, resized, 4), CopyStatus::Copied);
    EXPECT_TRUE(Alike(Of(readback::ReadWithImageMagick(resized, "PNG")), Of(ImageEffects::ScalePicture(scene, 540, 720))));
  }
}

// A camera's portrait, stored turned with Orientation 6 or 8, shows as the same portrait stored
// upright: the same slide in the movie and in the preview (from the row's thumbnail), the same
// copy with the slideshow settings, resized or not.
TEST_F(CopyOne, ACameraPortraitShowsAsThePortraitStoredUpright) {
  READBACK_REQUIRE_TOOLS();
  const fw::Picture scene = Scene(600, 800);
  const std::string native = Photos() + "/native.jpg";
  pltest::WritePictureFile(native, scene);
  const int upright = Row(native);
  for (int orientation : {6, 8}) {
    SCOPED_TRACE("orientation " + std::to_string(orientation));
    const std::string path = Photos() + "/camera" + std::to_string(orientation) + ".jpg";
    pltest::WritePictureFile(path, StoredAs(scene, orientation), orientation);
    const int turned = Row(path);
    ASSERT_GE(turned, 0);
    ASSERT_EQ(Rec(turned).angle, orientation == 6 ? 90.0 : 270.0);

    for (const std::pair<int, int>& size : {std::pair{720, 576}, std::pair{1280, 720}}) {
      SCOPED_TRACE(std::to_string(size.first) + "x" + std::to_string(size.second));
      auto slide = [&](int row, bool fromThumbnail) {
        const Module1::photo p = Rec(row);
        return Module1::Make_picture(p.shellpath.Get(), size.first, size.second, p,
                                     fromThumbnail ? PhotoList::Thumbnail(List(), row) : fw::Picture());
      };
      EXPECT_TRUE(Alike(Of(slide(turned, false)), Of(slide(upright, false)))) << "the movie's slide";
      EXPECT_TRUE(Alike(Of(slide(turned, true)), Of(slide(upright, true)))) << "the preview's slide";
    }
    for (const bool resize : {false, true}) {
      SCOPED_TRACE(resize ? "resized copy" : "copy");
      Options(4, true, resize);
      const std::string a = Dest() + "/turned.png", b = Dest() + "/upright.png";
      ASSERT_EQ(Copy(turned, a, 4), CopyStatus::Copied);
      ASSERT_EQ(Copy(upright, b, 4), CopyStatus::Copied);
      EXPECT_TRUE(Alike(Of(readback::ReadWithImageMagick(a, "PNG")), Of(readback::ReadWithImageMagick(b, "PNG"))));
    }
  }
}

TEST_F(CopyOne, OtherSizesOfTheResize) {
  READBACK_REQUIRE_TOOLS();
  struct Case {
    int w, h;
    const char* result;
  };
  const Case cases[] = {
      {3000, 4000, "PNG 540x720"}, {2000, 2000, "PNG 720x720"}, {640, 480, "PNG 1280x960"}, {3872, 2592, "PNG 1280x856"}};
  Options(4, false, true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    const int row = Row(DatedPhoto("p" + std::to_string(c.w) + ".jpg", c.w, c.h, fw::Date(2007, 3, 5)));
    const std::string target = Dest() + "/p" + std::to_string(c.w) + ".png";
    ASSERT_EQ(Copy(row, target, 4), CopyStatus::Copied);
    EXPECT_EQ(readback::Identify(target, "PNG"), c.result);
  }
}

TEST_F(CopyOne, PlainCopyNeverDecodesAndCarriesTheDate) {
  // Not a picture at all: a copy that decoded would fail.
  const std::string real = DatedPhoto("real.jpg", 64, 48, fw::Date(2007, 3, 5));
  const int row = Row(real);
  std::string bytes = "not a picture";
  for (int i = 0; i < 200000; ++i) bytes.push_back(static_cast<char>(i % 251));
  testmw::WriteFile(real, bytes);
  const fw::Date created(2006, 12, 24, 18, 30, 0);
  Date(real, created);

  Options(0, false, false);
  Check("CheckBox8").SetValue(true);
  std::optional<int> dateError = EINTR;
  ASSERT_EQ(Copy(row, Dest() + "/copy.jpg", -1, nullptr, &dateError), CopyStatus::Copied);
  EXPECT_EQ(testmw::ReadFile(Dest() + "/copy.jpg"), bytes);
  EXPECT_DOUBLE_EQ(ModifiedAt(Dest() + "/copy.jpg"), created.TotalSeconds());
  EXPECT_FALSE(dateError) << "the date was carried";

  // An existing target is replaced; without the date option it keeps the time of its writing.
  Check("CheckBox8").SetValue(false);
  testmw::WriteFile(Dest() + "/copy.jpg", "older");
  ASSERT_EQ(Copy(row, Dest() + "/copy.jpg", -1), CopyStatus::Copied);
  EXPECT_EQ(testmw::ReadFile(Dest() + "/copy.jpg"), bytes);
  EXPECT_GT(ModifiedAt(Dest() + "/copy.jpg"), static_cast<double>(std::time(nullptr)) - 600);
}

// A copy as it is and a converted copy onto a disk that shows another date than their photo's
// stand, and say that their date was not kept: a camera's clock set to 2040, its card's photo
// (exFAT keeps no time a file was made, so that date is the photo's) copied onto an ext4 disk
// with the inodes of older installs, which keeps no time past 2038.
TEST_F(CopyOne, ACopyWhoseDateTheDiskDidNotKeepSaysSo) {
  const testdisk::FuseDisk card(testdisk::FuseDisk::Kind::Exfat, Root() + "/carte");
  if (!card.Mounted()) GTEST_SKIP() << card.Why();
  testdisk::OldExt4Disk old(Root() + "/ancien");
  if (!old.Mounted()) GTEST_SKIP() << old.Why();
  const std::string photo = card / "later.jpg";
  pltest::WritePicture(photo, 64, 48);
  Date(photo, fw::Date(2040, 1, 1, 12, 0, 0));
  const int row = Row(photo);
  Check("CheckBox8").SetValue(true);
  for (const int formatRow : {-1, 2}) {
    SCOPED_TRACE(formatRow < 0 ? "as it is" : "converted");
    Options(formatRow < 0 ? 0 : formatRow, false, false);
    const std::string target = old / (formatRow < 0 ? "later.jpg" : "later.BMP");
    std::optional<int> dateError;
    ASSERT_EQ(Copy(row, target, formatRow, nullptr, &dateError), CopyStatus::Copied);
    EXPECT_EQ(dateError, std::optional<int>(fw::kDateNotKept));
    EXPECT_GT(std::filesystem::file_size(target), 0u);
  }
}

// Why a copy could not take its photo's date, as the end of the run says it: a disk that gives
// every file to another owner (EPERM: times other than now are the owner's to set), a disk
// gone, read-only or failing in a write's words, a source whose date could not be read, a disk
// that took the date and shows another.
TEST_F(CopyOne, ADateNotCarriedIsSaidWithItsCause) {
  const std::string copy = Dest() + "/IMG_1.JPG";
  testmw::WriteFile(copy, "copie");
  const struct {
    int code;
    std::string cause;
  } cases[] = {
      {EPERM, "le disque ne permet pas de changer sa date"},
      {EACCES, "le disque ne permet pas de changer sa date"},
      {EROFS, "le disque est en lecture seule"},
      {EIO, "le disque a signalé une erreur d'écriture"},
      {ENOTCONN, "le disque n'est plus accessible"},
      {0, "la date de l'original n'a pas pu être lue"},
      {fw::kDateNotKept, "le disque n'a pas conservé la date"},
      {EINTR, ""},
      {ENOENT, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(PhotoCopy::DateNotCarriedCause(c.code, copy), c.cause) << c.code;
}

TEST_F(CopyOne, ConvertedCopyCarriesTheDate) {
  const fw::Date created(2007, 3, 5, 14, 7, 9);
  const int row = Row(DatedPhoto("dated.jpg", 64, 48, created));
  Options(2, false, false);
  Check("CheckBox8").SetValue(true);
  ASSERT_EQ(Copy(row, Dest() + "/dated.BMP", 2), CopyStatus::Copied);
  EXPECT_DOUBLE_EQ(ModifiedAt(Dest() + "/dated.BMP"), created.TotalSeconds());
}

// A converted copy keeps none of its source's text: a PNG's compressed text chunks, which
// inflate to 20 MiB, reach no copy, whatever its format (no JPEG comment, no text chunk).
TEST_F(CopyOne, AConvertedCopyCarriesNoTextOfItsSource) {
  const std::string path = Photos() + "/text.png";
  ASSERT_TRUE(hostile::WriteBytes(path, hostile::TextBombPng(64, 48, 0x3366CC, 20, 1 << 20)));
  const int row = Row(path);
  ASSERT_GE(row, 0);
  Options(1, false, false);
  for (int format = 1; format <= 7; ++format) {
    SCOPED_TRACE(CoderOfRow(format));
    const std::string target = Dest() + "/copy" + std::to_string(format);
    ASSERT_EQ(Copy(row, target, format), CopyStatus::Copied);
    const std::string bytes = testmw::ReadFile(target);
    EXPECT_LT(bytes.size(), 64u * 1024);
    EXPECT_EQ(bytes.find("aaaaaaaa"), std::string::npos);
    if (format == 1) {
      // The segments before the image data: no comment among them.
      for (std::size_t at = 2; at + 4 <= bytes.size() && static_cast<unsigned char>(bytes[at + 1]) != 0xDA;) {
        EXPECT_NE(static_cast<unsigned char>(bytes[at + 1]), 0xFE) << "a comment at byte " << at;
        at += 2 + ((static_cast<unsigned char>(bytes[at + 2]) << 8) | static_cast<unsigned char>(bytes[at + 3]));
      }
    }
  }
}

TEST_F(CopyOne, FailuresWriteNothingAndKeepTheTarget) {
  const fw::Date created(2007, 3, 5);
  const int good = Row(DatedPhoto("good.jpg", 640, 480, created));
  const int bad = Row(DatedPhoto("bad.jpg", 64, 48, created));
  testmw::WriteFile(Photos() + "/bad.jpg", "not a picture");
  Date(Photos() + "/bad.jpg", created);
  const int scans = Row(DatedPhoto("scans.jpg", 64, 48, created));
  ASSERT_TRUE(hostile::WriteBytes(Photos() + "/scans.jpg", hostile::ManyScansJpeg(64, 48, 0x3366CC, 20000)));
  Date(Photos() + "/scans.jpg", created);
  // 562 bytes whose header declares 20000 x 20000 pixels: a conversion read it whole, 1.6 GB.
  const int declared = Row(DatedPhoto("declared.jpg", 64, 48, created));
  ASSERT_TRUE(hostile::WriteBytes(Photos() + "/declared.jpg",
                                  hostile::DeclaredSizeJpeg(hostile::PlainJpeg(16, 16, 0x3366CC), 20000, 20000)));
  Date(Photos() + "/declared.jpg", created);
  const int flat = Row(DatedPhoto("flat.jpg", 300, 1, created));
  Check("CheckBox8").SetValue(true);
  const std::string target = Dest() + "/target";
  testmw::WriteFile(target, "keep");
  Date(target, fw::Date(2020, 1, 1));
  const double before = ModifiedAt(target);

  struct Case {
    const char* what;
    int row;
    bool settings, resize;
    const char* width;
    int exporterRow;
    CopyStatus status;
  };
  const Case cases[] = {
      {"undecodable source", bad, false, false, "1280", 1, CopyStatus::Unreadable},
      {"undecodable source, resized", bad, false, true, "1280", 1, CopyStatus::Unreadable},
      {"a JPEG of 20,000 scans", scans, false, false, "1280", 1, CopyStatus::Unreadable},
      {"a JPEG of 20,000 scans, resized", scans, false, true, "1280", 1, CopyStatus::Unreadable},
      {"a JPEG declaring more than its bytes hold", declared, false, false, "1280", 1, CopyStatus::Unreadable},
      {"a JPEG declaring more than its bytes hold, resized", declared, false, true, "1280", 1, CopyStatus::Unreadable},
      {"size 0", good, false, true, "0", 1, CopyStatus::BadSize},
      {"size beyond the limits", good, false, true, "100000", 1, CopyStatus::BadSize},
      {"no exporter for a conversion", good, false, true, "1280", -1, CopyStatus::NoExporter},
      {"wider than a Photoshop file holds", flat, false, true, "30001", 5, CopyStatus::NotHeld},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Options(1, c.settings, c.resize);
    Field("video_width1").SetText(c.width);
    EXPECT_EQ(Copy(c.row, target, c.exporterRow), c.status);
    EXPECT_EQ(testmw::ReadFile(target), "keep");
    EXPECT_DOUBLE_EQ(ModifiedAt(target), before) << "no date on a file that was not written";
  }
  // Crop margins that leave nothing.
  Edit(good, [](Module1::photo& p) {
    p.cropleft = 50;
    p.cropright = 50;
  });
  Options(1, true, false);
  EXPECT_EQ(Copy(good, target, 1), CopyStatus::NotRendered);
  EXPECT_EQ(testmw::ReadFile(target), "keep");
  // A folder that is not there.
  Options(0, false, false);
  int error = 0;
  EXPECT_EQ(Copy(good, Dest() + "/missing/x.jpg", -1, &error), CopyStatus::WriteFailed);
  EXPECT_EQ(error, ENOENT) << "the system's reason comes out with the failure";
  Options(1, false, true);
  Field("video_width1").SetText("64");
  error = 0;
  EXPECT_EQ(Copy(good, Dest() + "/missing/x.jpg", 1, &error), CopyStatus::WriteFailed) << "a conversion too";
  EXPECT_EQ(error, ENOENT);
  for (const CopyStatus s : {CopyStatus::Unreadable, CopyStatus::BadSize, CopyStatus::NotRendered,
                             CopyStatus::NoExporter, CopyStatus::NotHeld, CopyStatus::WriteFailed})
    EXPECT_FALSE(PhotoCopy::Describe(s).empty());
}

}  // namespace
