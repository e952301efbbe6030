// The music list: import, opening a file, the contextual menu and its commands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/ui/Application.h"
#include "framework/ui/DialogScript.h"
#include "framework/ui/MenuItem.h"
#include "movie/MusicList.h"
#include "MovieFixtures.h"

namespace {

using fw::DialogAnswer;
using fw::DialogScript;

// Helpers over the music list: they read the debug log, count scripted dialogs by kind, make
// files, build the contextual menu and run its commands by caption.
class MusicListTest : public mvt::MovieTest {
 protected:
  std::string Log() { return testmw::ReadFile(Root() + "/config/Maraveldbg.txt"); }
  // Counts the dialogs of one kind ("open", "url", …) in the script's history since the test
  // began.
  int Shown(const std::string& kind) {
    int n = 0;
    for (const auto& r : DialogScript::History()) n += r.kind == kind ? 1 : 0;
    return n;
  }
  // The file has one byte of content, so it exists on disk for commands that check it.
  std::string File(const std::string& name) {
    const std::string path = Scratch() / name;
    testmw::WriteFile(path, "x");
    return path;
  }
  // The menu as the list builds it.
  fw::MenuItemPtr Menu() {
    // The construct call is expected to return false and still fill base with the items.
    fw::MenuItemPtr base = fw::MenuItem::New("base");
    EXPECT_FALSE(Window().Listbox3_ConstructContextualMenu(*base, 3, 4));
    return base;
  }
  // Runs the command of the item at `path` ("Position/Monter") of a freshly built menu.
  bool Command(const std::string& captionPath) {
    // Each pass takes the caption up to the next '/' and moves to the child with that text; when
    // two children share a caption, the last one wins. For "Position/Monter" the first caption is
    // "Position", then start is 9, find returns npos and substr gives "Monter", and the loop
    // stops. A caption with no match leaves item null, so the test fails and false comes back.
    fw::MenuItemPtr item = Menu();
    std::size_t start = 0;
    while (item) {
      const std::size_t slash = captionPath.find('/', start);
      const std::string caption = captionPath.substr(start, slash - start);
      fw::MenuItemPtr next;
      for (int i = 0; i < item->Count(); ++i)
        if (item->Item(i)->Text() == caption) next = item->Item(i);
      item = next;
      if (slash == std::string::npos) break;
      start = slash + 1;
    }
    EXPECT_TRUE(item) << captionPath;
    return item ? Window().Listbox3_ContextualMenuAction(*item) : false;
  }
  // Rebuilds the list as A, B, C, with paths in the scratch folder, and selects the given row; -1
  // selects none.
  void ABC(int selected) {
    Music().DeleteAllRows();
    for (const char* n : {"A.mp3", "B.mp3", "C.mp3"}) AddMusic(Scratch() / n);
    Music().SetListIndex(selected);
  }
};

// The row's text is the file name, its path is kept in the tag of cell (0, 0), and no row is
// selected after the import.
TEST_F(MusicListTest, ImportAppendsARowWithNameAndPathAndLogsIt) {
  const std::string a = File("chanson d'été.mp3");
  DialogScript::Queue(DialogAnswer::ChoosePath(a));
  Window().BevelButton7_Action();
  ASSERT_EQ(Music().ListCount(), 1);
  EXPECT_EQ(Music().List(0), "chanson d'été.mp3");
  EXPECT_EQ(Music().CellTag(0, 0).As<std::string>(), a);
  EXPECT_EQ(Music().ListIndex(), -1);
  const std::string log = Log();
  EXPECT_NE(log.find(" :: Fichier sélectionné = " + a + "\n"), std::string::npos) << log;
  EXPECT_NE(log.find(" :: Ajout à liste des fichiers\n"), std::string::npos) << log;
  EXPECT_EQ(Shown("open"), 1);

  // The same file again: a second identical row.
  DialogScript::Queue(DialogAnswer::ChoosePath(a));
  // Calling the module's import directly follows the same path as the button and makes no check
  // for duplicates.
  Module1::Importer_Musique();
  EXPECT_EQ(MusicTexts(), (std::vector<std::string>{"chanson d'été.mp3", "chanson d'été.mp3"}));
  EXPECT_EQ(MusicPaths(), (std::vector<std::string>{a, a}));
}

TEST_F(MusicListTest, CancelledImportChangesNothingAndLogsNothing) {
  const std::string before = Log();
  DialogScript::Queue(DialogAnswer::Cancel());
  Window().BevelButton7_Action();
  EXPECT_EQ(Music().ListCount(), 0);
  EXPECT_EQ(Log(), before);
}

// The press itself opens no dialog; the open dialog comes later, from the event loop.
TEST_F(MusicListTest, PressInTheEmptyListImportsOnceThePressIsOver) {
  DialogScript::Queue(DialogAnswer::Cancel());
  EXPECT_FALSE(Window().Listbox3_MouseDown(5, 5));
  EXPECT_EQ(Shown("open"), 0);  // not inside the press
  // At most five turns of the event loop, so a deferred open that never comes fails the test
  // instead of hanging it.
  for (int i = 0; i < 5 && Shown("open") == 0; ++i) fw::Application::Instance()->DoEvents();
  EXPECT_EQ(Shown("open"), 1);
  EXPECT_EQ(Music().ListCount(), 0);

  // Still empty: the next press asks again.
  const std::string a = File("a.wav");
  DialogScript::Queue(DialogAnswer::ChoosePath(a));
  EXPECT_FALSE(Window().Listbox3_MouseDown(50, 2));
  for (int i = 0; i < 5 && Shown("open") == 1; ++i) fw::Application::Instance()->DoEvents();
  ASSERT_EQ(Music().ListCount(), 1);

  // A press in a list with rows opens nothing.
  EXPECT_FALSE(Window().Listbox3_MouseDown(5, 5));
  fw::Application::Instance()->DoEvents();
  EXPECT_EQ(Shown("open"), 2);
}

// A row whose file is missing, or whose folder is missing, opens no URL; only the existing file at
// row 0 does.
TEST_F(MusicListTest, DoubleClickOpensTheSelectedFileOnlyWhenItExists) {
  const std::string a = File("a.mp3");
  AddMusic(a);
  AddMusic(Scratch() / "gone.mp3");
  AddMusic(Scratch() / "no folder/b.mp3");
  Window().Listbox3_DoubleClick();  // no selection
  EXPECT_EQ(Shown("url"), 0);
  Music().SetListIndex(1);
  Window().Listbox3_DoubleClick();
  Music().SetListIndex(2);
  Window().Listbox3_DoubleClick();
  EXPECT_EQ(Shown("url"), 0);
  Music().SetListIndex(0);
  Window().Listbox3_DoubleClick();
  ASSERT_EQ(Shown("url"), 1);
  EXPECT_EQ(DialogScript::History().back().text, a);
}

TEST_F(MusicListTest, MenuHasItsItemsAndTagsWhateverTheState) {
  fw::MenuItemPtr base = Menu();
  ASSERT_EQ(base->Count(), 4);
  struct Expect {
    const char* caption;
    std::vector<std::pair<const char*, const char*>> children;
  };
  const Expect top[] = {
      {"Suppression", {{"Sélection", "KILL_SELECT"}, {"Tout", "KILL_ALL"}}},
      {"Position", {{"En premier", "MOVE_FIRST"}, {"Monter", "MOVE_UP"}, {"Descendre", "MOVE_DOWN"}, {"En dernier", "MOVE_LAST"}}},
  };
  // The two submenus are checked against the table; after them come a separator and the fit
  // command.
  for (int i = 0; i < 2; ++i) {
    const fw::MenuItemPtr parent = base->Item(i);
    EXPECT_EQ(parent->Text(), top[i].caption);
    EXPECT_TRUE(parent->Tag().IsNull());
    EXPECT_TRUE(parent->Enabled());
    ASSERT_EQ(parent->Count(), static_cast<int>(top[i].children.size()));
    for (int k = 0; k < parent->Count(); ++k) {
      EXPECT_EQ(parent->Item(k)->Text(), top[i].children[k].first);
      EXPECT_EQ(parent->Item(k)->Tag().As<std::string>(), top[i].children[k].second);
      EXPECT_TRUE(parent->Item(k)->Enabled());
    }
  }
  EXPECT_TRUE(base->Item(2)->IsSeparator());
  EXPECT_TRUE(base->Item(2)->Tag().IsNull());
  EXPECT_EQ(base->Item(3)->Text(), "Ajuster diaporama à la musique");
  EXPECT_EQ(base->Item(3)->Tag().As<std::string>(), "ADJUST2MUSIC");
  EXPECT_TRUE(base->Item(3)->Enabled());
}

struct MoveCase {
  const char* command;
  int selected;
  std::vector<std::string> expected;
};

// Moving row 1 to first and moving it up give the same order, and so do moving it down and moving
// it last. A move already at its end, and any command with no selection, leave A, B, C as they
// were.
TEST_F(MusicListTest, MovesAndRemovals) {
  const MoveCase cases[] = {
      {"Position/En premier", 1, {"B.mp3", "A.mp3", "C.mp3"}},
      {"Position/En dernier", 1, {"A.mp3", "C.mp3", "B.mp3"}},
      {"Position/Monter", 1, {"B.mp3", "A.mp3", "C.mp3"}},
      {"Position/Descendre", 1, {"A.mp3", "C.mp3", "B.mp3"}},
      {"Position/En dernier", 2, {"A.mp3", "B.mp3", "C.mp3"}},
      {"Position/En dernier", 0, {"B.mp3", "C.mp3", "A.mp3"}},
      {"Position/Monter", 0, {"A.mp3", "B.mp3", "C.mp3"}},
      {"Position/Descendre", 2, {"A.mp3", "B.mp3", "C.mp3"}},
      {"Suppression/Sélection", 1, {"A.mp3", "C.mp3"}},
      {"Suppression/Tout", 1, {}},
      {"Suppression/Tout", -1, {}},
      // No selection: nothing moves and nothing goes.
      {"Position/En premier", -1, {"A.mp3", "B.mp3", "C.mp3"}},
      {"Position/En dernier", -1, {"A.mp3", "B.mp3", "C.mp3"}},
      {"Position/Monter", -1, {"A.mp3", "B.mp3", "C.mp3"}},
      {"Position/Descendre", -1, {"A.mp3", "B.mp3", "C.mp3"}},
      {"Suppression/Sélection", -1, {"A.mp3", "B.mp3", "C.mp3"}},
  };
  // Every case starts again from a fresh A, B, C, so no case depends on the one before.
  for (const auto& c : cases) {
    ABC(c.selected);
    EXPECT_TRUE(Command(c.command)) << c.command;
    EXPECT_EQ(MusicTexts(), c.expected) << c.command << " on " << c.selected;
    // The path travels with its text.
    std::vector<std::string> paths;
    // ABC made each path as Scratch()/name, so the expected paths follow the expected texts.
    for (const auto& t : c.expected) paths.push_back(Scratch() / t);
    EXPECT_EQ(MusicPaths(), paths) << c.command;
  }
}

// After "En premier", B is at row 0; selecting it and moving it last gives A, C, B. ListIndex is
// -1 because moving a row does not select it.
TEST_F(MusicListTest, FirstThenLastLeavesTheRowLastAndMovesSelectNothing) {
  ABC(1);
  Command("Position/En premier");
  Music().SetListIndex(0);
  Command("Position/En dernier");
  EXPECT_EQ(MusicTexts(), (std::vector<std::string>{"A.mp3", "C.mp3", "B.mp3"}));
  EXPECT_EQ(Music().ListIndex(), -1);
  // An empty list: every command is harmless.
  Music().DeleteAllRows();
  for (const char* c : {"Suppression/Sélection", "Suppression/Tout", "Position/En premier", "Position/Monter",
                        "Position/Descendre", "Position/En dernier", "Ajuster diaporama à la musique"})
    EXPECT_TRUE(Command(c)) << c;
  EXPECT_EQ(Music().ListCount(), 0);
}

// As with the menu command, a path into a missing folder leaves the photo at 100 frames.
TEST_F(MusicListTest, FitFromTheMenuEndsSilentlyOnAPathThatLeadsNowhere) {
  AddPhoto(mvt::ColourSlide(fw::RGB(1, 1, 1), 100, 0, 30));
  AddMusic(Scratch() / "gone/x.wav");
  EXPECT_TRUE(Command("Ajuster diaporama à la musique"));
  EXPECT_EQ(PhotoAt(0).duration, 100);

  // With a real file the command fits the photos: 2 s at 25 frames = 50 frames, minus 30.
  Music().DeleteAllRows();
  const std::string wav = Scratch() / "two.wav";
  ASSERT_TRUE(movietest::WriteWav(wav, 8000, 1, 16000));
  AddMusic(wav);
  // 16000 samples at 8000 Hz are 2 s, which is 50 frames; less the 30-frame transition, the photo
  // gets 20.
  EXPECT_TRUE(Command("Ajuster diaporama à la musique"));
  EXPECT_EQ(PhotoAt(0).duration, 20);
}

// An item whose tag matches no command is still reported as handled, and the order of the rows
// does not change.
TEST_F(MusicListTest, UnknownTagDoesNothingAndIsHandled) {
  ABC(1);
  fw::MenuItemPtr item = fw::MenuItem::New("x", "x");
  EXPECT_TRUE(Window().Listbox3_ContextualMenuAction(*item));
  item->SetTag("MOVE_SIDEWAYS");
  EXPECT_TRUE(Window().Listbox3_ContextualMenuAction(*item));
  EXPECT_EQ(MusicTexts(), (std::vector<std::string>{"A.mp3", "B.mp3", "C.mp3"}));
}

}  // namespace
