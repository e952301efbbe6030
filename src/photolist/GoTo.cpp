// Going to the next or previous day, event or place: runs of adjacent rows sharing a key.
#include <string>

#include "framework/core/Text.h"
#include "framework/ui/ListBox.h"
#include "mainwindow/Window1.h"
#include "photolist/PhotoList.h"

namespace {

enum class Key { Day, Event, Place };

std::string KeyOf(const fw::ListBox& list, int row, Key key) {
  const Module1::photo p = PhotoList::Record(list, row);
  switch (key) {
    case Key::Day:
      return fw::Left(p.sortdate.Get(), 8);
    case Key::Event:
      return fw::Lowercase(p.evenement.Get());
    case Key::Place:
      return fw::Lowercase(p.lieu.Get());
  }
  return {};
}

// Selects the nearest row, from the selected one in the given direction, whose key differs
// from the selected row's; nothing changes when there is none.
void GoTo(Key key, bool forward) {
  fw::ListBox& list = Window1::instance().Control<fw::ListBox>("Listbox1");
  const int s = list.ListIndex();
  if (s == -1) return;
  const std::string start = KeyOf(list, s, key);
  if (forward) {
    for (int j = s; j <= list.ListCount() - 1; ++j) {
      if (KeyOf(list, j, key) != start) {
        list.SetListIndex(j);
        return;
      }
    }
  } else {
    for (int j = s; j >= 0; --j) {
      if (KeyOf(list, j, key) != start) {
        list.SetListIndex(j);
        return;
      }
    }
  }
}

}  // namespace

namespace PhotoList {

void AllerDatesuivante() { GoTo(Key::Day, true); }
void AllerDateprecedente() { GoTo(Key::Day, false); }
void AllerversEvenementsuivant() { GoTo(Key::Event, true); }
void AllerversEvenementprecedent() { GoTo(Key::Event, false); }
void AllerversLieusuivant() { GoTo(Key::Place, true); }
void AllerversLieuprecedent() { GoTo(Key::Place, false); }

}  // namespace PhotoList
