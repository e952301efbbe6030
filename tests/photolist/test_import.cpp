// Photo import: the one-file import, the folder import with its type modes, the camera-card
// walk, cancelling, and what a running import keeps the rest of the program from doing.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "PhotoListFixture.h"
#include "framework/HostileFiles.h"
#include "framework/HostilePictures.h"
#include "framework/ui/ProgressBar.h"

using fw::DialogAnswer;
using fw::DialogScript;
using pltest::PhotoListTest;

namespace {

// Gives the timer of an ActLater time to be due at the command's first turn of the loop.
void LetTimerBeDue() { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }

}  // namespace

TEST(PhotoImportAcceptRule, ByModeAndName) {
  struct Case {
    const char* name;
    int mode;
    bool accepted;
  };
  const Case cases[] = {
      {"A.JPG", 0, true},    {"b.jpg", 0, true},     {"c.png", 0, true},     {"d.Bmp", 0, true},
      {"e.jpeg", 0, false},  {"f.tif", 0, false},    {"noext", 0, false},    {"dot.", 0, false},
      {"x.y.jpg", 0, true},  {"jpg", 0, false},
      {"A.JPG", 1, true},    {"a.jpg", 1, true},     {"photoJPG", 1, true},  {"e.jpeg", 1, false},
      {"c.png", 2, true},    {"c.PNG", 2, true},     {"c.png.txt", 2, false},
      {"d.bmp", 3, true},    {"d.jpg", 3, false},
  };
  const char* captions[] = {"Auto", "JPG", "PNG", "BMP"};
  for (const Case& c : cases)
    EXPECT_EQ(PhotoList::AcceptedName(c.name, c.mode, captions[c.mode]), c.accepted) << c.name << " mode " << c.mode;
}

TEST_F(PhotoListTest, OneFileImportLogsItsChoiceAndTheAdd) {
  const std::string path = Photo("one.jpg");
  DialogScript::Queue(DialogAnswer::ChoosePath(path));
  Module1::import_file();
  ASSERT_EQ(List().ListCount(), 1);
  auto log = Log();
  ASSERT_EQ(log.size(), 5u);
  EXPECT_EQ(log.front(), "Fichier sélectionné = " + path);
  EXPECT_EQ(log.back(), "Ajout à liste des fichiers");

  // A file that is no picture: both lines all the same, and why it got no row.
  ClearLog();
  const std::string text = Photos() + "/text.jpg";
  testmw::WriteFile(text, "text");
  DialogScript::Queue(DialogAnswer::ChoosePath(text));
  DialogScript::Queue(DialogAnswer::Ok());  // the notice of the file left out
  Window().BevelButton1_Action();
  EXPECT_EQ(List().ListCount(), 1);
  log = Log();
  ASSERT_EQ(log.size(), 5u);
  EXPECT_EQ(log.front(), "Fichier sélectionné = " + text);
  EXPECT_EQ(log[3], "Image refusée (ce n'est pas une image lisible) = " + text);
  EXPECT_EQ(log.back(), "Ajout à liste des fichiers");
  ASSERT_EQ(DialogScript::History().size(), 3u);
  EXPECT_EQ(DialogScript::History()[2].kind, "message");
  EXPECT_EQ(DialogScript::History()[2].text,
            "1 fichier n'a pas été importé :\ntext.jpg : ce n'est pas une image lisible"
            "\n\nLa liste complète est dans le journal Maraveldbg.txt.");

  // Cancelled: nothing, not even a log line.
  ClearLog();
  DialogScript::Queue(DialogAnswer::Cancel());
  Module1::import_file();
  EXPECT_TRUE(Log().empty());
  ASSERT_EQ(DialogScript::History().size(), 4u);
  EXPECT_EQ(DialogScript::History()[0].kind, "open");
  EXPECT_EQ(DialogScript::History()[3].kind, "open");
}

TEST_F(PhotoListTest, FolderImportTakesTheNamesOfItsModeInNameOrder) {
  for (const char* name : {"d.Bmp", "b.jpg", "A.JPG", "c.png"}) Photo(name);
  for (const char* name : {"e.jpeg", "f.tif", "photoJPG"}) Photo(name);
  testmw::WriteFile(Photos() + "/noext", "x");
  testmw::WriteFile(Photos() + "/dot.", "x");
  // A folder named like a picture is handed over by name (no row) and never entered.
  std::filesystem::create_directories(Photos() + "/x.jpg");
  pltest::WritePicture(Photos() + "/x.jpg/inside.jpg", 20, 20);

  struct Case {
    int mode;
    std::vector<std::string> rows;
    int maximum;
  };
  const Case cases[] = {
      {0, {"A.JPG", "b.jpg", "c.png", "d.Bmp"}, 5},
      {1, {"A.JPG", "b.jpg", "photoJPG"}, 4},  // the letters JPG without a dot are taken
  };
  for (const Case& c : cases) {
    Window().Control<fw::ListBox>("Listbox1").DeleteAllRows();
    Popup("PopupMenu1").SetListIndex(c.mode);
    DialogScript::Queue(DialogAnswer::ChoosePath(Photos()));
    DialogScript::Queue(DialogAnswer::Ok());  // x.jpg, a folder, is left out and told
    Window().BevelButton2_Action();
    EXPECT_EQ(Names(), c.rows) << "mode " << c.mode;
    const auto& bar = C<fw::ProgressBar>("ProgressBar1");
    EXPECT_FALSE(bar.Visible());
    EXPECT_EQ(bar.Maximum(), c.maximum) << "every accepted name counts, picture or not";
    EXPECT_EQ(bar.Value(), c.maximum);
    EXPECT_EQ(TheApp().MouseCursor(), fw::Cursor::Arrow);
  }
  ASSERT_GE(DialogScript::History().size(), 1u);
  EXPECT_EQ(DialogScript::History()[0].text, "Sélectionner le dossier contenant les fichiers à importer");
}

// The folder import reads its files ahead, several at once: its rows, records, thumbnails and
// log are still those of the files added one by one, in the same order.
TEST_F(PhotoListTest, FolderImportMakesTheRowsOfFilesAddedOneByOne) {
  std::vector<std::string> names;
  for (int i = 0; i < 13; ++i) {
    const std::string name = "p" + std::to_string(10 + i) + (i % 5 == 3 ? ".png" : i % 7 == 5 ? ".bmp" : ".jpg");
    const bool jpeg = name.back() == 'g' && name[name.size() - 2] == 'p';
    const int w = 200 + 97 * i, h = 150 + 61 * (i % 4);
    const fw::Color colour = fw::RGB(20 * i, 255 - 15 * i, 100);
    if (jpeg && i % 3 == 1)
      Photo(name, w, h, i % 2 ? 6 : 8, colour);
    else
      Photo(name, w, h, std::nullopt, colour);
    names.push_back(name);
  }
  testmw::WriteFile(Photos() + "/p15a.jpg", "no picture at all");  // refused, in its place
  names.push_back("p15a.jpg");
  std::sort(names.begin(), names.end());

  struct Row {
    Module1::photo record;
    fw::Picture thumbnail;
  };
  auto rows = [this] {
    std::vector<Row> out;
    for (int r = 0; r < List().ListCount(); ++r) out.push_back({Rec(r), PhotoList::Thumbnail(List(), r)});
    return out;
  };
  auto rowLog = [this] {
    std::vector<std::string> out;
    for (const std::string& line : Log())
      if (line.rfind("Importation", 0) == 0 || line.rfind("Vignette", 0) == 0 || line.rfind("Image refus", 0) == 0 ||
          line.rfind("add_picture", 0) == 0)
        out.push_back(line);
    return out;
  };

  ClearLog();
  Popup("PopupMenu1").SetListIndex(0);
  DialogScript::Queue(DialogAnswer::ChoosePath(Photos()));
  DialogScript::Queue(DialogAnswer::Ok());  // p15a.jpg left out
  Module1::import_dir();
  const std::vector<Row> imported = rows();
  const std::vector<std::string> importLog = rowLog();

  List().DeleteAllRows();
  ClearLog();
  for (const std::string& name : names) Module1::add_picture(List(), Photos() + "/" + name, fw::RGB(0, 0, 0));
  const std::vector<Row> added = rows();

  ASSERT_EQ(imported.size(), names.size() - 1);
  ASSERT_EQ(imported.size(), added.size());
  for (std::size_t r = 0; r < added.size(); ++r) {
    SCOPED_TRACE(added[r].record.filename.Get());
    EXPECT_TRUE(imported[r].record == added[r].record);
    const fw::Picture& a = imported[r].thumbnail;
    const fw::Picture& b = added[r].thumbnail;
    ASSERT_EQ(a.Width(), b.Width());
    ASSERT_EQ(a.Height(), b.Height());
    for (int y = 0; y < a.Height(); ++y)
      ASSERT_TRUE(std::equal(a.ScanLine(y), a.ScanLine(y) + a.Width(), b.ScanLine(y))) << "row " << y;
  }
  EXPECT_EQ(importLog, rowLog());
  EXPECT_TRUE(std::any_of(added.begin(), added.end(), [](const Row& r) { return r.record.angle != 0.0; }))
      << "some photos carry an orientation";
}

TEST_F(PhotoListTest, FolderImportOfAnEmptyFolderOrACancelledDialog) {
  std::filesystem::create_directories(Photos() + "/empty");
  DialogScript::Queue(DialogAnswer::ChoosePath(Photos() + "/empty"));
  Module1::import_dir();
  EXPECT_EQ(List().ListCount(), 0);
  EXPECT_EQ(C<fw::ProgressBar>("ProgressBar1").Maximum(), 0);
  EXPECT_FALSE(C<fw::ProgressBar>("ProgressBar1").Visible());
  DialogScript::Queue(DialogAnswer::Cancel());
  Module1::import_dir();
  EXPECT_EQ(TheApp().MouseCursor(), fw::Cursor::Arrow);
}

TEST_F(PhotoListTest, EscapeEndsTheFolderImportAndKeepsWhatCameBefore) {
  for (int i = 0; i < 6; ++i) Photo("p" + std::to_string(i) + ".jpg");
  pltest::ActLater escape([this] { TheApp().RequestUserCancel(); });
  DialogScript::Queue(DialogAnswer::ChoosePath(Photos()));
  Module1::import_dir();
  // The request arrives at the first turn of the event loop, after the first file; the second
  // file is already under way and the import ends after it.
  EXPECT_EQ(Names(), (std::vector<std::string>{"p0.jpg", "p1.jpg"}));
  EXPECT_FALSE(C<fw::ProgressBar>("ProgressBar1").Visible());
  EXPECT_EQ(TheApp().MouseCursor(), fw::Cursor::Arrow);

  // The next import starts afresh.
  Window().Control<fw::ListBox>("Listbox1").DeleteAllRows();
  DialogScript::Queue(DialogAnswer::ChoosePath(Photos()));
  Module1::import_dir();
  EXPECT_EQ(List().ListCount(), 6);
}

namespace {

// A camera card under `root`: DCIM/100PHOTO/IMG_0001.JPG, DCIM/101PHOTO/img_0002.jpg, a file
// whose name holds ".JPG" before another extension, and one named ".JPEG".
void MakeCard(const std::string& root, const std::string& tag) {
  std::filesystem::create_directories(root + "/DCIM/100PHOTO");
  std::filesystem::create_directories(root + "/DCIM/101PHOTO");
  pltest::WritePicture(root + "/DCIM/100PHOTO/IMG_0001" + tag + ".JPG", 40, 30);
  pltest::WritePicture(root + "/DCIM/101PHOTO/img_0002" + tag + ".jpg", 40, 30);
  testmw::WriteFile(root + "/DCIM/100PHOTO/IMG_0001.JPG.txt", "notes");
  pltest::WritePicture(root + "/DCIM/100PHOTO/IMG_0003.JPEG", 40, 30);
}

}  // namespace

TEST_F(PhotoListTest, CardWalkOrderCountAndNames) {
  const std::string card = Root() + "/card";
  MakeCard(card, "");
  const fw::FolderItem dcim(card + "/DCIM");
  // IMG_0001.JPG.txt is handed over (and gives no row); IMG_0003.JPEG is not.
  EXPECT_EQ(Module1::Find_filescount(dcim, "JPG"), 3);
  auto& bar = C<fw::ProgressBar>("ProgressBar1");
  bar.SetMaximum(3);
  bar.SetValue(0);
  ClearLog();
  Module1::Find_files(dcim, "JPG");
  // The later subfolder first; in a folder, the last entry first.
  EXPECT_EQ(Names(), (std::vector<std::string>{"img_0002.jpg", "IMG_0001.JPG"}));
  EXPECT_EQ(bar.Value(), 3);
  std::vector<std::string> handed;
  for (const auto& line : Log())
    if (line.rfind("Importation de l'image = ", 0) == 0) handed.push_back(line.substr(25));
  EXPECT_EQ(handed, (std::vector<std::string>{card + "/DCIM/101PHOTO/img_0002.jpg",
                                              card + "/DCIM/100PHOTO/IMG_0001.JPG.txt",
                                              card + "/DCIM/100PHOTO/IMG_0001.JPG"}));
}

TEST_F(PhotoListTest, CardWalkNeverFollowsLinks) {
  const std::string card = Root() + "/card";
  MakeCard(card, "");
  // A link back up the tree would make the walk endless if it were entered.
  ASSERT_EQ(::symlink((card + "/DCIM").c_str(), (card + "/DCIM/100PHOTO/loop").c_str()), 0);
  ASSERT_EQ(::symlink((card + "/DCIM").c_str(), (card + "/DCIM/back.JPG").c_str()), 0);
  const fw::FolderItem dcim(card + "/DCIM");
  EXPECT_EQ(Module1::Find_filescount(dcim, "JPG"), 4) << "the link named .JPG is counted by its name";
  Module1::Find_files(dcim, "JPG");
  EXPECT_EQ(List().ListCount(), 2);
}

TEST_F(PhotoListTest, CardImportWalksEveryCardAndSkipsOtherVolumes) {
  const std::string a = Root() + "/volA", b = Root() + "/volB", plain = Root() + "/plain", priv = Root() + "/priv";
  MakeCard(a, "a");
  MakeCard(b, "b");
  std::filesystem::create_directories(plain);
  pltest::WritePicture(plain + "/photo.JPG", 20, 20);
  std::filesystem::create_directories(priv + "/PRIVATE");
  pltest::WritePicture(priv + "/PRIVATE/x.JPG", 20, 20);
  int asked = 0;
  DialogScript::Queue(DialogAnswer::Ok());  // the two IMG_0001.JPG.txt, handed over by their name
  PhotoList::ImportCards([&] {
    ++asked;
    return std::vector<fw::FolderItem>{fw::FolderItem(plain), fw::FolderItem(priv), fw::FolderItem(a), fw::FolderItem(b)};
  });
  EXPECT_EQ(Names(), (std::vector<std::string>{"img_0002a.jpg", "IMG_0001a.JPG", "img_0002b.jpg", "IMG_0001b.JPG"}));
  EXPECT_EQ(asked, 5) << "the volumes are read again before each one";
  EXPECT_FALSE(C<fw::ProgressBar>("ProgressBar1").Visible());
  EXPECT_EQ(TheApp().MouseCursor(), fw::Cursor::Arrow);
}

TEST_F(PhotoListTest, EscapeEndsTheWholeCardImport) {
  const std::string a = Root() + "/volA", b = Root() + "/volB";
  MakeCard(a, "a");
  MakeCard(b, "b");
  pltest::ActLater escape([this] { TheApp().RequestUserCancel(); });
  LetTimerBeDue();
  PhotoList::ImportCards([&] { return std::vector<fw::FolderItem>{fw::FolderItem(a), fw::FolderItem(b)}; });
  // The request comes at the walk's first turn: the folder under way hands over its entry,
  // then every level and every later card stop.
  EXPECT_EQ(Names(), (std::vector<std::string>{"img_0002a.jpg"}));
}

TEST_F(PhotoListTest, ASecondImportWhileOneRunsIsRefused) {
  for (int i = 0; i < 3; ++i) Photo("p" + std::to_string(i) + ".jpg");
  int nestedRan = 0;
  pltest::ActLater nested([&] {
    ++nestedRan;
    Module1::import_dir();   // would ask for a folder: an unanswered dialog fails the test
    Module1::import_file();
    Module1::import_auto();
  });
  DialogScript::Queue(DialogAnswer::ChoosePath(Photos()));
  Module1::import_dir();
  EXPECT_EQ(nestedRan, 1);
  EXPECT_EQ(List().ListCount(), 3);
  EXPECT_EQ(DialogScript::History().size(), 1u);
}

TEST_F(PhotoListTest, ClosingTheWindowDuringAnImportWaitsForItToStop) {
  for (int i = 0; i < 6; ++i) Photo("p" + std::to_string(i) + ".jpg");
  pltest::ActLater close([this] { Window().Close(); });
  DialogScript::Queue(DialogAnswer::ChoosePath(Photos()));
  // The photo imported before the stop is not saved.
  DialogScript::Queue(DialogAnswer::Press(fw::DialogButton::Alternate));
  Window1& w = Window();
  Module1::import_dir();
  // The close asked the import to stop; the window closed once it had.
  EXPECT_EQ(Window1::existing(), nullptr);
  EXPECT_TRUE(w.IsClosed());
  EXPECT_FALSE(PhotoList::LongCommand::Running());
}

// A folder import that leaves files out says so once at its end: how many, the first five with
// why. A picture cut short still gives its row, as does every good file; a clean import says
// nothing.
TEST_F(PhotoListTest, AFolderImportTellsTheFilesItLeftOut) {
  Photo("a.jpg");
  Photo("c.png");
  testmw::WriteFile(Photos() + "/b.jpg", "");
  testmw::WriteFile(Photos() + "/d.jpg", "pas une image");
  std::filesystem::create_directories(Photos() + "/e.jpg");
  // A JPEG cut in its middle decodes in part: it is imported as before.
  pltest::WritePicture(Photos() + "/f.jpg", 400, 300, fw::RGB(200, 10, 10));
  {
    const std::string whole = testmw::ReadFile(Photos() + "/f.jpg");
    testmw::WriteFile(Photos() + "/f.jpg", whole.substr(0, whole.size() * 2 / 3));
  }
  const std::string unreadable = Photos() + "/g.bmp";
  Photo("g.bmp");
  ASSERT_EQ(::chmod(unreadable.c_str(), 0), 0);
  const bool root = ::geteuid() == 0;  // reads it all the same

  DialogScript::Queue(DialogAnswer::ChoosePath(Photos()));
  DialogScript::Queue(DialogAnswer::Ok());
  Module1::import_dir();
  std::vector<std::string> rows = {"a.jpg", "c.png", "f.jpg"};
  if (root) rows.push_back("g.bmp");
  EXPECT_EQ(Names(), rows);
  const auto& h = DialogScript::History();
  ASSERT_EQ(h.size(), 2u);
  ASSERT_EQ(h[1].kind, "message");
  std::string told = std::to_string(root ? 3 : 4) + " fichiers n'ont pas été importés :\n"
                     "b.jpg : fichier vide\n"
                     "d.jpg : ce n'est pas une image lisible\n"
                     "e.jpg : fichier illisible, ou qui n'est pas un fichier ordinaire";
  if (!root) told += "\ng.bmp : fichier illisible, ou qui n'est pas un fichier ordinaire";
  EXPECT_EQ(h[1].text, told + "\n\nLa liste complète est dans le journal Maraveldbg.txt.");

  // More than five: the first five and how many more.
  List().DeleteAllRows();
  for (int i = 0; i < 4; ++i) testmw::WriteFile(Photos() + "/z" + std::to_string(i) + ".png", "x");
  DialogScript::Queue(DialogAnswer::ChoosePath(Photos()));
  DialogScript::Queue(DialogAnswer::Ok());
  Module1::import_dir();
  ASSERT_EQ(h.size(), 4u);
  EXPECT_EQ(h[3].text.rfind(std::to_string(root ? 7 : 8) + " fichiers n'ont pas été importés :", 0), 0u) << h[3].text;
  EXPECT_NE(h[3].text.find("\n… et " + std::to_string(root ? 2 : 3) + " autres."), std::string::npos) << h[3].text;

  // A clean import: no message.
  std::filesystem::create_directories(Photos() + "/clean");
  Photo("clean/x.jpg");
  Photo("clean/y.png");
  DialogScript::Queue(DialogAnswer::ChoosePath(Photos() + "/clean"));
  Module1::import_dir();
  EXPECT_EQ(h.size(), 5u);
}

// A PNG whose 100 KB of compressed text would inflate to 100 MiB imports as any PNG does; a
// JPEG of more scans than a read decodes is told unreadable, as a damaged picture is.
TEST_F(PhotoListTest, AFolderImportOfHostilePictures) {
  Photo("a.jpg");
  ASSERT_TRUE(hostile::WriteBytes(Photos() + "/b.png", hostile::TextBombPng(64, 48, 0x3366CC, 100, 1 << 20)));
  ASSERT_TRUE(hostile::WriteBytes(Photos() + "/c.jpg", hostile::ManyScansJpeg(256, 192, 0x3366CC, 20000)));
  DialogScript::Queue(DialogAnswer::ChoosePath(Photos()));
  DialogScript::Queue(DialogAnswer::Ok());
  Module1::import_dir();
  EXPECT_EQ(Names(), (std::vector<std::string>{"a.jpg", "b.png"}));
  const auto& h = DialogScript::History();
  ASSERT_EQ(h.size(), 2u);
  EXPECT_EQ(h[1].text, "1 fichier n'a pas été importé :\nc.jpg : image illisible\n\n"
                       "La liste complète est dans le journal Maraveldbg.txt.");
}

// Eight copies of a progressive JPEG of 797 bytes declaring 30000 x 13000 pixels, which the
// import read several at once at gigabytes each, and a baseline one of 20000 x 20000: each told
// unreadable at once, in a few megabytes. A BMP whose rows are stored from the top is sized as
// any BMP: a small one imports, one declaring millions of rows is told beyond the limits.
TEST_F(PhotoListTest, AFolderOfPicturesDeclaringMoreThanTheirBytesHold) {
  Photo("a.jpg");
  const std::string declared = hostile::DeclaredSizeJpeg(hostile::ProgressiveJpeg(16, 16, 0x3366CC), 30000, 13000);
  ASSERT_LT(declared.size(), 1024u);
  for (int i = 1; i <= 8; ++i) ASSERT_TRUE(hostile::WriteBytes(Photos() + "/d" + std::to_string(i) + ".jpg", declared));
  ASSERT_TRUE(hostile::WriteBytes(Photos() + "/b.jpg",
                                  hostile::DeclaredSizeJpeg(hostile::PlainJpeg(16, 16, 0x3366CC), 20000, 20000)));
  ASSERT_TRUE(hostile::WriteBytes(Photos() + "/c.bmp", hostile::DeclaredSizeBmp(48, -4653031, 213)));
  ASSERT_TRUE(hostile::WriteBytes(Photos() + "/f.bmp", hostile::DeclaredSizeBmp(48, -32, 54 + 48 * 32 * 3)));
  DialogScript::Queue(DialogAnswer::ChoosePath(Photos()));
  DialogScript::Queue(DialogAnswer::Ok());
  hostile::ForgetThePeak();
  const double before = hostile::PeakMegabytes();
  Module1::import_dir();
  EXPECT_LT(hostile::PeakMegabytes() - before, hostile::Allowance(100));
  EXPECT_EQ(Names(), (std::vector<std::string>{"a.jpg", "f.bmp"}));
  const auto& h = DialogScript::History();
  ASSERT_EQ(h.size(), 2u);
  EXPECT_EQ(h[1].text,
            "10 fichiers n'ont pas été importés :\nb.jpg : image illisible\n"
            "c.bmp : image de 48 x 4653031 pixels, au-delà des limites (côté de plus de 32768 pixels ou plus de 400 "
            "mégapixels)\nd1.jpg : image illisible\nd2.jpg : image illisible\nd3.jpg : image illisible\n"
            "… et 5 autres.\n\nLa liste complète est dans le journal Maraveldbg.txt.");
}

// "Importation auto" tells when it found no card, or a card without photos; its walk tells the
// files it left out, as the folder import does.
TEST_F(PhotoListTest, CardImportTellsWhatItDidNotFind) {
  const std::string plain = Root() + "/plain", empty = Root() + "/empty", card = Root() + "/card";
  std::filesystem::create_directories(plain);
  std::filesystem::create_directories(empty + "/DCIM/100PHOTO");
  std::filesystem::create_directories(card + "/DCIM/100PHOTO");
  pltest::WritePicture(card + "/DCIM/100PHOTO/IMG_0001.JPG", 40, 30);
  testmw::WriteFile(card + "/DCIM/100PHOTO/IMG_0002.JPG", "");
  struct Case {
    const char* what;
    std::vector<std::string> volumes;
    const char* told;  // "" for no message
    int rows;
  };
  const Case cases[] = {
      {"no card", {plain},
       "Aucune carte d'appareil photo n'a été trouvée.\n\n"
       "Une carte se reconnaît à son dossier DCIM : branchez-la ou montez-la, puis recommencez.",
       0},
      {"a card without photos", {plain, empty}, "Aucune photo JPG n'a été trouvée sur la carte (dossier DCIM).", 0},
      {"a card with an empty file", {plain, card},
       "1 fichier n'a pas été importé :\nIMG_0002.JPG : fichier vide"
       "\n\nLa liste complète est dans le journal Maraveldbg.txt.",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    List().DeleteAllRows();
    DialogScript::Reset();
    if (*c.told) DialogScript::Queue(DialogAnswer::Ok());
    PhotoList::ImportCards([&] {
      std::vector<fw::FolderItem> roots;
      for (const std::string& v : c.volumes) roots.emplace_back(v);
      return roots;
    });
    EXPECT_EQ(List().ListCount(), c.rows);
    const auto& h = DialogScript::History();
    ASSERT_EQ(h.size(), *c.told ? 1u : 0u);
    if (*c.told) {
      EXPECT_EQ(h[0].kind, "message");
      EXPECT_EQ(h[0].text, c.told);
    }
  }
}
