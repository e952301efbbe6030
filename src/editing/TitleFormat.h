// The title format dialog "Titrage général": one titling (text, font, size, position,
// colours, shadow) composed with a live preview of a slide that carries it, and the
// placeholder menu of its text field.
//
// A titling is twelve fields joined by "^" with no escape: text ^ font ^ size ^ horizontal
// position ^ vertical position ^ text red ^ green ^ blue ^ shadow red ^ green ^ blue ^ shadow
// size. A "^" typed into a text that becomes a field of a titling is dropped as it is typed, so that
// a title can never shift its own fields.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/ui/MenuItem.h"
#include "framework/ui/Window.h"
#include "mainwindow/Inventory.h"

namespace fw {
class ComboBox;
class EditField;
}  // namespace fw

namespace editing {

// Drops every "^" from the field's text; the caret stays before the character that followed
// it. A text without "^" is left alone.
void DropTitleSeparators(fw::EditField& field);
void DropTitleSeparators(fw::ComboBox& field);

}  // namespace editing

class Titre_format : public fw::Window {
 public:
  // The open dialog, or a new one loaded from Module1::Titrage_Temp.
  static Titre_format& instance() { return fw::Window::Implicit<Titre_format>(); }

  // The calling contract of every user of the dialog: shows it modally on `titling`, with
  // `slotUnderEdit` (0..10, or -1) left out of the slides it previews, and returns the accepted
  // titling: the one built from the controls for "Fermer", the one the preview last showed when
  // the dialog is closed by its close box, or "" when the user cancelled ("Annuler", Escape).
  // Module1::Titrage_Temp carries the titling while the dialog is open; it is "" and
  // titrage_edition -1 again afterwards, whatever way the dialog ends.
  static std::string Edit(const std::string& titling, std::int32_t slotUnderEdit);

  // The dialog's controls, in creation order, with the events each one handles. Tab goes
  // through them in reading order: the fields and swatches from the top, then "Fermer" and
  // "Annuler"; Return is "Fermer" (the default button) and Escape "Annuler".
  static const std::vector<mainwindow::ControlDesign>& Controls();

  // The titling last built from the controls.
  std::string Titre_Temp;
  // While false, Refresh_lview does nothing (the opening holds it false while it loads the
  // controls; a closing dialog renders nothing more).
  bool lrefresh = true;

  // Builds the titling from the controls into Titre_Temp and Module1::Titrage_Temp, and renders
  // the preview: the active photo, else the first photo of the list, else an empty frame.
  void Refresh_lview();

  // --- Control event handlers.
  void Slider1_ValueChanged();
  bool CustomButton1_MouseDown(int x, int y);
  void Slider2_ValueChanged();
  void Slider3_ValueChanged();
  bool CustomButton2_MouseDown(int x, int y);
  bool ComboBox1_KeyDown(const std::string& key);
  void ComboBox1_LostFocus();
  void ComboBox1_Change();
  void ComboBox1_TextChange();
  void PopupMenu1_Change();
  bool EditField1_KeyDown(const std::string& key);
  // Fills the placeholder menu (date parts, names, event, place, the first photo's metadata
  // names and values, reset). Returns false: the layer shows the menu.
  bool EditField1_ConstructContextualMenu(fw::MenuItem& base, int x, int y);
  void EditField1_LostFocus();
  // Inserts the chosen placeholder over the selection, or empties the text for the reset item.
  bool EditField1_ContextualMenuAction(fw::MenuItem& item);
  void EditField1_TextChange();
  void BevelButton1_Action();
  void BevelButton2_Action();
  bool Canvas1_MouseDown(int x, int y);

  void Event_Open() override;
  void Event_Close() override;

 protected:
  void Layout() override;
  void CreateControls() override;
  void AddMenuHandlers() override {}

 private:
  friend class fw::Window;
  Titre_format() = default;

  std::string BuildTitling() const;
  void ShowValueTags();
  bool ChooseColour(const char* swatch, const char* prompt);

  // Set by "Annuler" (and Escape): the titling given back is then "". Any other way of closing
  // keeps the titling last built.
  bool cancelled_ = false;
  // The reset item of the last placeholder menu: told apart from the metadata values by
  // identity, never by its tag (a value may read "REINIT").
  std::weak_ptr<fw::MenuItem> resetItem_;
};
