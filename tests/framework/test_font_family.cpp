// The family that text drawn in a font really uses: the font's own when installed, the system's
// stand-in otherwise, so that a dialog can show the font a title is drawn with.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/core/FontFamily.h"
#include "framework/core/Picture.h"
#include "framework/ui/Fonts.h"

namespace {

fw::Picture Drawn(const std::string& font, bool bold) {
  fw::Picture p(160, 40);
  fw::Graphics g = p.Graphics();
  g.SetForeColor(fw::RGB(0, 0, 0));
  g.SetTextFont(font);
  g.SetTextSize(24);
  g.SetBold(bold);
  g.DrawString("Rajouter Wg", 4, 30);
  return p;
}

bool SamePixels(const fw::Picture& a, const fw::Picture& b) {
  for (int y = 0; y < a.Height(); ++y)
    if (!std::equal(a.ScanLine(y), a.ScanLine(y) + a.Width(), b.ScanLine(y))) return false;
  return true;
}

}  // namespace

TEST(FontFamily, AnInstalledFamilyIsItsOwn) {
  EXPECT_EQ(fw::DrawnFontFamily("DejaVu Sans"), "DejaVu Sans");
  EXPECT_EQ(fw::DrawnFontFamily("Liberation Serif"), "Liberation Serif");
}

TEST(FontFamily, AMissingFontGivesTheInstalledFamilyThatDrawsIt) {
  const std::vector<std::string> installed = fw::FontNames();
  for (const char* missing : {"Arial", "Times New Roman", "Pas une police"}) {
    const std::string family = fw::DrawnFontFamily(missing);
    ASSERT_FALSE(family.empty()) << missing;
    if (std::find(installed.begin(), installed.end(), missing) != installed.end()) continue;
    EXPECT_NE(std::find(installed.begin(), installed.end(), family), installed.end())
        << missing << " is drawn with " << family << ", which the font list offers";
    for (bool bold : {false, true})
      EXPECT_TRUE(SamePixels(Drawn(missing, bold), Drawn(family, bold))) << missing << " as " << family;
  }
}
