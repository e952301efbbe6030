// Pictures of every tab of the main window, an open popup, the About box, the folder chooser
// and the empty preview, for a person to look at. Runs only when MARAVEL_SHOT_DIR names a
// folder and a real display is there, for example under xvfb-run with QT_QPA_PLATFORM=xcb and
// --gtest_filter='*Screenshots*'.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QPixmap>
#include <QTimer>

#include <cstdlib>
#include <string>

#include "app/AppPictures.h"
#include "app/Apropos.h"
#include "app/Module1.h"
#include "framework/core/Shell.h"
#include "framework/ui/Dialogs.h"
#include "mainwindow/MainWindowFixture.h"

namespace {

using testmw::MainWindowTest;

TEST_F(MainWindowTest, Screenshots) {
  const char* dir = std::getenv("MARAVEL_SHOT_DIR");
  if (!dir || !*dir) GTEST_SKIP() << "MARAVEL_SHOT_DIR not set";
  Window1& w = Window();
  w.SetPosition(0, 0);
  w.Show();
  auto* app = fw::Application::Instance();
  auto shoot = [&](const std::string& name) {
    for (int i = 0; i < 20; ++i) app->DoEvents(20);
    fw::Shell shell;
    ASSERT_TRUE(shell.Execute("/usr/bin/import", {"-window", "root", "-crop", "800x720+0+0",
                                                  std::string(dir) + "/" + name + ".png"}));
  };
  // The panel opens disabled; enabled it shows its captions as a photo would.
  C<fw::TabPanel>("TabPanel1").SetEnabled(true);
  Check("CheckBox10").SetValue(true);
  Check("Make_ISO").SetValue(true);
  for (int tab = 0; tab < 5; ++tab) {
    C<fw::TabPanel>("TabPanel1").SetValue(tab);
    C<fw::TabPanel>("TabPanel2").SetValue(tab);
    shoot("tabs-" + std::to_string(tab + 1));
  }
  C<fw::TabPanel>("TabPanel2").SetValue(3);
  for (int tab = 0; tab < 4; ++tab) {
    C<fw::TabPanel>("TabPanel3").SetValue(tab);
    shoot("exporter-" + std::to_string(tab + 1));
  }

  // The frame-size popup open: its longest entries whole.
  C<fw::TabPanel>("TabPanel2").SetValue(0);
  auto* sizes = static_cast<QComboBox*>(Popup("PopupMenu4").Widget());
  sizes->showPopup();
  shoot("popup-open-list");
  sizes->hidePopup();

  // The empty preview: after a click on it with no photo loaded, the colour it has at start.
  C<fw::TabPanel>("TabPanel1").SetEnabled(false);
  Window().Canvas1_MouseDown(1, 1);
  shoot("preview-empty");

  // The About box. The window icon, every window's, shows only under a window manager: it is
  // saved as a picture of its own.
  fw::Application::SetIcon(appleicon128x128());
  EXPECT_TRUE(QApplication::windowIcon().pixmap(64, 64).save(QString::fromStdString(std::string(dir) + "/window-icon.png")));
  Apropos& about = Apropos::instance();
  about.SetPosition(100, 100);
  about.Show();
  shoot("about");
  about.Close();

  // The real folder chooser with its long prompt, dismissed once photographed.
  struct ScriptBack {
    fw::DialogScript::FailureHandler handler = fw::DialogScript::SetFailureHandler(nullptr);
    ~ScriptBack() { fw::DialogScript::Activate(handler); }
  } scriptBack;
  fw::DialogScript::Deactivate();
  QTimer::singleShot(300, [&] {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      auto* chooser = qobject_cast<QFileDialog*>(top);
      if (!chooser || !chooser->isVisible()) continue;
      chooser->move(0, 0);
      // The prompt is in the title bar, which only a window manager draws.
      EXPECT_EQ(chooser->windowTitle().toStdString(),
                "Choisir un emplacement — Sélectionner le dossier contenant les fichiers à importer");
      shoot("folder-chooser");
      chooser->reject();
    }
  });
  fw::Dialogs::SelectFolder("Sélectionner le dossier contenant les fichiers à importer", "Choisir un emplacement",
                            "Importer", Root());
}

}  // namespace
