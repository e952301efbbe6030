/*
 * Tests the menu bar returned by MenuBar1::instance against a full expected listing of captions,
 * item names and shortcuts. It also checks that no two items share a key combination and that each
 * command item dispatches to its own App handler. RecordingApp overrides every handler so that
 * choosing an item only records the handler's name. walk and describe both recurse through
 * submenus depth first, each item before its children. Every test uses the one shared bar
 * instance, so anything a test changes on it stays for later tests.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/MenuBar1.h"

namespace {

using Kind = fw::MenuItem::Kind;

// An application whose every command only notes that it ran.
class RecordingApp : public App {
 public:
  RecordingApp(int& argc, char** argv) : App(argc, argv) {}
  std::vector<std::string> ran;

// Each RECORD(X) overrides X_Action so that it appends "X" to ran and reports success; the names
// are the item names with accents dropped.
#define RECORD(item) \
  bool item##_Action() override { ran.push_back(#item); return true; }
  RECORD(ImportationAutomatique) RECORD(ImportationDossier) RECORD(ImportationFichier)
  RECORD(EditionToutsupprimer) RECORD(EditionToutdeselectionner) RECORD(EditionToutselectionner)
  RECORD(EditionSupprimer) RECORD(FichierAproposMaravel) RECORD(AffichageGrand) RECORD(AffichageMoyen)
  RECORD(Affichagepetit) RECORD(AffichageAugmenter) RECORD(AffichageDiminuer) RECORD(EditionDescendre)
  RECORD(EditionEndernier) RECORD(EditionEnpremier) RECORD(EditionMonter) RECORD(FichierSauver)
  RECORD(FichierOuvrir) RECORD(InsererFonddecouleur) RECORD(InsererMusique) RECORD(FichierNouveau)
  RECORD(TrierDatecreation) RECORD(TrierEvenement) RECORD(TrierLieu) RECORD(TrierNom)
  RECORD(TrierSelectionne) RECORD(EditionInverserSelection) RECORD(AllerDateprecedente)
  RECORD(AllerDatesuivante) RECORD(AllerversEvenementprecedent) RECORD(AllerversEvenementsuivant)
  RECORD(AllerversLieuprecedent) RECORD(AllerversLieusuivant) RECORD(FichierPreferences)
  RECORD(EditionCopie) RECORD(EditionColler) RECORD(EditionCouper)
  RECORD(AjusterlongueurdudiaporamaAuneduree) RECORD(AjusterlongueurdudiaporamaAlamusique)
#undef RECORD
};

// The item name with its accents dropped, as the handler is spelled.
std::string plain(const std::string& name) {
  // Only é and É are replaced, which covers every accented item name here. For example,
  // "EditionInverserSélection" becomes "EditionInverserSelection".
  static const std::vector<std::pair<std::string, std::string>> accents = {{"é", "e"}, {"É", "E"}};
  std::string s = name;
  for (const auto& [from, to] : accents)
    for (auto p = s.find(from); p != std::string::npos; p = s.find(from, p)) s.replace(p, from.size(), to);
  return s;
}

// Visits every item below menu, including separators and submenus, calling f on an item before
// descending into it.
void walk(const fw::MenuItem& menu, const std::function<void(const fw::MenuItemPtr&)>& f) {
  for (int i = 0; i < menu.Count(); ++i) {
    const fw::MenuItemPtr item = menu.Item(i);
    f(item);
    walk(*item, f);
  }
}

// One line per entry: depth-marked caption, item name and the key combination it ends up with.
std::vector<std::string> describe(const fw::MenuItem& menu, const std::string& indent = "") {
  // Each line is the indent, caption and name, plus the shortcut when there is one. A first-level
  // item gives lines like "  Nouveau | FichierNouveau | Ctrl+N", and each deeper level adds two
  // more spaces.
  std::vector<std::string> out;
  for (int i = 0; i < menu.Count(); ++i) {
    const fw::MenuItemPtr item = menu.Item(i);
    std::string line = indent + item->Text() + " | " + item->Name();
    if (!item->ShortcutKeys().empty()) line += " | " + item->ShortcutKeys();
    out.push_back(line);
    const auto sub = describe(*item, indent + "  ");
    out.insert(out.end(), sub.begin(), sub.end());
  }
  return out;
}

int argc0 = 1;
char arg0[] = "maravel";
char* argv0[] = {arg0, nullptr};

TEST(ShellMenus, FourMenusWithTheirEntriesInOrder) {
  MenuBar1& bar = MenuBar1::instance();
  ASSERT_EQ(bar.Count(), 4);
  // Grouped by top-level menu for reading but compared below as one flat sequence of describe's
  // lines, so order matters across the whole bar.
  const std::vector<std::vector<std::string>> expected = {
      {
          "&Fichier | FichierMenu",
          "  Nouveau | FichierNouveau | Ctrl+N",
          "  - | UntitledSeparator3",
          "  Ouvrir | FichierOuvrir | Ctrl+O",
          "  Sauver | FichierSauver | Ctrl+S",
          "  - | UntitledSeparator2",
          "  Importation | FichierImportation",
          "    Fichier | ImportationFichier | Ctrl+I",
          "    Dossier | ImportationDossier | Ctrl+D",
          "    Automatique | ImportationAutomatique | Ctrl+W",
          "  Quitter | FileQuit | Ctrl+Q",
          "  A propos de Maravel | FichierAproposMaravel",
          "  Préférences | FichierPréférences",
      },
      {
          "Edition | EditionMenu",
          "  Supprimer | EditionSupprimer | Ctrl+Shift+S",
          "  Tout supprimer | EditionToutsupprimer",
          "  - | UntitledSeparator",
          "  Tout sélectionner | EditionToutselectionner | Ctrl+A",
          "  Tout désélectionner | EditionToutdeselectionner | Ctrl+U",
          "  Inverser Sélection | EditionInverserSélection | Ctrl+Shift+I",
          "  - | UntitledSeparator1",
          "  En premier | EditionEnpremier | Ctrl+Shift+E",
          "  Descendre | EditionDescendre | Ctrl+Shift+D",
          "  Monter | EditionMonter | Ctrl+Shift+M",
          "  En dernier | EditionEndernier | Ctrl+Shift+F",
          "  - | UntitledSeparator4",
          "  Aller vers | EditionAller",
          "    Date suivante | AllerDatesuivante | Ctrl+Alt+S",
          "    Date précédente | AllerDateprécédente | Ctrl+Alt+P",
          "    - | UntitledSeparator5",
          "    Evénement suivant | AllerversEvénementsuivant",
          "    Evénement précédent | AllerversEvénementprécédent",
          "    - | UntitledSeparator6",
          "    Lieu suivant | AllerversLieusuivant",
          "    Lieu précédent | AllerversLieuprécédent",
          "  - | UntitledSeparator7",
          "  Couper | EditionCouper | Ctrl+X",
          "  Copier | EditionCopie | Ctrl+C",
          "  Coller | EditionColler | Ctrl+V",
      },
      {
          "Outils | OutilsMenu",
          "  Ajuster longueur du diaporama | OutilsAjusterlongueurdudiaporama",
          "    A la musique | AjusterlongueurdudiaporamaAlamusique",
          "    A une durée | AjusterlongueurdudiaporamaAunedurée",
          "  Insérer | OutilsInsérer",
          "    Fond de couleur | InsérerFonddecouleur | Ctrl+F",
          "    Musique | InsérerMusique | Ctrl+M",
          "  Trier | OutilsTrier",
          "    Nom | TrierNom",
          "    Evénement | TrierEvénement",
          "    Lieu | TrierLieu",
          "    Date création | TrierDatecréation",
          "    Sélectionné | TrierSélectionné",
      },
      {
          "Affichage | AffichageMenu",
          "  Petit | Affichagepetit | Ctrl+1",
          "  Moyen | AffichageMoyen | Ctrl+2",
          "  Grand | AffichageGrand | Ctrl+3",
          "  - | UntitledSeparator0",
          "  Diminuer | AffichageDiminuer | Ctrl+-",
          "  Augmenter | AffichageAugmenter | Ctrl++",
      },
  };
  const auto all = describe(bar);
  std::size_t line = 0;
  for (const auto& menu : expected)
    for (const auto& want : menu) {
      // Stops before reading past the end when the bar has fewer lines than expected; the check
      // after the loop catches extra ones.
      ASSERT_LT(line, all.size());
      EXPECT_EQ(all[line++], want);
    }
  EXPECT_EQ(line, all.size());

  // Kinds, and every entry enabled and auto-enabled.
  std::map<std::string, Kind> special;
  walk(bar, [&](const fw::MenuItemPtr& item) {
    EXPECT_TRUE(item->Enabled()) << item->Name();
    EXPECT_TRUE(item->AutoEnable()) << item->Name();
    // Only items of a kind other than Normal are collected, so the map must hold exactly the Quit,
    // About and Preferences entries.
    if (item->GetKind() != Kind::Normal) special[item->Name()] = item->GetKind();
  });
  const std::map<std::string, Kind> wantSpecial = {
      {"FileQuit", Kind::Quit}, {"FichierAproposMaravel", Kind::About}, {"FichierPréférences", Kind::Preferences}};
  EXPECT_EQ(special, wantSpecial);
}

TEST(ShellMenus, NoTwoItemsShareAKey) {
  MenuBar1& bar = MenuBar1::instance();
  EXPECT_TRUE(bar.ShortcutClashes().empty());
  std::map<std::string, std::string> owner;
  int shortcuts = 0;
  walk(bar, [&](const fw::MenuItemPtr& item) {
    const std::string keys = item->ShortcutKeys();
    if (keys.empty()) return;
    ++shortcuts;
    // emplace does nothing when the key combination is already owned, and it then points at the
    // first owner for the failure message.
    const auto [it, fresh] = owner.emplace(keys, item->Name());
    EXPECT_TRUE(fresh) << keys << " on " << it->second << " and " << item->Name();
  });
  // 27 is the number of shortcuts in the expected listing: 7 in Fichier, 13 in Edition, 2 in
  // Outils and 5 in Affichage.
  EXPECT_EQ(shortcuts, 27);
}

TEST(ShellMenus, EveryCommandItemRunsItsOwnHandler) {
  RecordingApp app(argc0, argv0);
  app.SetMenuBar(&MenuBar1::instance());
  // Binds the menu item names to the App's handlers, which Choose and HandleMenuCommand go through
  // below.
  ApplicationAddMenuHandlers(app);
  ASSERT_EQ(&App::instance(), &app);

  std::set<std::string> bound;
  walk(MenuBar1::instance(), [&](const fw::MenuItemPtr& item) {
    // Choosing Quit would end the application in the middle of the walk.
    if (item->GetKind() == Kind::Quit) return;  // quits: tried on its own below
    app.ran.clear();
    item->Choose();
    // A command is any item that is neither a separator nor has child items.
    const bool isCommand = !item->IsSeparator() && item->Count() == 0;
    if (isCommand) {
      ASSERT_EQ(app.ran.size(), 1u) << item->Name();
      // The handler that ran must be the one named after the item with its accents dropped, for
      // example "TrierSélectionné" runs TrierSelectionne.
      EXPECT_EQ(app.ran[0], plain(item->Name()));
      EXPECT_TRUE(app.HandleMenuCommand(item->Name()));
      bound.insert(item->Name());
    } else {
      EXPECT_TRUE(app.ran.empty()) << item->Name();  // menus, submenus, separators
      EXPECT_FALSE(app.HasMenuHandler(item->Name())) << item->Name();
    }
  });
  // 40 matches the number of handlers RecordingApp overrides.
  EXPECT_EQ(bound.size(), 40u);
  // Every bound name stands in the bar.
  for (const App::Command& c : App::kCommands) EXPECT_EQ(bound.count(c.itemName), 1u) << c.itemName;
  EXPECT_FALSE(app.HasMenuHandler("FileQuit"));
}

TEST(ShellMenus, PasteAccessorGivesTheItemTheMenuShows) {
  App app(argc0, argv0);
  app.SetMenuBar(&MenuBar1::instance());
  // EditionColler returns a pointer to the very item held in the bar, so a change made through it
  // shows in the menu.
  const fw::MenuItemPtr paste = EditionColler();
  ASSERT_TRUE(paste);
  const fw::MenuItemPtr shown = MenuBar1::instance().Child("EditionMenu")->Child("EditionColler");
  EXPECT_EQ(paste, shown);
  paste->SetEnabled(true);
  EXPECT_TRUE(shown->Enabled());
  // instance returns the same object each time it is called.
  EXPECT_EQ(&MenuBar1::instance(), &MenuBar1::instance());
  EXPECT_EQ(app.GetMenuBar(), &MenuBar1::instance());
}

}  // namespace
