// The photo clipboard (the program's own: one record) and colour slides.
#include <optional>

#include "app/MenuBar1.h"
#include "framework/core/FolderItem.h"
#include "framework/ui/Dialogs.h"
#include "framework/ui/ListBox.h"
#include "mainwindow/Window1.h"
#include "photolist/PhotoList.h"

namespace {

fw::ListBox& PhotoListBox() { return Window1::instance().Control<fw::ListBox>("Listbox1"); }

// Copies the selected row's record into the clipboard; false without a selected row.
bool CopySelected(fw::ListBox& list) {
  const int i = list.ListIndex();
  if (i == -1) return false;
  Module1::clipboard_photo = PhotoList::Record(list, i);
  return true;
}

void ClipboardFull() {
  Module1::clipboard_ok = true;
  if (const fw::MenuItemPtr paste = EditionColler()) paste->SetEnabled(true);
}

}  // namespace

namespace PhotoList {

void EditionCopie() {
  if (CopySelected(PhotoListBox())) ClipboardFull();
}

void EditionCouper() {
  fw::ListBox& list = PhotoListBox();
  if (!CopySelected(list)) return;
  list.RemoveRow(list.ListIndex());
  ClipboardFull();
}

void EditionColler() {
  if (!Module1::clipboard_ok) return;
  fw::ListBox& list = PhotoListBox();
  const Module1::photo& clip = Module1::clipboard_photo;
  int row = -1;
  if (clip.slidekind == 1) {
    row = AddPicture(list, "", clip.background);
  } else {
    const std::optional<fw::FolderItem> file = fw::GetFolderItem(clip.shellpath.Get());
    if (file) row = AddPicture(list, Module1::POSIXPath(*file), fw::RGB(0, 0, 0));
  }
  // Without a new row (the photo's file is gone or no longer a picture) there is nothing to
  // receive the record: it must not land in another slide's row.
  if (row < 0) {
    Module1::trace("Coller : aucune image ajoutée pour " + clip.filename.Get());
    return;
  }
  StoreRecord(list, row, clip);
  // The new row was drawn with the import's defaults: it shows the copied record now.
  list.InvalidateCell(row, -1);
}

void InsererFonddecouleur() {
  fw::Color colour = fw::RGB(0, 0, 0);
  if (fw::SelectColor(colour, "Choisir une couleur de fond")) Module1::add_picture(PhotoListBox(), "", colour);
}

}  // namespace PhotoList
