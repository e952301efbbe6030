// Menus: shortcut texts, lookup by name, one handler per item name, and menu-bar items shared
// with contextual menus.

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>

#include <string>
#include <vector>

#include "framework/ui/Application.h"
#include "framework/ui/Controls.h"
#include "framework/ui/DialogScript.h"
#include "framework/ui/MenuItem.h"
#include "ui_test_support.h"

using namespace fw;

// Cmd maps to Ctrl, Control to Shift and Option to Alt. Letters are upper-cased, "-" and "+" stay
// keys, and empty text gives no keys.
TEST(UiMenus, ShortcutTextsFollowTheRule) {
  struct Case {
    const char* text;
    const char* keys;
  };
  const Case cases[] = {
      {"Cmd+Q", "Ctrl+Q"},         {"Cmd+s", "Ctrl+S"},          {"cmd+o", "Ctrl+O"},
      {"Cmd+Control+S", "Ctrl+Shift+S"}, {"Cmd+Option+S", "Ctrl+Alt+S"}, {"Cmd+Option+p", "Ctrl+Alt+P"},
      {"Cmd+-", "Ctrl+-"},         {"Cmd++", "Ctrl++"},          {"Cmd+1", "Ctrl+1"},
      {"Cmd+Control+I", "Ctrl+Shift+I"}, {"", ""},                {"Cmd+Shift+F5", "Ctrl+Shift+F5"},
  };
  for (const Case& c : cases) EXPECT_EQ(MenuItem::ShortcutKeys(c.text), c.keys) << "for " << c.text;
  // The case of the letter does not count: these two are the same key.
  EXPECT_EQ(MenuItem::ShortcutKeys("Cmd+I"), MenuItem::ShortcutKeys("Cmd+i"));
}

// The two items are three and two levels deep, and "Cmd+i" and "Cmd+I" are the same Ctrl+I. The
// clash names both items, in menu-bar order, then the keys.
TEST(UiMenus, ShortcutClashesAreFoundAtAnyDepth) {
  auto bar = MenuBar::New();
  auto edit = MenuItem::New("EditionMenu", "Edition");
  auto file = MenuItem::New("FichierMenu", "&Fichier");
  auto import = MenuItem::New("FichierImportation", "Importation");
  bar->Append(file);
  bar->Append(edit);
  file->Append(import);
  import->Append(MenuItem::New("ImportationFichier", "Fichier", "Cmd+i"));
  edit->Append(MenuItem::New("EditionInverserSélection", "Inverser Sélection", "Cmd+I"));
  ASSERT_EQ(bar->ShortcutClashes().size(), 1u);
  EXPECT_EQ(bar->ShortcutClashes()[0], "ImportationFichier / EditionInverserSélection (Ctrl+I)");
  // "Cmd+Control+I" becomes Ctrl+Shift+I, which ends the clash and is set on the item's QAction
  // too.
  bar->FindItem("EditionInverserSélection")->SetKeyboardShortcut("Cmd+Control+I");
  EXPECT_TRUE(bar->ShortcutClashes().empty());
  EXPECT_EQ(bar->FindItem("EditionInverserSélection")->Action()->shortcut().toString(QKeySequence::PortableText),
            "Ctrl+Shift+I");
}

// FindItem searches every level and returns null for an unknown name. Count includes the
// separator, matching the four actions of the file menu's QMenu.
TEST(UiMenus, ItemsAreFoundByNameAndRunTheirOneHandler) {
  Application& app = *Application::Instance();
  auto bar = MenuBar::New("MenuBar1");
  auto file = MenuItem::New("FichierMenu", "&Fichier");
  bar->Append(file);
  file->Append(MenuItem::New("FichierNouveau", "Nouveau", "Cmd+N"));
  file->Append(MenuItem::Separator("UntitledSeparator3"));
  auto sub = MenuItem::New("FichierImportation", "Importation");
  file->Append(sub);
  sub->Append(MenuItem::New("ImportationDossier", "Dossier", "Cmd+d"));
  file->Append(MenuItem::New("FileQuit", "Quitter", "Cmd+Q", MenuItem::Kind::Quit));

  EXPECT_EQ(bar->FindItem("ImportationDossier")->Text(), "Dossier");
  EXPECT_TRUE(bar->FindItem("UntitledSeparator3")->IsSeparator());
  EXPECT_EQ(bar->FindItem("Nothing"), nullptr);
  EXPECT_EQ(bar->Child("FichierMenu")->Count(), 4);
  EXPECT_EQ(file->Menu()->actions().size(), 4);
  EXPECT_TRUE(file->Menu()->actions()[1]->isSeparator());

  std::vector<std::string> ran;
  app.AddMenuHandler("ImportationDossier", [&] {
    ran.push_back("dossier");
    return true;
  });
  app.AddMenuHandler("FichierNouveau", [&] {
    ran.push_back("nouveau");
    return true;
  });
  // Triggering the QAction and calling Choose both run the named handler. A disabled item and a
  // separator run nothing, so ran holds two entries.
  bar->FindItem("ImportationDossier")->Action()->trigger();  // chosen in the menu
  bar->FindItem("FichierNouveau")->Choose();
  bar->FindItem("FichierNouveau")->SetEnabled(false);
  bar->FindItem("FichierNouveau")->Choose();
  bar->FindItem("UntitledSeparator3")->Choose();
  EXPECT_EQ(ran, (std::vector<std::string>{"dossier", "nouveau"}));

  uitest::TestWindow w;
  w.SetMenuBar(bar.get());
  // The window finds the same item object as the bar. For an unknown name it throws
  // NilObjectException, where FindItem returns null.
  EXPECT_EQ(w.MenuItemNamed("ImportationDossier"), bar->FindItem("ImportationDossier"));
  EXPECT_THROW(w.MenuItemNamed("Nothing"), NilObjectException);
  // The handlers capture this test's locals by reference, so they are removed before the test
  // ends.
  app.AddMenuHandler("ImportationDossier", nullptr);
  app.AddMenuHandler("FichierNouveau", nullptr);
}

TEST(UiMenus, ContextualMenuSharesMenuBarItemsAndRunsTheirCommandsAfterTheAction) {
  Application& app = *Application::Instance();
  auto bar = MenuBar::New("MenuBar1");
  auto edit = MenuItem::New("EditionMenu", "Edition");
  bar->Append(edit);
  auto supprimer = MenuItem::New("EditionSupprimer", "Supprimer", "Cmd+Control+S");
  edit->Append(supprimer);
  std::vector<std::string> log;
  app.AddMenuHandler("EditionSupprimer", [&] {
    log.push_back("supprimer");
    return true;
  });

  uitest::TestWindow w;
  auto& list = w.AddControl<ListBox>("Listbox1");
  // The base menu is rebuilt on each right-click: the shared bar item, a separator, and an unnamed
  // submenu holding an item tagged "MODIFY_LIEU".
  list.ConstructContextualMenu = [&](MenuItem& base, int, int) {
    base.Append(bar->FindItem("EditionSupprimer"));
    base.Append(MenuItem::Separator());
    auto modify = MenuItem::New("", "Modifier sélection");
    base.Append(modify);
    auto lieu = MenuItem::New("", "Lieu");
    modify->Append(lieu);
    lieu->SetTag("MODIFY_LIEU");
    return false;
  };
  // This returns false, so the chosen item's own menu handler then runs. Picking "Supprimer" logs
  // "action " (no tag set on it) and then "supprimer".
  list.ContextualMenuAction = [&](MenuItem& item) {
    log.push_back("action " + item.Tag().StringValue());
    return false;
  };
  auto rightClick = [&] {
    QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
    QApplication::sendEvent(static_cast<QAbstractScrollArea*>(list.Widget())->viewport(), &e);
  };
  // A ChooseMenu answer is queued before each right-click. A "/" path picks an item inside a
  // submenu.
  DialogScript::Queue(DialogAnswer::ChooseMenu("Modifier sélection/Lieu"));
  rightClick();
  DialogScript::Queue(DialogAnswer::ChooseMenu("Supprimer"));
  rightClick();
  DialogScript::Queue(DialogAnswer::Cancel());  // dismissed: nothing runs
  rightClick();
  EXPECT_EQ(log, (std::vector<std::string>{"action MODIFY_LIEU", "action ", "supprimer"}));
  ASSERT_EQ(DialogScript::History().size(), 3u);
  // The menu is recorded by its top-level titles joined with ", ", the separator left out.
  EXPECT_EQ(DialogScript::History()[0].text, "Supprimer, Modifier sélection");
  // The shared item is still in the menu bar, in its place.
  EXPECT_EQ(edit->Count(), 1);
  // Adding the item to the contextual menu neither removed its action from the Edition menu nor
  // added a second item there.
  EXPECT_TRUE(edit->Menu()->actions().contains(supprimer->Action()));
  app.AddMenuHandler("EditionSupprimer", nullptr);
}
