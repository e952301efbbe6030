// Hostile files through every reader of the platform layer: nothing waits on a pipe, reads a
// device without end, decodes what a header only claims, or loses a name's bytes.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>

#include "framework/CoreTestUtil.h"
#include "framework/HostileFiles.h"
#include "framework/core/AtomicFile.h"
#include "framework/core/BinaryStream.h"
#include "framework/core/FolderItem.h"
#include "framework/core/Picture.h"
#include "framework/core/RegularFile.h"
#include "framework/core/Shell.h"
#include "framework/core/TextInputStream.h"
#include "framework/core/XmlDocument.h"

using coretest::TempFolder;
using fw::Picture;

namespace {

// Every item that is not a regular file, as a test makes it at `path`.
struct NotAFile {
  const char* what;
  int error;
  std::function<void(const std::string& path)> make;
};

std::vector<NotAFile> NotAFiles() {
  std::vector<NotAFile> items;
  for (const hostile::Hostile& h : hostile::Endless()) items.push_back({h.what, EINVAL, h.make});
  items.push_back({"folder", EISDIR, [](const std::string& p) { ASSERT_TRUE(std::filesystem::create_directory(p)); }});
  items.push_back({"nothing", ENOENT, [](const std::string&) {}});
  return items;
}

// A pipe no one writes to would make any of these wait for ever: the tests end at all only
// because none of them opens it.
TEST(HostileFiles, OnlyRegularFilesAreOpened) {
  for (const NotAFile& item : NotAFiles()) {
    SCOPED_TRACE(item.what);
    TempFolder t;
    const std::string path = t / "item.jpg";
    item.make(path);

    fw::RegularFile file(path);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.LastErrorCode(), item.error);
    EXPECT_FALSE(fw::ReadRegularFile(path, 1000).has_value());

    int w = 0, h = 0;
    EXPECT_FALSE(Picture::ImageSize(path, w, h));
    EXPECT_TRUE(Picture::Open(path).IsNull());
    EXPECT_TRUE(Picture::OpenReduced(path, 100, 100).IsNull());
    EXPECT_EQ(fw::TextInputStream::Open(fw::FolderItem(path)), nullptr);
    EXPECT_EQ(fw::BinaryStream::Open(fw::FolderItem(path)), nullptr);
    fw::XmlDocument doc;
    EXPECT_FALSE(doc.LoadXml(fw::FolderItem(path)));
    EXPECT_EQ(doc.LastError(), fw::XmlError::CannotRead);
    fw::AtomicFile copy{fw::FolderItem(t / "copy.jpg")};
    EXPECT_FALSE(copy.CopyFrom(fw::FolderItem(path)));
  }
}

TEST(HostileFiles, ReadsStopAtTheirLimit) {
  TempFolder t;
  coretest::writeFile(t / "small", "0123456789");
  // A gigabyte that takes no room: only the limit's worth is ever read.
  hostile::Sparse(t / "huge", std::int64_t{1} << 30);
  struct Case {
    std::string path;
    std::size_t limit;
    bool read, tooLarge;
  };
  const Case cases[] = {
      {t / "small", 10, true, false},
      {t / "small", 9, false, true},
      {t / "huge", 1 << 20, false, true},
  };
  for (const Case& c : cases) {
    bool tooLarge = !c.tooLarge;
    const auto bytes = fw::ReadRegularFile(c.path, c.limit, &tooLarge);
    EXPECT_EQ(bytes.has_value(), c.read) << c.path << " " << c.limit;
    EXPECT_EQ(tooLarge, c.tooLarge) << c.path << " " << c.limit;
  }
  fw::RegularFile small(t / "small");
  ASSERT_TRUE(small.IsOpen());
  EXPECT_EQ(small.Size(), 10);
  EXPECT_EQ(small.ReadAtMost(4), "0123") << "the first bytes, then the rest";
  EXPECT_EQ(small.ReadAtMost(100), "456789");
  EXPECT_EQ(fw::TextInputStream::Open(fw::FolderItem(t / "small"), 9), nullptr) << "longer than asked";
}

// Headers that declare more than a picture may have: refused before anything is decoded, at any
// decode scale; the declared size itself stays readable.
TEST(HostileFiles, PicturesDeclaringMoreThanTheLimitsAreRefused) {
  TempFolder t;
  struct Case {
    const char* what;
    std::string file;
    int width, height;
  };
  coretest::writeFile(t / "65500.jpg", hostile::JpegDeclaring(65500, 65500));
  coretest::writeFile(t / "40000.jpg", hostile::JpegDeclaring(40000, 16));
  hostile::PlainPng(t / "wide.png", 40000, 4);
  hostile::PlainPng(t / "420mp.png", 30000, 14000);
  const Case cases[] = {
      {"JPEG of 65500 x 65500 in 200 bytes", t / "65500.jpg", 65500, 65500},
      {"JPEG with a side over 32768", t / "40000.jpg", 40000, 16},
      {"PNG with a side over 32768", t / "wide.png", 40000, 4},
      {"PNG of 420 megapixels", t / "420mp.png", 30000, 14000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int w = 0, h = 0;
    ASSERT_TRUE(Picture::ImageSize(c.file, w, h));
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);
    EXPECT_TRUE(Picture::Open(c.file).IsNull());
    EXPECT_TRUE(Picture::OpenReduced(c.file, 720, 576).IsNull()) << "a reduced decode still reads every pixel";
    EXPECT_TRUE(Picture::OpenReduced(c.file, 0, 0).IsNull());
    const std::string bytes = coretest::readFile(c.file);
    EXPECT_TRUE(Picture::OpenReducedData(bytes.data(), bytes.size(), 360, 360).IsNull());
  }
}

// The name's bytes are the name: one that is not UTF-8 is written, read and typed as it is.
TEST(HostileFiles, PathsThatAreNotUtf8) {
  TempFolder t;
  Picture p(40, 30);
  p.Graphics().SetForeColor(fw::RGB(200, 20, 20));
  p.Graphics().FillRect(0, 0, 40, 30);
  const std::string jpg = t / hostile::Latin1Name("photo-", ".jpg");
  ASSERT_TRUE(p.Save(jpg, "", 90));
  EXPECT_TRUE(coretest::exists(jpg)) << "saved under its own bytes";
  EXPECT_EQ(fw::FolderItem(t.path()).ChildNames(), std::vector<std::string>{hostile::Latin1Name("photo-", ".jpg")});

  int w = 0, h = 0;
  ASSERT_TRUE(Picture::ImageSize(jpg, w, h));
  EXPECT_EQ(w, 40);
  for (const Picture& got : {Picture::Open(jpg), Picture::OpenReduced(jpg, 10, 10)}) {
    ASSERT_FALSE(got.IsNull());
    EXPECT_GT(fw::Red(got.RGBSurface().Pixel(got.Width() / 2, got.Height() / 2)), 150);
  }

  // No extension: the type comes from the content, which must be read under the right name.
  const std::string untyped = t / hostile::Latin1Name("image-", "");
  ASSERT_TRUE(p.Save(untyped, "png"));
  EXPECT_EQ(fw::FolderItem(untyped).Type(), "image/png");

  const std::string xml = t / hostile::Latin1Name("projet-", ".xml");
  coretest::writeFile(xml, "<root><a>1</a></root>");
  fw::XmlDocument doc;
  ASSERT_TRUE(doc.LoadXml(fw::FolderItem(xml))) << doc.ErrorMessage();
  EXPECT_EQ(doc.DocumentElement().FirstChild().Name(), "a");
  ASSERT_TRUE(doc.SaveXml(fw::FolderItem(xml)));
  EXPECT_EQ(fw::ReadRegularFile(xml, 1000).value_or("").find("<a>1</a>") != std::string::npos, true);
}

// The decoder comes from the content, never from the name alone.
TEST(HostileFiles, APictureUnderAnotherFormatsNameStillReads) {
  TempFolder t;
  Picture p(30, 20);
  ASSERT_TRUE(p.Save(t / "really-a-png.jpg", "png"));
  int w = 0, h = 0;
  EXPECT_TRUE(Picture::ImageSize(t / "really-a-png.jpg", w, h));
  EXPECT_EQ(w, 30);
  EXPECT_EQ(Picture::Open(t / "really-a-png.jpg").Width(), 30);
  EXPECT_EQ(Picture::OpenReduced(t / "really-a-png.jpg", 10, 10).Width(), 30);
}

// A large PNG is shrunk as it is read, to exactly the picture that shrinking the whole decoded
// picture gives; smaller ones, and sizes that do not shrink it, decode whole as before.
TEST(HostileFiles, LargePngShrinksAsItIsRead) {
  TempFolder t;
  const int W = 4100, H = 4000;  // 16.4 megapixels, just over the streaming threshold
  const auto pattern = [](int y, std::vector<std::uint32_t>& row) {
    for (std::size_t x = 0; x < row.size(); ++x)
      row[x] = 0xFF000000u | (static_cast<std::uint32_t>((x / 37) * 53 % 256) << 16) |
               (static_cast<std::uint32_t>((y / 29) * 71 % 256) << 8) | static_cast<std::uint32_t>((x + y) % 256);
  };
  ASSERT_TRUE(hostile::WritePng(t / "rgb.png", W, H, hostile::PngKind::Rgb, pattern));
  ASSERT_TRUE(hostile::WritePng(t / "grey.png", W, H, hostile::PngKind::Grey, pattern));
  for (const std::string& file : {t / "rgb.png", t / "grey.png"}) {
    SCOPED_TRACE(file);
    const Picture full = Picture::Open(file);
    ASSERT_EQ(full.Width(), W);
    struct Size {
      int w, h;
    };
    for (const Size s : {Size{720, 576}, Size{333, 77}}) {
      Picture expected(s.w, s.h);
      expected.Graphics().DrawPicture(full, 0, 0, s.w, s.h, 0, 0, W, H);
      const std::string bytes = coretest::readFile(file);
      // The shrunk picture is made unfilled: poisoned, a row left unwritten would show.
      fw::detail::PoisonUnfilledPictures(true);
      const Picture fromFile = Picture::OpenReduced(file, s.w, s.h);
      const Picture fromBytes = Picture::OpenReducedData(bytes.data(), bytes.size(), s.w, s.h);
      fw::detail::PoisonUnfilledPictures(false);
      for (const Picture& got : {fromFile, fromBytes}) {
        ASSERT_EQ(got.Width(), s.w);
        ASSERT_EQ(got.Height(), s.h);
        int differing = 0;
        for (int y = 0; y < s.h; ++y)
          for (int x = 0; x < s.w; ++x)
            differing += got.ScanLine(y)[x] != expected.ScanLine(y)[x] ? 1 : 0;
        EXPECT_EQ(differing, 0) << s.w << " x " << s.h;
      }
    }
    // Not smaller on both sides: the whole picture, as for any format.
    EXPECT_EQ(Picture::OpenReduced(file, W, 10).Width(), W);
  }
  // At most the picture limits' worth of rows is ever gathered for one row: a 1 x 1 request
  // gives a picture larger than asked, never one that held the whole file.
  const Picture tiny = Picture::OpenReduced(t / "rgb.png", 1, 1);
  ASSERT_FALSE(tiny.IsNull());
  EXPECT_LT(tiny.Width(), W);
  EXPECT_LT(tiny.Height(), H);
}

TEST(HostileFiles, HugePngMakesASlideWithoutHoldingItsPixels) {
  TempFolder t;
  hostile::PlainPng(t / "big.png", 12000, 12000);  // 144 megapixels in a few hundred kilobytes
  const double before = hostile::PeakMegabytes();
  const Picture slide = Picture::OpenReduced(t / "big.png", 720, 720);
  const double growth = hostile::PeakMegabytes() - before;
  ASSERT_EQ(slide.Width(), 720);
  EXPECT_EQ(slide.RGBSurface().Pixel(360, 360), fw::RGB(128, 128, 128));
  // The whole picture would be 576 MB at 32 bits a pixel.
  EXPECT_LT(growth, hostile::Allowance(100.0));
}

TEST(HostileFiles, ShellTimeLimitAndArgumentsThatAreNotText) {
  fw::Shell s;
  s.SetTimeLimit(300);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(s.Execute("/bin/sh", {"-c", "echo begun; exec sleep 30"}));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_TRUE(s.TimedOut());
  EXPECT_EQ(s.ErrorCode(), -2);
  EXPECT_EQ(s.Result(), "begun\n") << "what it wrote before it was stopped";
  EXPECT_LT(seconds, 10.0);

  ASSERT_TRUE(s.Execute("/bin/echo", {"fast"}));
  EXPECT_FALSE(s.TimedOut()) << "a program that ends in time";
  EXPECT_EQ(s.Result(), "fast\n");

  // A name that is not UTF-8 text reaches the program as its bytes: the very file, not another.
  coretest::TempFolder t;
  const std::string latin1 = hostile::Latin1Name(t.path() + "/", ".jpg");
  coretest::writeFile(latin1, "x");
  ASSERT_TRUE(s.Execute("/bin/ls", {latin1}));
  EXPECT_EQ(s.ErrorCode(), 0);
  EXPECT_EQ(s.Result(), latin1 + "\n");
}

}  // namespace
