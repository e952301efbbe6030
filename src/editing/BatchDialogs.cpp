/*
 * Builds and drives the batch dialogs: each lays out its own fields plus the shared "Continuer"
 * and "Annuler" buttons, fills them at opening, and on "Continuer" writes one value into every
 * ticked row of the main window's photo list, then closes. ApplyToTickedRows copies each record
 * out of its row, lets the dialog's lambda change one field, and stores the whole record back, so
 * every other field keeps its stored value. The duration dialogs turn the time-code text into
 * nbr_image before that loop, because their Store reads it.
 */
#include "editing/BatchDialogs.h"

#include <string>

#include "editing/TimeCodeField.h"
#include "editing/TransitionPopups.h"
#include "framework/core/Text.h"
#include "framework/ui/ComboBox.h"
#include "framework/ui/EditField.h"
#include "framework/ui/ListBox.h"
#include "framework/ui/PopupMenu.h"
#include "framework/ui/PushButton.h"
#include "framework/ui/StaticText.h"
#include "mainwindow/Window1.h"
#include "movie/TimeCode.h"
#include "photolist/PhotoList.h"

// ---------------------------------------------------------------- the shared frame

void BatchDialog::LayoutBatch(const std::string& title, int width, int height) {
  SetTitle(title);
  SetSize(width, height);
  SetResizable(false);
  SetCloseButton(true);
  SetMinimizeButton(true);
  SetMaximizeButton(false);
}

void BatchDialog::CreateButtons(int left, int cancelLeft, int top) {
  auto& ok = AddControl<fw::PushButton>("PushButton1");
  ok.SetBounds(left, top, 80, 20);
  ok.SetCaption("Continuer");
  ok.SetDefault(true);
  // PushButton1_Action is pure virtual here, so the button runs the concrete dialog's own
  // override.
  ok.Action = [this] { PushButton1_Action(); };
  auto& cancel = AddControl<fw::PushButton>("PushButton2");
  cancel.SetBounds(cancelLeft, top, 80, 20);
  cancel.SetCaption("Annuler");
  cancel.SetCancel(true);
  cancel.Action = [this] { PushButton2_Action(); };
}

void BatchDialog::PushButton2_Action() { Close(); }

void BatchDialog::ApplyToTickedRows(const std::function<void(Module1::photo&)>& set, bool redraw) {
  fw::ListBox& list = Window1::instance().Control<fw::ListBox>("Listbox1");
  // ListCount() is read again on every pass; with an empty list the bound is -1 and the body never
  // runs.
  for (int i = 0; i <= list.ListCount() - 1; ++i) {
    if (!list.CellCheck(i, 0)) continue;
    // A copy of the row's record: it reaches the list only through StoreRecord below.
    Module1::photo p = PhotoList::Record(list, i);
    set(p);
    PhotoList::StoreRecord(list, i, p);
    if (redraw) list.InvalidateCell(i, 0);
  }
}

// ---------------------------------------------------------------- durations

void DurationDialog::CreateControls() {
  auto& field = AddControl<fw::EditField>("EditField1");
  field.SetBounds(97, 22, 183, 22);
  field.TextChange = [this] { EditField1_TextChange(); };
  field.LostFocus = [this] { EditField1_LostFocus(); };
  auto& label = AddControl<fw::StaticText>("StaticText1");
  label.SetBounds(20, 22, 72, 20);
  label.SetText("Durée");
  label.SetTextAlign(1);
  CreateButtons(20, 200, 54);
}

void DurationDialog::Event_Open() {
  // Shows the current nbr_image, 0 on a newly made instance, as a time code at the movie's frame
  // rate rounded to an integer, with ":" separators.
  Control<fw::EditField>("EditField1")
      .SetText(Module1::second2string(nbr_image, fw::ToInt32(Module1::Frame_rate()), ":"));
}

void DurationDialog::EditField1_TextChange() { editing::FilterTimeCode(Control<fw::EditField>("EditField1")); }

void DurationDialog::EditField1_LostFocus() {
  auto& field = Control<fw::EditField>("EditField1");
  field.SetText(Module1::Format_Time(field.Text()));
}

void DurationDialog::PushButton1_Action() {
  // Must come before ApplyToTickedRows: Store writes nbr_image into each record, so the frames
  // have to be computed first.
  nbr_image = editing::TimeCodeToFrames(Control<fw::EditField>("EditField1").Text());
  // Rows are redrawn because the photo row shows both durations.
  ApplyToTickedRows([this](Module1::photo& p) { Store(p); }, true);
  Close();
}

// ---------------------------------------------------------------- transition

void Windows_Transition::CreateControls() {
  CreateButtons(20, 259, 46);
  auto& names = AddControl<fw::PopupMenu>("PopupMenu1");
  names.SetBounds(181, 14, 158, 20);
  names.SetHelpTag("Type de transition");
  names.Change = [this] { PopupMenu1_Change(); };
  auto& label = AddControl<fw::StaticText>("StaticText2");
  label.SetBounds(20, 15, 73, 20);
  label.SetText("Transition");
  label.SetTextAlign(1);
  auto& families = AddControl<fw::PopupMenu>("PopupMenu2");
  families.SetBounds(99, 14, 80, 20);
  families.SetHelpTag("Catégorie de transition");
  families.Change = [this] { PopupMenu2_Change(); };
}

void Windows_Transition::Event_Open() {
  auto& families = Control<fw::PopupMenu>("PopupMenu2");
  editing::AddTransitionFamilies(families);
  families.SetListIndex(0);
}

void Windows_Transition::PopupMenu2_Change() {
  auto& names = Control<fw::PopupMenu>("PopupMenu1");
  editing::FillTransitionNames(names, Control<fw::PopupMenu>("PopupMenu2").Text());
  names.SetListIndex(0);
}

void Windows_Transition::PushButton1_Action() {
  // When no transition is selected, code is never used: no row is touched, and the dialog still
  // closes.
  std::int32_t code = 0;
  if (editing::SelectedTransition(Control<fw::PopupMenu>("PopupMenu1"), code)) {
    // The rows name their transition: they are redrawn so that none shows the old one.
    ApplyToTickedRows([code](Module1::photo& p) { p.transition = code; }, true);
  }
  Close();
}

// ---------------------------------------------------------------- event and place

void TextBatchDialog::CreateControls() {
  auto& label = AddControl<fw::StaticText>("StaticText1");
  label.SetBounds(20, 22, 72, 20);
  label.SetText(Label());
  label.SetTextAlign(1);
  CreateButtons(20, 200, 54);
  auto& combo = AddControl<fw::ComboBox>("ComboBox1");
  combo.SetBounds(97, 21, 183, 20);
  combo.SetAutoComplete(false);
}

void TextBatchDialog::Event_Open() {
  const auto& source = Window1::instance().Control<fw::ComboBox>(SourceList());
  auto& combo = Control<fw::ComboBox>("ComboBox1");
  // The main window's list is copied at each opening, so rows added there since the last opening
  // show up here.
  for (int i = 0; i <= source.ListCount() - 1; ++i) combo.AddRow(source.List(i));
}

void TextBatchDialog::PushButton1_Action() {
  // The text is read once, before the loop. An empty text is written too, because nothing here
  // skips it, unlike the panel's combo commit.
  const std::string text = Control<fw::ComboBox>("ComboBox1").Text();
  // No redraw: the event and the place do not appear in the photo row.
  ApplyToTickedRows([this, &text](Module1::photo& p) { Store(p, text); }, false);
  Close();
}
