// Pictures decoded from a file's bytes held in memory, at the JPEG decoder's reduced scales.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/core/Parallel.h"
#include "framework/core/Picture.h"

using fw::Picture;

namespace {

// Reads the whole file as binary; a missing file gives an empty string.
std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Saves to a temporary file only to take its encoded bytes, then removes the file. A failed save
// is only an EXPECT, so the test goes on with whatever bytes were read.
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
  // With a 1000 x 600 source the JPEG scales give 125 x 75, 250 x 150, 500 x 300 and full size;
  // each case expects the smallest one that covers both bounds.
  const Case cases[] = {
      {&jpg, 200, 100, 250, 150},  // 1/4 is the smallest scale covering the request
      {&jpg, 400, 100, 500, 300},
      {&jpg, 1000, 600, 1000, 600},
      {&jpg, 0, 0, 125, 75},       // no bound: the smallest scale
      {&png, 10, 10, 1000, 600},   // other formats at full size
  };
  for (const auto& c : cases) {
    int w = -1, h = -1;
    // The size comes from the header and is the full 1000 x 600, whatever bound is later asked
    // for.
    ASSERT_TRUE(Picture::ImageSize(c.bytes->data(), c.bytes->size(), w, h));
    EXPECT_EQ(w, 1000);
    EXPECT_EQ(h, 600);
    Picture got = Picture::OpenReducedData(c.bytes->data(), c.bytes->size(), c.minW, c.minH);
    ASSERT_FALSE(got.IsNull()) << c.minW;
    EXPECT_EQ(got.Width(), c.width) << c.minW;
    EXPECT_EQ(got.Height(), c.height) << c.minW;
    const fw::Color centre = got.RGBSurface().Pixel(got.Width() / 2, got.Height() / 2);
    // A margin of 6 leaves room for JPEG loss in the flat green.
    EXPECT_NEAR(fw::Green(centre), 200, 6);
  }
}

TEST(PictureMemory, BytesThatAreNoPictureGiveNone) {
  const std::string text = "not a picture at all";
  const std::string truncated = std::string("\xFF\xD8\xFF\xE0", 4);
  // Neither byte string may yield a size or a picture.
  for (const std::string* bytes : {&text, &truncated}) {
    int w = -1, h = -1;
    EXPECT_FALSE(Picture::ImageSize(bytes->data(), bytes->size(), w, h));
    EXPECT_TRUE(Picture::OpenReducedData(bytes->data(), bytes->size(), 10, 10).IsNull());
  }
  int w = 0, h = 0;
  // Null data with zero length fails like any other unreadable input.
  EXPECT_FALSE(Picture::ImageSize(nullptr, 0, w, h));
  EXPECT_TRUE(Picture::OpenReducedData(nullptr, 0, 10, 10).IsNull());
}

// Imports decode several files at once on the layer's workers: sizing, reduced decodes from
// bytes and from files, and the scaled draw into a thumbnail, all at the same time, give what
// they give one at a time.
TEST(PictureMemory, DecodesOnSeveralThreadsAtOnceGiveWhatTheyGiveAlone) {
  struct Source {
    std::string bytes, path;
  };
  std::vector<Source> sources;
  for (int i = 0; i < 6; ++i) {
    // Six pictures of growing sizes. Indexes 2 and 5 are PNG and the rest JPEG, so both decoders
    // take part. Each pixel depends on x, y and i.
    Picture p(120 + 40 * i, 90 + 13 * i);
    for (int y = 0; y < p.Height(); ++y)
      for (int x = 0; x < p.Width(); ++x)
        p.ScanLine(y)[x] = 0xFF000000u | fw::RGB(x * 3 + i * 20, y * 5, (x ^ y) & 0xFF);
    const std::string name = "threads-" + std::to_string(i) + (i % 3 == 2 ? ".png" : ".jpg");
    const std::string bytes = saved(p, name);
    const std::string path = (std::filesystem::temp_directory_path() / name).string();
    // The same bytes also go to a file, so the file path and the byte path decode the same
    // picture.
    std::ofstream(path, std::ios::binary) << bytes;
    sources.push_back({bytes, path});
  }
  // Each run takes the size from the bytes, a quarter decode from the bytes, a half decode from
  // the file and a scaled draw into a 37 x 23 thumbnail. It returns the three sizes and the
  // thumbnail pixels, so any difference between runs shows in one comparison.
  auto work = [&](std::size_t i) {
    const Source& s = sources[i % sources.size()];
    int w = 0, h = 0;
    Picture::ImageSize(s.bytes.data(), s.bytes.size(), w, h);
    const Picture fromBytes = Picture::OpenReducedData(s.bytes.data(), s.bytes.size(), w / 4, h / 4);
    const Picture fromFile = Picture::OpenReduced(s.path, w / 2, h / 2);
    Picture thumb = Picture::Unfilled(37, 23);
    thumb.Graphics().DrawPicture(fromBytes, 0, 0, 37, 23, 0, 0, fromBytes.Width(), fromBytes.Height());
    std::vector<std::uint32_t> out{static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h),
                                   static_cast<std::uint32_t>(fromFile.Width())};
    for (int y = 0; y < thumb.Height(); ++y) out.insert(out.end(), thumb.ScanLine(y), thumb.ScanLine(y) + 37);
    return out;
  };
  // 48 runs cycle eight times through the six sources, so the same file is decoded on several
  // threads at once.
  constexpr int kRuns = 48;
  std::vector<std::vector<std::uint32_t>> alone(kRuns), together(kRuns);
  for (int i = 0; i < kRuns; ++i) alone[static_cast<std::size_t>(i)] = work(static_cast<std::size_t>(i));
  // Each band writes only its own slot of together, so no lock is needed.
  fw::ParallelBands(kRuns, [&](int i) { together[static_cast<std::size_t>(i)] = work(static_cast<std::size_t>(i)); });
  for (int i = 0; i < kRuns; ++i) EXPECT_EQ(alone[static_cast<std::size_t>(i)], together[static_cast<std::size_t>(i)]) << i;
  for (const Source& s : sources) std::remove(s.path.c_str());
}
