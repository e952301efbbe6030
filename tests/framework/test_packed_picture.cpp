// Packed pictures: sizes kept exactly, a plain picture kept exactly, a photo-like one within a
// few levels and in a fraction of its pixels' memory, reduced unpacking, and packing and
// unpacking on several threads at once.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "framework/PictureDifference.h"
#include "framework/core/PackedPicture.h"
#include "framework/core/Picture.h"

using fw::PackedPicture;
using fw::Picture;

namespace {

// The tolerance of a packed photo: under 1 % of the range on average (the grain is what goes),
// a few isolated pixels at a hard edge further off; no difference a person sees. The packing
// takes under a quarter of the pixels' memory.
constexpr double kMeanLevels = 2.0;
constexpr int kMostLevels = 32;

}  // namespace

TEST(PackedPicture, SizesAreKeptAndANullPictureGivesNull) {
  EXPECT_TRUE(PackedPicture().IsNull());
  EXPECT_TRUE(PackedPicture(Picture()).IsNull());
  EXPECT_TRUE(PackedPicture().Unpack().IsNull());
  EXPECT_EQ(PackedPicture().ByteSize(), 0u);
  const std::pair<int, int> sizes[] = {{360, 270}, {270, 360}, {359, 269}, {1, 1}, {360, 1}, {1, 360}, {17, 9}};
  for (const auto& [w, h] : sizes) {
    for (bool plain : {false, true}) {
      const Picture original = plain ? Picture(w, h) : picdiff::PhotoLike(w, h, 7);
      const PackedPicture packed(original);
      ASSERT_FALSE(packed.IsNull()) << w << "x" << h;
      EXPECT_EQ(packed.Width(), w);
      EXPECT_EQ(packed.Height(), h);
      const Picture back = packed.Unpack();
      ASSERT_FALSE(back.IsNull()) << w << "x" << h;
      EXPECT_EQ(back.Width(), w);
      EXPECT_EQ(back.Height(), h);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) ASSERT_EQ(back.ScanLine(y)[x] >> 24, 0xFFu) << "every pixel opaque";
    }
  }
}

TEST(PackedPicture, APlainPictureIsKeptExactlyInAFewBytes) {
  for (fw::Color c : {fw::RGB(0, 128, 0), fw::RGB(255, 255, 255), fw::RGB(0, 0, 0), fw::RGB(1, 2, 3)}) {
    Picture plain(360, 288);
    plain.Graphics().SetForeColor(c);
    plain.Graphics().FillRect(0, 0, 360, 288);
    const PackedPicture packed(plain);
    EXPECT_LT(packed.ByteSize(), 256u);
    const Picture back = packed.Unpack();
    EXPECT_EQ(picdiff::Of(back, plain).most, 0) << std::hex << c;
    const Picture small = packed.Unpack(40, 30);
    ASSERT_EQ(small.Width(), 45);
    EXPECT_EQ(small.RGBSurface().Pixel(44, 35), c);
  }
  // One pixel apart is not plain: it is packed as a photo and comes back close.
  Picture almost(64, 64);
  almost.RGBSurface().SetPixel(63, 63, fw::RGB(254, 255, 255));
  EXPECT_TRUE(picdiff::Within(PackedPicture(almost).Unpack(), almost, 0.1, 4));
}

TEST(PackedPicture, APhotoComesBackWithinAFewLevelsInAQuarterOfItsMemory) {
  const std::pair<int, int> sizes[] = {{360, 270}, {270, 360}, {360, 202}, {361, 239}};
  for (const auto& [w, h] : sizes) {
    for (unsigned seed : {1u, 2u}) {
      const Picture original = picdiff::PhotoLike(w, h, seed);
      const PackedPicture packed(original);
      const Picture back = packed.Unpack();
      EXPECT_TRUE(picdiff::Within(back, original, kMeanLevels, kMostLevels)) << w << "x" << h;
      EXPECT_LT(packed.ByteSize(), static_cast<std::size_t>(w) * h) << w << "x" << h;
      // The same packing unpacks to the same pixels every time.
      EXPECT_EQ(picdiff::Of(packed.Unpack(), back).most, 0);
    }
  }
}

TEST(PackedPicture, CopiesShareOnePackingAndNeverChange) {
  Picture original = picdiff::PhotoLike(120, 90, 3);
  const PackedPicture a(original);
  const PackedPicture b = a;
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a == PackedPicture(original)) << "another packing of the same picture";
  const Picture before = a.Unpack();
  original.Graphics().SetForeColor(fw::RGB(0, 0, 0));
  original.Graphics().FillRect(0, 0, 120, 90);
  Picture unpacked = b.Unpack();
  unpacked.Graphics().FillRect(0, 0, 120, 90);
  EXPECT_EQ(picdiff::Of(a.Unpack(), before).most, 0) << "neither the original nor an unpacked copy is the packing";
}

// Reduced unpacking: the smallest of the scales 1/2, 1/4, 1/8 still at least the size asked
// for, each side rounded up, and the same picture, shrunk.
TEST(PackedPicture, ReducedUnpackingGivesTheSmallestScaleThatCoversTheRequest) {
  struct Case {
    int minW, minH;
    int w, h;  // of a 360 x 270 picture
  };
  const Case cases[] = {
      {360, 270, 360, 270}, {181, 10, 360, 270}, {180, 135, 180, 135}, {171, 128, 180, 135},
      {85, 64, 90, 68},     {90, 68, 90, 68},    {91, 68, 180, 135},   {43, 32, 45, 34},
      {1, 1, 45, 34},       {0, 100, 180, 135},  {400, 300, 360, 270},
  };
  const Picture original = picdiff::PhotoLike(360, 270, 4);
  const PackedPicture packed(original);
  for (const Case& c : cases) {
    const Picture reduced = packed.Unpack(c.minW, c.minH);
    ASSERT_FALSE(reduced.IsNull());
    EXPECT_EQ(reduced.Width(), c.w) << c.minW << "x" << c.minH;
    EXPECT_EQ(reduced.Height(), c.h) << c.minW << "x" << c.minH;
    // The full picture shrunk to the same size by the layer's own rule looks the same.
    Picture shrunk(c.w, c.h);
    shrunk.Graphics().DrawPicture(original, 0, 0, c.w, c.h, 0, 0, 360, 270);
    EXPECT_TRUE(picdiff::Within(reduced, shrunk, 3.0, 64)) << c.minW << "x" << c.minH;
  }
}

// Unpacking at a size: what drawing the picture unpacked at the reduced scale gives, whether the
// size is a shrink made as that scale is decoded, the reduced scale itself, or not a shrink on
// both sides (then scaled once unpacked); close to the original drawn at that size.
TEST(PackedPicture, UnpackingAtASizeGivesThePictureDrawnAtThatSize) {
  struct Case {
    int w, h;
  };
  const Case cases[] = {{171, 128}, {180, 135}, {85, 64}, {43, 32}, {21, 16}, {1, 1},
                        {359, 269}, {360, 100}, {100, 270}, {360, 270}, {400, 300}};
  const Picture original = picdiff::PhotoLike(360, 270, 6);
  const PackedPicture packed(original);
  for (const Case& c : cases) {
    const Picture unpacked = packed.Unpack(c.w, c.h);
    const Picture at = packed.UnpackAt(c.w, c.h);
    ASSERT_FALSE(at.IsNull()) << c.w << "x" << c.h;
    EXPECT_EQ(at.Width(), c.w);
    EXPECT_EQ(at.Height(), c.h);
    Picture drawn(c.w, c.h);
    drawn.Graphics().DrawPicture(unpacked, 0, 0, c.w, c.h, 0, 0, unpacked.Width(), unpacked.Height());
    EXPECT_EQ(picdiff::Of(at, drawn).most, 0) << c.w << "x" << c.h;
    Picture fromOriginal(c.w, c.h);
    fromOriginal.Graphics().DrawPicture(original, 0, 0, c.w, c.h, 0, 0, 360, 270);
    EXPECT_TRUE(picdiff::Within(at, fromOriginal, 6.0, 64)) << c.w << "x" << c.h;
  }
  EXPECT_TRUE(packed.UnpackAt(0, 10).IsNull());
  EXPECT_TRUE(PackedPicture().UnpackAt(10, 10).IsNull());
  Picture plain(90, 60);
  plain.Graphics().SetForeColor(fw::RGB(10, 20, 30));
  plain.Graphics().FillRect(0, 0, 90, 60);
  const Picture small = PackedPicture(plain).UnpackAt(7, 5);
  ASSERT_EQ(small.Width(), 7);
  EXPECT_EQ(small.RGBSurface().Pixel(6, 4), fw::RGB(10, 20, 30));
}

// The folder import packs on the layer's workers while the list unpacks on the main thread.
TEST(PackedPicture, PacksAndUnpacksOnSeveralThreadsAtOnce) {
  const Picture original = picdiff::PhotoLike(200, 150, 5);
  const PackedPicture shared(original);
  const Picture expected = shared.Unpack();
  constexpr int kThreads = 4, kRounds = 20;
  std::vector<int> mismatches(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kRounds; ++i) {
        const PackedPicture own(original);
        const PackedPicture copy = shared;
        if (picdiff::Of(own.Unpack(), expected).most != 0) ++mismatches[static_cast<std::size_t>(t)];
        if (picdiff::Of(copy.Unpack(i % 3 == 0 ? 50 : 200, 0), i % 3 == 0 ? shared.Unpack(50, 0) : expected).most != 0)
          ++mismatches[static_cast<std::size_t>(t)];
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(mismatches[static_cast<std::size_t>(t)], 0) << "thread " << t;
}
