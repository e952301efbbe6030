/*
 * Checks the in-place tone operations Brightness, Contrast, Exposure and Invert as per-channel
 * tables of 256 values, matched against referenceTable. Greyscale is checked as the truncated mean
 * of the three channels, in an in-place form and a copying form. A 256-pixel ramp holds every
 * channel value, so one run reads a whole table. Other tests check that zero amounts and null
 * pictures change nothing, and that masks are left alone.
 */
#include <gtest/gtest.h>

#include <array>
#include <utility>

#include "effects/ImageEffects.h"
#include "effects/Fixtures.h"
#include "effects/References.h"

using namespace fixtures;
using namespace references;
namespace IE = ImageEffects;

namespace {

// One pixel per channel value: pixel i has red i, green 255 - i, blue (i * 7) & 255.
fw::Picture ramp() {
  fw::Picture p(256, 1);
  // Since 7 is odd, (i*7)&255 runs through all 256 values, so the blue channel also holds each
  // value exactly once.
  for (int i = 0; i < 256; ++i) p.RGBSurface().SetPixel(i, 0, fw::RGB(i, 255 - i, (i * 7) & 255));
  return p;
}



// The tone of value i after an operation, read from the ramp's red channel.
int redAfter(void (*op)(fw::Picture&), int i) {
  // A fresh ramp for every reading stops in-place operations from adding up across calls.
  fw::Picture p = ramp();
  op(p);
  return fw::Red(px(p, i, 0));
}

}  // namespace

// Each worked number is traced by hand. Brightness +30 takes 240 to 270, held at 255. Contrast 100
// about 112 gives 2i-112, so 56 gives 0 and 184 gives 256, held at 255. Contrast 50 takes 113 to
// 113.5, cut to 113. Exposure 50 takes 3 to 4.5, cut to 4. Exposure -100 takes every value to 0.
TEST(Tone, TablesFollowTheWorkedExamples) {
  const struct {
    const char* what;
    void (*op)(fw::Picture&);
    std::vector<std::pair<int, int>> in_out;
  } cases[] = {
      {"brightness +30", [](fw::Picture& p) { IE::Brightness(p, 30); }, {{0, 30}, {240, 255}, {100, 130}}},
      {"brightness -300", [](fw::Picture& p) { IE::Brightness(p, -300); }, {{0, 0}, {255, 0}}},
      {"contrast 100", [](fw::Picture& p) { IE::Contrast(p, 100, 112); }, {{112, 112}, {56, 0}, {0, 0}, {184, 255}}},
      {"contrast 50", [](fw::Picture& p) { IE::Contrast(p, 50, 112); }, {{200, 244}, {113, 113}}},
      {"exposure 100", [](fw::Picture& p) { IE::Exposure(p, 100); }, {{100, 200}, {128, 255}, {0, 0}}},
      {"exposure 50", [](fw::Picture& p) { IE::Exposure(p, 50); }, {{3, 4}, {0, 0}}},
      {"exposure -100", [](fw::Picture& p) { IE::Exposure(p, -100); }, {{255, 0}, {17, 0}}},
      {"invert", [](fw::Picture& p) { IE::Invert(p); }, {{0, 255}, {255, 0}, {100, 155}}},
  };
  for (const auto& c : cases)
    for (auto [in, out] : c.in_out) EXPECT_EQ(redAfter(c.op, in), out) << c.what << " of " << in;
}

TEST(Tone, ZeroAmountsChangeNothing) {
  std::mt19937 rng(1);
  fw::Picture p = randomPicture(13, 7, rng);
  const auto before = pixels(p);
  IE::Brightness(p, 0);
  IE::Contrast(p, 0.0, 112);
  IE::Exposure(p, 0);
  EXPECT_EQ(pixels(p), before);
  // Inverting twice must give back every pixel, since 255-(255-i) = i.
  IE::Invert(p);
  IE::Invert(p);
  EXPECT_EQ(pixels(p), before);
  // The in-place forms on a null picture must do nothing. The const Greyscale overload, picked
  // through std::as_const, returns a null picture for a null source.
  fw::Picture none;
  IE::Invert(none);
  IE::Greyscale(none);
  IE::Brightness(none, 5);
  IE::Contrast(none, 5, 112);
  IE::Exposure(none, 5);
  EXPECT_TRUE(none.IsNull());
  EXPECT_TRUE(IE::Greyscale(std::as_const(none)).IsNull());
}

TEST(Tone, EqualsTheTableReadingForAnyAmount) {
  std::mt19937 rng(2);
  fw::Picture src = randomPicture(37, 29, rng);
  for (int delta : {1, 30, 255, -1, -77, 300, 2147483647, -2147483647 - 1}) {
    std::array<int, 256> t;
    for (int i = 0; i < 256; ++i) {
      // The sum is done in long long, so the deltas of INT_MAX and INT_MIN clamp to 255 and 0
      // instead of overflowing.
      long long v = i + static_cast<long long>(delta);
      t[static_cast<std::size_t>(i)] = static_cast<int>(v > 255 ? 255 : (v < 0 ? 0 : v));
    }
    fw::Picture p = copyOf(src);
    IE::Brightness(p, delta);
    EXPECT_TRUE(samePixels(p, referenceTable(src, t))) << "brightness " << delta;
  }
  for (double percent : {1.0, 12.5, 100.0, 255.0, -40.0, -250.0}) {
    for (int pivot : {112, 0, 255, -1000}) {
      std::array<int, 256> t;
      for (int i = 0; i < 256; ++i) {
        // The value is clamped before it is cut to an int, so it is never rounded. With percent 50
        // and pivot 112, 113 gives 113.5, kept as 113. A pivot of -1000 with a positive percent
        // pushes every value to 255.
        double v = i + (i - pivot) * (percent / 100);
        if (v < 0) v = 0;
        if (v > 255) v = 255;
        t[static_cast<std::size_t>(i)] = static_cast<int>(v);
      }
      fw::Picture p = copyOf(src);
      IE::Contrast(p, percent, pivot);
      EXPECT_TRUE(samePixels(p, referenceTable(src, t))) << "contrast " << percent << " " << pivot;
    }
  }
  for (int percent : {1, 33, 100, 255, -1, -99, -100, -1000}) {
    std::array<int, 256> t;
    for (int i = 0; i < 256; ++i) {
      // An exposure of -1000 gives i-10i, which is negative for every i above 0, so the whole
      // table is 0.
      double v = i + i * (percent / 100.0);
      if (v > 255) v = 255;
      if (v < 0) v = 0;
      t[static_cast<std::size_t>(i)] = static_cast<int>(v);
    }
    fw::Picture p = copyOf(src);
    IE::Exposure(p, percent);
    EXPECT_TRUE(samePixels(p, referenceTable(src, t))) << "exposure " << percent;
  }
  std::array<int, 256> inv;
  for (int i = 0; i < 256; ++i) inv[static_cast<std::size_t>(i)] = 255 - i;
  fw::Picture p = copyOf(src);
  IE::Invert(p);
  EXPECT_TRUE(samePixels(p, referenceTable(src, inv)));
}

// The grey value is (r+g+b)/3 with the remainder dropped: 255+0+0 gives 85, 1+1+0 gives 0, and 764
// gives 254.
TEST(Greyscale, EqualWeightsWithTheRemainderDropped) {
  const std::pair<fw::Color, int> cases[] = {{fw::RGB(255, 0, 0), 85},
                                             {fw::RGB(1, 1, 0), 0},
                                             {fw::RGB(255, 255, 254), 254},
                                             {fw::RGB(0, 0, 2), 0},
                                             {fw::RGB(255, 255, 255), 255}};
  for (auto [c, g] : cases) {
    fw::Picture p = solid(2, 2, c);
    IE::Greyscale(p);
    EXPECT_EQ(px(p, 1, 1), fw::RGB(g, g, g)) << std::hex << c;
  }
  // Every channel sum, against a plain division.
  fw::Picture all(256, 3);
  for (int s = 0; s <= 765; ++s) {
    // Each sum s from 0 to 765 is split by filling red first, then green. For s=300, r=255, g=45
    // and b=0.
    const int r = std::min(s, 255), g = std::min(s - r, 255), b = s - r - g;
    all.RGBSurface().SetPixel(s % 256, s / 256, fw::RGB(r, g, b));
  }
  IE::Greyscale(all);
  for (int s = 0; s <= 765; ++s) ASSERT_EQ(fw::Red(px(all, s % 256, s / 256)), s / 3) << s;
}

TEST(Greyscale, CopyLeavesTheSourceAndInPlaceChangesIt) {
  std::mt19937 rng(6);
  fw::Picture src = randomPicture(41, 17, rng);
  const auto before = pixels(src);
  // std::as_const picks the copying overload, which must return a new picture and leave src's
  // pixels as they were.
  fw::Picture grey = IE::Greyscale(std::as_const(src));
  ASSERT_FALSE(grey.IsNull());
  EXPECT_NE(grey, src);
  EXPECT_EQ(pixels(src), before);
  fw::Picture same = src;
  IE::Greyscale(src);
  EXPECT_EQ(src, same);
  EXPECT_TRUE(samePixels(src, grey));
  for (int y = 0; y < 17; ++y)
    for (int x = 0; x < 41; ++x) {
      const std::uint32_t v = before[static_cast<std::size_t>(y * 41 + x)];
      // The pixels are read with red in bits 16-23 and blue in the low byte, the order fw::Red and
      // fw::Blue read.
      const int g = (((v >> 16) & 255) + ((v >> 8) & 255) + (v & 255)) / 3;
      ASSERT_EQ(px(grey, x, y), fw::RGB(g, g, g));
    }
}

// One mask pixel is set to mid grey so that a change to the mask's contents would show.
TEST(Tone, MasksAreLeftAlone) {
  fw::Picture p = gradient(9, 6);
  fw::Picture mask = p.Mask();
  mask.RGBSurface().SetPixel(3, 2, fw::RGB(127, 127, 127));
  const auto maskBefore = pixels(mask);
  IE::Invert(p);
  IE::Greyscale(p);
  IE::Brightness(p, 20);
  IE::Contrast(p, 30, 112);
  IE::Exposure(p, 40);
  EXPECT_EQ(p.Mask(false), mask);
  EXPECT_EQ(pixels(mask), maskBefore);
  // The grey copy of a masked picture is the picture drawn through its mask, greyed.
  fw::Picture src = solid(2, 1, fw::RGB(0, 0, 0));
  src.Mask().RGBSurface().SetPixel(0, 0, 0xFFFFFF);
  fw::Picture grey = IE::Greyscale(std::as_const(src));
  // Pixel 0 is fully transparent, so the white it is drawn over shows. Pixel 1 keeps its black.
  EXPECT_EQ(px(grey, 0, 0), 0xFFFFFFu);
  EXPECT_EQ(px(grey, 1, 0), 0u);
}
