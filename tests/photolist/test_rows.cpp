// The photo row and the new photo record: thumbnails, records of photos and colour slides, the
// EXIF orientation, where new rows go, and what is refused.

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "PhotoListFixture.h"
#include "framework/HostileFiles.h"
#include "render/Render.h"
#include "framework/core/Date.h"
#include "framework/core/FolderItem.h"
#include "framework/core/Text.h"
#include "metadata/TagDict.h"

using pltest::PhotoListTest;

TEST(PhotoRowThumbnail, SizesOf360OnTheLongSide) {
  struct Case {
    int w, h, tw, th;
  };
  const Case cases[] = {
      {4000, 3000, 360, 270}, {3000, 4000, 270, 360}, {1000, 1000, 360, 360},  // a square is portrait
      {100, 50, 360, 180},    {720, 576, 360, 288},   {1280, 720, 360, 202},   // 202.5 truncated
      {1920, 1080, 360, 202}, {4288, 2848, 360, 239},
      {1000, 1, 360, 1},      {1, 5000, 1, 360},  // a side below one pixel is one pixel
  };
  for (const Case& c : cases) {
    int tw = 0, th = 0;
    PhotoList::ThumbnailSize(c.w, c.h, tw, th);
    EXPECT_EQ(tw, c.tw) << c.w << "x" << c.h;
    EXPECT_EQ(th, c.th) << c.w << "x" << c.h;
  }
}

TEST(PhotoRowOrientation, EveryTextOfTheTableAndNothingElse) {
  struct Case {
    const char* text;
    std::optional<double> angle;
  };
  const Case cases[] = {
      {"Normal (0 deg)", 0.0},        {"Mirrored", 0.0},           {"Upsidedown", 180.0},
      {"Upsidedown Mirrored", 180.0}, {"90 deg CW Mirrored", 270.0}, {"90 deg CCW", 90.0},
      {"90 deg CCW Mirrored", 90.0},  {"90 deg CW", 270.0},        {"90 deg cw", std::nullopt},
      {"90 deg CW; Upsidedown", std::nullopt}, {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(PhotoList::OrientationAngle(c.text), c.angle) << c.text;

  TagDict dict;
  dict.Set("Make", "Canon");
  dict.Set("Orientation", "90 deg CW");
  dict.Set("Model", "EOS");
  EXPECT_EQ(PhotoList::ExifAngle(dict), 270.0);
  dict.Set("Orientation", "90 deg CW; Upsidedown");  // two values joined by the reader
  EXPECT_EQ(PhotoList::ExifAngle(dict), 0.0);
  EXPECT_EQ(PhotoList::ExifAngle(TagDict()), 0.0);
}

TEST_F(PhotoListTest, OrientationOfGeneratedPhotosGivesTheAngleAndNoFlip) {
  const std::pair<std::optional<int>, double> cases[] = {
      {1, 0.0}, {2, 0.0}, {3, 180.0}, {4, 180.0}, {5, 270.0}, {6, 90.0}, {7, 90.0}, {8, 270.0},
      {9, 0.0},              // a number that names no orientation
      {std::nullopt, 0.0},   // no EXIF at all
  };
  for (const auto& [orientation, angle] : cases) {
    const std::string name = "o" + (orientation ? std::to_string(*orientation) : std::string("none")) + ".jpg";
    List().SetListIndex(-1);
    Module1::add_picture(List(), Photo(name, 80, 60, orientation), 0);
    const int row = List().LastIndex();
    ASSERT_GE(row, 0) << name;
    const Module1::photo p = Rec(row);
    EXPECT_EQ(p.filename.Get(), name);
    EXPECT_EQ(p.angle, angle) << name;
    EXPECT_FALSE(p.flip_horizontal) << name;
    EXPECT_FALSE(p.flip_vertical) << name;
    // The thumbnail is never turned: the rotation is the record's.
    const fw::Picture thumb = PhotoList::Thumbnail(List(), row);
    EXPECT_EQ(thumb.Width(), 360) << name;
    EXPECT_EQ(thumb.Height(), 270) << name;
  }
}

TEST_F(PhotoListTest, NewPhotoRecordAndItsRow) {
  const std::string path = Photo("IMG_0042.jpg", 640, 480, 6, fw::RGB(10, 200, 30));
  // The file's date: 5 March 2009, 14:07:09 (as the modification time, earlier than its birth).
  ASSERT_TRUE(fw::FolderItem(path).SetModificationDate(fw::Date(2009, 3, 5, 14, 7, 9)));
  ClearLog();
  EXPECT_EQ(Module1::add_picture(List(), path, fw::RGB(255, 0, 0)), 0);
  ASSERT_EQ(List().ListCount(), 1);

  EXPECT_EQ(List().CellType(0, 0), fw::ListBox::TypeCheckbox);
  EXPECT_TRUE(List().CellCheck(0, 0));
  EXPECT_EQ(List().CellAlignment(0, 0), 1);
  EXPECT_EQ(List().List(0), "");
  EXPECT_EQ(List().Cell(0, 1), "");
  const fw::Picture thumb = PhotoList::Thumbnail(List(), 0);
  EXPECT_EQ(thumb.Width(), 360);
  EXPECT_EQ(thumb.Height(), 270);
  EXPECT_NEAR(fw::Green(thumb.RGBSurface().Pixel(180, 135)), 200, 8);

  const Module1::photo p = Rec(0);
  EXPECT_EQ(p.shellpath.Get(), path);
  EXPECT_EQ(p.filename.Get(), "IMG_0042.jpg");
  EXPECT_EQ(p.angle, 90.0);
  EXPECT_EQ(p.duration, 100);
  EXPECT_EQ(p.transition, 0);
  EXPECT_EQ(p.duration_transition, 30);
  EXPECT_EQ(p.width, 640);
  EXPECT_EQ(p.height, 480);
  EXPECT_EQ(p.depth, 32);
  EXPECT_EQ(p.background, fw::RGB(0, 0, 0)) << "a photo's background is black whatever colour is passed";
  EXPECT_EQ(p.type.Get(), "image/jpeg");
  EXPECT_EQ(fw::Left(p.creationdate.Get(), 11), "05/03/2009 ");
  EXPECT_EQ(p.creationdate.Get(), "05/03/2009 " + fw::Date(2009, 3, 5, 14, 7, 9).ShortTime());
  EXPECT_EQ(p.sortdate.Get(), "20090305140709");
  EXPECT_FALSE(p.flip_horizontal || p.flip_vertical || p.greyscale || p.invert || p.frame);
  EXPECT_EQ(p.framecolor, fw::RGB(0, 0, 0));
  EXPECT_EQ(p.frameThickness, 0);
  EXPECT_EQ(p.text.Get(0), "^Arial^10^50^50^255^255^255^255^0^0^0");
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(p.text.Get(i), "");
  EXPECT_EQ(p.destination.Get(), "");
  EXPECT_EQ(p.exposition + p.brillance + p.contraste, 0);
  EXPECT_EQ(p.slidekind, 0);
  EXPECT_EQ(p.evenement.Get(), "");
  EXPECT_EQ(p.lieu.Get(), "");
  EXPECT_EQ(p.cropleft + p.croptop + p.cropbottom + p.cropright, 0.0);
  EXPECT_EQ(p.resize, 100.0);

  const std::string length = std::to_string(std::filesystem::file_size(path));
  EXPECT_EQ(Log(), (std::vector<std::string>{
                       "Importation de l'image = " + path,
                       "Vignette creee dans " + path + "(" + length + ")",
                       "add_picture::IMG_0042.jpg*" + path + "*640*480*0",
                   }));
  EXPECT_EQ(Module1::photo_active, -1) << "making a row changes no module state";
}

TEST_F(PhotoListTest, ColourSlideAtTheFrameSize) {
  ClearLog();
  const fw::Color green = fw::RGB(0, 128, 0);
  EXPECT_EQ(Module1::add_picture(List(), "", green), 0);
  ASSERT_EQ(List().ListCount(), 1);
  const Module1::photo p = Rec(0);
  EXPECT_EQ(p.width, 720);
  EXPECT_EQ(p.height, 576);
  EXPECT_EQ(p.depth, 32);
  EXPECT_EQ(p.filename.Get(), "Fond de couleur");
  EXPECT_EQ(p.shellpath.Get(), "");
  EXPECT_EQ(p.slidekind, 1);
  EXPECT_EQ(p.background, green);
  EXPECT_EQ(p.type.Get(), "");
  EXPECT_EQ(p.angle, 0.0);
  EXPECT_EQ(p.sortdate.Get().size(), 14u);
  EXPECT_EQ(fw::Left(p.sortdate.Get(), 8), fw::Format(fw::Date::Now().Year(), "0000") +
                                                 fw::Format(fw::Date::Now().Month(), "00") +
                                                 fw::Format(fw::Date::Now().Day(), "00"));
  const fw::Picture thumb = PhotoList::Thumbnail(List(), 0);
  EXPECT_EQ(thumb.Width(), 360);
  EXPECT_EQ(thumb.Height(), 288);
  EXPECT_EQ(thumb.RGBSurface().Pixel(100, 100), green);
  EXPECT_EQ(Log(), (std::vector<std::string>{"Importation de l'image = ", "Matte créée",
                                             "add_picture::Fond de couleur**720*576*0"}));

  // A frame size that makes no picture: no row, the colour line all the same.
  ClearLog();
  Field("video_width").SetText("0");
  Module1::add_picture(List(), "", green);
  EXPECT_EQ(List().ListCount(), 1);
  EXPECT_EQ(Log(), (std::vector<std::string>{"Importation de l'image = ", "Matte créée"}));
}

TEST_F(PhotoListTest, NewRowsGoAboveTheSelectedRowOrAtTheEnd) {
  AddPhotos({"r0.jpg", "r1.jpg", "r2.jpg", "r3.jpg", "r4.jpg"});
  for (int r = 0; r < 5; ++r) List().SetCellCheck(r, 0, false);
  List().SetListIndex(2);
  Module1::add_picture(List(), Photo("new.jpg"), 0);
  EXPECT_EQ(List().LastIndex(), 2);
  EXPECT_EQ(Names(), (std::vector<std::string>{"r0.jpg", "r1.jpg", "new.jpg", "r2.jpg", "r3.jpg", "r4.jpg"}));
  EXPECT_TRUE(List().CellCheck(2, 0)) << "every new row is ticked";
  EXPECT_EQ(List().ListIndex(), 3) << "the selection stays on its photo";
  List().SetListIndex(-1);
  Module1::add_picture(List(), Photo("end.jpg"), 0);
  EXPECT_EQ(List().LastIndex(), 6);
  EXPECT_EQ(Rec(6).filename.Get(), "end.jpg");
}

TEST_F(PhotoListTest, WhatIsNotAReadablePictureAddsNoRow) {
  const std::string text = Photos() + "/notes.jpg";
  testmw::WriteFile(text, "this is text, not a picture");
  const std::string dir = Photos() + "/folder.jpg";
  std::filesystem::create_directories(dir);
  const std::string fifo = Photos() + "/pipe.jpg";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string missing = Photos() + "/missing.jpg";
  const std::string truncated = Photos() + "/half.jpg";
  {
    const std::string whole = testmw::ReadFile(Photo("whole.jpg", 200, 100));
    testmw::WriteFile(truncated, whole.substr(0, 300));
  }
  const std::string zero = Photos() + "/zero.jpg";
  hostile::LinkTo("/dev/zero", zero);
  // Larger than a photo held in memory: read from the disk, where only its header is looked at.
  const std::string sparse = Photos() + "/vide.jpg";
  hostile::Sparse(sparse, std::int64_t{300} << 20);
  // A few hundred bytes that declare gigapixels: a reduced decode would still read them all.
  const std::string declaring = Photos() + "/enorme.jpg";
  testmw::WriteFile(declaring, hostile::JpegDeclaring(65500, 65500));
  const std::string wide = Photos() + "/large.png";
  hostile::PlainPng(wide, 40000, 4);

  // A pipe is never opened (that would wait for a writer forever): the test ends at all only
  // because of that.
  const std::string notAFile = "fichier illisible, ou qui n'est pas un fichier ordinaire";
  const std::string limits = " pixels, au-delà des limites (côté de plus de 32768 pixels ou plus de 400 mégapixels)";
  const struct {
    std::string path, reason;
  } cases[] = {
      {text, "ce n'est pas une image lisible"}, {dir, notAFile}, {fifo, notAFile},
      {missing, notAFile}, {truncated, "ce n'est pas une image lisible"}, {zero, notAFile},
      {sparse, "ce n'est pas une image lisible"}, {declaring, "image de 65500 x 65500" + limits},
      {wide, "image de 40000 x 4" + limits},
  };
  for (const auto& c : cases) {
    ClearLog();
    EXPECT_EQ(Module1::add_picture(List(), c.path, 0), 0);
    EXPECT_EQ(List().ListCount(), 0) << c.path;
    const auto log = Log();
    ASSERT_EQ(log.size(), 3u) << c.path;
    EXPECT_EQ(log[0], "Importation de l'image = " + c.path);
    EXPECT_EQ(fw::Left(log[1], 20), "Vignette creee dans ");
    EXPECT_EQ(log[2], "Image refusée (" + c.reason + ") = " + c.path);
  }
}

// A name that is not UTF-8 (an old card's Latin-1 "é") is kept as its bytes, so that the photo
// renders from its record, not only its thumbnail.
TEST_F(PhotoListTest, ANameThatIsNotUtf8ImportsAndRenders) {
  const std::string path = Photo(hostile::Latin1Name("photo-", ".jpg"), 64, 48, std::nullopt, fw::RGB(200, 40, 40));
  ASSERT_EQ(Module1::add_picture(List(), path, 0), 0);
  ASSERT_EQ(List().ListCount(), 1);
  const Module1::photo p = Rec(0);
  EXPECT_EQ(p.shellpath.Get(), path);
  EXPECT_EQ(p.filename.Get(), hostile::Latin1Name("photo-", ".jpg"));
  const fw::Picture slide = Module1::Make_picture(p.shellpath.Get(), 64, 48, p, fw::Picture());
  ASSERT_FALSE(slide.IsNull());
  EXPECT_GT(fw::Red(slide.RGBSurface().Pixel(32, 24)), 150);
}

TEST_F(PhotoListTest, APathTooLongForTheRecordIsRefusedNotCut) {
  // A real file whose absolute path is over 1000 bytes, under nested folders.
  std::string dir = Photos();
  while (dir.size() < 1010) dir += "/" + std::string(200, 'd');
  std::filesystem::create_directories(dir);
  const std::string path = dir + "/long.jpg";
  pltest::WritePicture(path, 40, 30);
  ClearLog();
  Module1::add_picture(List(), path, 0);
  EXPECT_EQ(List().ListCount(), 0);
  const auto log = Log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_NE(log[1].find("Chemin trop long"), std::string::npos);
  EXPECT_NE(log[1].find(path), std::string::npos);
}

TEST_F(PhotoListTest, SmallAndOtherFormatsAreEnlargedToTheThumbnail) {
  struct Case {
    const char* name;
    int w, h, tw, th;
  };
  const Case cases[] = {{"small.png", 100, 50, 360, 180}, {"wide.bmp", 1280, 720, 360, 202}, {"tall.jpg", 300, 400, 270, 360}};
  for (const Case& c : cases) {
    List().SetListIndex(-1);
    Module1::add_picture(List(), Photo(c.name, c.w, c.h), 0);
    const int row = List().LastIndex();
    ASSERT_GE(row, 0) << c.name;
    const fw::Picture thumb = PhotoList::Thumbnail(List(), row);
    EXPECT_EQ(thumb.Width(), c.tw) << c.name;
    EXPECT_EQ(thumb.Height(), c.th) << c.name;
    EXPECT_EQ(Rec(row).width, c.w);
    EXPECT_EQ(Rec(row).height, c.h);
  }
}
