// Project files: what Fichier > Sauver writes, byte for byte; what Fichier > Ouvrir rebuilds
// from it and from hand-made files; what a file that is no project leaves (everything as it
// was); Fichier > Nouveau.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/PictureDifference.h"
#include "framework/core/Text.h"
#include "movie/MovieBuilder.h"
#include "persist/ProjectFixture.h"

namespace {

using prjtest::ProjectTest;

// Takes the text by value, so the image template passed in stays whole for the second substitution
// loop; the result is whatever fw::ReplaceAll returns for that copy.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  return fw::ReplaceAll(text, from, to);
}

// The end of a message saying that nothing changed.
bool Unchanged(const std::string& message) {
  // Only the ending is checked, so any reason may come before it: "Impossible d'ouvrir … :
  // raison\n\nLe projet en cours n'a pas été modifié." passes.
  return message.ends_with("\n\nLe projet en cours n'a pas été modifié.");
}

// Builds a two-row project (a photo, then a colour slide), saves it and compares the whole file
// with the expected text, so any change in element order, indentation, escaping or a default value
// fails this test.
TEST_F(ProjectTest, SaveWritesTheLayoutByteForByte) {
  const std::string a = Photo("a.jpg", 64, 48);
  AddPhotos({"a.jpg"});
  // Appended as row 1 with colour (255, 128, 1); the expected colour block gives it red 255, green
  // 128, blue 1, type 1 and a size of 720 x 576, which the height typed later does not change.
  AddColourSlide(fw::RGB(255, 128, 1));
  Edit(0, [](Module1::photo& p) {
    p.creationdate.Set("01/02/2009 10:30");
    // The "&" must come out as "&amp;" in <evenement>, while "ë" is written as it is.
    p.evenement.Set("Noël & co");
    p.angle = 12.5;
    p.transition = -1;
    p.cropleft = 1;
    p.cropright = 2;
    p.croptop = 3;
    p.cropbottom = 4;
    p.flip_vertical = true;
    // Slot 0 is emptied on both rows: row 0's <texte> then lists only index 3, and row 1 writes a
    // bare <texte/>, so empty slots are never written.
    p.text.Set(0, "");
    // In the saved libelle, "&" and "<" are escaped but ">" is not, and the "^"-separated fields
    // are written unchanged.
    p.text.Set(3, "Tom & <Jerry>^Arial^10^50^50^255^255^255^0^0^0^0");
  });
  Edit(1, [](Module1::photo& p) {
    p.creationdate.Set("03/04/2010 11:45");
    p.text.Set(0, "");
  });
  List().SetCellCheck(1, 0, false);  // unticked rows are saved all the same
  // The path with a space is written verbatim; the enclosing <musiques> carries index="1", the
  // number of songs, as index="0" does for the empty project further down.
  AddMusic("/musique/a b.mp3");
  // Width and height go into <general> as the text typed, so "5x76" is written although it is no
  // number.
  Field("video_width").SetText("720");
  Field("video_height").SetText("5x76");  // as typed, not a number
  // Index 1 of PopupMenu6 is what comes out as <framerate>1</framerate>.
  Popup("PopupMenu6").SetListIndex(1);
  Module1::Titrage = "";
  // The save dialog is answered with the path; its own text, checked below, is the suggested "mon
  // film.xml".
  Save(File("p.xml"));

  // The per-image elements in the exact order they are written; each {…} is replaced per row, and
  // the fixed values (depth 32, duration 100, duration_transition 30, resize 100, the False flags)
  // are the defaults neither row changed.
  const std::string image =
      "      <filename>{name}</filename>\n"
      "      <shellpath>{path}</shellpath>\n"
      "      <destination></destination>\n"
      "      <evenement>{event}</evenement>\n"
      "      <lieu></lieu>\n"
      "      <creationdate>{date}</creationdate>\n"
      "      <height>{h}</height>\n"
      "      <width>{w}</width>\n"
      "      <depth>32</depth>\n"
      "      <angle>{angle}</angle>\n"
      "      <background>\n"
      "        <red>{r}</red>\n"
      "        <green>{g}</green>\n"
      "        <blue>{b}</blue>\n"
      "      </background>\n"
      "      <brillance>0</brillance>\n"
      "      <contraste>0</contraste>\n"
      "      <duration>100</duration>\n"
      "      <transition>{transition}</transition>\n"
      "      <duration_transition>30</duration_transition>\n"
      "      <exposition>0</exposition>\n"
      "      <cropleft>{crop1}</cropleft>\n"
      "      <cropright>{crop2}</cropright>\n"
      "      <croptop>{crop3}</croptop>\n"
      "      <cropbottom>{crop4}</cropbottom>\n"
      "      <resize>100</resize>\n"
      "      <flip_horizontal>False</flip_horizontal>\n"
      "      <flip_vertical>{flipv}</flip_vertical>\n"
      "      <frame>False</frame>\n"
      "      <framecolor>\n"
      "        <red>0</red>\n"
      "        <green>0</green>\n"
      "        <blue>0</blue>\n"
      "      </framecolor>\n"
      "      <frameThickness>0</frameThickness>\n"
      "      <greyscale>False</greyscale>\n"
      "      <invert>False</invert>\n"
      "      <type>{type}</type>\n";
  // Photo row: the shellpath is the absolute path Photo returned, and 64 x 48 is the size of the
  // picture file itself.
  std::string photo = image;
  for (const auto& [k, v] : std::vector<std::pair<std::string, std::string>>{
           {"{name}", "a.jpg"}, {"{path}", a}, {"{event}", "Noël &amp; co"}, {"{date}", "01/02/2009 10:30"},
           {"{h}", "48"}, {"{w}", "64"}, {"{angle}", "12.5"}, {"{r}", "0"}, {"{g}", "0"}, {"{b}", "0"},
           {"{transition}", "-1"}, {"{crop1}", "1"}, {"{crop2}", "2"}, {"{crop3}", "3"}, {"{crop4}", "4"},
           {"{flipv}", "True"}, {"{type}", "0"}})
    photo = Replace(photo, k, v);
  // Colour row: the whole shellpath element is swapped for an empty one, the name is "Fond de
  // couleur" and the angle, crops and transition stay 0.
  std::string colour = image;
  for (const auto& [k, v] : std::vector<std::pair<std::string, std::string>>{
           {"{name}", "Fond de couleur"}, {"<shellpath>{path}</shellpath>", "<shellpath></shellpath>"},
           {"{event}", ""}, {"{date}", "03/04/2010 11:45"}, {"{h}", "576"}, {"{w}", "720"}, {"{angle}", "0"},
           {"{r}", "255"}, {"{g}", "128"}, {"{b}", "1"}, {"{transition}", "0"}, {"{crop1}", "0"},
           {"{crop2}", "0"}, {"{crop3}", "0"}, {"{crop4}", "0"}, {"{flipv}", "False"}, {"{type}", "1"}})
    colour = Replace(colour, k, v);

  // The whole expected file: declaration, two-space indents and a final newline; <images
  // nombre="2"> counts the rows, and each row's <texte> follows its settings.
  const std::string expected =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<root>\n"
      "  <general>\n"
      "    <width>720</width>\n"
      "    <height>5x76</height>\n"
      "    <framerate>1</framerate>\n"
      "    <titrage></titrage>\n"
      "  </general>\n"
      "  <musiques index=\"1\">\n"
      "    <musique index=\"0\">/musique/a b.mp3</musique>\n"
      "  </musiques>\n"
      "  <images nombre=\"2\">\n"
      "    <image index=\"0\">\n" +
      photo +
      "      <texte>\n"
      "        <libelle index=\"3\">Tom &amp; &lt;Jerry>^Arial^10^50^50^255^255^255^0^0^0^0</libelle>\n"
      "      </texte>\n"
      "    </image>\n"
      "    <image index=\"1\">\n" +
      colour +
      "      <texte/>\n"
      "    </image>\n"
      "  </images>\n"
      "</root>\n";
  // Compared byte for byte, so even one trailing space would fail.
  EXPECT_EQ(testmw::ReadFile(File("p.xml")), expected);
  // front() is this test's first dialog, the save dialog; its text is the suggested file name, not
  // the chosen path.
  EXPECT_EQ(fw::DialogScript::History().front().kind, "save");
  EXPECT_EQ(fw::DialogScript::History().front().text, "mon film.xml");
  EXPECT_FALSE(List().CellCheck(1, 0)) << "saving changes nothing it reads";
}

// A cancelled save still returns true from the action and writes no file under the suggested name.
TEST_F(ProjectTest, EmptyProjectAndCancelledSave) {
  Module1::Titrage = "";
  fw::DialogScript::Queue(fw::DialogAnswer::Cancel());
  EXPECT_TRUE(TheApp().FichierSauver_Action());
  EXPECT_FALSE(std::filesystem::exists(File("mon film.xml")));

  // Each save shows the dialog again, so the history holds three entries: the cancelled one and
  // one per save.
  Save(File("vide.xml"));
  Save(File("vide.xml"));  // every save asks again
  EXPECT_EQ(fw::DialogScript::History().size(), 3u);
  const std::string text = testmw::ReadFile(File("vide.xml"));
  // An empty project writes <musiques index="0"/> and <images nombre="0"/> directly after
  // <general>.
  EXPECT_NE(text.find("<titrage></titrage>\n  </general>\n  <musiques index=\"0\"/>\n  <images nombre=\"0\"/>\n"),
            std::string::npos)
      << text;

  // Opening it empties both lists and the title, and applies the movie settings.
  AddPhotos({"a.jpg"});
  AddMusic("/m.mp3");
  Module1::Titrage = "x^Arial";
  C<fw::EditField>("EditField8").SetText("x");
  // Queued ahead of the path, so the question about the unsaved photo is answered with Alternate
  // before the open dialog takes the path.
  fw::DialogScript::Queue(fw::DialogAnswer::Press(fw::DialogButton::Alternate));  // not saving them
  Open(File("vide.xml"));
  // Opening the empty project empties the photo list, the music list, Titrage and EditField8.
  EXPECT_EQ(List().ListCount(), 0);
  EXPECT_EQ(Music().ListCount(), 0);
  EXPECT_EQ(Module1::Titrage, "");
  EXPECT_EQ(C<fw::EditField>("EditField8").Text(), "");
}

// A full round trip: every setting of every row is changed, saved, cleared by New, and read back
// from the file.
TEST_F(ProjectTest, SaveNewOpenBringsTheProjectBack) {
  Field("video_width").SetText("320");
  Field("video_height").SetText("240");
  Photo("b.jpg", 80, 60, 6);  // its metadata turns it by 270 degrees; the project says 90
  AddPhotos({"a.jpg"});
  List().SetListIndex(-1);
  // The list index is set to -1 first so that b.jpg is appended and becomes row 1, after a.jpg.
  Module1::add_picture(List(), Photos() + "/b.jpg", 0);
  AddColourSlide(fw::RGB(10, 20, 30));
  AddPhotos({"c.png"});
  // Holds "&", "<", ">" and a quote, so escaping is checked both ways; it is the event of rows 0
  // and 1, yet ComboBox1 is expected to list it once.
  const std::string every = "Noël & <famille> \"ici\"";
  // Row 0 moves every setting off its default, so each element of the file is read back at least
  // once with a value of its own.
  Edit(0, [&](Module1::photo& p) {
    p.evenement.Set(every);
    p.lieu.Set("Lyon");
    p.angle = 45;
    p.background = fw::RGB(1, 2, 3);
    p.brillance = 12;
    p.contraste = -7;
    p.duration = 75;
    p.transition = -1;
    p.duration_transition = 12;
    p.exposition = 33;
    p.cropleft = 1;
    // A fractional crop, to check that 2.5 survives the text round trip.
    p.cropright = 2.5;
    p.croptop = 3;
    p.cropbottom = 4;
    p.resize = 150;
    p.flip_horizontal = p.flip_vertical = p.frame = p.greyscale = p.invert = true;
    p.framecolor = fw::RGB(200, 100, 50);
    p.frameThickness = 7;
    p.text.Set(0, "Zéro^Arial^10^50^50^255^255^255^0^0^0^0");
    p.text.Set(3, "Trois^DejaVu Sans^24^10^90^0^0^0^255^255^255^2");
    // Slot 10 is the highest slot kept; a libelle with index 11 is skipped in
    // ValuesOutOfRangeAreSkippedAndTheRestRead.
    p.text.Set(10, "Dix {Modele} %Y^Arial^8^50^50^1^2^3^4^5^6^1");
  });
  Edit(1, [&](Module1::photo& p) {
    p.angle = 90;
    p.evenement.Set(every);
    p.lieu.Set("Paris");
    p.transition = 307;
  });
  // Row 2 is the colour slide; its emptied slot 0 comes back filled on reopening, as handled in
  // the loop below.
  Edit(2, [](Module1::photo& p) {
    p.text.Set(0, "");
    p.text.Set(10, "Fin");
    p.duration = 40;
  });
  Edit(3, [](Module1::photo& p) { p.evenement.Set("Mariage"); });
  // Row 1 is unticked before saving, yet every row comes back ticked, so the tick state is not
  // kept in the file.
  List().SetCellCheck(1, 0, false);
  // A song that does not exist; its row is still expected after opening.
  AddMusic(Photos() + "/absente.mp3");
  AddMusic("/musique/deux.wav");
  Popup("PopupMenu6").SetListIndex(1);
  Module1::Titrage = "Mon voyage^Arial^12^50^80^255^255^0^0^0^0^2";
  // After opening, ComboBox2 holds "Lyon" once although it is both added here and the place of row
  // 0, and ComboBox1 holds only the saved events, without "Ancien".
  Combo("ComboBox2").AddRow("Lyon");
  Combo("ComboBox1").AddRow("Ancien");

  // Records and thumbnails are taken before saving, so the reopened rows can be compared field by
  // field and pixel by pixel.
  std::vector<Module1::photo> before;
  std::vector<fw::Picture> thumbnails;
  for (int r = 0; r < 4; ++r) {
    before.push_back(Rec(r));
    thumbnails.push_back(PhotoList::Thumbnail(List(), r));
  }
  Save(File("p.xml"));

  // Nothing has changed since the save, so New is expected to ask no question; it empties the
  // list.
  New();
  EXPECT_EQ(List().ListCount(), 0);
  // The size and the popup are moved away from the saved values, so the open must set them back.
  Field("video_width").SetText("720");
  Field("video_height").SetText("576");
  Popup("PopupMenu6").SetListIndex(0);

  Open(File("p.xml"));
  ASSERT_EQ(List().ListCount(), 4);
  EXPECT_EQ(Field("video_width").Text(), "320");
  EXPECT_EQ(Field("video_height").Text(), "240");
  EXPECT_EQ(Popup("PopupMenu6").ListIndex(), 1);
  EXPECT_EQ(Module1::Titrage, "Mon voyage^Arial^12^50^80^255^255^0^0^0^0^2");
  // EditField8 shows only the part of Titrage before its first "^".
  EXPECT_EQ(C<fw::EditField>("EditField8").Text(), "Mon voyage");
  EXPECT_EQ(MusicTexts(), (std::vector<std::string>{"absente.mp3", "deux.wav"})) << "a missing music file keeps its row";
  EXPECT_EQ(MusicPaths(), (std::vector<std::string>{Photos() + "/absente.mp3", "/musique/deux.wav"}));
  EXPECT_EQ(Rows(Combo("ComboBox1")), (std::vector<std::string>{every, "Mariage"}));
  EXPECT_EQ(Rows(Combo("ComboBox2")), (std::vector<std::string>{"Lyon", "Paris"}));
  // After opening, no photo is active and no row is selected.
  EXPECT_EQ(Module1::photo_active, -1);
  EXPECT_EQ(List().ListIndex(), -1);

  for (int r = 0; r < 4; ++r) {
    SCOPED_TRACE(r);
    EXPECT_TRUE(List().CellCheck(r, 0)) << "every row comes back ticked";
    Module1::photo expected = before[r];
    Module1::photo got = Rec(r);
    // Row 2 is the colour slide and differs from its saved record in known ways, which are checked
    // and then cancelled out before the full comparison.
    if (r == 2) {
      // A colour slide is made anew: its date is the time of opening; its picture is made at
      // the project's video size, as it was.
      EXPECT_EQ(got.filename.Get(), "Fond de couleur");
      // 320 x 240 is the size from <general>, which the file holds before <images>.
      EXPECT_EQ(got.width, 320);
      EXPECT_EQ(got.height, 240);
      got.creationdate = expected.creationdate;
      got.sortdate = expected.sortdate;
      // Slot 0 was emptied; the file cannot say so, and a new photo's slot 0 comes back.
      EXPECT_EQ(got.text.Get(0), "^Arial^10^50^50^255^255^255^255^0^0^0");
      got.text.Set(0, "");
    }
    // With the date and slot 0 put back, every other field must equal the record taken before
    // saving.
    EXPECT_TRUE(got == expected) << "record of row " << r;
    // Zero for the largest pixel difference: the thumbnail rebuilt from the file matches the one
    // taken before saving.
    EXPECT_EQ(picdiff::Of(PhotoList::Thumbnail(List(), r), thumbnails[static_cast<std::size_t>(r)]).most, 0)
        << "the thumbnail made again from the file";
  }
  EXPECT_EQ(Rec(1).angle, 90) << "the saved angle, not the metadata's";

  // Saved again, the reopened project gives the same file.
  Edit(2, [&](Module1::photo& p) {
    p.creationdate = before[2].creationdate;
    p.text.Set(0, "");
  });
  Save(File("q.xml"));
  EXPECT_EQ(testmw::ReadFile(File("q.xml")), testmw::ReadFile(File("p.xml")));

  // Opening it again adds no place twice.
  Open(File("p.xml"));
  EXPECT_EQ(Rows(Combo("ComboBox2")), (std::vector<std::string>{"Lyon", "Paris"}));
  EXPECT_EQ(List().ListCount(), 4);
}

// A file written by hand, with no declaration, a comment, an unknown attribute on root, repeated
// and reordered sections, unknown elements and odd values.
TEST_F(ProjectTest, AHandMadeFileIsReadAsItStands) {
  const std::string a = Photo("a.jpg", 64, 48);
  // No declaration; sections out of order and repeated; unknown elements and attributes.
  testmw::WriteFile(File("main.xml"),
                    "<!-- fait à la main --><root version=\"2\">\n"
                    "<images><image><type>1</type><background><green>128</green><alpha>9</alpha></background>"
                    "<shellpath>" + a + "</shellpath></image></images>\n"
                    "<general><width>320</width><height>240</height><framerate>1</framerate>"
                    "<titrage>Vacances^Arial^10^50^50^255^255^255^0^0^0^0</titrage><autre>1</autre></general>\n"
                    "<musiques index=\"9\"><musique index=\"4\">/parti/chanson.mp3</musique><autre/></musiques>\n"
                    "<inconnu><image><shellpath>" + a + "</shellpath></image></inconnu>\n"
                    "<images>\n"
                    " <image>\n"
                    "  <shellpath>" + a + "</shellpath><type>2</type>\n"
                    "  <flip_horizontal>yes</flip_horizontal><flip_vertical/><frame>True</frame>"
                    "<greyscale>true</greyscale>\n"
                    "  <angle>90</angle><duration>50.9</duration><brillance>12abc</brillance><contraste>x</contraste>\n"
                    "  <duration>60</duration><evenement>Fête</evenement><lieu></lieu>\n"
                    "  <texte><libelle>sans index</libelle><libelle index=\"3\">trois</libelle></texte>\n"
                    "  <filename>ignoré</filename><width>1</width><creationdate>jamais</creationdate>\n"
                    " </image>\n"
                    " <image><type>1</type><background><red>1</red><green>2</green><blue>3</blue></background></image>\n"
                    "</images>\n"
                    "</root>");
  Open(File("main.xml"));
  // Three rows: one from the first <images>, two from the second; the image inside <inconnu> is
  // not read.
  ASSERT_EQ(List().ListCount(), 3);
  // The colour slide before <general> is made at the size that was current then.
  EXPECT_EQ(Rec(0).slidekind, 1);
  EXPECT_EQ(Rec(0).background, fw::RGB(0, 128, 0));
  EXPECT_EQ(Rec(0).width, 720);
  EXPECT_EQ(Rec(0).shellpath.Get(), "") << "a path beside type 1 is not looked at";
  // Row 2 comes after <general>, so it is made at 320 x 240.
  EXPECT_EQ(Rec(2).width, 320);
  EXPECT_EQ(Rec(2).height, 240);
  EXPECT_EQ(Rec(2).background, fw::RGB(1, 2, 3));

  // Row 1 shows how single values are read: "yes" and an empty flag give false, "True" gives true,
  // "true" gives false.
  const Module1::photo p = Rec(1);
  EXPECT_EQ(p.slidekind, 0) << "type 2 leaves the photo a photo";
  EXPECT_EQ(p.filename.Get(), "a.jpg");
  EXPECT_EQ(p.width, 64);
  EXPECT_NE(p.creationdate.Get(), "jamais");
  EXPECT_FALSE(p.flip_horizontal);
  EXPECT_FALSE(p.flip_vertical);
  EXPECT_TRUE(p.frame);
  EXPECT_FALSE(p.greyscale) << "only \"True\" is set";
  EXPECT_EQ(p.angle, 90);
  // Of duration 50.9 and 60, the later element wins.
  EXPECT_EQ(p.duration, 60) << "the later element counts";
  // "12abc" gives 12 and "x" gives 0.
  EXPECT_EQ(p.brillance, 12);
  EXPECT_EQ(p.contraste, 0);
  // The name "ignoré", the width 1 and the date "jamais" from the file give way to the picture
  // file's own name, width and a date that is not "jamais".
  EXPECT_EQ(p.evenement.Get(), "Fête");
  // A libelle without an index goes to slot 0; slot 1 stays empty and index 3 fills slot 3.
  EXPECT_EQ(p.text.Get(0), "sans index");
  EXPECT_EQ(p.text.Get(1), "");
  EXPECT_EQ(p.text.Get(3), "trois");

  // framerate 1 selects index 1 of PopupMenu6.
  EXPECT_EQ(Popup("PopupMenu6").ListIndex(), 1);
  EXPECT_EQ(C<fw::EditField>("EditField8").Text(), "Vacances");
  // The index attributes of <musiques> and <musique> are not used; the one song is listed even
  // though its file does not exist.
  EXPECT_EQ(MusicTexts(), (std::vector<std::string>{"chanson.mp3"}));
  EXPECT_EQ(Rows(Combo("ComboBox1")), (std::vector<std::string>{"Fête"}));
}

// The project a hostile file must leave as it is.
class RefusedFileTest : public ProjectTest {
 protected:
  // Two photos, a song, a ComboBox1 row, a title and the active photo 1, all of which
  // ExpectUntouched checks after each refused file.
  void SetUp() override {
    ProjectTest::SetUp();
    AddPhotos({"a.jpg", "b.jpg"});
    AddMusic("/m/un.mp3");
    Combo("ComboBox1").AddRow("Avant");
    Module1::Titrage = "Titre^Arial^10^50^50^255^255^255^0^0^0^0";
    C<fw::EditField>("EditField8").SetText("Titre");
    List().SetListIndex(1);
    // Makes photo_active 1, the value ExpectUntouched requires.
    Activate(1);
    // As if just saved: what the tests try must change it for a question to come.
    persist::ProjectKept();
  }
  // Compares every part of the project with SetUp's state; 720 is the width left in place by
  // SetUp.
  void ExpectUntouched() {
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.jpg", "b.jpg"}));
    EXPECT_EQ(MusicTexts(), (std::vector<std::string>{"un.mp3"}));
    EXPECT_EQ(Rows(Combo("ComboBox1")), (std::vector<std::string>{"Avant"}));
    EXPECT_EQ(Module1::Titrage, "Titre^Arial^10^50^50^255^255^255^0^0^0^0");
    EXPECT_EQ(C<fw::EditField>("EditField8").Text(), "Titre");
    EXPECT_EQ(Field("video_width").Text(), "720");
    EXPECT_EQ(Module1::photo_active, 1);
  }
};

TEST_F(RefusedFileTest, AFileThatIsNoProjectChangesNothing) {
  // A valid project file whose first half becomes the truncated case below.
  Save(File("bon.xml"));
  const std::string good = testmw::ReadFile(File("bon.xml"));
  // Ten entities, each made of ten of the previous one: l0 is "lol", l1 holds 10 copies, and l9
  // would expand to 10^9 copies, 3×10^9 bytes; the file is refused as soon as it holds a document
  // type declaration.
  std::string laughs = "<!DOCTYPE root [<!ENTITY l0 \"lol\">";
  for (int i = 1; i < 10; ++i) {
    laughs += "<!ENTITY l" + std::to_string(i) + " \"";
    for (int k = 0; k < 10; ++k) laughs += "&l" + std::to_string(i - 1) + ";";
    laughs += "\">";
  }
  laughs += "]><root><general><titrage>&l9;</titrage></general></root>";
  // 20000 nested <image> elements that are never closed; the reason given is the nesting depth,
  // not the missing end tags.
  std::string deep = "<root><images>";
  for (int i = 0; i < 20000; ++i) deep += "<image>";

  struct Case {
    const char* name;
    std::string content;
    const char* reason;
  };
  // Each case is a file name, its content and the reason the message must give; "enorme" carries a
  // title of 10 << 20 = 10,485,760 bytes.
  const Case cases[] = {
      {"garbage.xml", "\x89PNG\r\n\x1a\n\x00\x01 pas du XML", "ce n'est pas un document XML valide"},
      {"tronque.xml", good.substr(0, good.size() / 2), "ce n'est pas un document XML valide (erreur à la ligne"},
      {"vide.xml", "", "ce n'est pas un document XML valide"},
      {"reglages.xml", "<?xml version=\"1.0\"?><settings><width>1</width></settings>",
       "ce n'est pas un projet Maravel (son élément principal est « settings » et non « root »)"},
      {"enorme.xml", "<root><general><titrage>" + std::string(10 << 20, 'x') + "</titrage></general></root>",
       "il contient un texte bien trop long pour un projet"},
      {"entites.xml", laughs, "il contient une déclaration de type de document"},
      {"profond.xml", deep, "ses éléments sont imbriqués bien plus profondément que dans un projet"},
  };
  // Each file is written and opened in turn; the same unchanged state must hold after every one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testmw::WriteFile(File(c.name), c.content);
    const std::string message = OpenWithMessage(File(c.name));
    // rfind from position 0 is a prefix test: the message must begin with the file name followed
    // by that reason.
    EXPECT_EQ(message.rfind(std::string("Impossible d'ouvrir le projet « ") + c.name + " » : " + c.reason, 0), 0u)
        << message;
    EXPECT_TRUE(Unchanged(message)) << message;
    ExpectUntouched();
  }
  // A folder chosen in place of a file.
  std::filesystem::create_directories(File("dossier.xml"));
  EXPECT_NE(OpenWithMessage(File("dossier.xml")).find("le fichier ne peut pas être lu"), std::string::npos);
  ExpectUntouched();
}

// Cancelling the open dialog leaves the project as it was and shows no other dialog.
TEST_F(RefusedFileTest, ACancelledOpenChangesNothing) {
  fw::DialogScript::Queue(fw::DialogAnswer::Cancel());
  EXPECT_TRUE(TheApp().FichierOuvrir_Action());
  // The last dialog is the open dialog itself, whose text is "text/xml".
  EXPECT_EQ(fw::DialogScript::History().back().kind, "open");
  EXPECT_EQ(fw::DialogScript::History().back().text, "text/xml");
  ExpectUntouched();
}

// While an import or a movie build is running, New, Ouvrir and Sauver return true but do nothing
// and show nothing.
TEST_F(RefusedFileTest, ProjectCommandsWaitForAnImportOrAMovieBuild) {
  {
    // The command object is held for the whole block; the assertion requires that it was not
    // refused.
    PhotoList::LongCommand import;
    ASSERT_FALSE(import.Refused());
    // No dialog may show: the script fails the test for any.
    EXPECT_TRUE(TheApp().FichierNouveau_Action());
    EXPECT_TRUE(TheApp().FichierOuvrir_Action());
    EXPECT_TRUE(TheApp().FichierSauver_Action());
    ExpectUntouched();
  }
  {
    // Same checks while an ExportSession is held.
    movie::ExportSession build;
    ASSERT_TRUE(build.Acquired());
    EXPECT_TRUE(TheApp().FichierNouveau_Action());
    EXPECT_TRUE(TheApp().FichierOuvrir_Action());
    EXPECT_TRUE(TheApp().FichierSauver_Action());
    ExpectUntouched();
  }
  // Neither block showed any dialog.
  EXPECT_TRUE(fw::DialogScript::History().empty());
  // With both objects gone, New works again and empties the list.
  New();
  EXPECT_EQ(List().ListCount(), 0) << "once they are over, the commands work again";
}

// Out-of-range values are skipped or clamped and logged, and the rest of the file is read.
TEST_F(ProjectTest, ValuesOutOfRangeAreSkippedAndTheRestRead) {
  const std::string a = Photo("a.jpg");
  testmw::WriteFile(File("p.xml"),
                    "<root><general><framerate>7</framerate><width>640</width></general>"
                    "<musiques><musique></musique><musique>/m/b.mp3</musique></musiques><images>"
                    "<image><shellpath>" + a + "</shellpath>"
                    "<background><red>300</red><green>-5</green><blue>255</blue></background>"
                    "<framecolor><red>256</red></framecolor>"
                    "<texte><libelle index=\"11\">onze</libelle><libelle index=\"-1\">moins</libelle>"
                    "<libelle index=\"abc\">zéro</libelle><libelle index=\"2\">deux</libelle></texte>"
                    "<duration>-5</duration></image>"
                    "</images></root>");
  // The log is emptied so only this open's lines are searched.
  ClearLog();
  Open(File("p.xml"));
  ASSERT_EQ(List().ListCount(), 1);
  // framerate 7 is neither 0 nor 1, so the popup keeps index 0, while the width 640 of the same
  // <general> is taken.
  EXPECT_EQ(Popup("PopupMenu6").ListIndex(), 0) << "framerate 7 keeps the standard";
  EXPECT_EQ(Field("video_width").Text(), "640");
  // A <musique> with no path is skipped; the next one is read.
  EXPECT_EQ(MusicTexts(), (std::vector<std::string>{"b.mp3"}));
  const Module1::photo p = Rec(0);
  // Colour parts are clamped: 300 → 255, -5 → 0, and 255 stays 255.
  EXPECT_EQ(p.background, fw::RGB(255, 0, 255));
  // Only red is given, 256 → 255; the absent green and blue are 0.
  EXPECT_EQ(p.framecolor, fw::RGB(255, 0, 0));
  // Index "abc" goes to slot 0, as a libelle without an index does; 11 and -1 are skipped.
  EXPECT_EQ(p.text.Get(0), "zéro");
  EXPECT_EQ(p.text.Get(2), "deux");
  // duration has no lower bound here, so -5 is taken as written.
  EXPECT_EQ(p.duration, -5) << "other values are taken as they are";
  const std::vector<std::string> log = Log();
  for (const std::string line :
       {"Projet : framerate = \"7\" n'est ni 0 ni 1, standard vidéo gardé", "Projet : musique sans chemin ignorée",
        "Projet : background/red = 300 ramené à 255", "Projet : background/green = -5 ramené à 0",
        "Projet : framecolor/red = 256 ramené à 255", "Projet : libelle d'index \"11\" ignoré",
        "Projet : libelle d'index \"-1\" ignoré"})
    EXPECT_NE(std::find(log.begin(), log.end(), line), log.end()) << line;
}

// Photos that cannot be read are dropped, and one message names them.
TEST_F(ProjectTest, MissingPhotosAreNamedInOneMessage) {
  std::string images;
  auto image = [&](const std::string& path, int duration) {
    images += "<image><shellpath>" + path + "</shellpath><duration>" + std::to_string(duration) +
              "</duration></image>";
  };
  // Eleven images: two that exist (a.jpg, b.jpg), seven missing paths, one file that is no picture
  // and one empty path, so 9 are dropped.
  image(Photo("a.jpg"), 11);
  for (int i = 1; i <= 7; ++i) image(Photos() + "/parti" + std::to_string(i) + ".jpg", 100 + i);
  testmw::WriteFile(File("bad.jpg"), "not a picture");
  image(File("bad.jpg"), 200);
  images += "<image><shellpath></shellpath></image>";
  image(Photo("b.jpg"), 22);
  testmw::WriteFile(File("p.xml"), "<root><images>" + images + "</images></root>");
  ClearLog();

  // Only a.jpg and b.jpg become rows, each keeping its own duration, 11 and 22.
  const std::string message = OpenWithMessage(File("p.xml"));
  EXPECT_EQ(Names(), (std::vector<std::string>{"a.jpg", "b.jpg"}));
  EXPECT_EQ(Rec(0).duration, 11);
  EXPECT_EQ(Rec(1).duration, 22) << "each row keeps its own settings";
  // The message lists the first 5 paths and counts the other 9 − 5 = 4.
  std::string expected = "9 photos du projet sont introuvables ou illisibles ; elles n'ont pas été ajoutées :\n";
  for (int i = 1; i <= 5; ++i) expected += "\n" + Photos() + "/parti" + std::to_string(i) + ".jpg";
  expected +=
      "\n… et 4 autres.\n\nSi vous enregistrez le projet maintenant, ces photos et leurs réglages n'y figureront "
      "plus.";
  EXPECT_EQ(message, expected);
  const std::vector<std::string> log = Log();
  // The log names every dropped image, also those past the five shown; an empty path is logged as
  // "(image sans chemin)".
  for (const std::string& path : {Photos() + "/parti7.jpg", File("bad.jpg"), std::string("(image sans chemin)")})
    EXPECT_NE(std::find(log.begin(), log.end(), "Projet : image introuvable ou illisible = " + path), log.end())
        << path;

  // One alone, and a colour slide that cannot be made at a size of 0.
  testmw::WriteFile(File("un.xml"), "<root><general><width>0</width></general><images><image><type>1</type></image>"
                                    "</images></root>");
  EXPECT_EQ(OpenWithMessage(File("un.xml")),
            "Une photo du projet est introuvable ou illisible ; elle n'a pas été ajoutée :\n\n"
            "Fond de couleur (taille de la vidéo incorrecte : 0 x 576)\n\n"
            "Si vous enregistrez le projet maintenant, cette photo et ses réglages n'y figureront plus.");
  EXPECT_EQ(List().ListCount(), 0);
}

// A save that fails part way must leave the existing file and no partial file.
TEST_F(ProjectTest, AFailedSaveKeepsTheOldFile) {
  AddPhotos({"a.jpg"});
  testmw::WriteFile(File("p.xml"), "ancien");
  // The write fails half-way: past the process's file size limit.
  struct rlimit old {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = 512;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The path is chosen and then the error message is answered with Ok.
  fw::DialogScript::Queue(fw::DialogAnswer::ChoosePath(File("p.xml")));
  fw::DialogScript::Queue(fw::DialogAnswer::Ok());
  EXPECT_TRUE(TheApp().FichierSauver_Action());
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, oldHandler);
  // The file written before the save still holds "ancien".
  EXPECT_EQ(testmw::ReadFile(File("p.xml")), "ancien");
  // The message names the path, the reason, and that the file of that name was not changed.
  EXPECT_EQ(fw::DialogScript::History().back().text,
            "Impossible d'enregistrer le projet dans « " + File("p.xml") +
                " » : le fichier dépasse la taille permise sur ce disque.\n\n"
                "Un fichier qui portait déjà ce nom n'a pas été modifié.");
  // Root is not empty, so the loop below does check at least one entry.
  EXPECT_EQ(std::filesystem::directory_iterator(Root()) != std::filesystem::directory_iterator(), true);
  // No name starting with "p.xml." is left in Root after the failed save.
  for (const auto& entry : std::filesystem::directory_iterator(Root()))
    EXPECT_EQ(entry.path().filename().string().find("p.xml."), std::string::npos) << "no partial file remains";

  // A folder the user may not write into (root may write anywhere).
  if (::geteuid() == 0) return;
  // Mode 0555 makes the folder read-only; it is set back to 0755 after the save so the test's
  // files can be removed.
  std::filesystem::create_directories(File("ro"));
  testmw::WriteFile(File("ro/p.xml"), "ancien");
  ASSERT_EQ(::chmod(File("ro").c_str(), 0555), 0);
  fw::DialogScript::Queue(fw::DialogAnswer::ChoosePath(File("ro/p.xml")));
  fw::DialogScript::Queue(fw::DialogAnswer::Ok());
  EXPECT_TRUE(TheApp().FichierSauver_Action());
  ::chmod(File("ro").c_str(), 0755);
  EXPECT_EQ(testmw::ReadFile(File("ro/p.xml")), "ancien");
}

// New empties the photo and music lists, the active photo, Titrage and EditField8, and keeps the
// size, the popup, both combo boxes, Titrage_Temp and the clipboard.
TEST_F(ProjectTest, NewEmptiesTheListsAndTheTitleOnly) {
  AddPhotos({"a.jpg", "b.jpg"});
  AddMusic("/m/un.mp3");
  Combo("ComboBox1").AddRow("Fête");
  Combo("ComboBox2").AddRow("Lyon");
  Field("video_width").SetText("1280");
  Popup("PopupMenu6").SetListIndex(1);
  Module1::Titrage = "^Arial^10^50^50^255^255^255^0^0^0^0";
  Module1::Titrage_Temp = "en cours";
  C<fw::EditField>("EditField8").SetText("quelque chose");
  // Row 1, b.jpg, is made active and copied, so the clipboard holds it through New.
  Activate(1);
  TheApp().EditionCopie_Action();
  ASSERT_TRUE(Module1::clipboard_ok);

  fw::DialogScript::Queue(fw::DialogAnswer::Press(fw::DialogButton::Alternate));  // not saving the photos
  New();
  EXPECT_EQ(List().ListCount(), 0);
  EXPECT_EQ(Music().ListCount(), 0);
  EXPECT_EQ(Module1::photo_active, -1);
  // Titrage becomes empty, not the value it has at start-up.
  EXPECT_EQ(Module1::Titrage, "") << "empty, not the start-up default";
  EXPECT_EQ(C<fw::EditField>("EditField8").Text(), "");
  EXPECT_EQ(Field("video_width").Text(), "1280");
  EXPECT_EQ(Popup("PopupMenu6").ListIndex(), 1);
  EXPECT_EQ(Rows(Combo("ComboBox1")), (std::vector<std::string>{"Fête"}));
  EXPECT_EQ(Rows(Combo("ComboBox2")), (std::vector<std::string>{"Lyon"}));
  EXPECT_EQ(Module1::Titrage_Temp, "en cours");
  // The only dialog is the question about unsaved photos; New opens no import dialog.
  ASSERT_EQ(fw::DialogScript::History().size(), 1u) << "the question about the photos, no import dialog";
  EXPECT_EQ(fw::DialogScript::History()[0].kind, "question");

  // The clipboard survives: Coller gives the first row of the new project.
  TheApp().EditionColler_Action();
  // Pasting into the emptied list gives one row, b.jpg.
  EXPECT_EQ(Names(), (std::vector<std::string>{"b.jpg"}));
  fw::DialogScript::Queue(fw::DialogAnswer::Press(fw::DialogButton::Alternate));  // not saving the pasted photo
  // The pasted photo makes a question come; it is answered with Alternate.
  New();
  // The second New finds nothing to empty and is given no answer, so it asks nothing.
  New();  // again, with nothing to empty and nothing to ask
  EXPECT_EQ(List().ListCount(), 0);
}

}  // namespace

// The slideshow title and the frame size of a project file are held as the settings file's are.
TEST_F(ProjectTest, TheTitleAndTheFrameSizeAreHeldToTheirControls) {
  // "1e3" is no width and is left out; 480.5 becomes 481; the title is 20000 + 35 = 20035 bytes
  // and is cut to 500, all "y", so its "^" fields are lost.
  testmw::WriteFile(File("p.xml"), "<root><general><width>1e3</width><height>480.5</height><titrage>" +
                                       std::string(20000, 'y') + "^Arial^10^50^50^255^255^255^0^0^0^0" +
                                       "</titrage></general></root>");
  Field("video_width").SetText("720");
  ClearLog();
  Open(File("p.xml"));
  EXPECT_EQ(Module1::Titrage, std::string(500, 'y'));
  EXPECT_EQ(Field("video_width").Text(), "720") << "not a size: unchanged";
  // 480.5 comes back as "481".
  EXPECT_EQ(Field("video_height").Text(), "481");
  const std::vector<std::string> log = Log();
  EXPECT_NE(std::find(log.begin(), log.end(), "Projet : titrage de 20035 octets ramené à 500"), log.end())
      << "the cut title is logged as the other held values are";
}

// A photo or a transition of 2^31 frames would make a build that never ends: every duration is
// held to 99:59:59:24, and the change logged.
TEST_F(ProjectTest, DurationsAreHeldToTheLongestTimeCode) {
  // Durations are clamped to ±8999999 frames, which is 99:59:59:24 at 25 frames a second: 359999
  // seconds × 25 + 24.
  const std::string a = Photo("a.jpg");
  struct Case {
    const char* duration;
    const char* transition;
    std::int32_t shown, blend;
    std::vector<std::string> logged;
  };
  // 2147483648 and 1e308 are clamped to 8999999, -2147483648 to -8999999, and 1e999 is clamped
  // too; 100.9 gives 100 and "inf" gives 0, and neither is logged.
  const Case cases[] = {
      {"2147483648", "1e308", 8999999, 8999999,
       {"Projet : duration = 2147483648 ramené à 8999999", "Projet : duration_transition = 1e308 ramené à 8999999"}},
      {"9000000", "-2147483648", 8999999, -8999999,
       {"Projet : duration = 9000000 ramené à 8999999", "Projet : duration_transition = -2147483648 ramené à -8999999"}},
      {"1e999", "8999999", 8999999, 8999999, {"Projet : duration = 1e999 ramené à 8999999"}},
      // Nothing held: nothing logged (a fraction is dropped as for any whole number).
      {"100.9", "inf", 100, 0, {}},
  };
  for (const auto& c : cases) {
    testmw::WriteFile(File("p.xml"), std::string("<root><images><image><shellpath>") + a + "</shellpath><duration>" +
                                         c.duration + "</duration><duration_transition>" + c.transition +
                                         "</duration_transition></image></images></root>");
    // The log is emptied before each case so the counts below see only that case's lines.
    ClearLog();
    Open(File("p.xml"));
    ASSERT_EQ(List().ListCount(), 1);
    EXPECT_EQ(Rec(0).duration, c.shown) << c.duration;
    EXPECT_EQ(Rec(0).duration_transition, c.blend) << c.transition;
    const std::vector<std::string> log = Log();
    for (const std::string& line : c.logged) EXPECT_NE(std::find(log.begin(), log.end(), line), log.end()) << line;
    // The number of "ramené" lines must equal the expected lines, so a value that is not clamped
    // logs nothing.
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.find("ramené") != std::string::npos; }),
              static_cast<std::ptrdiff_t>(c.logged.size()))
        << c.duration;
  }
}

// The size popup shows the preset of the size a project brings, "libre" for one of no preset.
TEST_F(ProjectTest, TheProjectsFrameSizeShowsItsPreset) {
  // Each size must select its preset in PopupMenu4, or "libre" when none matches, and fill the two
  // size fields with the file's values.
  const struct {
    const char* width;
    const char* height;
    const char* preset;
  } cases[] = {{"1280", "720", "HD720 ou HD READY"}, {"800", "600", "libre"}, {"352", "288", "CIF"}};
  for (const auto& c : cases) {
    testmw::WriteFile(File("p.xml"), std::string("<root><general><width>") + c.width + "</width><height>" + c.height +
                                         "</height></general></root>");
    Open(File("p.xml"));
    EXPECT_EQ(Popup("PopupMenu4").Text(), c.preset) << c.width << " x " << c.height;
    EXPECT_EQ(Field("video_width").Text(), c.width);
    EXPECT_EQ(Field("video_height").Text(), c.height);
  }
}
