// The edit cycle of the settings panel, and its controls that the photo row shows or that
// carry no picture setting: the two durations, the transition, the background colour, the
// event and the place.
#include <cstdint>
#include <string>

#include "app/CustomButton.h"
#include "editing/SettingsPanel.h"
#include "editing/TimeCodeField.h"
#include "editing/TransitionPopups.h"
#include "effects/ImageEffects.h"
#include "framework/core/Text.h"
#include "framework/ui/ComboBox.h"
#include "framework/ui/Dialogs.h"
#include "framework/ui/EditField.h"
#include "framework/ui/ListBox.h"
#include "framework/ui/PopupMenu.h"
#include "mainwindow/Window1.h"
#include "movie/TimeCode.h"
#include "photolist/PhotoList.h"
#include "render/Render.h"

namespace SettingsPanel {

namespace {
fw::ListBox& Photos() { return Window1::instance().Control<fw::ListBox>("Listbox1"); }
}  // namespace

bool Editing() { return Module1::photo_active >= 0 && !PhotoList::PanelLoading(); }

Module1::photo ActiveRecord() { return PhotoList::Record(Photos(), Module1::photo_active); }

bool EditActive(const std::function<void(Module1::photo&)>& change) {
  if (!Editing()) return false;
  fw::ListBox& list = Photos();
  // Read afresh: a batch dialog may have changed other fields since the panel was loaded.
  Module1::photo p = PhotoList::Record(list, Module1::photo_active);
  change(p);
  PhotoList::StoreRecord(list, Module1::photo_active, p);
  return true;
}

void RefreshRow() { Photos().InvalidateCell(Module1::photo_active, 0); }

void RefreshPreview() { Module1::refresh_preview(-1, nullptr); }

}  // namespace SettingsPanel

namespace {

using SettingsPanel::EditActive;

// Focus given to a field: it shows the stored frame count as a time code.
void ShowStoredTimeCode(Window1& w, const char* name, std::int32_t Module1::photo::*field) {
  if (!SettingsPanel::Editing()) return;
  w.Control<fw::EditField>(name).SetText(Module1::Format_Time(fw::Str(SettingsPanel::ActiveRecord().*field)));
}

// Focus lost: the text is normalised and stored as frames.
void CommitTimeCode(Window1& w, const char* name, std::int32_t Module1::photo::*field) {
  if (PhotoList::PanelLoading()) return;
  auto& text = w.Control<fw::EditField>(name);
  if (Module1::photo_active < 0) {
    text.SetText("00:00:00:00");
    return;
  }
  text.SetText(Module1::Format_Time(text.Text()));
  const std::int32_t frames = editing::TimeCodeToFrames(text.Text());
  if (!EditActive([&](Module1::photo& p) { p.*field = frames; })) return;
  // A time code beyond the longest duration shows what was stored instead.
  if (frames == movie::kLongestDuration) text.SetText(Module1::Format_Time(fw::Str(frames)));
  SettingsPanel::RefreshRow();
}

// Focus lost by the event or place combo box: a new text joins its list (also with no active
// photo), and a text that is not empty is stored. Nothing is redrawn.
void CommitText(Window1& w, const char* name, void (*store)(Module1::photo&, const std::string&)) {
  auto& combo = w.Control<fw::ComboBox>(name);
  const std::string text = combo.Text();
  if (text.empty()) return;
  bool listed = false;
  for (int i = 0; i < combo.ListCount() && !listed; ++i) listed = combo.List(i) == text;
  if (!listed) combo.AddRow(text);
  EditActive([&](Module1::photo& p) { store(p, text); });
}

// A row picked from a combo box's list: the box gives up the focus, which commits the text;
// when it did not hold the focus to give up, the commit runs here.
void LeaveCombo(Window1& w, const char* name, void (Window1::*commit)()) {
  auto& combo = w.Control<fw::ComboBox>(name);
  const bool had = combo.HasFocus();
  w.SetFocus();
  if (!had || combo.HasFocus()) (w.*commit)();
}

void StoreEvent(Module1::photo& p, const std::string& text) { p.evenement.Set(text); }
void StorePlace(Module1::photo& p, const std::string& text) { p.lieu.Set(text); }

}  // namespace

// ---------------------------------------------------------------- durations

void Window1::EditField1_TextChange() { editing::FilterTimeCode(Control<fw::EditField>("EditField1")); }
void Window1::EditField5_TextChange() { editing::FilterTimeCode(Control<fw::EditField>("EditField5")); }
bool Window1::EditField1_KeyDown(const std::string& key) { return ReturnCommits(key); }
bool Window1::EditField5_KeyDown(const std::string& key) { return ReturnCommits(key); }
void Window1::EditField1_GotFocus() { ShowStoredTimeCode(*this, "EditField1", &Module1::photo::duration); }
void Window1::EditField5_GotFocus() { ShowStoredTimeCode(*this, "EditField5", &Module1::photo::duration_transition); }
void Window1::EditField1_LostFocus() { CommitTimeCode(*this, "EditField1", &Module1::photo::duration); }
void Window1::EditField5_LostFocus() { CommitTimeCode(*this, "EditField5", &Module1::photo::duration_transition); }

// ---------------------------------------------------------------- transition

void Window1::PopupMenu2_Change() {
  auto& names = Control<fw::PopupMenu>("PopupMenu3");
  editing::FillTransitionNames(names, Control<fw::PopupMenu>("PopupMenu2").Text());
  // With an active photo the family's first transition is chosen (and stored) at once; the
  // panel's loading selects the photo's own transition itself.
  names.SetListIndex(SettingsPanel::Editing() && names.ListCount() > 0 ? 0 : -1);
}

void Window1::PopupMenu3_Change() {
  std::int32_t code = 0;
  if (!editing::SelectedTransition(Control<fw::PopupMenu>("PopupMenu3"), code)) return;
  if (EditActive([code](Module1::photo& p) { p.transition = code; })) SettingsPanel::RefreshRow();
}

// ---------------------------------------------------------------- background colour

bool Window1::CustomButton1_MouseDown(int /*x*/, int /*y*/) {
  if (!SettingsPanel::Editing()) return false;
  fw::Color colour = SettingsPanel::ActiveRecord().background;
  if (!fw::SelectColor(colour, "Choisir une couleur de fond")) return false;
  std::int16_t kind = 0;
  if (!EditActive([&](Module1::photo& p) {
        p.background = colour;
        kind = p.slidekind;
      }))
    return false;
  auto& swatch = Control<CustomButton>("CustomButton1");
  swatch.buttoncolor = colour;
  swatch.Refresh();
  if (kind == 1) {
    // A colour slide's thumbnail is its colour: the row shows the new one at once.
    auto& list = Control<fw::ListBox>("Listbox1");
    const int row = Module1::photo_active;
    if (const fw::Picture thumbnail = PhotoList::Thumbnail(list, row)) {
      const fw::Picture plain = ImageEffects::Generator_Basic(thumbnail.Width(), thumbnail.Height(), colour);
      if (plain) {
        PhotoList::SetThumbnail(list, row, plain);
        list.InvalidateCell(row, 0);
      }
    }
  }
  SettingsPanel::RefreshPreview();
  return false;
}

// ---------------------------------------------------------------- event and place

bool Window1::ComboBox1_KeyDown(const std::string& key) { return ReturnCommits(key); }
bool Window1::ComboBox2_KeyDown(const std::string& key) { return ReturnCommits(key); }
void Window1::ComboBox1_Change() { LeaveCombo(*this, "ComboBox1", &Window1::ComboBox1_LostFocus); }
void Window1::ComboBox2_Change() { LeaveCombo(*this, "ComboBox2", &Window1::ComboBox2_LostFocus); }
void Window1::ComboBox1_LostFocus() { CommitText(*this, "ComboBox1", &StoreEvent); }
void Window1::ComboBox2_LostFocus() { CommitText(*this, "ComboBox2", &StorePlace); }
