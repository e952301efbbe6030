// The expansion of title texts: the %-codes, the metadata keys in braces, the length limit,
// the carriage returns and the blanks.
#include <gtest/gtest.h>

#include <string>

#include "RenderFixtures.h"
#include "framework/core/Date.h"
#include "framework/core/FolderItem.h"
#include "render/Render.h"

namespace {

Module1::photo record(const std::string& lieu = "Lyon", const std::string& evenement = "Mariage") {
  Module1::photo p = rfx::plainRecord(0);
  p.lieu.Set(lieu);
  p.evenement.Set(evenement);
  return p;
}

struct Case {
  const char* templ;
  const char* expected;
};

// Without a file (a colour slide, the preview with no active photo, a path whose folder is
// gone) the name, path and date codes give "" instead of failing.
TEST(TitlePlaceholders, CodesWithoutAFile) {
  const Module1::photo p = record();
  const Case cases[] = {
      {"  x\r ", "x"},
      {"\t Bonjour  ", "Bonjour"},
      {"a\rb", "ab"},
      {"%I", ""},
      {"%L / %E", "Lyon / Mariage"},
      {"%S|%F|%P", "||"},
      {"%A-%Y-%M-%J-%D %H:%N:%Z", "---- ::"},
      {"{}", ""},
      {"abc {Modele", "abc {Modele"},
      {"{Modele} au %L", "au Lyon"},
      {"100%", "100%"},
  };
  for (const std::string& path : {std::string(), std::string("/no/such/folder/photo.jpg")}) {
    for (const Case& c : cases) {
      EXPECT_EQ(Module1::Make_Titre(c.templ, path, "", p), c.expected) << '"' << c.templ << "\" path " << path;
    }
  }
  // The index code takes what the caller gives; the renderers always give "".
  EXPECT_EQ(Module1::Make_Titre("n°%I", "", "7", p), "n°7");
}

// Braces inside the place or the event are never expanded: the keys are done first.
TEST(TitlePlaceholders, PlaceAndEventAreShownAsTyped) {
  const Module1::photo p = record("{Modele}", "%L");
  EXPECT_EQ(Module1::Make_Titre("%L", "", "", p), "{Modele}");
  // An event holding a code is expanded by the codes that come after it.
  EXPECT_EQ(Module1::Make_Titre("%E", "", "", p), "%L");
  EXPECT_EQ(Module1::Make_Titre("%E", "", "", record("x", "%A")), "");
}

TEST(TitlePlaceholders, FileNamePathsAndCreationDate) {
  rfx::TempDir dir;
  const std::string path = dir.file("été 2023.jpg");
  rfx::writeBytes(path, "x");
  const fw::FolderItem item(path);
  ASSERT_TRUE(item.SetCreationDate(fw::Date(2023, 4, 7, 9, 5, 3)));
  const Module1::photo p = record();

  EXPECT_EQ(Module1::Make_Titre("%S", path, "", p), "été 2023.jpg");
  EXPECT_EQ(Module1::Make_Titre("%F", path, "", p), path);
  EXPECT_EQ(Module1::Make_Titre("%P", path, "", p), path);
  EXPECT_EQ(Module1::Make_Titre("%A-%M-%J %H:%N:%Z", path, "", p), "2023-04-07 09:05:03");
  EXPECT_EQ(Module1::Make_Titre("%Y/%D", path, "", p), "2023/07");

  // A file item whose file is missing has a name but no date.
  const std::string gone = dir.file("gone.jpg");
  EXPECT_EQ(Module1::Make_Titre("[%S] [%A%M]", gone, "", p), "[gone.jpg] []");
}

class MetadataKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(rfx::solid(16, 16, fw::RGB(90, 90, 90)).Save(plain, "jpg", 90));
    write({{272, "Canon EOS 5D"},
           {271, std::string(100, 'a')},
           {270, std::string(101, 'd')},
           {315, std::string(50, 'b') + "\r" + std::string(50, 'b')},
           {305, "Pris à %E"},
           {33432, "x{Copyright}"}});
  }
  void write(const std::vector<std::pair<std::uint16_t, std::string>>& entries) {
    rfx::writeBytes(withExif, rfx::withExif(rfx::readBytes(plain), entries));
  }

  rfx::TempDir dir;
  std::string plain = dir.file("plain.jpg");
  std::string withExif = dir.file("exif.jpg");
  Module1::photo p = record();
};

TEST_F(MetadataKeys, ValuesReplaceTheirKeys) {
  const Case cases[] = {
      {"{Modele}", "Canon EOS 5D"},
      {"Appareil : {Modele} ({Modele})", "Appareil : Canon EOS 5D (Canon EOS 5D)"},
      // Exactly 100 characters go in, 101 vanish, 101 of which one is a CR go in as 100.
      {"{Constructeur}", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
      {"<{ImageDescription}>", "<>"},
      {"{Artist}", "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"},
      // Keys are exact: another spelling finds nothing.
      {"{modele}", ""},
      {"{}", ""},
      // An unclosed brace swallows the next pair into one key.
      {"{a{Modele}", ""},
      {"{Modele", "{Modele"},
      // A value holding a code shows what the code gives.
      {"{Software}", "Pris à Mariage"},
  };
  for (const Case& c : cases) EXPECT_EQ(Module1::Make_Titre(c.templ, withExif, "", p), c.expected) << c.templ;
}

TEST_F(MetadataKeys, AValueHoldingItsOwnKeyStops) {
  // Each round puts the key back; the expansion stops after its 256 rounds.
  EXPECT_EQ(Module1::Find_champ("{Copyright}", withExif), std::string(256, 'x') + "{Copyright}");
  EXPECT_EQ(Module1::Find_champ("{Modele}", withExif), "Canon EOS 5D");
}

TEST_F(MetadataKeys, FilesWithoutMetadataOrWithoutFileGiveNothing) {
  EXPECT_EQ(Module1::Get_exif(plain, "Modele"), "");
  EXPECT_EQ(Module1::Get_exif("", "Modele"), "");
  EXPECT_EQ(Module1::Get_exif(dir.file("missing.jpg"), "Modele"), "");
  EXPECT_EQ(Module1::Make_Titre("[{Modele}]", plain, "", p), "[]");
}

// The metadata is kept between titles, but a changed file shows its new metadata at once.
TEST_F(MetadataKeys, ChangedFileShowsItsNewMetadata) {
  const fw::FolderItem item(withExif);
  ASSERT_TRUE(item.SetModificationDate(fw::Date(2020, 1, 1, 12, 0, 0)));
  EXPECT_EQ(Module1::Get_exif(withExif, "Modele"), "Canon EOS 5D");
  write({{272, "Nikon D750"}});
  ASSERT_TRUE(item.SetModificationDate(fw::Date(2021, 1, 1, 12, 0, 0)));
  EXPECT_EQ(Module1::Get_exif(withExif, "Modele"), "Nikon D750");
  EXPECT_EQ(Module1::Get_exif(withExif, "Constructeur"), "");
}

}  // namespace
