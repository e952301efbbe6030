// The lists that the main window fills from the transition and frame-size tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/Text.h"
#include "mainwindow/MainWindowFixture.h"

namespace {

// Popup, Field and RowsOf come from the main-window base fixture; each test here reads or drives
// the lists that window fills.
class TablePopupsTest : public testmw::MainWindowTest {};

// The family list must match the seven family runs of the transition table in their order, and the
// size list must show one row per frame-size entry.
TEST_F(TablePopupsTest, FamiliesInTableOrderAndFrameSizesRowForEntry) {
  EXPECT_EQ(RowsOf(Popup("PopupMenu2")),
            (std::vector<std::string>{"Défaut", "Wipe", "Iris", "Radial", "Matrix", "Alea", "Sans"}));
  const auto sizes = RowsOf(Popup("PopupMenu4"));
  ASSERT_EQ(sizes.size(), 15u);
  for (std::size_t i = 0; i < sizes.size(); ++i)
    EXPECT_EQ(sizes[i], fw::NthField(Module1::resolution.at(i), "*", 1)) << i;
  EXPECT_EQ(Popup("PopupMenu4").ListIndex(), 0);
}

struct SizeCase {
  const char* preset;
  const char* width;
  const char* height;
};

TEST_F(TablePopupsTest, ChoosingAPresetSetsTheFrameSize) {
  const SizeCase cases[] = {
      {"AVI 16/9", "720", "404"}, {"DV/D1 PAL", "720", "576"}, {"QCIF", "176", "144"}, {"HD1080 ou FULL HD", "1920", "1080"}};
  auto& popup = Popup("PopupMenu4");
  for (const auto& c : cases) {
    popup.SetListIndex(Module1::get_index(popup, c.preset));
    EXPECT_EQ(Field("video_width").Text(), c.width) << c.preset;
    EXPECT_EQ(Field("video_height").Text(), c.height) << c.preset;
  }
  // "libre" keeps typed sizes and gives 720 x 576 to empty fields.
  Field("video_width").SetText("");
  Field("video_height").SetText("");
  // The loop left the HD1080 row selected, so selecting row 0 here is a real change of row.
  popup.SetListIndex(0);
  EXPECT_EQ(Field("video_width").Text(), "720");
  EXPECT_EQ(Field("video_height").Text(), "576");
}

}  // namespace
