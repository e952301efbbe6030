// The naming mask field: cleaned when it loses the focus, filled from its contextual menu.
#include <string>

#include "copy/PhotoCopy.h"
#include "framework/core/Text.h"
#include "framework/ui/EditField.h"
#include "framework/ui/MenuItem.h"
#include "mainwindow/Window1.h"

void Window1::Change_name_LostFocus() {
  auto& field = Control<fw::EditField>("Change_name");
  // A mask must name each photo after its file: without "%S" nothing of it is kept.
  if (fw::InStr(field.Text(), "%S") == 0) field.SetText("%S");
  for (const char* mark : {"<", ">", "\""}) field.SetText(fw::ReplaceAll(field.Text(), mark, ""));
}

bool Window1::Change_name_ConstructContextualMenu(fw::MenuItem& base, int /*x*/, int /*y*/) {
  struct Entry {
    const char* caption;
    const char* tag;  // null for a submenu
    int level;
  };
  static const Entry kEntries[] = {
      {"Horodatage", nullptr, 1}, {"Année", "%A", 2},         {"Mois", "%M", 2},      {"Jour", "%J", 2},
      {"Heure", "%H", 2},         {"Minute", "%N", 2},        {"General", nullptr, 1}, {"Nom du fichier", "%S", 2},
      {"Evenement", "%E", 2},     {"Lieu", "%L", 2},          {"Séparateur", ":", 1},  {"Ré-initialiser", "REINIT", 1},
  };
  fw::MenuItemPtr submenu;
  for (const Entry& e : kEntries) {
    fw::MenuItemPtr item = fw::MenuItem::New("", e.caption);
    if (e.tag) item->SetTag(e.tag);
    if (e.level == 1) {
      base.Append(item);
      submenu = item;
    } else {
      submenu->Append(item);
    }
  }
  return false;
}

bool Window1::Change_name_ContextualMenuAction(fw::MenuItem& item) {
  const fw::Tag& tag = item.Tag();
  if (!tag.Is<std::string>()) return false;
  const std::string text = tag.As<std::string>();
  auto& field = Control<fw::EditField>("Change_name");
  if (text == "REINIT") {
    field.SetText("%S");
    field.SetSelStart(2);
  } else {
    field.SetSelText(text);
  }
  return true;
}
