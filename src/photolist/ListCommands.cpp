// The list commands of the Edition and Affichage menus: delete, tick marks, moves, row heights.
#include "framework/ui/ListBox.h"
#include "mainwindow/Window1.h"
#include "photolist/PhotoList.h"

namespace {

fw::ListBox& PhotoListBox() { return Window1::instance().Control<fw::ListBox>("Listbox1"); }

enum class Tick { On, Off, Invert };

void SetTicks(Tick tick) {
  fw::ListBox& list = PhotoListBox();
  for (int r = 0; r <= list.ListCount() - 1; ++r) {
    const bool now = list.CellCheck(r, 0);
    list.SetCellCheck(r, 0, tick == Tick::On ? true : tick == Tick::Off ? false : !now);
  }
}

// Moves the selected row whole (tick mark, thumbnail, record, and the row's identity, so that an
// active photo goes with it) to index `to` and selects it there.
void MoveSelectedTo(fw::ListBox& list, int from, int to) {
  (void)PhotoList::Record(list, from);  // a row without a record is not moved
  list.MoveRow(from, to);
  list.SetCellType(to, 0, fw::ListBox::TypeCheckbox);
  list.SetListIndex(to);
}

void SetRowHeight(int height, bool redraw) {
  fw::ListBox& list = PhotoListBox();
  list.SetDefaultRowHeight(height);
  if (redraw) list.Refresh();
}

}  // namespace

namespace PhotoList {

void EditionSupprimer() {
  fw::ListBox& list = PhotoListBox();
  const int i = list.ListIndex();
  if (i >= 0) list.RemoveRow(i);
  if (i >= 1)
    list.SetListIndex(i - 1);
  else if (list.ListCount() > 0)
    list.SetListIndex(i);
}

void EditionToutsupprimer() { PhotoListBox().DeleteAllRows(); }

void EditionToutselectionner() { SetTicks(Tick::On); }
void EditionToutdeselectionner() { SetTicks(Tick::Off); }
void EditionInverserSelection() { SetTicks(Tick::Invert); }

void EditionEnpremier() {
  fw::ListBox& list = PhotoListBox();
  const int i = list.ListIndex();
  if (i > -1) MoveSelectedTo(list, i, 0);
}

void EditionMonter() {
  fw::ListBox& list = PhotoListBox();
  const int i = list.ListIndex();
  if (i > 0) MoveSelectedTo(list, i, i - 1);
}

void EditionDescendre() {
  fw::ListBox& list = PhotoListBox();
  const int i = list.ListIndex();
  if (i > -1 && i < list.ListCount() - 1) MoveSelectedTo(list, i, i + 1);
}

void EditionEndernier() {
  fw::ListBox& list = PhotoListBox();
  const int i = list.ListIndex();
  if (i > -1) MoveSelectedTo(list, i, list.ListCount() - 1);
}

void Affichagepetit() { SetRowHeight(32, true); }
void AffichageMoyen() { SetRowHeight(64, true); }
void AffichageGrand() { SetRowHeight(128, true); }

void AffichageAugmenter() {
  const int h = PhotoListBox().DefaultRowHeight();
  if (h < 240) SetRowHeight(h + 16, false);
}

void AffichageDiminuer() {
  const int h = PhotoListBox().DefaultRowHeight();
  if (h > 16) SetRowHeight(h - 16, false);
}

}  // namespace PhotoList
