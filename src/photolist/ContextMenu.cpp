// The photo list's contextual menu: the menu bar's own list commands and the batch dialogs.
#include <string>

#include "editing/BatchDialogs.h"
#include "framework/core/Errors.h"
#include "framework/ui/MenuItem.h"
#include "mainwindow/Window1.h"
#include "photolist/PhotoList.h"

namespace {

// Makes a captioned item with an empty name, attaches it to base first and returns it, so the
// caller fills it already in place.
fw::MenuItemPtr Submenu(fw::MenuItem& base, const std::string& caption) {
  fw::MenuItemPtr menu = fw::MenuItem::New("", caption);
  base.Append(menu);
  return menu;
}

}  // namespace

bool Window1::Listbox1_ConstructContextualMenu(fw::MenuItem& base, int /*x*/, int /*y*/) {
  // The menu bar's items themselves (not copies): each keeps its caption, shortcut, enabled
  // state and command, and stays in the menu bar.
  auto item = [this](const char* name) { return MenuItemNamed(name); };
  base.Append(item("EditionSupprimer"));
  base.Append(item("EditionToutsupprimer"));
  base.Append(fw::MenuItem::Separator());
  base.Append(item("EditionToutselectionner"));
  base.Append(item("EditionToutdeselectionner"));
  base.Append(item("EditionInverserSélection"));
  base.Append(fw::MenuItem::Separator());

  // Unlike the menu bar's items, these entries carry no command of their own: each is told apart
  // only by its tag string, which Listbox1_ContextualMenuAction matches to open a batch dialog.
  fw::MenuItemPtr batch = Submenu(base, "Modifier sélection");
  struct Entry {
    const char* text;
    const char* tag;
  };
  static const Entry kBatch[] = {
      {"Durée image", "MODIFY_TIME"},  {"Transition", "MODIFY_TRANSITION"}, {"Durée transition", "MODIFY_TIMETRANSITION"},
      {"Evenement", "MODIFY_EVENEMENT"}, {"Lieu", "MODIFY_LIEU"},
  };
  for (const Entry& e : kBatch) {
    fw::MenuItemPtr entry = fw::MenuItem::New("", e.text);
    batch->Append(entry);
    // The tag must equal, character for character, a string compared in
    // Listbox1_ContextualMenuAction; a tag matched there by no branch makes the entry do nothing.
    entry->SetTag(e.tag);
  }

  fw::MenuItemPtr position = Submenu(base, "Position");
  // The same menu bar items again, grouped in submenus; their order here is the order shown.
  for (const char* name : {"EditionEnpremier", "EditionDescendre", "EditionMonter", "EditionEndernier"})
    position->Append(item(name));
  fw::MenuItemPtr insert = Submenu(base, "Insérer");
  for (const char* name : {"ImportationFichier", "ImportationDossier", "ImportationAutomatique", "InsérerFonddecouleur"})
    insert->Append(item(name));
  fw::MenuItemPtr sort = Submenu(base, "Trier");
  for (const char* name : {"TrierNom", "TrierEvénement", "TrierLieu", "TrierDatecréation", "TrierSélectionné"})
    sort->Append(item(name));

  base.Append(fw::MenuItem::Separator());
  base.Append(item("EditionCouper"));
  base.Append(item("EditionCopie"));
  base.Append(item("EditionColler"));
  return false;
}

bool Window1::Listbox1_ContextualMenuAction(fw::MenuItem& item) {
  try {
    const fw::Tag& tag = item.Tag();
    // An item whose tag holds no string gives the empty text, which matches no branch below, so
    // the action opens nothing.
    const std::string text = tag.Is<std::string>() ? tag.As<std::string>() : std::string();
    // Each dialog is shown modal: the action returns only once it is closed. For example, the tag
    // "MODIFY_LIEU" opens Windows_Lieu.
    if (text == "MODIFY_TIME")
      Windows_Time::instance().ShowModal();
    else if (text == "MODIFY_TIMETRANSITION")
      Windows_TimeTransition::instance().ShowModal();
    else if (text == "MODIFY_TRANSITION")
      Windows_Transition::instance().ShowModal();
    else if (text == "MODIFY_EVENEMENT")
      Windows_Evenement::instance().ShowModal();
    else if (text == "MODIFY_LIEU")
      Windows_Lieu::instance().ShowModal();
  } catch (const fw::NilObjectException&) {
    // A dialog that cannot be had ends the action quietly.
  }
  return false;
}
