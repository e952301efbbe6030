// The slideshow's default title, drawn on every slide after the photo's own: its text in the
// field EditField8 of the "Diaporama" tab, the whole titling through the title format dialog.
#include <string>

#include "app/Module1.h"
#include "editing/TitleFormat.h"
#include "framework/core/Text.h"
#include "framework/ui/EditField.h"
#include "mainwindow/Window1.h"
#include "render/Render.h"

namespace {

// The typed text in place of the titling's first field; the other fields stay as they were.
void CommitDefaultTitleText(Window1& w) {
  std::string titling = w.Control<fw::EditField>("EditField8").Text();
  const long fields = fw::CountFields(Module1::Titrage, "^");
  for (long i = 2; i <= fields; ++i) titling += "^" + fw::NthField(Module1::Titrage, "^", i);
  Module1::Titrage = titling;
  Module1::refresh_preview(-1, nullptr);
}

}  // namespace

void Window1::EditField8_TextChange() { editing::DropTitleSeparators(Control<fw::EditField>("EditField8")); }

void Window1::EditField8_LostFocus() { CommitDefaultTitleText(*this); }

void Window1::BevelButton13_Action() {
  auto& field = Control<fw::EditField>("EditField8");
  // The button takes no focus: a text still being typed is committed before the dialog opens
  // on the titling, or it would be lost when the field shows the titling's text again.
  if (field.HasFocus()) CommitDefaultTitleText(*this);
  const std::string titling = Titre_format::Edit(Module1::Titrage, -1);
  if (!titling.empty()) Module1::Titrage = titling;
  field.SetText(fw::NthField(Module1::Titrage, "^", 1));
  Module1::refresh_preview(-1, nullptr);
}
