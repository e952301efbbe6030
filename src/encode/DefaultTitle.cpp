// The slideshow's default title, drawn on every slide after the photo's own: its text in the
// field EditField8 of the "Diaporama" tab, the whole spec through the title format dialog.
#include <string>

#include "app/Module1.h"
#include "editing/TitleFormat.h"
#include "framework/core/Text.h"
#include "framework/ui/EditField.h"
#include "mainwindow/Window1.h"
#include "render/Render.h"

namespace {

// The typed text in place of the spec's first field; the other fields stay as they were.
void CommitDefaultTitleText(Window1& w) {
  std::string spec = w.Control<fw::EditField>("EditField8").Text();
  const long fields = fw::CountFields(Module1::Titrage, "^");
  for (long i = 2; i <= fields; ++i) spec += "^" + fw::NthField(Module1::Titrage, "^", i);
  Module1::Titrage = spec;
  Module1::refresh_preview(-1, nullptr);
}

}  // namespace

void Window1::EditField8_TextChange() { editing::DropTitleSeparators(Control<fw::EditField>("EditField8")); }

void Window1::EditField8_LostFocus() { CommitDefaultTitleText(*this); }

void Window1::BevelButton13_Action() {
  auto& field = Control<fw::EditField>("EditField8");
  // The button takes no focus: a text still being typed is committed before the dialog opens
  // on the spec, or it would be lost when the field shows the spec's text again.
  if (field.HasFocus()) CommitDefaultTitleText(*this);
  const std::string spec = Titre_format::Edit(Module1::Titrage, -1);
  if (!spec.empty()) Module1::Titrage = spec;
  field.SetText(fw::NthField(Module1::Titrage, "^", 1));
  Module1::refresh_preview(-1, nullptr);
}
