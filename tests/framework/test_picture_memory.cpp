// Pictures decoded from a file's bytes held in memory, at the JPEG decoder's reduced scales.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "framework/core/Picture.h"

using fw::Picture;

namespace {

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string saved(const Picture& p, const std::string& name) {
  const std::string path = (std::filesystem::temp_directory_path() / name).string();
  EXPECT_TRUE(p.Save(path, "", 90));
  std::string bytes = readAll(path);
  std::remove(path.c_str());
  return bytes;
}

}  // namespace

TEST(PictureMemory, SizeAndReducedDecodeFromBytes) {
  Picture p(1000, 600);
  p.Graphics().SetForeColor(fw::RGB(10, 200, 30));
  p.Graphics().FillRect(0, 0, 1000, 600);
  const std::string jpg = saved(p, "fw_picture_memory.jpg");
  const std::string png = saved(p, "fw_picture_memory.png");

  struct Case {
    const std::string* bytes;
    int minW, minH;
    int width, height;  // of the decoded picture
  };
  const Case cases[] = {
      {&jpg, 200, 100, 250, 150},  // 1/4 is the smallest scale covering the request
      {&jpg, 400, 100, 500, 300},
      {&jpg, 1000, 600, 1000, 600},
      {&jpg, 0, 0, 125, 75},       // no bound: the smallest scale
      {&png, 10, 10, 1000, 600},   // other formats at full size
  };
  for (const auto& c : cases) {
    int w = -1, h = -1;
    ASSERT_TRUE(Picture::ImageSize(c.bytes->data(), c.bytes->size(), w, h));
    EXPECT_EQ(w, 1000);
    EXPECT_EQ(h, 600);
    Picture got = Picture::OpenReducedData(c.bytes->data(), c.bytes->size(), c.minW, c.minH);
    ASSERT_FALSE(got.IsNull()) << c.minW;
    EXPECT_EQ(got.Width(), c.width) << c.minW;
    EXPECT_EQ(got.Height(), c.height) << c.minW;
    const fw::Color centre = got.RGBSurface().Pixel(got.Width() / 2, got.Height() / 2);
    EXPECT_NEAR(fw::Green(centre), 200, 6);
  }
}

TEST(PictureMemory, BytesThatAreNoPictureGiveNone) {
  const std::string text = "not a picture at all";
  const std::string truncated = std::string("\xFF\xD8\xFF\xE0", 4);
  for (const std::string* bytes : {&text, &truncated}) {
    int w = -1, h = -1;
    EXPECT_FALSE(Picture::ImageSize(bytes->data(), bytes->size(), w, h));
    EXPECT_TRUE(Picture::OpenReducedData(bytes->data(), bytes->size(), 10, 10).IsNull());
  }
  int w = 0, h = 0;
  EXPECT_FALSE(Picture::ImageSize(nullptr, 0, w, h));
  EXPECT_TRUE(Picture::OpenReducedData(nullptr, 0, 10, 10).IsNull());
}
