// The thumbnails the rows keep: packed, given back as the picture they were made from within a
// few levels, drawn as that picture was drawn, and the drawn ones kept for redrawing within
// their bounds.

#include <algorithm>
#include <string>
#include <vector>

#include "PhotoListFixture.h"
#include "effects/ImageEffects.h"
#include "framework/PictureDifference.h"
#include "framework/core/PackedPicture.h"

using pltest::PhotoListTest;

namespace {

constexpr fw::Color kBlack = fw::RGB(0, 0, 0);

// The tolerance of a thumbnail given back: see fw::PackedPicture.
constexpr double kMeanLevels = 2.0;
constexpr int kMostLevels = 32;
// The tolerance of a row drawn from it. A row far smaller than the thumbnail is shrunk from the
// thumbnail unpacked at the decoder's reduced scale, which smooths what shrinking the whole
// thumbnail leaves as a moiré: on this picture of fine texture and hard one-pixel lines, up to 5
// levels apart on average and a line a little sharper (about 1 level on a camera photo's
// thumbnail); a person sees the same row.
constexpr double kRowMeanLevels = 6.0;
constexpr int kRowMostLevels = 64;

// Where a thumbnail goes in a row of height h turned by `angle`, and what the row showed there
// when rows held the thumbnail itself: the thumbnail turned and scaled into that box.
struct Drawn {
  PhotoList::Box box;
  fw::Picture picture;
};
Drawn DrawnFromThePicture(const fw::Picture& thumbnail, double angle, int h) {
  const fw::Picture turned = angle != 0 ? ImageEffects::Rotate(thumbnail, angle, kBlack, 1) : thumbnail;
  Drawn d{PhotoList::ThumbnailBox(static_cast<double>(turned.Width()) / turned.Height(), h), {}};
  d.picture = fw::Picture(d.box.width, d.box.height);
  d.picture.Graphics().DrawPicture(turned, 0, 0, d.box.width, d.box.height, 0, 0, turned.Width(), turned.Height());
  return d;
}

fw::Picture Solid(int w, int h, fw::Color c) {
  fw::Picture p(w, h);
  p.Graphics().SetForeColor(c);
  p.Graphics().FillRect(0, 0, w, h);
  return p;
}

// The part (x, y, w, h) of a picture.
fw::Picture Part(const fw::Picture& cell, int x, int y, int w, int h) {
  fw::Picture part(w, h);
  part.Graphics().DrawPicture(cell, 0, 0, w, h, x, y, w, h);
  return part;
}

class ThumbnailTest : public PhotoListTest {
 public:
  // A photo file of exactly a thumbnail's size: the thumbnail made from it is its picture.
  std::string Saved(const std::string& name, const fw::Picture& picture) {
    const std::string path = Photos() + "/" + name;
    EXPECT_TRUE(picture.Save(path, "png"));
    return path;
  }
  int Add(const std::string& path) {
    List().SetListIndex(-1);
    Module1::add_picture(List(), path, 0);
    return List().LastIndex();
  }
  fw::Picture Paint(int row, int h) {
    List().SetDefaultRowHeight(h);
    fw::Picture cell(List().Width(), h);
    fw::Graphics g = cell.Graphics();
    EXPECT_FALSE(Window().Listbox1_CellTextPaint(g, row, 0, 0, 0));
    return cell;
  }
};

}  // namespace

TEST_F(ThumbnailTest, RowsKeepTheirThumbnailPackedAndGiveItBack) {
  const fw::Picture original = picdiff::PhotoLike(360, 270, 11);
  const int row = Add(Saved("photo.png", original));
  ASSERT_EQ(row, 0);
  const fw::PackedPicture* kept = List().CellTag(row, 0).TryAs<fw::PackedPicture>();
  ASSERT_NE(kept, nullptr) << "the row's first tag holds the thumbnail, packed";
  EXPECT_LT(kept->ByteSize(), std::size_t{360 * 270}) << "under a quarter of the 380 KB of its pixels";
  EXPECT_TRUE(picdiff::Within(PhotoList::Thumbnail(List(), row), original, kMeanLevels, kMostLevels));

  // Given a picture, the row gives it back the same way; each call a picture of its own.
  const fw::Picture other = picdiff::PhotoLike(270, 360, 12);
  PhotoList::SetThumbnail(List(), row, other);
  fw::Picture back = PhotoList::Thumbnail(List(), row);
  EXPECT_TRUE(picdiff::Within(back, other, kMeanLevels, kMostLevels));
  back.Graphics().SetForeColor(kBlack);
  back.Graphics().FillRect(0, 0, 270, 360);
  EXPECT_TRUE(picdiff::Within(PhotoList::Thumbnail(List(), row), other, kMeanLevels, kMostLevels));

  // A colour slide's thumbnail is its colour, exactly, in a few bytes.
  const fw::Color green = fw::RGB(0, 128, 0);
  const int slide = PhotoList::AddPicture(List(), "", green);
  ASSERT_GE(slide, 0);
  EXPECT_LT(List().CellTag(slide, 0).As<fw::PackedPicture>().ByteSize(), 256u);
  const fw::Picture plain = PhotoList::Thumbnail(List(), slide);
  EXPECT_EQ(plain.Width(), 360);
  EXPECT_EQ(plain.Height(), 288);
  EXPECT_TRUE(picdiff::Within(plain, Solid(360, 288, green), 0, 0));

  List().AddRow("no thumbnail");
  EXPECT_TRUE(PhotoList::Thumbnail(List(), List().LastIndex()).IsNull());
}

// Every row height of the Affichage menu and beyond, every quarter turn and a free angle, for a
// landscape, a portrait and a panorama: the row drawn from its packed thumbnail (unpacked at a
// reduced scale when the row is small) against the row drawn from the picture itself.
TEST_F(ThumbnailTest, RowsAreDrawnAsTheirThumbnailPictureWas) {
  struct Photo {
    const char* name;
    fw::Picture picture;
  };
  const Photo photos[] = {{"landscape.png", picdiff::PhotoLike(360, 270, 21)},
                          {"portrait.png", picdiff::PhotoLike(270, 360, 22)},
                          {"panorama.png", picdiff::PhotoLike(360, 90, 23)}};
  for (const Photo& photo : photos) {
    const int row = Add(Saved(photo.name, photo.picture));
    ASSERT_GE(row, 0) << photo.name;
    for (double angle : {0.0, 90.0, 180.0, 270.0, 33.5, -90.0}) {
      Edit(row, [angle](Module1::photo& p) { p.angle = angle; });
      for (int h : {16, 32, 48, 64, 128, 240}) {
        SCOPED_TRACE(testing::Message() << photo.name << " turned " << angle << " in rows of " << h);
        const fw::Picture cell = Paint(row, h);
        const Drawn expected = DrawnFromThePicture(photo.picture, angle, h);
        // The box as far as the cell shows it (the list may be narrower than two rows high),
        // black around it.
        const PhotoList::Box& b = expected.box;
        const int w = std::min(b.width, cell.Width() - b.left);
        EXPECT_TRUE(picdiff::Within(Part(cell, b.left, b.top, w, b.height), Part(expected.picture, 0, 0, w, b.height),
                                    kRowMeanLevels, kRowMostLevels));
        fw::Picture around = Part(cell, 0, 0, std::min(2 * h, cell.Width()), h);
        around.Graphics().SetForeColor(kBlack);
        around.Graphics().FillRect(b.left, b.top, b.width, b.height);
        EXPECT_EQ(picdiff::Of(around, Solid(around.Width(), h, kBlack)).most, 0);
        // Drawn again from what the drawing kept: the very same pixels.
        EXPECT_EQ(picdiff::Of(Paint(row, h), cell).most, 0);
      }
    }
  }
}

TEST_F(ThumbnailTest, RowsDrawnLastAreKeptForRedrawingWithinBounds) {
  const std::string path = Saved("photo.png", picdiff::PhotoLike(360, 270, 31));
  const int rows = static_cast<int>(PhotoList::kShownRows) + 20;
  for (int i = 0; i < rows; ++i) ASSERT_EQ(Add(path), i);

  // Large rows: the bytes bound holds first.
  for (int r = 0; r < rows; ++r) Paint(r, 240);
  PhotoList::ShownHeld held = PhotoList::ShownThumbnailsHeld();
  EXPECT_LE(held.bytes, PhotoList::kShownBytes);
  EXPECT_GE(held.rows, 10u);
  EXPECT_LT(held.rows, PhotoList::kShownRows);

  // Small rows: the count bound.
  for (int r = 0; r < rows; ++r) Paint(r, 16);
  held = PhotoList::ShownThumbnailsHeld();
  EXPECT_EQ(held.rows, PhotoList::kShownRows);
  EXPECT_LE(held.bytes, PhotoList::kShownBytes);

  // A row drawn again is drawn from what was kept: nothing more is kept.
  const fw::Picture first = Paint(rows - 1, 16);
  const fw::Picture again = Paint(rows - 1, 16);
  EXPECT_EQ(PhotoList::ShownThumbnailsHeld().bytes, held.bytes);
  EXPECT_EQ(picdiff::Of(first, again).most, 0);

  // A row given a new thumbnail, or a new angle, shows it at once, not what was kept.
  PhotoList::SetThumbnail(List(), rows - 1, Solid(360, 270, fw::RGB(255, 0, 0)));
  EXPECT_EQ(Paint(rows - 1, 16).RGBSurface().Pixel(16, 8), fw::RGB(255, 0, 0));
  PhotoList::SetThumbnail(List(), rows - 1, Solid(200, 400, fw::RGB(0, 0, 255)));
  EXPECT_EQ(Paint(rows - 1, 64).RGBSurface().Pixel(20, 32), kBlack) << "a narrow picture leaves its sides black";
  Edit(rows - 1, [](Module1::photo& p) { p.angle = 90; });
  EXPECT_EQ(Paint(rows - 1, 64).RGBSurface().Pixel(20, 32), fw::RGB(0, 0, 255)) << "turned, it fills them";
}
