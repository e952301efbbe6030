// Sorting the photo list on its hidden column, each sort in the direction opposite to the last.
#include <string>

#include "framework/core/Text.h"
#include "framework/ui/ListBox.h"
#include "mainwindow/Window1.h"
#include "photolist/PhotoList.h"

namespace Module1 {

// Each row's column 1 gets the value of the chosen key, then the list sorts on that column. The
// key is lowercased first, so "Nom" and "nom" pick the same field. An unknown key leaves column 1
// as it was and still sorts.
void tri(const std::string& key) {
  fw::ListBox& list = Window1::instance().Control<fw::ListBox>("Listbox1");
  const std::string k = fw::Lowercase(key);
  // For an empty list the bound is -1, so no row is visited.
  for (int r = 0; r <= list.ListCount() - 1; ++r) {
    const photo p = PhotoList::Record(list, r);
    if (k == "nom")
      list.SetCell(r, 1, p.filename.Get());
    else if (k == "evenement")
      list.SetCell(r, 1, p.evenement.Get());
    else if (k == "lieu")
      list.SetCell(r, 1, p.lieu.Get());
    else if (k == "date")
      list.SetCell(r, 1, p.sortdate.Get());
    else if (k == "checked")
      list.SetCell(r, 1, fw::Str(list.CellCheck(r, 0)));
  }
  list.SetSortedColumn(1);
  // Descending turns to ascending; any other direction turns to descending, so repeated calls
  // alternate.
  if (list.ColumnSortDirection(1) == fw::ListBox::SortDescending)
    list.SetColumnSortDirection(1, fw::ListBox::SortAscending);
  else
    list.SetColumnSortDirection(1, fw::ListBox::SortDescending);
  list.Sort();
}

}  // namespace Module1

namespace PhotoList {

void TrierNom() { Module1::tri("Nom"); }
void TrierEvenement() { Module1::tri("Evenement"); }
void TrierLieu() { Module1::tri("Lieu"); }
void TrierDatecreation() { Module1::tri("Date"); }
void TrierSelectionne() { Module1::tri("Checked"); }

}  // namespace PhotoList
