#include "editing/TitleFormat.h"

#include <algorithm>
#include <utility>

#include "app/CustomButton.h"
#include "app/Module1.h"
#include "framework/core/FontFamily.h"
#include "framework/core/Text.h"
#include "framework/ui/BevelButton.h"
#include "framework/ui/Canvas.h"
#include "framework/ui/ComboBox.h"
#include "framework/ui/Dialogs.h"
#include "framework/ui/EditField.h"
#include "framework/ui/Fonts.h"
#include "framework/ui/ListBox.h"
#include "framework/ui/PopupMenu.h"
#include "framework/ui/Slider.h"
#include "mainwindow/ControlBuilder.h"
#include "mainwindow/Window1.h"
#include "render/Render.h"

namespace {

using mainwindow::ControlDesign;
using E = mainwindow::Event;
using K = mainwindow::Kind;

std::vector<ControlDesign> BuildTable() {
  std::vector<ControlDesign> v;
  v.push_back({.position = 1, .name = "Slider1", .kind = K::Slider, .left = 139, .top = 225, .width = 190,
               .height = 16, .minimum = 0, .maximum = 20, .value = 0, .lineStep = 1, .pageStep = 20,
               .events = {E::ValueChanged}});
  v.push_back({.position = 2, .name = "StaticText1", .kind = K::StaticText, .left = 20, .top = 221, .width = 100,
               .height = 20, .text = "Taille ombre"});
  v.push_back({.position = 3, .name = "CustomButton1", .kind = K::CustomButton, .left = 139, .top = 194,
               .width = 39, .height = 22, .events = {E::MouseDown}});
  v.push_back({.position = 4, .name = "StaticText2", .kind = K::StaticText, .left = 20, .top = 192, .width = 100,
               .height = 20, .text = "Couleur ombre"});
  v.push_back({.position = 5, .name = "Slider2", .kind = K::Slider, .left = 139, .top = 164, .width = 189,
               .height = 16, .minimum = 1, .maximum = 100, .value = 1, .lineStep = 1, .pageStep = 20,
               .events = {E::ValueChanged}});
  v.push_back({.position = 6, .name = "StaticText3", .kind = K::StaticText, .left = 20, .top = 160, .width = 100,
               .height = 20, .text = "Pos. verticale"});
  v.push_back({.position = 7, .name = "Slider3", .kind = K::Slider, .left = 139, .top = 134, .width = 190,
               .height = 16, .minimum = 1, .maximum = 100, .value = 1, .lineStep = 1, .pageStep = 20,
               .events = {E::ValueChanged}});
  v.push_back({.position = 8, .name = "StaticText4", .kind = K::StaticText, .left = 20, .top = 132, .width = 116,
               .height = 20, .text = "Pos. horizontale"});
  v.push_back({.position = 9, .name = "CustomButton2", .kind = K::CustomButton, .left = 139, .top = 104,
               .width = 39, .height = 22, .events = {E::MouseDown}});
  v.push_back({.position = 10, .name = "StaticText5", .kind = K::StaticText, .left = 20, .top = 104, .width = 100,
               .height = 20, .text = "Couleur police"});
  v.push_back({.position = 11, .name = "ComboBox1", .kind = K::ComboBox, .left = 139, .top = 74, .width = 80,
               .height = 20, .rows = {"6", "8", "9", "10", "11", "12", "18", "20"}, .listIndex = 0,
               .autoComplete = false, .events = {E::KeyDown, E::LostFocus, E::Change, E::TextChange}});
  v.push_back({.position = 12, .name = "StaticText6", .kind = K::StaticText, .left = 20, .top = 75, .width = 100,
               .height = 20, .text = "Taille police"});
  v.push_back({.position = 13, .name = "PopupMenu1", .kind = K::PopupMenu, .left = 139, .top = 44, .width = 190,
               .height = 20, .events = {E::Change}});
  v.push_back({.position = 14, .name = "StaticText7", .kind = K::StaticText, .left = 20, .top = 45, .width = 100,
               .height = 20, .text = "Police"});
  v.push_back({.position = 15, .name = "EditField1", .kind = K::EditField, .left = 139, .top = 14, .width = 190,
               .height = 22,
               .events = {E::KeyDown, E::ConstructContextualMenu, E::LostFocus, E::ContextualMenuAction,
                          E::TextChange}});
  v.push_back({.position = 16, .name = "StaticText8", .kind = K::StaticText, .left = 20, .top = 15, .width = 100,
               .height = 20, .text = "Texte"});
  v.push_back({.position = 17, .name = "BevelButton1", .kind = K::BevelButton, .left = 348, .top = 219,
               .width = 130, .height = 22, .text = "Fermer", .events = {E::Action}});
  v.push_back({.position = 18, .name = "BevelButton2", .kind = K::BevelButton, .left = 488, .top = 219,
               .width = 130, .height = 22, .text = "Annuler", .events = {E::Action}});
  v.push_back({.position = 19, .name = "Canvas1", .kind = K::Canvas, .left = 348, .top = 13, .width = 270,
               .height = 194, .events = {E::MouseDown}});
  return v;
}

// A titling's field n (1-based); "" past its last field.
std::string Field(const std::string& titling, long n) { return fw::NthField(titling, "^", n); }
// The whole number a field starts with; 0 when it holds none.
int Number(const std::string& titling, long n) { return fw::ToInt32(fw::Val(Field(titling, n))); }
int Component(const std::string& titling, long n) { return std::clamp(Number(titling, n), 0, 255); }

std::string ColourFields(fw::Color c) {
  return fw::Str(fw::Red(c)) + "^" + fw::Str(fw::Green(c)) + "^" + fw::Str(fw::Blue(c));
}

// The row of the font list for a titling's font name: the last row of that name (letter case
// aside); for a font that is not installed, the row of the family that titles are really drawn
// with in its place; row 0 when neither is listed.
int FontRow(const fw::PopupMenu& fonts, const std::string& name) {
  if (fonts.ListCount() == 0) return -1;
  const int row = Module1::get_index(fonts, name);
  if (fw::Uppercase(fonts.List(row)) == fw::Uppercase(name)) return row;
  const std::string drawn = fw::DrawnFontFamily(name);
  const int stand = Module1::get_index(fonts, drawn);
  return fw::Uppercase(fonts.List(stand)) == fw::Uppercase(drawn) ? stand : row;
}

// Every "^" of `text` dropped, with how many of them stood in its first `caret` characters
// (counted as the fields count them: UTF-16 units).
std::string WithoutSeparators(const std::string& text, int caret, int& droppedBeforeCaret) {
  std::string kept;
  kept.reserve(text.size());
  droppedBeforeCaret = 0;
  int units = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : 4;
    if (text[i] == '^') {
      if (units < caret) ++droppedBeforeCaret;
    } else {
      kept.append(text, i, length);
    }
    units += length == 4 ? 2 : 1;
    i += length;
  }
  return kept;
}

}  // namespace

namespace editing {

void DropTitleSeparators(fw::EditField& field) {
  const std::string text = field.Text();
  if (text.find('^') == std::string::npos) return;
  const int caret = field.SelStart();
  int dropped = 0;
  const std::string kept = WithoutSeparators(text, caret, dropped);
  field.SetText(kept);
  field.SetSelStart(caret - dropped);
}

void DropTitleSeparators(fw::ComboBox& field) {
  const std::string text = field.Text();
  if (text.find('^') == std::string::npos) return;
  int dropped = 0;
  field.SetText(WithoutSeparators(text, 0, dropped));
}

}  // namespace editing

const std::vector<ControlDesign>& Titre_format::Controls() {
  static const std::vector<ControlDesign> table = BuildTable();
  return table;
}

std::string Titre_format::Edit(const std::string& titling, std::int32_t slotUnderEdit) {
  // Whatever way the dialog ends, the renderer goes back to drawing every slot and no titling
  // under edit.
  struct Rest {
    ~Rest() {
      Module1::titrage_edition = -1;
      Module1::Titrage_Temp = "";
    }
  } rest;
  Module1::Titrage_Temp = titling;
  Module1::titrage_edition = slotUnderEdit;
  instance().ShowModal();
  return Module1::Titrage_Temp;
}

void Titre_format::Layout() {
  SetTitle("Titrage général");
  SetSize(638, 261);
  SetResizable(false);
  SetCloseButton(true);
  SetMinimizeButton(true);
  SetMaximizeButton(false);
}

void Titre_format::CreateControls() {
  mainwindow::BuildControls(*this, Controls());
  // The handlers of the events that the table lists, control by control.
  Control<fw::Slider>("Slider1").ValueChanged = [this] { Slider1_ValueChanged(); };
  Control<CustomButton>("CustomButton1").MouseDown = [this](int x, int y) { return CustomButton1_MouseDown(x, y); };
  Control<fw::Slider>("Slider2").ValueChanged = [this] { Slider2_ValueChanged(); };
  Control<fw::Slider>("Slider3").ValueChanged = [this] { Slider3_ValueChanged(); };
  Control<CustomButton>("CustomButton2").MouseDown = [this](int x, int y) { return CustomButton2_MouseDown(x, y); };
  auto& size = Control<fw::ComboBox>("ComboBox1");
  size.KeyDown = [this](const std::string& key) { return ComboBox1_KeyDown(key); };
  size.LostFocus = [this] { ComboBox1_LostFocus(); };
  size.Change = [this] { ComboBox1_Change(); };
  size.TextChange = [this] { ComboBox1_TextChange(); };
  Control<fw::PopupMenu>("PopupMenu1").Change = [this] { PopupMenu1_Change(); };
  auto& text = Control<fw::EditField>("EditField1");
  text.KeyDown = [this](const std::string& key) { return EditField1_KeyDown(key); };
  text.ConstructContextualMenu = [this](fw::MenuItem& base, int x, int y) {
    return EditField1_ConstructContextualMenu(base, x, y);
  };
  text.LostFocus = [this] { EditField1_LostFocus(); };
  text.ContextualMenuAction = [this](fw::MenuItem& item) { return EditField1_ContextualMenuAction(item); };
  text.TextChange = [this] { EditField1_TextChange(); };
  Control<fw::BevelButton>("BevelButton1").Action = [this] { BevelButton1_Action(); };
  Control<fw::BevelButton>("BevelButton2").Action = [this] { BevelButton2_Action(); };
  Control<fw::Canvas>("Canvas1").MouseDown = [this](int x, int y) { return Canvas1_MouseDown(x, y); };

  // The whole dialog works from the keyboard: Tab reaches the two swatches (Space opens the
  // colour) and the two buttons (Space or Return presses them) as well as the fields; elsewhere
  // Return is "Fermer", and Escape is "Annuler" everywhere, unless the control uses the key.
  for (const char* name : {"CustomButton1", "CustomButton2", "BevelButton1", "BevelButton2"})
    Control<fw::Control>(name).SetAcceptFocus(true);
  using Swatch = bool (Titre_format::*)(int, int);
  for (const auto& [name, open] : {std::pair<const char*, Swatch>{"CustomButton1", &Titre_format::CustomButton1_MouseDown},
                                   std::pair<const char*, Swatch>{"CustomButton2", &Titre_format::CustomButton2_MouseDown}}) {
    Control<CustomButton>(name).KeyDown = [this, open = open](const std::string& key) {
      if (key != " ") return false;
      (this->*open)(0, 0);
      return true;
    };
  }
  Control<fw::BevelButton>("BevelButton1").SetDefault(true);
  Control<fw::BevelButton>("BevelButton2").SetCancel(true);
}

void Titre_format::Event_Open() {
  lrefresh = false;
  auto& fonts = Control<fw::PopupMenu>("PopupMenu1");
  // The font list is read without giving the event loop turns: the dialog is not modal yet, and
  // a command of the main window run meanwhile would find it half made.
  for (int i = 0; i < fw::FontCount(); ++i) fonts.AddRow(fw::Font(i));

  const std::string titling = Module1::Titrage_Temp;
  Titre_Temp = titling;
  Control<fw::EditField>("EditField1").SetText(Field(titling, 1));
  fonts.SetListIndex(FontRow(fonts, Field(titling, 2)));
  auto& size = Control<fw::ComboBox>("ComboBox1");
  size.SetText(Field(titling, 3));
  if (size.Text().empty()) size.SetText("10");
  // Its list opens on the size shown when it is one of the list's.
  for (int i = 0; i < size.ListCount(); ++i)
    if (size.List(i) == size.Text()) size.SetListIndex(i);
  // Values outside a slider's range take its nearest end.
  Control<fw::Slider>("Slider3").SetValue(Number(titling, 4));
  Control<fw::Slider>("Slider2").SetValue(Number(titling, 5));
  Control<fw::Slider>("Slider1").SetValue(Number(titling, 12));
  auto& text = Control<CustomButton>("CustomButton2");
  text.buttoncolor = fw::RGB(Component(titling, 6), Component(titling, 7), Component(titling, 8));
  text.Refresh();
  auto& shadow = Control<CustomButton>("CustomButton1");
  shadow.buttoncolor = fw::RGB(Component(titling, 9), Component(titling, 10), Component(titling, 11));
  shadow.Refresh();
  ShowValueTags();

  lrefresh = true;
  Refresh_lview();
}

void Titre_format::Event_Close() {
  lrefresh = false;
  // The close box gives back the titling of the last refresh, as the preview shows it: text
  // still being typed in a field that has not been left is not part of it.
  if (cancelled_) Module1::Titrage_Temp = "";
}

std::string Titre_format::BuildTitling() const {
  std::string titling = Control<fw::EditField>("EditField1").Text();
  titling += "^" + Control<fw::PopupMenu>("PopupMenu1").Text();
  titling += "^" + Control<fw::ComboBox>("ComboBox1").Text();
  titling += "^" + fw::Str(Control<fw::Slider>("Slider3").Value());
  titling += "^" + fw::Str(Control<fw::Slider>("Slider2").Value());
  titling += "^" + ColourFields(Control<CustomButton>("CustomButton2").buttoncolor);
  titling += "^" + ColourFields(Control<CustomButton>("CustomButton1").buttoncolor);
  titling += "^" + fw::Str(Control<fw::Slider>("Slider1").Value());
  return titling;
}

void Titre_format::Refresh_lview() {
  if (!lrefresh || IsClosed()) return;
  Titre_Temp = BuildTitling();
  Module1::Titrage_Temp = Titre_Temp;
  int row = Module1::photo_active;
  if (row < 0) row = Window1::instance().Control<fw::ListBox>("Listbox1").ListCount() > 0 ? 0 : -1;
  Module1::refresh_preview(row, &Control<fw::Canvas>("Canvas1"));
}

void Titre_format::ShowValueTags() {
  auto& shadow = Control<fw::Slider>("Slider1");
  shadow.SetHelpTag(fw::Str(shadow.Value()));
  for (const char* name : {"Slider2", "Slider3"}) {
    auto& position = Control<fw::Slider>(name);
    position.SetHelpTag(fw::Str(position.Value()) + "%");
  }
}

void Titre_format::Slider1_ValueChanged() {
  ShowValueTags();
  Refresh_lview();
}

void Titre_format::Slider2_ValueChanged() {
  ShowValueTags();
  Refresh_lview();
}

void Titre_format::Slider3_ValueChanged() {
  ShowValueTags();
  Refresh_lview();
}

bool Titre_format::ChooseColour(const char* swatchName, const char* prompt) {
  auto& swatch = Control<CustomButton>(swatchName);
  fw::Color colour = swatch.buttoncolor;
  if (!fw::SelectColor(colour, prompt)) return false;
  swatch.buttoncolor = colour;
  swatch.Refresh();
  swatch.UpdateNow();
  Refresh_lview();
  return false;
}

bool Titre_format::CustomButton1_MouseDown(int /*x*/, int /*y*/) {
  return ChooseColour("CustomButton1", "Choisir la couleur de l'ombre");
}

bool Titre_format::CustomButton2_MouseDown(int /*x*/, int /*y*/) {
  return ChooseColour("CustomButton2", "Choisir la couleur du texte");
}

bool Titre_format::ComboBox1_KeyDown(const std::string& key) {
  if (key == "\r") SetFocus();
  return false;
}

void Titre_format::ComboBox1_LostFocus() { Refresh_lview(); }

void Titre_format::ComboBox1_Change() {
  // A size picked from the list shows at once: the field gives up the focus, and its commit
  // runs here when it did not hold the focus to give up.
  auto& size = Control<fw::ComboBox>("ComboBox1");
  const bool had = size.HasFocus();
  SetFocus();
  if (!had || size.HasFocus()) Refresh_lview();
}

void Titre_format::ComboBox1_TextChange() { editing::DropTitleSeparators(Control<fw::ComboBox>("ComboBox1")); }

void Titre_format::PopupMenu1_Change() { Refresh_lview(); }

bool Titre_format::EditField1_KeyDown(const std::string& key) {
  if (key == "\r") SetFocus();
  return false;
}

void Titre_format::EditField1_LostFocus() { Refresh_lview(); }

void Titre_format::EditField1_TextChange() { editing::DropTitleSeparators(Control<fw::EditField>("EditField1")); }

void Titre_format::BevelButton1_Action() {
  // Text still being typed counts: the fields are read as they stand.
  Titre_Temp = BuildTitling();
  Module1::Titrage_Temp = Titre_Temp;
  lrefresh = false;
  Close();
}

void Titre_format::BevelButton2_Action() {
  cancelled_ = true;
  Module1::Titrage_Temp = "";
  lrefresh = false;
  Close();
}

bool Titre_format::Canvas1_MouseDown(int /*x*/, int /*y*/) {
  Refresh_lview();
  return false;
}
