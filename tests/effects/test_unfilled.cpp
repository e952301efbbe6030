// Operations that make their result without first filling it must write every pixel: run with
// unfilled pictures poisoned, each must give exactly what it gives on white new pictures.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "Fixtures.h"
#include "effects/ImageEffects.h"
#include "effects/Internal.h"

using namespace fixtures;

namespace {

// Turns poisoning on for the object's lifetime. The destructor turns it off, so the flag is
// cleared when the scope ends.
struct Poisoned {
  Poisoned() { fw::detail::PoisonUnfilledPictures(true); }
  ~Poisoned() { fw::detail::PoisonUnfilledPictures(false); }
};

// No stored pixel may lack the opaque top byte (the poison has none).
::testing::AssertionResult allOpaque(const fw::Picture& p) {
  // Reads the stored words directly, because the poison differs from a written pixel only in the
  // top byte.
  for (int y = 0; y < p.Height(); ++y)
    for (int x = 0; x < p.Width(); ++x)
      if ((p.ScanLine(y)[x] >> 24) != 0xFF)
        return ::testing::AssertionFailure() << "pixel (" << x << "," << y << ") left unwritten";
  return ::testing::AssertionSuccess();
}

// Gives the picture a mask with a grey diagonal pattern, g = (37x + 11y) mod 256, so (1,0) has
// grey 37. It returns the picture, not the mask.
fw::Picture masked(fw::Picture p) {
  fw::Picture m = p.Mask();
  for (int y = 0; y < m.Height(); ++y)
    for (int x = 0; x < m.Width(); ++x) {
      const int g = (x * 37 + y * 11) % 256;
      m.ScanLine(y)[x] = 0xFF000000u | fw::RGB(g, g, g);
    }
  return p;
}

using Op = std::function<fw::Picture(const fw::Picture&)>;

}  // namespace

TEST(UnfilledPictures, EveryOperationWritesEveryPixelOfWhatItMakes) {
  using namespace ImageEffects;
  // Each operation builds a new picture from the source. The crops, paddings, odd sizes and scale
  // factors make results whose edges and strips fall in different places.
  const std::vector<std::pair<std::string, Op>> ops = {
      {"Generator_Basic", [](const fw::Picture& s) { return Generator_Basic(s.Width() + 3, s.Height(), fw::RGB(9, 80, 200)); }},
      {"Utility_CopyPicture", [](const fw::Picture& s) { return Utility_CopyPicture(s); }},
      {"Frame", [](const fw::Picture& s) { return Frame(s, 3, fw::RGB(250, 1, 2)); }},
      {"Crop", [](const fw::Picture& s) { return Crop(s, 10, 5, 20, 7.5); }},
      {"Crop negative", [](const fw::Picture& s) { return Crop(s, -10, 5, 20, -7.5); }},
      {"CropAlign cut", [](const fw::Picture& s) { return CropAlign(s, s.Width() - 5, s.Height() - 4, 0, 0, 1, 0x123456); }},
      {"CropAlign odd cut", [](const fw::Picture& s) { return CropAlign(s, s.Width() - 4, s.Height() - 3, 0, 0, 1, 0x123456); }},
      {"CropAlign pad", [](const fw::Picture& s) { return CropAlign(s, s.Width() + 7, s.Height() - 2, 0, 0, 1, 0x123456); }},
      {"ScalePicture down", [](const fw::Picture& s) { return ScalePicture(s, 17, 11); }},
      {"ScalePicture up", [](const fw::Picture& s) { return ScalePicture(s, 101, 75); }},
      {"Resize 7%", [](const fw::Picture& s) { return Resize(s, 7.0, 1, false); }},
      {"Resize 30%", [](const fw::Picture& s) { return Resize(s, 30.0, 1, false); }},
      {"Resize 70%", [](const fw::Picture& s) { return Resize(s, 70.0, 1, false); }},
      {"Resize 153%", [](const fw::Picture& s) { return Resize(s, 153.0, 1, false); }},
      {"Resize 140% rows", [](const fw::Picture& s) { return Resize(s, 140.0, 3, false); }},
      {"Resize to size", [](const fw::Picture& s) { return Resize(s, 50, 31, 0); }},
      {"Resize to fit", [](const fw::Picture& s) { return Resize(s, 50, 31, 2); }},
      {"Rotate 90", [](const fw::Picture& s) { return Rotate(s, 90, 0, 1); }},
      {"Rotate 180", [](const fw::Picture& s) { return Rotate(s, 180, 0, 1); }},
      {"Rotate 270", [](const fw::Picture& s) { return Rotate(s, 270, 0, 1); }},
      {"Rotate 33", [](const fw::Picture& s) { return Rotate(s, 33, fw::RGB(1, 2, 3), 1); }},
      {"Greyscale copy", [](const fw::Picture& s) { return Greyscale(s); }},
      {"Blur 0", [](const fw::Picture& s) { return Blur(s, 2, 0); }},
      {"Blur 1", [](const fw::Picture& s) { return Blur(s, 3, 1); }},
      {"Text with soft shadow", [](const fw::Picture& s) {
         // Text draws in place, so it works on a copy to keep the shared source unchanged for
         // later operations.
         fw::Picture c = Utility_CopyPicture(s);
         return Text(c, "Ab", fw::RGB(255, 255, 0), 0, 50, 50, 30, 3, "DejaVu Sans", true, false, false, false, 1);
       }},
  };
  std::mt19937 rng(19);
  // Both sources come from one generator, so their contents differ.
  const fw::Picture plain = blotchyPicture(61, 43, rng);
  const fw::Picture withMask = masked(blotchyPicture(61, 43, rng));
  for (const auto& [name, op] : ops) {
    for (const fw::Picture* source : {&plain, &withMask}) {
      SCOPED_TRACE(name + (source->HasMask() ? " (masked source)" : ""));
      // The white run is made before poisoning and the poisoned run inside its own scope, so
      // poisoning is off again before any assertion.
      const fw::Picture white = op(*source);
      fw::Picture poisoned;
      {
        Poisoned on;
        poisoned = op(*source);
      }
      // A null result would pass the other two checks without writing anything.
      ASSERT_FALSE(white.IsNull());
      EXPECT_TRUE(allOpaque(poisoned));
      EXPECT_TRUE(samePixels(white, poisoned));
    }
  }
}

TEST(UnfilledPictures, PoisonShowsInAPictureNobodyWrote) {
  // The check above only means something if the poison really lands in unfilled pictures.
  Poisoned on;
  // An unfilled picture made under poison must show it, while a picture built by the normal
  // constructor stays opaque.
  const fw::Picture p = fw::Picture::Unfilled(5, 4);
  ASSERT_FALSE(p.IsNull());
  EXPECT_FALSE(allOpaque(p));
  EXPECT_TRUE(allOpaque(fw::Picture(5, 4)));
  // A zero side, or a side past kMaxPictureSide, gives a null picture.
  EXPECT_TRUE(fw::Picture::Unfilled(0, 4).IsNull());
  EXPECT_TRUE(fw::Picture::Unfilled(fw::kMaxPictureSide + 1, 1).IsNull());
}
