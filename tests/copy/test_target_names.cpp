// Target names: the naming mask expanded for a photo and placed under the destination folder,
// with names, events and places that try to leave it; and the mask field itself.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "CopyFixture.h"
#include "framework/ui/MenuItem.h"

using copytest::CopyTest;

namespace {

class TargetNames : public CopyTest {
 public:
  void SetUp() override {
    CopyTest::SetUp();
    std::filesystem::create_directories(Photos());
    // The worked example's photo: IMG_12.JPG created on 5 March 2007 at 14:07:09, local time.
    Img12 = DatedPhoto("IMG_12.JPG", 8, 6, fw::Date(2007, 3, 5, 14, 7, 9));
  }

  // The target for `source` under the mask; "" stays "", others lose the destination in front.
  std::string Name(const std::string& mask, int row, const std::string& event = "", const std::string& place = "",
                   const std::string& source = "") {
    Mask(mask);
    Module1::photo p;
    p.evenement.Set(event);
    p.lieu.Set(place);
    const std::string path = Module1::Make_filename(source.empty() ? Img12 : source, "", Dest(), p, row);
    if (path.empty()) return path;
    EXPECT_EQ(path.rfind(Dest() + "/", 0), 0u) << path << " lies outside the destination";
    return path.substr(Dest().size() + 1);
  }

  std::string Img12;
};

TEST_F(TargetNames, EveryExampleOfTheMask) {
  struct Case {
    const char* mask;
    int row;
    const char* event;
    const char* place;
    const char* result;
  };
  const Case cases[] = {
      {"%S", 0, "", "", "IMG_12.JPG"},
      {"%S", 1, "", "", "IMG_12.JPG"},
      {"%S", 2, "", "", "IMG_12.BMP"},
      {"%S", 3, "", "", "IMG_12.PICT"},
      {"%S", 4, "", "", "IMG_12.PNG"},
      {"%S", 5, "", "", "IMG_12"},
      {"%S", 6, "", "", "IMG_12"},
      {"%S", 7, "", "", "IMG_12"},
      {"%S", -1, "", "", "IMG_12"},
      {"%A:%M:%S", 0, "", "", "2007/03/IMG_12.JPG"},
      {"%S-%Hh%Nm%Zs", 0, "", "", "IMG_12-14h07m09s.JPG"},
      {"%J-%D", 0, "", "", "05-05.JPG"},
      {"%Y%M%D", 0, "", "", "20070305.JPG"},
      {"%E %S", 0, "", "", "IMG_12.JPG"},
      {"%S %L", 0, "", "", "IMG_12.JPG"},
      {"%S-%S", 0, "", "", "IMG_12-IMG_12.JPG"},
      {"%X%S", 0, "", "", "%XIMG_12.JPG"},
      {"%E", 0, "Fête %A", "", "Fête 2007.JPG"},
      {"%E:%S", 0, "Vacances\r", "", "Vacances/IMG_12.JPG"},
      {"%L-%S", 1, "", "Rome\r", "Rome-IMG_12.JPG"},
      {"", 1, "", "", ".JPG"},
      {"%s", 1, "", "", "%s.JPG"},
      {"  %S\t", 2, "", "", "IMG_12.BMP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mask) + " row " + std::to_string(c.row));
    EXPECT_EQ(Name(c.mask, c.row, c.event, c.place), c.result);
  }
  // The destination's own final separator is not doubled.
  Mask("%S");
  EXPECT_EQ(Module1::Make_filename(Img12, "", Dest() + "/", Module1::photo{}, 0), Dest() + "/IMG_12.JPG");
}

TEST_F(TargetNames, OtherSourceNames) {
  const fw::Date d(2007, 3, 5, 14, 7, 9);
  const std::string jpeg = DatedPhoto("photo.jpeg", 8, 6, d);
  const std::string dots = DatedPhoto("a.b.c.jpg", 8, 6, d);
  const std::string bare = DatedPhoto("IMG", 8, 6, d);
  std::filesystem::create_directories(Photos() + "/my.photos");
  const std::string inDotted = DatedPhoto("my.photos/IMG", 8, 6, d);
  EXPECT_EQ(Name("%S", 0, "", "", jpeg), "photo.jpeg");
  EXPECT_EQ(Name("%S", 0, "", "", dots), "a.b.c.jpg");
  EXPECT_EQ(Name("%S", 1, "", "", dots), "a.b.c.JPG");
  EXPECT_EQ(Name("%S", 1, "", "", bare), ".JPG") << "a name without a dot gives an empty %S";
  // Source keeps the whole path's last dot: a dot in a folder above the test's own (a temporary
  // folder such as /tmp/tmp.AbC) gives the bare name an extension made of the path after it.
  const std::size_t dot = bare.rfind('.');
  if (dot == std::string::npos) {
    EXPECT_EQ(Name("x%S", 0, "", "", bare), "x.") << "and a bare dot under Source";
    EXPECT_EQ(Name("%S", 0, "", "", bare), "_") << "a name that would be the folder itself";
  } else {
    const std::string after = bare.substr(dot + 1);
    EXPECT_EQ(Name("x%S", 0, "", "", bare), "x." + after) << "the rest of the path after a folder's dot";
    EXPECT_EQ(Name("%S", 0, "", "", bare), "." + after);
  }
  EXPECT_EQ(Name("%S", 0, "", "", inDotted), ".photos/IMG") << "the rest of the path after a folder's dot";

  // The date of the file a link leads to; the name of the link itself.
  std::filesystem::create_symlink(Img12, Photos() + "/alias.jpg");
  EXPECT_EQ(Name("%S-%A%M", 0, "", "", Photos() + "/alias.jpg"), "alias-200703.jpg");

  // No file, no date: no name, whatever the mask.
  EXPECT_EQ(Name("%S", 0, "", "", Photos() + "/gone.jpg"), "");
  EXPECT_EQ(Name("fixed", 1, "", "", Photos() + "/gone.jpg"), "");
  Mask("%S");
  EXPECT_EQ(Module1::Make_filename("", "", Dest(), Module1::photo{}, 0), "") << "a colour slide names no file";
}

TEST_F(TargetNames, DateCodesInLocalTime) {
  // Summer time: 23:30 on 31 July local is 21:30 UTC.
  const std::string summer = DatedPhoto("summer.jpg", 8, 6, fw::Date(2009, 7, 31, 23, 30, 5));
  EXPECT_EQ(Name("%Y-%M-%D %H.%N.%Z", 1, "", "", summer), "2009-07-31 23.30.05.JPG");
  const std::string early = DatedPhoto("early.jpg", 8, 6, fw::Date(1999, 1, 2, 3, 4, 5));
  EXPECT_EQ(Name("%A%M%J%H%N%Z", 5, "", "", early), "19990102030405");
}

TEST_F(TargetNames, NamesNeverLeaveTheDestination) {
  const std::string e300(300, 'e');
  std::string accents;
  for (int i = 0; i < 150; ++i) accents += "é";  // 300 bytes
  std::string cut127, cut125;
  for (int i = 0; i < 127; ++i) cut127 += "é";
  for (int i = 0; i < 125; ++i) cut125 += "é";
  struct Case {
    const char* what;
    std::string mask, event, place;
    int row;
    std::string result;
  };
  const Case cases[] = {
      {"slash in an event", "%E:%S", "a/b", "", 1, "a_b/IMG_12.JPG"},
      {"event ..", "%E:%S", "..", "", 1, "_/IMG_12.JPG"},
      {"event .", "%E:%S", ".", "", 1, "_/IMG_12.JPG"},
      {"parents and a level", "%E:%S", "..:..:x", "", 1, "_/_/x/IMG_12.JPG"},
      {"a path out", "%E:%S", "..:..:..:home:u:.profile", "", 5, "_/_/_/home/u/.profile/IMG_12"},
      {"absolute place", "%L", "", "/etc/passwd", 5, "_etc_passwd"},
      {"empty levels", "::%E::%S", "a", "", 1, "a/IMG_12.JPG"},
      {"extension after a last separator", "%S:", "", "", 1, "IMG_12/.JPG"},
      {"typed parents", "..:%S", "", "", 1, "_/IMG_12.JPG"},
      {"control characters", "%E:%S", "a\tb\x01" "c\nd\x7f", "", 1, "a_b_c_d_/IMG_12.JPG"},
      {"nothing but separators", ":::", "", "", 5, ""},
      {"nothing at all", "%E", "", "", 5, ""},
      // (events and places hold 200 bytes at most; the mask has no limit)
      {"long folder level", accents + ":%S", "", "", 1, cut127 + "/IMG_12.JPG"},
      {"long file name keeps its extension", accents, "", "", 1, cut125 + ".JPG"},
      {"long plain name", e300, "", "", 5, std::string(255, 'e')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Name(c.mask, c.row, c.event, c.place), c.result);
  }

  // A file named "...jpg" gives %S = "..".
  const std::string dots = DatedPhoto("...jpg", 8, 6, fw::Date(2007, 3, 5, 14, 7, 9));
  EXPECT_EQ(Name("%S", 5, "", "", dots), "_");
  EXPECT_EQ(Name("%S:%S", 5, "", "", dots), "_/_");
  EXPECT_EQ(Name("%S", 1, "", "", dots), "...JPG") << "a name with more than the dots is a plain name";
}

TEST_F(TargetNames, TargetFoldersAreRealFoldersUnderTheDestination) {
  const std::string target = Dest() + "/2007/03/IMG_12.JPG";
  ASSERT_TRUE(PhotoCopy::MakeTargetFolders(Dest(), target));
  EXPECT_TRUE(std::filesystem::is_directory(Dest() + "/2007/03"));
  EXPECT_FALSE(std::filesystem::exists(target)) << "the file itself is not made";
  EXPECT_TRUE(PhotoCopy::MakeTargetFolders(Dest(), target)) << "folders already there";

  // A link on the way is never followed, even to a folder inside the destination.
  std::filesystem::create_directories(Root() + "/outside");
  std::filesystem::create_directory_symlink(Root() + "/outside", Dest() + "/2008");
  EXPECT_FALSE(PhotoCopy::MakeTargetFolders(Dest(), Dest() + "/2008/01/IMG_1.JPG"));
  EXPECT_FALSE(std::filesystem::exists(Root() + "/outside/01"));
  testmw::WriteFile(Dest() + "/file", "x");
  EXPECT_FALSE(PhotoCopy::MakeTargetFolders(Dest(), Dest() + "/file/IMG_1.JPG"));
  EXPECT_FALSE(PhotoCopy::MakeTargetFolders(Dest(), Root() + "/elsewhere/IMG_1.JPG"));

  // What failed, for the run to say it: the error number, and the folder only when it was not
  // there and could not be made; a folder that could not be looked into is not said missing.
  std::string deep = Dest();
  while (deep.size() < 4200) deep += "/" + std::string(250, 'x');
  const struct {
    std::string destination, target;
    int error;
    std::string folder;
  } failures[] = {
      {Dest(), Dest() + "/2008/01/IMG_1.JPG", 0, ""},
      {Dest(), Dest() + "/file/IMG_1.JPG", 0, ""},
      {Root() + "/absent", Root() + "/absent/2007/IMG_1.JPG", ENOENT, Root() + "/absent/2007"},
      {Dest(), deep + "/IMG_1.JPG", ENAMETOOLONG, ""},
  };
  for (const auto& f : failures) {
    SCOPED_TRACE(f.target.substr(0, 200));
    int error = -1;
    std::string folder = "?";
    EXPECT_FALSE(PhotoCopy::MakeTargetFolders(f.destination, f.target, &error, &folder));
    EXPECT_EQ(error, f.error);
    EXPECT_EQ(folder, f.folder);
  }
}

// ---------------------------------------------------------------- the mask field

TEST_F(TargetNames, MaskIsCleanedWhenTheFieldLosesTheFocus) {
  struct Case {
    const char* typed;
    const char* result;
  };
  const Case cases[] = {
      {"", "%S"},          {"abc", "%S"},         {"\"%S\"", "%S"},          {"<%S>", "%S"},
      {"<%S>.jpg", "%S.jpg"}, {"ab%<S", "%S"},    {"%A:%M:%S-%E", "%A:%M:%S-%E"}, {"%s", "%S"},
  };
  for (const Case& c : cases) {
    MaskField().SetText(c.typed);
    Window().Change_name_LostFocus();
    EXPECT_EQ(MaskField().Text(), c.result) << c.typed;
  }
}

std::vector<std::string> Describe(const fw::MenuItem& menu, const std::string& indent = "") {
  std::vector<std::string> out;
  for (int i = 0; i < menu.Count(); ++i) {
    const fw::MenuItemPtr item = menu.Item(i);
    std::string line = indent + item->Text();
    if (item->Tag().Is<std::string>()) line += " {" + item->Tag().As<std::string>() + "}";
    out.push_back(line);
    for (const auto& child : Describe(*item, indent + "  ")) out.push_back(child);
  }
  return out;
}

TEST_F(TargetNames, ContextualMenuInsertsCodes) {
  fw::MenuItemPtr root = fw::MenuItem::New("ContextualMenu");
  EXPECT_FALSE(Window().Change_name_ConstructContextualMenu(*root, 3, 4));
  EXPECT_EQ(Describe(*root), (std::vector<std::string>{
                                 "Horodatage",
                                 "  Année {%A}",
                                 "  Mois {%M}",
                                 "  Jour {%J}",
                                 "  Heure {%H}",
                                 "  Minute {%N}",
                                 "General",
                                 "  Nom du fichier {%S}",
                                 "  Evenement {%E}",
                                 "  Lieu {%L}",
                                 "Séparateur {:}",
                                 "Ré-initialiser {REINIT}",
                             }));
  auto choose = [&](int top, int sub) {
    fw::MenuItemPtr item = root->Item(top);
    if (sub >= 0) item = item->Item(sub);
    EXPECT_TRUE(Window().Change_name_ContextualMenuAction(*item));
  };

  MaskField().SetText("%E:%S");
  MaskField().SetSelStart(5);
  choose(0, 0);  // Année, at the caret
  EXPECT_EQ(MaskField().Text(), "%E:%S%A");

  MaskField().SetText("xabcx%S");
  MaskField().SetSelStart(1);
  MaskField().SetSelLength(3);
  choose(2, -1);  // Séparateur, over the selection
  EXPECT_EQ(MaskField().Text(), "x:x%S");

  MaskField().SetText("abc");
  MaskField().SetSelStart(0);
  choose(1, 1);  // Evenement: no cleaning on a menu choice
  EXPECT_EQ(MaskField().Text(), "%Eabc");

  choose(3, -1);  // Ré-initialiser
  EXPECT_EQ(MaskField().Text(), "%S");
  EXPECT_EQ(MaskField().SelStart(), 2);

  // Items without a tag (the submenus themselves) do nothing here.
  EXPECT_FALSE(Window().Change_name_ContextualMenuAction(*root->Item(0)));
  EXPECT_EQ(MaskField().Text(), "%S");
}

}  // namespace
