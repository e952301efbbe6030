/*
 * Builds the program's menu bar from four constant tables, one per menu of the bar, and keeps it
 * as a singleton created on first use. instance() creates the bar once and runs Untitled0 to
 * Untitled3 in that order. Each of them passes one table to build(), which appends each entry to
 * the bar or to the item named as its parent. The item names are the keys the App binds its
 * commands to. release() drops the singleton, and EditionColler() looks up the Coller item in the
 * running application's menu bar.
 */
#include "app/MenuBar1.h"

#include <stdexcept>

#include "framework/ui/Application.h"

namespace {

using Kind = fw::MenuItem::Kind;

// One entry of a menu. `parent` names the menu or submenu that holds it: empty for a menu of the
// bar itself. Separators have names too.
struct Entry {
  // The parent must already be in the bar when its entry is built: listed earlier in the same
  // table or in a table built before.
  const char* parent;
  const char* name;
  Kind kind;
  // The label shown; "-" makes the entry a separator.
  const char* text;
  // Passed to the framework as written; an empty string means no shortcut.
  const char* shortcut;
};

// "Cmd+I" and "Cmd+i" would both be Ctrl+I once letter case stops mattering, so Inverser
// Sélection takes Ctrl+Shift+I and Importation > Fichier keeps Ctrl+I.
constexpr Entry kFichier[] = {
    {"", "FichierMenu", Kind::Normal, "&Fichier", ""},
    {"FichierMenu", "FichierNouveau", Kind::Normal, "Nouveau", "Cmd+N"},
    {"FichierMenu", "UntitledSeparator3", Kind::Normal, "-", ""},
    {"FichierMenu", "FichierOuvrir", Kind::Normal, "Ouvrir", "Cmd+o"},
    {"FichierMenu", "FichierSauver", Kind::Normal, "Sauver", "Cmd+s"},
    {"FichierMenu", "UntitledSeparator2", Kind::Normal, "-", ""},
    {"FichierMenu", "FichierImportation", Kind::Normal, "Importation", ""},
    {"FichierImportation", "ImportationFichier", Kind::Normal, "Fichier", "Cmd+i"},
    {"FichierImportation", "ImportationDossier", Kind::Normal, "Dossier", "Cmd+d"},
    {"FichierImportation", "ImportationAutomatique", Kind::Normal, "Automatique", "Cmd+w"},
    {"FichierMenu", "FileQuit", Kind::Quit, "Quitter", "Cmd+Q"},
    {"FichierMenu", "FichierAproposMaravel", Kind::About, "A propos de Maravel", ""},
    {"FichierMenu", "FichierPréférences", Kind::Preferences, "Préférences", ""},
};

// Aller vers is a submenu: it is listed before its entries, which name EditionAller as their
// parent.
constexpr Entry kEdition[] = {
    {"", "EditionMenu", Kind::Normal, "Edition", ""},
    {"EditionMenu", "EditionSupprimer", Kind::Normal, "Supprimer", "Cmd+Control+S"},
    {"EditionMenu", "EditionToutsupprimer", Kind::Normal, "Tout supprimer", ""},
    {"EditionMenu", "UntitledSeparator", Kind::Normal, "-", ""},
    {"EditionMenu", "EditionToutselectionner", Kind::Normal, "Tout sélectionner", "Cmd+A"},
    {"EditionMenu", "EditionToutdeselectionner", Kind::Normal, "Tout désélectionner", "Cmd+U"},
    {"EditionMenu", "EditionInverserSélection", Kind::Normal, "Inverser Sélection", "Cmd+Control+I"},
    {"EditionMenu", "UntitledSeparator1", Kind::Normal, "-", ""},
    {"EditionMenu", "EditionEnpremier", Kind::Normal, "En premier", "Cmd+Control+E"},
    {"EditionMenu", "EditionDescendre", Kind::Normal, "Descendre", "Cmd+Control+D"},
    {"EditionMenu", "EditionMonter", Kind::Normal, "Monter", "Cmd+Control+M"},
    {"EditionMenu", "EditionEndernier", Kind::Normal, "En dernier", "Cmd+Control+F"},
    {"EditionMenu", "UntitledSeparator4", Kind::Normal, "-", ""},
    {"EditionMenu", "EditionAller", Kind::Normal, "Aller vers", ""},
    {"EditionAller", "AllerDatesuivante", Kind::Normal, "Date suivante", "Cmd+Option+S"},
    {"EditionAller", "AllerDateprécédente", Kind::Normal, "Date précédente", "Cmd+Option+P"},
    {"EditionAller", "UntitledSeparator5", Kind::Normal, "-", ""},
    {"EditionAller", "AllerversEvénementsuivant", Kind::Normal, "Evénement suivant", ""},
    {"EditionAller", "AllerversEvénementprécédent", Kind::Normal, "Evénement précédent", ""},
    {"EditionAller", "UntitledSeparator6", Kind::Normal, "-", ""},
    {"EditionAller", "AllerversLieusuivant", Kind::Normal, "Lieu suivant", ""},
    {"EditionAller", "AllerversLieuprécédent", Kind::Normal, "Lieu précédent", ""},
    {"EditionMenu", "UntitledSeparator7", Kind::Normal, "-", ""},
    {"EditionMenu", "EditionCouper", Kind::Normal, "Couper", "Cmd+X"},
    {"EditionMenu", "EditionCopie", Kind::Normal, "Copier", "Cmd+C"},
    {"EditionMenu", "EditionColler", Kind::Normal, "Coller", "Cmd+V"},
};

// Both submenus come before their entries. Names such as AjusterlongueurdudiaporamaAunedurée keep
// their accents and must match App::kCommands exactly.
constexpr Entry kOutils[] = {
    {"", "OutilsMenu", Kind::Normal, "Outils", ""},
    {"OutilsMenu", "OutilsAjusterlongueurdudiaporama", Kind::Normal, "Ajuster longueur du diaporama", ""},
    {"OutilsAjusterlongueurdudiaporama", "AjusterlongueurdudiaporamaAlamusique", Kind::Normal, "A la musique", ""},
    {"OutilsAjusterlongueurdudiaporama", "AjusterlongueurdudiaporamaAunedurée", Kind::Normal, "A une durée", ""},
    {"OutilsMenu", "OutilsInsérer", Kind::Normal, "Insérer", ""},
    {"OutilsInsérer", "InsérerFonddecouleur", Kind::Normal, "Fond de couleur", "Cmd+F"},
    {"OutilsInsérer", "InsérerMusique", Kind::Normal, "Musique", "Cmd+M"},
    {"OutilsMenu", "OutilsTrier", Kind::Normal, "Trier", ""},
    {"OutilsTrier", "TrierNom", Kind::Normal, "Nom", ""},
    {"OutilsTrier", "TrierEvénement", Kind::Normal, "Evénement", ""},
    {"OutilsTrier", "TrierLieu", Kind::Normal, "Lieu", ""},
    {"OutilsTrier", "TrierDatecréation", Kind::Normal, "Date création", ""},
    {"OutilsTrier", "TrierSélectionné", Kind::Normal, "Sélectionné", ""},
};

// Petit, Moyen and Grand take Cmd+1 to Cmd+3 in that order.
constexpr Entry kAffichage[] = {
    {"", "AffichageMenu", Kind::Normal, "Affichage", ""},
    {"AffichageMenu", "Affichagepetit", Kind::Normal, "Petit", "Cmd+1"},
    {"AffichageMenu", "AffichageMoyen", Kind::Normal, "Moyen", "Cmd+2"},
    {"AffichageMenu", "AffichageGrand", Kind::Normal, "Grand", "Cmd+3"},
    {"AffichageMenu", "UntitledSeparator0", Kind::Normal, "-", ""},
    {"AffichageMenu", "AffichageDiminuer", Kind::Normal, "Diminuer", "Cmd+-"},
    {"AffichageMenu", "AffichageAugmenter", Kind::Normal, "Augmenter", "Cmd++"},
};

// Builds one menu entry by entry. Each entry is appended to the item found by its parent's name
// in the bar, so a menu or submenu always exists before its first entry.
template <std::size_t N>
void build(fw::MenuBar& bar, const Entry (&entries)[N]) {
  for (const Entry& e : entries) {
    // The kind is fixed at creation; only the Fichier entries use a kind other than Normal (Quit,
    // About, Preferences).
    fw::MenuItemPtr item = fw::MenuItem::New(e.name, "", "", e.kind);
    item->SetAutoEnable(true);
    item->SetText(e.text);
    // Tests the first character, so an empty string leaves the item without a shortcut.
    if (*e.shortcut) item->SetKeyboardShortcut(e.shortcut);
    if (!*e.parent) {
      bar.Append(item);
    } else {
      fw::MenuItemPtr parent = bar.FindItem(e.parent);
      // A parent missing from the bar is an error in the tables and throws. Entries appended
      // before the throw stay in the bar.
      if (!parent) throw std::logic_error(std::string("menu entry without its menu: ") + e.name);
      parent->Append(item);
    }
  }
}

// A function-local static, so the bar is created on first use. The shared_ptr lets release()
// destroy it.
std::shared_ptr<MenuBar1>& theBar() {
  static std::shared_ptr<MenuBar1> bar;
  return bar;
}

}  // namespace

MenuBar1::MenuBar1() : fw::MenuBar("MenuBar1") {}

MenuBar1& MenuBar1::instance() {
  std::shared_ptr<MenuBar1>& bar = theBar();
  if (!bar) {
    // Built in bar order: Fichier, Edition, Outils, Affichage. Every later call returns this same
    // bar until release().
    bar.reset(new MenuBar1());
    bar->Untitled0();
    bar->Untitled1();
    bar->Untitled2();
    bar->Untitled3();
  }
  return *bar;
}

// After release(), the next instance() builds a new bar from the tables.
void MenuBar1::release() { theBar().reset(); }

void MenuBar1::Untitled0() { build(*this, kFichier); }
void MenuBar1::Untitled1() { build(*this, kEdition); }
void MenuBar1::Untitled2() { build(*this, kOutils); }
void MenuBar1::Untitled3() { build(*this, kAffichage); }

// Returns null when no application runs, when it has no menu bar, or when that bar has no
// EditionColler item. The bar searched is the application's, not necessarily this singleton.
fw::MenuItemPtr EditionColler() {
  fw::Application* app = fw::Application::Instance();
  fw::MenuBar* bar = app ? app->GetMenuBar() : nullptr;
  return bar ? bar->FindItem("EditionColler") : nullptr;
}
