// Long commands (a movie build, an export, an import, a copy, a fit) and the user meanwhile:
// every command that would change the photo or music list, import, touch the project or start
// another long command does nothing, the rows can be neither ticked nor moved, the movie comes
// out whole, and quitting stops the build with nothing left behind. An export of rows none of
// which is ticked says so before it asks for a file.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "PhotoListFixture.h"
#include "encode/AllProfiles.h"
#include "framework/movie_testing.h"
#include "framework/ui/BevelButton.h"
#include "framework/ui/CheckBox.h"
#include "framework/ui/EditField.h"
#include "framework/ui/MenuItem.h"
#include "framework/ui/PushButton.h"
#include "movie/MovieBuilder.h"
#include "movie/MovieFixtures.h"

namespace {

using fw::DialogAnswer;
using fw::DialogScript;

// The menu commands that change the photo or music list, import or touch the project.
const char* const kListCommands[] = {
    "EditionToutsupprimer", "EditionSupprimer", "EditionToutselectionner", "EditionToutdeselectionner",
    "EditionInverserSélection", "EditionEnpremier", "EditionDescendre", "EditionMonter", "EditionEndernier",
    "EditionCouper", "EditionColler", "InsérerFonddecouleur", "InsérerMusique", "TrierNom", "TrierEvénement",
    "TrierLieu", "TrierDatecréation", "TrierSélectionné", "ImportationFichier", "ImportationDossier",
    "ImportationAutomatique", "FichierNouveau", "FichierOuvrir", "FichierSauver",
    "AjusterlongueurdudiaporamaAlamusique", "AjusterlongueurdudiaporamaAunedurée",
};
// The buttons that import or start a long command.
const char* const kRunButtons[] = {"BevelButton1", "BevelButton2", "BevelButton3", "BevelButton7", "BevelButton4",
                                   "BevelButton11", "BevelButton10", "BevelButton12", "BevelButton18"};
// Contextual menu entries of the two lists that change them or open a batch dialog.
struct MenuChoice {
  const char* list;
  const char* entry;
};
const MenuChoice kMenuChoices[] = {{"Listbox1", "Modifier sélection/Durée image"},
                                   {"Listbox1", "EditionToutsupprimer"},
                                   {"Listbox3", "Suppression/Tout"},
                                   {"Listbox3", "Ajuster diaporama à la musique"}};

class LongCommandTest : public pltest::PhotoListTest {
 protected:
  void SetUp() override {
    PhotoListTest::SetUp();
    Field("video_width").SetText("64");
    Field("video_height").SetText("48");
    Popup("PopupMenu5").SetListIndex(3);  // Motion JPEG: quick to write and to read back
    Check("CheckBox6").SetValue(false);
    Check("CheckBox7").SetValue(false);
    // Four photos, the third unticked (100 frames each, 30 of transition): 360 frames.
    AddPhotos({"a.jpg", "b.jpg", "c.jpg", "d.jpg"});
    List().SetCellCheck(2, 0, false);
    const std::string wav = scratch_ / "son.wav";
    ASSERT_TRUE(mvt::WriteLevelWav(wav, 2.0, 1000));
    mvt::AddMusicRow(Music(), wav);
    // A copied photo to paste, and a selected row to move.
    List().SetListIndex(0);
    MenuBar1::instance().FindItem("EditionCopie")->Choose();
    List().SetListIndex(1);
  }

  fw::ListBox& Music() { return C<fw::ListBox>("Listbox3"); }
  std::string Scratch(const std::string& name) { return scratch_ / name; }
  // What the scratch folder holds, hidden files included.
  std::vector<std::string> ScratchEntries() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(scratch_.path())) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  // What the user could change in the two lists: the rows, their order, their ticks and the
  // timings of the photos.
  std::vector<std::string> Lists() {
    std::vector<std::string> rows;
    for (int r = 0; r < List().ListCount(); ++r) {
      const Module1::photo p = Rec(r);
      rows.push_back((List().CellCheck(r, 0) ? "x " : "  ") + p.filename.Get() + " " + std::to_string(p.duration) + "/" +
                     std::to_string(p.duration_transition));
    }
    for (int r = 0; r < Music().ListCount(); ++r) rows.push_back(Music().List(r) + " " + Music().CellTag(r, 0).StringValue());
    return rows;
  }

  static void Choose(const std::string& item) {
    const fw::MenuItemPtr entry = MenuBar1::instance().FindItem(item);
    ASSERT_TRUE(entry) << item;
    entry->Choose();
  }
  void Push(const std::string& button) { C<fw::BevelButton>(button).Push(); }
  // The contextual menu of a list opened by the user, `entry` chosen in it.
  void ContextMenu(const std::string& list, const std::string& entry) {
    DialogScript::Queue(DialogAnswer::ChooseMenu(entry));
    QWidget* viewport = static_cast<QAbstractScrollArea*>(C<fw::ListBox>(list).Widget())->viewport();
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(100, 20), viewport->mapToGlobal(QPoint(100, 20)));
    QApplication::sendEvent(viewport, &event);
  }
  // A click on the tick box of the first photo row.
  void ClickFirstTick() {
    QWidget* viewport = static_cast<QAbstractScrollArea*>(List().Widget())->viewport();
    const QPoint at(10, List().RowHeight() / 2);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent event(type, QPointF(at), viewport->mapToGlobal(QPointF(at)), Qt::LeftButton,
                        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(viewport, &event);
    }
  }

  // Everything the user may try while a long command runs, each expected to do nothing.
  void TryEverything() {
    ASSERT_TRUE(PhotoList::LongCommand::Running());
    EXPECT_TRUE(List().RowsLocked());
    EXPECT_TRUE(Music().RowsLocked());
    const std::vector<std::string> before = Lists();
    const std::size_t shown = DialogScript::History().size();
    for (const char* item : kListCommands) {
      Choose(item);
      EXPECT_EQ(Lists(), before) << item;
    }
    for (const char* button : kRunButtons) {
      Push(button);
      EXPECT_EQ(Lists(), before) << button;
    }
    for (const MenuChoice& c : kMenuChoices) {
      ContextMenu(c.list, c.entry);
      EXPECT_EQ(Lists(), before) << c.entry;
    }
    ClickFirstTick();
    EXPECT_EQ(Lists(), before) << "a tick";
    // The contextual menus showed; nothing else did (an import or a run would have asked).
    ASSERT_EQ(DialogScript::History().size(), shown + std::size(kMenuChoices));
    for (std::size_t i = shown; i < DialogScript::History().size(); ++i)
      EXPECT_EQ(DialogScript::History()[i].kind, "menu");
  }

  // Runs `act` at the first turn of the event loop taken while a long command runs, if that
  // comes before the test ends.
  void WhileRunning(std::function<void()> act) {
    struct Poll {
      std::function<void()> act;
      std::shared_ptr<bool> alive;
      void operator()() const {
        if (!*alive) return;
        if (PhotoList::LongCommand::Running()) return act();
        fw::Application::CallLater(*this);
      }
    };
    fw::Application::CallLater(Poll{std::move(act), alive_});
  }
  // Runs `act` at the next turn of the event loop, if that comes before the test ends.
  void AtNextTurn(std::function<void()> act) {
    fw::Application::CallLater([act, alive = alive_] {
      if (*alive) act();
    });
  }
  void TearDown() override {
    *alive_ = false;
    PhotoListTest::TearDown();
  }

  std::string QuickTimeExport(const std::string& name) {
    const std::string dest = Scratch(name);
    DialogScript::Queue(DialogAnswer::ChoosePath(dest));
    Push("BevelButton4");
    return dest;
  }

 private:
  movietest::ScratchDir scratch_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

TEST_F(LongCommandTest, NothingTheUserTriesDuringABuildChangesTheListsAndTheMovieComesOutWhole) {
  const std::vector<std::string> before = Lists();
  const auto alone = movietest::ReadMovie(QuickTimeExport("seul.mov"), false);
  ASSERT_EQ(alone.videoPackets, 360);
  DialogScript::Reset();

  bool tried = false;
  WhileRunning([&] {
    TryEverything();
    tried = true;
  });
  const auto meanwhile = movietest::ReadMovie(QuickTimeExport("pendant.mov"), false);
  EXPECT_TRUE(tried);
  EXPECT_EQ(meanwhile.videoPackets, alone.videoPackets);
  EXPECT_EQ(Lists(), before);

  // Once it is over, the lists are the user's again: the same click ticks.
  EXPECT_FALSE(PhotoList::LongCommand::Running());
  EXPECT_FALSE(List().RowsLocked());
  EXPECT_FALSE(Music().RowsLocked());
  ClickFirstTick();
  EXPECT_FALSE(List().CellCheck(0, 0));
  Choose("EditionToutsupprimer");
  EXPECT_EQ(List().ListCount(), 0);
}

// Every long command holds the lists the same way, whatever it is.
TEST_F(LongCommandTest, EveryLongCommandKeepsTheListsFromTheUser) {
  const std::string folder = Photos() + "/import";
  std::filesystem::create_directories(folder);
  for (const char* name : {"e.jpg", "f.jpg", "g.jpg"}) pltest::WritePicture(folder + "/" + name, 40, 30);
  std::filesystem::create_directories(Scratch("copies"));
  struct Run {
    const char* name;
    std::function<void()> start;
  };
  const Run runs[] = {
      {"export QuickTime", [&] { QuickTimeExport("film.mov"); }},
      {"import d'un dossier",
       [&] {
         DialogScript::Queue(DialogAnswer::ChoosePath(folder));
         Push("BevelButton2");
       }},
      {"copie", [&] {
         Field("Change_name").SetText("%S");  // one name per photo
         DialogScript::Queue(DialogAnswer::ChoosePath(Scratch("copies")));
         Push("BevelButton12");
       }},
      {"ajustement à la musique", [&] { Choose("AjusterlongueurdudiaporamaAlamusique"); }},
      {"ajustement à une durée", [&] {
         DialogScript::Queue(DialogAnswer::InWindow([](fw::Window& w) {
           w.Control<fw::EditField>("EditField1").SetText("00:00:20:00");
           w.Control<fw::PushButton>("PushButton1").Push();
         }));
         Choose("AjusterlongueurdudiaporamaAunedurée");
       }},
  };
  for (const Run& run : runs) {
    SCOPED_TRACE(run.name);
    bool tried = false;
    WhileRunning([&] {
      TryEverything();
      tried = true;
    });
    run.start();
    EXPECT_TRUE(tried);
    EXPECT_FALSE(PhotoList::LongCommand::Running());
    EXPECT_FALSE(List().RowsLocked());
    EXPECT_FALSE(Music().RowsLocked());
  }
  EXPECT_EQ(List().ListCount(), 7) << "the import added its three photos, and nothing else changed the rows";
}

// What the user did while the command gave the event loop no turn (a picture being decoded, a
// tool running) waits in the queue: it is handled before the command lets go, so it does nothing.
TEST_F(LongCommandTest, WhatWaitedInTheQueueIsHandledBeforeTheCommandLetsGo) {
  const std::vector<std::string> before = Lists();
  bool handled = false;
  {
    PhotoList::LongCommand command;
    ASSERT_FALSE(command.Refused());
    AtNextTurn([&] {
      Choose("EditionToutsupprimer");
      handled = true;
    });
  }
  EXPECT_TRUE(handled);
  EXPECT_EQ(Lists(), before);
  EXPECT_FALSE(PhotoList::LongCommand::Running());
}

// Quitting (the menu's command) or Escape during an export's build stops the build: nothing is
// written (no movie, no partial file, no unfinished DVD folder), no temporary movie stays; after
// quitting the window closes once the build is over.
struct StopCase {
  const char* name;
  const char* button;
  bool quit;
  std::vector<std::string> messages;
  bool folder = false;  // the run asks for a folder (the DVD) rather than a file
};

void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }

class StopDuringBuildTest : public LongCommandTest, public testing::WithParamInterface<StopCase> {};

TEST_P(StopDuringBuildTest, StopsItCleanly) {
  const StopCase& c = GetParam();
  DialogScript::Reset();
  if (c.folder) {
    // The DVD run looks for its tools before anything else; this one is never reached.
    testmw::WriteFile(Root() + "/bin/dvdauthor", "#!/bin/sh\nexit 0\n");
    chmod((Root() + "/bin/dvdauthor").c_str(), 0755);
    Check("Make_ISO").SetValue(false);
  }
  DialogScript::Queue(DialogAnswer::ChoosePath(c.folder ? Scratch("") : Scratch("film.mov")));
  for (std::size_t i = 0; i < c.messages.size(); ++i) DialogScript::Queue(DialogAnswer::Ok());
  // Quitting once the run has stopped: the photos are not saved.
  if (c.quit) DialogScript::Queue(DialogAnswer::Press(fw::DialogButton::Alternate));
  bool asked = false;
  // The turns of the event loop the build still takes once asked to stop: a build that went on
  // would take one for each of its 360 frames.
  int turnsAfter = 0;
  std::function<void()> count = [&] {
    if (!movie::ExportBusy()) return;
    ++turnsAfter;
    AtNextTurn(count);
  };
  WhileRunning([&] {
    if (c.quit)
      MenuBar1::instance().FindItem("FileQuit")->Choose();
    else
      Window().TypeKey("\x1b");
    // Not before the build has stopped.
    EXPECT_NE(Window1::existing(), nullptr);
    asked = true;
    AtNextTurn(count);
  });
  Push(c.button);
  EXPECT_TRUE(asked);
  EXPECT_LT(turnsAfter, 30) << "the build went on after the stop";
  std::vector<std::string> messages;
  for (const auto& r : DialogScript::History())
    if (r.kind == "message") messages.push_back(r.text);
  EXPECT_EQ(messages, c.messages);
  EXPECT_EQ(ScratchEntries(), std::vector<std::string>{"son.wav"}) << "a movie or a partial file was left";
  for (const char* name : {"Movietemp", "Movietemp2"}) EXPECT_FALSE(movie::TemporaryMovie(name)->Exists()) << name;
  EXPECT_FALSE(PhotoList::LongCommand::Running());
  TheApp().DoEvents();
  EXPECT_EQ(Window1::existing() == nullptr, c.quit);
  EXPECT_EQ(TheApp().Quitting(), c.quit);
}

INSTANTIATE_TEST_SUITE_P(
    Exports, StopDuringBuildTest,
    testing::Values(StopCase{"QuickTimeEscape", "BevelButton4", false, {}},
                    StopCase{"QuickTimeQuit", "BevelButton4", true, {}},
                    StopCase{"FfmpegEscape", "BevelButton11", false, {"L'exportation a été interrompue."}},
                    StopCase{"FfmpegQuit", "BevelButton11", true, {"L'exportation a été interrompue."}},
                    StopCase{"DvdEscape", "BevelButton10", false, {"La création du DVD a été interrompue."}, true}),
    [](const testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

// Each command that makes a movie of the ticked rows says at once that none is ticked: no
// file is asked for and nothing is written.
TEST_F(LongCommandTest, ANoTickedRowIsSaidBeforeAnyFileIsAskedFor) {
  for (int r = 0; r < List().ListCount(); ++r) List().SetCellCheck(r, 0, false);
  for (const char* button : {"BevelButton4", "BevelButton11", "BevelButton10", "BevelButton18"}) {
    SCOPED_TRACE(button);
    DialogScript::Reset();
    DialogScript::Queue(DialogAnswer::Ok());
    Push(button);
    ASSERT_EQ(DialogScript::History().size(), 1u);
    EXPECT_EQ(DialogScript::History()[0].kind, "message");
    EXPECT_EQ(DialogScript::History()[0].text, "Aucune photo cochée");
  }
  EXPECT_EQ(ScratchEntries(), std::vector<std::string>{"son.wav"});
  EXPECT_FALSE(std::filesystem::exists(encode::ProfilesOutputFolder()));
  for (const char* name : {"Movietemp", "Movietemp2"}) EXPECT_FALSE(movie::TemporaryMovie(name)->Exists()) << name;
}

}  // namespace
