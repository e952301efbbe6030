/*
 * Checks that AreaShrink gives exactly the pixels of a scaled DrawPicture of the whole picture,
 * both from source rows directly and in two steps through each row's Across results. It runs fixed
 * and random sizes, then checks which sizes it refuses.
 */
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include "framework/core/Picture.h"

using fw::AreaShrink;
using fw::Picture;

namespace {

Picture randomPicture(int w, int h, std::mt19937& rng) {
  Picture p(w, h);
  for (int y = 0; y < h; ++y) {
    std::uint32_t* row = p.ScanLine(y);
    // Alpha is forced opaque so only the colour bits vary.
    for (int x = 0; x < w; ++x) row[x] = 0xFF000000u | (rng() & 0xFFFFFFu);
  }
  return p;
}

// The row-at-a-time shrink, in one step and from each source row's sums, against a
// whole-picture scaled draw.
void expectSameAsScaledDraw(const Picture& src, int w, int h) {
  AreaShrink s(src.Width(), src.Height(), w, h);
  ASSERT_TRUE(s.IsValid());
  Picture ref(w, h);
  ref.Graphics().DrawPicture(src, 0, 0, w, h, 0, 0, src.Width(), src.Height());
  std::vector<std::uint32_t> out(static_cast<std::size_t>(w)), twoSteps(static_cast<std::size_t>(w));
  std::vector<const std::uint32_t*> rows, sums;
  // Holds 3*w values for each source row, all filled before any output row is made, so Down can
  // read any row's Across result.
  std::vector<std::vector<std::uint32_t>> across(static_cast<std::size_t>(src.Height()),
                                                 std::vector<std::uint32_t>(3 * static_cast<std::size_t>(w)));
  for (int r = 0; r < src.Height(); ++r) s.Across(src.ScanLine(r), across[static_cast<std::size_t>(r)].data());
  for (int y = 0; y < h; ++y) {
    // Each output row reads a window of source rows that lies inside the picture and whose first
    // row never moves back.
    ASSERT_LE(s.LastRow(y), src.Height() - 1);
    ASSERT_LE(s.FirstRow(y), s.LastRow(y));
    if (y > 0) {
      ASSERT_LE(s.FirstRow(y - 1), s.FirstRow(y));
    }
    rows.clear();
    for (int r = s.FirstRow(y); r <= s.LastRow(y); ++r) rows.push_back(src.ScanLine(r));
    s.Row(y, rows.data(), out.data());
    sums.clear();
    for (int r = s.FirstRow(y); r <= s.LastRow(y); ++r) sums.push_back(across[static_cast<std::size_t>(r)].data());
    s.Down(y, sums.data(), twoSteps.data());
    // The two paths must agree, and then match the reference exactly, with no tolerance for
    // rounding.
    ASSERT_EQ(twoSteps, out) << src.Width() << "x" << src.Height() << " -> " << w << "x" << h << " row " << y;
    for (int x = 0; x < w; ++x)
      ASSERT_EQ(out[static_cast<std::size_t>(x)], ref.ScanLine(y)[x])
          << src.Width() << "x" << src.Height() << " -> " << w << "x" << h << " at " << x
          << "," << y;
  }
}

}  // namespace

TEST(AreaShrink, EqualsTheScaledDrawOnRandomSizes) {
  std::mt19937 rng(7);
  // Exact and near halvings (the free-angle rotation's case) and arbitrary ratios.
  const std::vector<std::array<int, 4>> fixed = {
      {214, 214, 107, 107}, {225, 188, 112, 94}, {215, 9, 107, 4}, {3, 3, 1, 1},
      {2, 2, 1, 1},         {1001, 7, 3, 2},     {97, 61, 96, 60}, {40, 30, 13, 29},
      {1001, 703, 500, 351}, {1443, 1201, 721, 600}};
  for (const auto& c : fixed) expectSameAsScaledDraw(randomPicture(c[0], c[1], rng), c[2], c[3]);
  std::uniform_int_distribution<int> side(2, 300);
  // Sides are drawn so that both targets strictly shrink, e.g. W = 300 gives w in 1..299, the only
  // sizes AreaShrink accepts.
  for (int i = 0; i < 60; ++i) {
    const int W = side(rng), H = side(rng);
    const int w = std::uniform_int_distribution<int>(1, W - 1)(rng);
    const int h = std::uniform_int_distribution<int>(1, H - 1)(rng);
    expectSameAsScaledDraw(randomPicture(W, H, rng), w, h);
  }
}

// A side kept equal (10 to 10), zero or enlarged makes it invalid, while any strict shrink of both
// sides, even to 1, is valid.
TEST(AreaShrink, RefusesSizesThatAreNotShrinks) {
  EXPECT_FALSE(AreaShrink(10, 10, 10, 5).IsValid());
  EXPECT_FALSE(AreaShrink(10, 10, 5, 10).IsValid());
  EXPECT_FALSE(AreaShrink(10, 10, 0, 5).IsValid());
  EXPECT_FALSE(AreaShrink(10, 10, 20, 5).IsValid());
  EXPECT_TRUE(AreaShrink(10, 10, 9, 1).IsValid());
}
