// The settings panel's title list ("Titrage"): the active photo's titles, added, edited and
// deleted through the title format dialog. While it shows, the list is the authority: after
// each command the record's eleven title slots are rewritten from it, packed from slot 0.
#include <string>

#include "editing/SettingsPanel.h"
#include "editing/TitleFormat.h"
#include "framework/core/Text.h"
#include "framework/ui/ListBox.h"
#include "mainwindow/Window1.h"

namespace {

// A new title: no text yet, Arial 10 in white at the middle of the slide, no shadow.
constexpr const char* kNewTitle = "^Arial^10^50^50^255^255^255^0^0^0^0";
constexpr int kMaxTitles = 11;

fw::ListBox& Titles(Window1& w) { return w.Control<fw::ListBox>("Listbox4"); }

void RewriteTitles(Window1& w) {
  const fw::ListBox& list = Titles(w);
  SettingsPanel::EditActive([&list](Module1::photo& p) {
    for (int slot = 0; slot < kMaxTitles; ++slot) p.text.Set(slot, "");
    for (int row = 0; row < list.ListCount() && row < kMaxTitles; ++row)
      p.text.Set(row, list.CellTag(row, 0).As<std::string>());
  });
}

void EditSelectedTitle(Window1& w) {
  fw::ListBox& list = Titles(w);
  const int row = list.ListIndex();
  if (SettingsPanel::Editing() && row >= 0) {
    const std::string titling = Titre_format::Edit(list.CellTag(row, 0).As<std::string>(), row);
    if (!titling.empty()) {
      list.SetCellTag(row, 0, titling);
      // The row names the title the record now holds, an emptied one included.
      list.SetList(row, fw::NthField(titling, "^", 1));
    }
    RewriteTitles(w);
  }
  SettingsPanel::RefreshPreview();
}

}  // namespace

void Window1::BevelButton14_Action() {
  fw::ListBox& list = Titles(*this);
  if (list.ListCount() >= kMaxTitles) return;
  if (SettingsPanel::Editing()) {
    const std::string titling = Titre_format::Edit(kNewTitle, -1);
    const std::string text = fw::NthField(titling, "^", 1);
    if (!titling.empty() && !text.empty()) {
      list.AddRow(text);
      list.SetCellTag(list.LastIndex(), 0, titling);
    }
    RewriteTitles(*this);
  }
  SettingsPanel::RefreshPreview();
}

void Window1::BevelButton15_Action() { EditSelectedTitle(*this); }

void Window1::Listbox4_DoubleClick() { EditSelectedTitle(*this); }

void Window1::BevelButton16_Action() {
  fw::ListBox& list = Titles(*this);
  const int row = list.ListIndex();
  if (SettingsPanel::Editing() && row >= 0) {
    list.RemoveRow(row);
    RewriteTitles(*this);
  }
  SettingsPanel::RefreshPreview();
}
