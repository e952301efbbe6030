#include <gtest/gtest.h>

#include "app/AppPictures.h"

namespace {

struct Case {
  const char* name;
  fw::Picture (*get)();
  int number;
  int minSide;
  bool transparent;
};

const Case kCases[] = {
    {"rotate_ccwmac", rotate_ccwmac, 168, 16, false},
    {"rotate_cwmac", rotate_cwmac, 169, 16, true},
    {"quicktime", quicktime, 170, 32, true},
    {"cdaudio_mount", cdaudio_mount, 171, 24, true},
    {"dvd_video", dvd_video, 173, 32, true},
    {"appleicon128x128", appleicon128x128, 175, 128, true},
    {"runmask", runmask, 176, 16, true},
    {"disquecopy", disquecopy, 177, 32, true},
    {"makefilm64x64", makefilm64x64, 178, 64, true},
    {"appleicon128x128masque", appleicon128x128masque, 179, 128, false},
};

TEST(ShellPictures, EveryPictureLoadsOnceAndIsShared) {
  ReleaseAppPictures();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const fw::Picture first = c.get();
    ASSERT_FALSE(first.IsNull());
    EXPECT_GE(first.Width(), c.minSide);
    EXPECT_LE(first.Width(), 128);
    EXPECT_EQ(first, c.get());  // the same picture object, not a copy
    // The cached picture holds what the resource holds.
    const fw::Picture fresh = LoadAppPicture(c.number);
    ASSERT_EQ(fresh.Width(), first.Width());
    EXPECT_EQ(fresh.RGBSurface().Pixel(first.Width() / 2, first.Height() / 2),
              first.RGBSurface().Pixel(first.Width() / 2, first.Height() / 2));
  }
}

TEST(ShellPictures, TransparentPicturesHideTheirWhiteGround) {
  ReleaseAppPictures();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const fw::Picture pic = c.get();
    ASSERT_FALSE(pic.IsNull());
    if (c.number == 175 || !c.transparent) continue;  // the icon's mask is its own picture
    ASSERT_TRUE(pic.HasMask());
    const fw::Picture mask = pic.Mask(false);
    // Corners are background: white in the picture, transparent in the mask.
    EXPECT_EQ(pic.RGBSurface().Pixel(0, 0), 0xFFFFFFu);
    EXPECT_EQ(mask.RGBSurface().Pixel(0, 0), 0xFFFFFFu);
    // Every non-white pixel is opaque and every white one transparent.
    for (int y = 0; y < pic.Height(); ++y)
      for (int x = 0; x < pic.Width(); ++x) {
        const bool white = pic.RGBSurface().Pixel(x, y) == 0xFFFFFFu;
        ASSERT_EQ(mask.RGBSurface().Pixel(x, y), white ? 0xFFFFFFu : 0u) << x << "," << y;
      }
  }
  EXPECT_FALSE(rotate_ccwmac().HasMask());
  EXPECT_FALSE(appleicon128x128masque().HasMask());
}

TEST(ShellPictures, ApplicationIconTakesTheMaskPicture) {
  ReleaseAppPictures();
  const fw::Picture icon = appleicon128x128();
  ASSERT_FALSE(icon.IsNull());
  // Loading the icon loaded the mask picture too: a later call gets that same picture.
  const fw::Picture masque = appleicon128x128masque();
  ASSERT_FALSE(masque.IsNull());
  ASSERT_TRUE(icon.HasMask());
  const fw::Picture mask = icon.Mask(false);
  ASSERT_EQ(mask.Width(), masque.Width());
  ASSERT_EQ(mask.Height(), masque.Height());
  int opaque = 0, clear = 0;
  for (int y = 0; y < mask.Height(); ++y)
    for (int x = 0; x < mask.Width(); ++x) {
      const fw::Color m = mask.RGBSurface().Pixel(x, y);
      ASSERT_EQ(m, masque.RGBSurface().Pixel(x, y)) << x << "," << y;
      opaque += m == 0;
      clear += m == 0xFFFFFFu;
    }
  // The artwork covers most of the square and leaves some of it clear.
  EXPECT_GT(opaque, 128 * 128 / 2);
  EXPECT_GT(clear, 100);
}

TEST(ShellPictures, UnknownNumbersGiveNoPicture) {
  for (int number : {0, 172, 174, 180, -1}) EXPECT_TRUE(LoadAppPicture(number).IsNull()) << number;
}

}  // namespace
