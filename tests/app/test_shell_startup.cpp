#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "app/App.h"
#include "app/MenuBar1.h"
#include "app/Module1.h"
#include "framework/CoreTestUtil.h"
#include "framework/core/ReservedName.h"
#include "support/KilledRun.h"
#include "support/LookAlikes.h"
#include "framework/core/Shell.h"
#include "framework/core/StandardFolders.h"
#include "framework/ui/PopupMenu.h"
#include "framework/ui/Window.h"
#include "mainwindow/Window1.h"

#include <memory>

namespace {

int argc0 = 1;
char arg0[] = "maravel";
char* argv0[] = {arg0, nullptr};

int filled(const auto& table) {
  int n = 0;
  for (const std::string& entry : table) n += !entry.empty();
  return n;
}

// Stands where the main window stands in the start-up: made before the application starts,
// and reading the tables when it opens.
class OpeningWindow : public fw::Window {
 public:
  int transitionsAtOpen = -1;
  int frameSizesAtOpen = -1;
  bool closedByCommand = false;

 protected:
  void Event_Open() override {
    transitionsAtOpen = filled(Module1::smpte);
    frameSizesAtOpen = filled(Module1::resolution);
    // As the main window lists ffmpeg's encoders when it opens.
    fw::Shell tool;
    tool.Execute("/bin/true", {"à l'ouverture"});
  }
  void Event_Close() override { closedByCommand = true; }
};

TEST(ShellStartup, TablesAreFilledBeforeTheFirstWindowOpensAndQuitClosesIt) {
  initialize();
  ASSERT_EQ(filled(Module1::smpte), 0);
  ASSERT_EQ(filled(Module1::resolution), 0);

  App app(argc0, argv0);  // not started yet: windows made now open when it starts
  app.SetMenuBar(&MenuBar1::instance());
  ApplicationAddMenuHandlers(app);
  EXPECT_EQ(&App::instance(), &app);
  EXPECT_EQ(App::instance().GetMenuBar(), &MenuBar1::instance());

  OpeningWindow& window = fw::Window::Implicit<OpeningWindow>();
  EXPECT_FALSE(window.IsOpen());
  app.Start();
  ASSERT_TRUE(window.IsOpen());
  EXPECT_EQ(window.transitionsAtOpen, 140);
  EXPECT_EQ(window.frameSizesAtOpen, 15);
  // From the start on, every program run goes to the debug log as it really runs.
  std::ifstream log(fw::PreferencesFolder().Child("Maraveldbg.txt").NativePath());
  const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find(" :: Commande lancée = /bin/true 'à l'\\''ouverture'\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" :: Commande terminée, code 0 = /bin/true\n"), std::string::npos);

  // Quitter closes the windows (their close handlers run, so the main window saves its
  // settings), then ends the application.
  MenuBar1::instance().FindItem("FileQuit")->Choose();
  EXPECT_TRUE(window.closedByCommand);
  EXPECT_TRUE(app.Quitting());
}

// Folders of this test's own for the start's folders, for as long as it lives.
class StartFolders {
 public:
  StartFolders() {
    std::filesystem::create_directories(Tmp());
    std::filesystem::create_directories(Config());
  }
  std::string Tmp() const { return root_ / "tmp"; }
  std::string Config() const { return root_ / "config"; }

 private:
  coretest::TempFolder root_{"maravel-start-test"};
  coretest::ScopedEnv tmp_{"TMPDIR", Tmp()};
  coretest::ScopedEnv config_{"XDG_CONFIG_HOME", Config()};
};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The start removes what killed runs left in the temporary folder (their run folders) and in the
// settings folder (a settings file half written), and nothing that another instance running now
// holds, nor anything of the user's, whatever its name: it reads only the program's own records.
TEST(ShellStartup, TheStartRemovesWhatKilledRunsLeft) {
  StartFolders folders;
  const std::string run = testkilled::Leftover(folders.Tmp(), true);
  const std::string halfWritten = testkilled::Leftover(folders.Config(), false);
  ASSERT_FALSE(run.empty() || halfWritten.empty());
  std::ofstream(folders.Config() + "/Maravel.setting") << "<root/>";
  for (const std::string& folder : {folders.Config(), folders.Tmp()}) lookalike::Make(folder);
  fw::ReservedName otherInstance = fw::ReservedName::Make(folders.Tmp(), fw::ReservedName::Kind::Folder);
  fw::ReservedName otherSave = fw::ReservedName::Make(folders.Config(), fw::ReservedName::Kind::File);
  ASSERT_TRUE(otherInstance && otherSave);

  initialize();
  App app(argc0, argv0);
  OpeningWindow& window = fw::Window::Implicit<OpeningWindow>();
  app.Start();
  ASSERT_TRUE(window.IsOpen());
  EXPECT_FALSE(std::filesystem::exists(run));
  EXPECT_FALSE(std::filesystem::exists(halfWritten));
  EXPECT_TRUE(std::filesystem::exists(otherInstance.Path()));
  EXPECT_TRUE(std::filesystem::exists(otherSave.Path()));
  EXPECT_EQ(ReadAll(folders.Config() + "/Maravel.setting"), "<root/>");
  for (const std::string& folder : {folders.Config(), folders.Tmp()}) lookalike::ExpectIntact(folder);
  MenuBar1::instance().FindItem("FileQuit")->Choose();
  EXPECT_TRUE(app.Quitting());
}

// The program's own start-up steps, up to the point where the event loop would run.
TEST(ShellStartup, MainWindowOpensAfterTheApplicationWithTheListsFromTheTables) {
  initialize();
  std::unique_ptr<App> app(&NewAppInstance(argc0, argv0));
  EXPECT_EQ(app->GetMenuBar(), &MenuBar1::instance());
  ApplicationAddMenuHandlers(*app);
  MakeDefaultView();
  Window1* window = Window1::existing();
  ASSERT_NE(window, nullptr);  // kept by the layer, not by the start-up
  EXPECT_FALSE(window->IsOpen());
  fw::Application::SetIcon(fw::Picture());
  app->Start();
  ASSERT_TRUE(window->IsOpen());
  EXPECT_EQ(window->Title(), "Maravel");
  EXPECT_TRUE(fw::Application::HasIcon()) << "the windows show the program's icon";
  EXPECT_EQ(window->GetMenuBar(), &MenuBar1::instance());
  EXPECT_EQ(window->Control<fw::PopupMenu>("PopupMenu2").ListCount(), 7);
  EXPECT_EQ(window->Control<fw::PopupMenu>("PopupMenu4").ListCount(), 15);
  EXPECT_EQ(window->Control<fw::PopupMenu>("PopupMenu4").List(14), "HD1080 ou FULL HD");

  window->Close();  // as the user would: settings saved, the application quits
  EXPECT_TRUE(app->Quitting());
  app->DoEvents();
  Window1::AllowNewWindowForTesting();
}

}  // namespace
