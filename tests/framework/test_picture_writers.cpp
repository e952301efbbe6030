// The picture writers by type code, each file read back by ImageMagick and, where it reads the
// format, by ffmpeg; and the graphics exporter that saves them and shows their settings.
#include "framework/core/PictureWriters.h"
#include "framework/ui/DialogScript.h"
#include "framework/ui/GraphicsExporter.h"
#include "framework/ui/PopupMenu.h"
#include "framework/ui/PushButton.h"
#include "framework/ui/StaticText.h"
#include "framework/ui/Window.h"

#include "framework/CoreTestUtil.h"
#include "framework/IndependentReader.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <filesystem>

using namespace fw;
using coretest::readFile;
using coretest::TempFolder;
using coretest::writeFile;

namespace {

// 300 x 41: a flat band longer than any run a format allows, noise (literal stretches), and
// pairs of equal pixels on a gradient; every row differs from the one above.
Picture Sample() {
  // Columns 0..129 are one colour per row, with red 20 + y. Columns 130..199 are noise from a
  // linear congruential step whose state carries across rows, so no two rows repeat. Columns
  // 200..299 are a gradient where (x / 2) * 2 makes each pair of pixels equal.
  Picture p(300, 41);
  std::uint32_t seed = 12345;
  for (int y = 0; y < p.Height(); ++y) {
    std::uint32_t* row = p.ScanLine(y);
    for (int x = 0; x < p.Width(); ++x) {
      Color c;
      if (x < 130) {
        c = RGB(20 + y, 200, 90);
      } else if (x < 200) {
        seed = seed * 1103515245u + 12345u;
        c = (seed >> 8) & 0xFFFFFF;
      } else {
        c = RGB((x / 2) * 2, 255 - y, 7);
      }
      // The top byte is set to 0xFF, so every pixel is opaque.
      row[x] = 0xFF000000u | c;
    }
  }
  return p;
}

// WritePicture streams its output through the sink, which appends it to one string. The file is
// written even when the writer fails, and the writer's result is returned.
bool Save(const Picture& p, const std::string& type, const std::string& path, const PictureFileOptions& o = {}) {
  std::string bytes;
  const bool ok = WritePicture(p, type, o, [&](const void* d, std::size_t n) {
    bytes.append(static_cast<const char*>(d), n);
    return true;
  });
  writeFile(path, bytes);
  return ok;
}

// Compares only the 24 colour bits. The size ASSERTs leave only this helper, so the caller's loop
// goes on to the next reader.
void ExpectSamePixels(const Picture& p, const readback::Image& image, const std::string& who) {
  ASSERT_EQ(image.width, p.Width()) << who;
  ASSERT_EQ(image.height, p.Height()) << who;
  int differing = 0;
  for (int y = 0; y < p.Height(); ++y)
    for (int x = 0; x < p.Width(); ++x)
      if (image.Pixel(x, y) != (p.ScanLine(y)[x] & 0xFFFFFF)) ++differing;
  EXPECT_EQ(differing, 0) << who;
}

TEST(PictureWriters, LosslessTypesReadBackExactly) {
  READBACK_REQUIRE_TOOLS();
  TempFolder t;
  const Picture p = Sample();
  struct Case {
    const char* type;
    const char* coder;      // ImageMagick's coder
    const char* identified; // and what it calls the file
    const char* extension;  // by which ffmpeg knows the format
  };
  // Each entry gives the writer's type code, the coder named when reading back, what Identify
  // reports, and the extension by which the second reader picks the format.
  const Case cases[] = {
      {"BMPf", "BMP", "BMP3", "bmp"}, {"PNGf", "PNG", "PNG", "png"}, {"8BPS", "PSD", "PSD", "psd"},
      {"TPIC", "TGA", "TGA", "tga"},  {".SGI", "SGI", "SGI", "sgi"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const std::string path = t / (std::string("sample.") + c.extension);
    ASSERT_TRUE(Save(p, c.type, path));
    EXPECT_EQ(readback::Identify(path, c.coder), std::string(c.identified) + " 300x41");
    ExpectSamePixels(p, readback::ReadWithImageMagick(path, c.coder), "ImageMagick");
    ExpectSamePixels(p, readback::ReadWithFfmpeg(path, 300, 41), "ffmpeg");
  }
}

// Qt's readers keep a file's text with the picture they read (a TIFF's description, for one).
// No file written from the picture carries it: no JPEG comment, no PNG or TIFF text.
TEST(PictureWriters, WrittenFilesCarryNoTextOfTheSource) {
  READBACK_REQUIRE_TOOLS();
  TempFolder t;
  Picture p = Sample();
  // The text is set on the underlying QImage, where a writer that copies image text would find it.
  p.qimage()->setText("Description", "words of the source file");
  // Searches the raw bytes of the file, so the text is found in any part of it.
  const auto hasText = [](const std::string& bytes) { return bytes.find("words of the source") != std::string::npos; };
  for (const std::string& type : WritablePictureTypes()) {
    SCOPED_TRACE(type);
    const std::string path = t / "written";
    ASSERT_TRUE(Save(p, type, path));
    EXPECT_FALSE(hasText(readFile(path)));
  }
  // Picture::Save chooses its format by extension, a path apart from WritePicture's type codes.
  for (const char* format : {"jpg", "png", "tif", "bmp"}) {
    SCOPED_TRACE(format);
    const std::string path = t / (std::string("saved.") + format);
    ASSERT_TRUE(p.Save(path));
    EXPECT_FALSE(hasText(readFile(path)));
  }
  // Still the picture's own pixels.
  ASSERT_TRUE(Save(p, "PNGf", t / "written.png"));
  ExpectSamePixels(p, readback::ReadWithImageMagick(t / "written.png", "PNG"), "ImageMagick");
}

TEST(PictureWriters, JpegFollowsTheQualityScale) {
  READBACK_REQUIRE_TOOLS();
  TempFolder t;
  const Picture p = Sample();
  std::size_t previous = 0;
  // The scale runs from 0 to 1024. Each step must give a strictly larger file than the one before,
  // so the first file only has to be longer than 0.
  for (const int quality : {0, 256, 512, 768, 1023, 1024}) {
    SCOPED_TRACE(quality);
    PictureFileOptions o;
    o.quality = quality;
    const std::string path = t / ("q" + std::to_string(quality) + ".jpg");
    ASSERT_TRUE(Save(p, "JPEG", path, o));
    EXPECT_EQ(readback::Identify(path, "JPEG"), "JPEG 300x41");
    const std::size_t size = readFile(path).size();
    EXPECT_GT(size, previous) << "a higher quality keeps more";
    previous = size;
    // Only the middle quality is read by ffmpeg; the others go through Decode.
    const readback::Image image = quality == 512 ? readback::ReadWithFfmpeg(path, 300, 41)
                                                 : readback::Decode(path, "JPEG", 300, 41);
    ASSERT_FALSE(image.Empty());
    // The flat band comes back close to its colour at any quality.
    const Color c = image.Pixel(60, 20);
    // Pixel (60, 20) lies in the flat band, whose colour on row 20 is (40, 200, 90).
    EXPECT_NEAR(Red(c), 40, 6);
    EXPECT_NEAR(Green(c), 200, 6);
    EXPECT_NEAR(Blue(c), 90, 6);
  }
  // The layer's 0..1024 scale maps 512 to 75 and 1024 to 100.
  EXPECT_EQ(JpegQualityFor(512), 75);
  EXPECT_EQ(JpegQualityFor(1024), 100);
}

TEST(PictureWriters, MacPaintFitsThePageInBlackAndWhite) {
  READBACK_REQUIRE_TOOLS();
  TempFolder t;
  struct Case {
    const char* what;
    int width, height;
    int left, top, right, bottom;  // the black area on the page
  };
  // The page is 576 x 720. A 1152 x 360 picture halves to 576 x 180, centred at top (720 - 180) /
  // 2 = 270. A 300 x 1440 picture halves to 150 x 720, centred at left (576 - 150) / 2 = 213. A
  // 100 x 50 picture keeps its size at left 238 and top 335.
  const Case cases[] = {
      {"page size", 576, 720, 0, 0, 576, 720},
      {"wide, shrunk to the width", 1152, 360, 0, 270, 576, 450},
      {"tall, shrunk to the height", 300, 1440, 213, 0, 363, 720},
      {"small, never enlarged", 100, 50, 238, 335, 338, 385},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Picture p(c.width, c.height);
    p.Graphics().SetForeColor(0);
    p.Graphics().FillRect(0, 0, c.width, c.height);
    const std::string path = t / "page.mac";
    PictureFileOptions o;
    // The name and creator go into the file's header and are checked below.
    o.name = "Vacances 2007.PICT";
    o.creator = "Maravel";
    ASSERT_TRUE(Save(p, "PNTG", path, o));
    ASSERT_EQ(readback::Identify(path, "MAC"), "MAC 576x720");
    const readback::Image image = readback::Decode(path, "MAC", 576, 720);
    ASSERT_FALSE(image.Empty());
    int wrong = 0;
    for (int y = 0; y < 720; ++y)
      for (int x = 0; x < 576; ++x) {
        const bool inside = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
        if (image.Pixel(x, y) != (inside ? 0u : 0xFFFFFFu)) ++wrong;
      }
    EXPECT_EQ(wrong, 0);
    // The MacBinary II header: name, type and creator codes, data fork length, checksum.
    const std::string bytes = readFile(path);
    // A 128-byte header and at least 512 bytes after it; the total is padded to a multiple of 128.
    ASSERT_GE(bytes.size(), 128u + 512u);
    EXPECT_EQ(bytes.size() % 128, 0u);
    // The name is preceded by its length, 18.
    EXPECT_EQ(bytes.substr(1, 19), std::string("\x12") + "Vacances 2007.PICT");
    // The type code, then the creator cut to its first four characters.
    EXPECT_EQ(bytes.substr(65, 8), "PNTGMara");
    EXPECT_EQ(static_cast<unsigned char>(bytes[122]), 129);
  }
}

TEST(PictureWriters, MacPaintDithersGreys) {
  READBACK_REQUIRE_TOOLS();
  TempFolder t;
  for (const int grey : {64, 128, 192}) {
    SCOPED_TRACE(grey);
    Picture p(576, 720);
    p.Graphics().SetForeColor(RGB(grey, grey, grey));
    p.Graphics().FillRect(0, 0, 576, 720);
    const std::string path = t / "grey.mac";
    ASSERT_TRUE(Save(p, "PNTG", path));
    const readback::Image image = readback::Decode(path, "MAC", 576, 720);
    ASSERT_FALSE(image.Empty());
    double white = 0;
    // rgb holds three bytes per pixel, and only the red byte of each is tested; a dot is white
    // only at 255.
    for (std::size_t i = 0; i < image.rgb.size(); i += 3) white += image.rgb[i] == 255 ? 1 : 0;
    // A 2 % tolerance lets the dither pattern differ while the share of white still follows the
    // grey.
    EXPECT_NEAR(white / (576.0 * 720.0), grey / 255.0, 0.02) << "the share of white dots follows the grey";
  }
}

TEST(PictureWriters, RefusalsWriteNothingUseful) {
  std::string bytes;
  const ByteSink keep = [&](const void* d, std::size_t n) {
    bytes.append(static_cast<const char*>(d), n);
    return true;
  };
  // A null picture, a type the layer does not write and an empty type are each refused.
  EXPECT_FALSE(WritePicture(Picture(), "PNGf", {}, keep)) << "no picture";
  EXPECT_FALSE(WritePicture(Sample(), "GIFf", {}, keep)) << "a type the layer does not write";
  EXPECT_FALSE(WritePicture(Sample(), "", {}, keep));
  // 30001 is refused and 30000 accepted, which pins the width limit exactly.
  EXPECT_FALSE(WritePicture(Picture(30001, 1), "8BPS", {}, keep)) << "wider than Photoshop allows";
  EXPECT_TRUE(WritePicture(Picture(30000, 1), "8BPS", {}, keep));
  // A sink that refuses stops every writer with a failure.
  for (const std::string& type : WritablePictureTypes())
    EXPECT_FALSE(WritePicture(Sample(), type, {}, [](const void*, std::size_t) { return false; })) << type;
  // The list and its order are fixed; ".SGI" keeps its leading dot, so "SGI" alone is not a
  // writable type.
  EXPECT_EQ(WritablePictureTypes(), (std::vector<std::string>{"JPEG", "BMPf", "PNGf", "PNTG", "8BPS", "TPIC", ".SGI"}));
  EXPECT_TRUE(CanWritePictureType(".SGI"));
  EXPECT_FALSE(CanWritePictureType("SGI"));
}

// ---------------------------------------------------------------- the exporter

TEST(GraphicsExporter, MadeForTheWrittenTypesOnly) {
  for (const std::string& type : WritablePictureTypes()) {
    const auto e = GetQTGraphicsExporter(type);
    // Every writable type has an exporter whose type and output type are that code and whose
    // quality starts at 512.
    ASSERT_TRUE(e) << type;
    EXPECT_EQ(e->Type(), type);
    EXPECT_EQ(e->OutputFileType(), type);
    EXPECT_EQ(e->CompressionQuality(), 512);
  }
  EXPECT_FALSE(GetQTGraphicsExporter("TIFF"));
  EXPECT_EQ(PictureTypeName("PNTG"), "MacPaint");
  EXPECT_EQ(PictureTypeName("8BPS"), "Photoshop");
  // An unknown code gives back the code itself as its name.
  EXPECT_EQ(PictureTypeName("xyz"), "xyz");
}

TEST(GraphicsExporter, SavesWholeFilesAndNeverThroughALink) {
  READBACK_REQUIRE_TOOLS();
  TempFolder t;
  auto e = GetQTGraphicsExporter("TPIC");
  ASSERT_TRUE(e);
  const Picture p = Sample();

  ASSERT_TRUE(e->SavePicture(FolderItem(t / "a.tga"), p));
  ExpectSamePixels(p, readback::ReadWithImageMagick(t / "a.tga", "TGA"), "saved");

  // A link at the target is replaced by the file; what it pointed to stays as it was.
  writeFile(t / "outside.txt", "keep me");
  std::filesystem::create_symlink(t / "outside.txt", t / "link.tga");
  ASSERT_TRUE(e->SavePicture(FolderItem(t / "link.tga"), p));
  // The file outside is untouched and the link is gone, so the save replaced the link and did not
  // write through it.
  EXPECT_EQ(readFile(t / "outside.txt"), "keep me");
  EXPECT_FALSE(std::filesystem::is_symlink(t / "link.tga"));

  // Failures leave the target as it was and no temporary file behind.
  writeFile(t / "old.psd", "old bytes");
  auto psd = GetQTGraphicsExporter("8BPS");
  EXPECT_FALSE(psd->SavePicture(FolderItem(t / "old.psd"), Picture(30001, 2))) << "too wide for the format";
  // A picture too wide for the format fails with EINVAL, and the old file keeps its bytes.
  EXPECT_EQ(psd->LastErrorCode(), EINVAL);
  EXPECT_EQ(readFile(t / "old.psd"), "old bytes");
  std::filesystem::create_directory(t / "folder.tga");
  EXPECT_FALSE(e->SavePicture(FolderItem(t / "folder.tga"), p)) << "a folder is never replaced";
  EXPECT_TRUE(std::filesystem::is_directory(t / "folder.tga"));
  // A target whose parent folder is missing fails too.
  EXPECT_FALSE(e->SavePicture(FolderItem(t / "missing/x.tga"), p));
  // No entry may remain with the prefix of the exporter's temporary files.
  for (const auto& entry : std::filesystem::directory_iterator(t.path()))
    EXPECT_NE(entry.path().filename().string().rfind(".maravel-", 0), 0u) << entry.path();
}

TEST(GraphicsExporter, SettingsDialogSetsTheJpegQuality) {
  auto e = GetQTGraphicsExporter("JPEG");
  ASSERT_TRUE(e);
  // The queued answer handles the next dialog that opens. It finds the quality at "Normale", the
  // 512 default, then picks index 3 and confirms with PushButton1.
  DialogScript::Queue(DialogAnswer::InWindow([](Window& w) {
    EXPECT_EQ(w.Title(), "Réglages d'exportation");
    EXPECT_EQ(w.Control<StaticText>("StaticText2").Text(), "JPEG");
    auto& quality = w.Control<PopupMenu>("PopupMenu1");
    EXPECT_TRUE(quality.Visible());
    EXPECT_EQ(quality.Text(), "Normale");
    quality.SetListIndex(3);
    w.Control<PushButton>("PushButton1").Push();
  }));
  // Index 3 gives a quality of 768.
  EXPECT_TRUE(e->RequestSettings());
  EXPECT_EQ(e->CompressionQuality(), 768);

  DialogScript::Queue(DialogAnswer::InWindow([](Window& w) {
    EXPECT_EQ(w.Control<PopupMenu>("PopupMenu1").Text(), "Haute");
    w.Control<PopupMenu>("PopupMenu1").SetListIndex(0);
    // PushButton2 cancels, so the index 0 just chosen is dropped.
    w.Control<PushButton>("PushButton2").Push();
  }));
  EXPECT_FALSE(e->RequestSettings()) << "Annuler";
  EXPECT_EQ(e->CompressionQuality(), 768) << "cancelled settings stay as they were";

  auto sgi = GetQTGraphicsExporter(".SGI");
  DialogScript::Queue(DialogAnswer::InWindow([](Window& w) {
    EXPECT_EQ(w.Control<StaticText>("StaticText2").Text(), "SGI");
    // SGI has no quality setting: the menu is hidden, another text shows in its place, and the
    // quality stays at 512.
    EXPECT_FALSE(w.Control<PopupMenu>("PopupMenu1").Visible());
    EXPECT_TRUE(w.Control<StaticText>("StaticText4").Visible());
    w.Control<PushButton>("PushButton1").Push();
  }));
  EXPECT_TRUE(sgi->RequestSettings());
  EXPECT_EQ(sgi->CompressionQuality(), 512);
}

}  // namespace
