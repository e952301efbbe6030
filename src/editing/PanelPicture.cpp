// The settings panel's picture settings: the effect boxes, the frame, exposure, brightness and
// contrast ("Effets"), the rotation, the crop margins and the zoom ("Transformation"). Each
// change renders the preview again; the photo's row is redrawn only for the rotation, the one
// setting it shows (its thumbnail is turned by the angle).
#include <cmath>
#include <cstdint>
#include <string>

#include "app/CustomButton.h"
#include "editing/SettingsPanel.h"
#include "framework/core/Text.h"
#include "framework/ui/CheckBox.h"
#include "framework/ui/Dialogs.h"
#include "framework/ui/Slider.h"
#include "mainwindow/Window1.h"
#include "photolist/PhotoList.h"

namespace {

using SettingsPanel::EditActive;
using SettingsPanel::RefreshPreview;

// What a slider's help tag shows after its value.
struct SliderUnit {
  const char* slider;
  const char* unit;
};
constexpr SliderUnit kSliderUnits[] = {
    {"Slider5", ""},   {"Slider6", ""},   {"Slider7", ""},   {"Slider8", ""},   {"Slider9", "°"},
    {"Slider10", "%"}, {"Slider11", "%"}, {"Slider12", "%"}, {"Slider13", "%"}, {"Slider14", "%"},
};

void ShowValueTag(Window1& w, const char* name) {
  auto& slider = w.Control<fw::Slider>(name);
  for (const SliderUnit& u : kSliderUnits)
    if (std::string(u.slider) == name) slider.SetHelpTag(fw::Str(slider.Value()) + u.unit);
}

// The frame's thickness and colour show only while the photo is framed.
void ShowFrameControls(Window1& w) {
  const bool framed = w.Control<fw::CheckBox>("CheckBox4").Value();
  w.Control<fw::Slider>("Slider8").SetVisible(framed);
  w.Control<CustomButton>("CustomButton2").SetVisible(framed);
}

void StoreFlag(Window1& w, const char* box, bool Module1::photo::*field) {
  const bool ticked = w.Control<fw::CheckBox>(box).Value();
  if (EditActive([&](Module1::photo& p) { p.*field = ticked; })) RefreshPreview();
}

// A slider moved: its help tag shows the value (also with no active photo), the value is
// stored and the slide rendered again. True when a record was changed.
template <class Field>
bool StoreSlider(Window1& w, const char* name, Field Module1::photo::*field) {
  if (PhotoList::PanelLoading()) return false;
  ShowValueTag(w, name);
  const int value = w.Control<fw::Slider>(name).Value();
  if (!EditActive([&](Module1::photo& p) { p.*field = static_cast<Field>(value); })) return false;
  RefreshPreview();
  return true;
}

// The angle changed: the slide, and the row, whose thumbnail shows the turn too.
void ShowTurn() {
  RefreshPreview();
  SettingsPanel::RefreshRow();
}

// The crop margins of a pair add up to at most 100: a slider moved past that is put back to
// what its partner leaves. Putting it back runs this handler again, nested; both runs store.
void StoreCrop(Window1& w, const char* name, const char* partner, double Module1::photo::*field) {
  if (PhotoList::PanelLoading()) return;
  auto& slider = w.Control<fw::Slider>(name);
  const int other = w.Control<fw::Slider>(partner).Value();
  if (slider.Value() + other > 100) slider.SetValue(100 - other);
  StoreSlider(w, name, field);
}

// A quarter turn from the multiple of 90 at or below the photo's angle.
void QuarterTurn(Window1& w, int quarters) {
  if (!SettingsPanel::Editing()) return;
  const double a = SettingsPanel::ActiveRecord().angle;
  double x = (std::floor(a / 90) + quarters) * 90;
  if (quarters > 0 && x >= 360) x = 0;
  if (quarters < 0 && x < 0) x = 270;
  EditActive([x](Module1::photo& p) { p.angle = x; });
  // The slider stores and renders; it reports only a value that changes.
  auto& slider = w.Control<fw::Slider>("Slider9");
  const int value = fw::ToInt32(x);
  if (slider.Value() == value)
    ShowTurn();
  else
    slider.SetValue(value);
}

bool ChooseFrameColour(Window1& w) {
  if (!SettingsPanel::Editing()) return false;
  fw::Color colour = SettingsPanel::ActiveRecord().framecolor;
  if (!fw::SelectColor(colour, "Choisir une couleur d'encadrement")) return false;
  if (!EditActive([colour](Module1::photo& p) { p.framecolor = colour; })) return false;
  auto& swatch = w.Control<CustomButton>("CustomButton2");
  swatch.buttoncolor = colour;
  swatch.Refresh();
  RefreshPreview();
  return false;
}

}  // namespace

void SettingsPanel::ShowLoadedValues() {
  Window1& w = Window1::instance();
  for (const SliderUnit& u : kSliderUnits) ShowValueTag(w, u.slider);
  ShowFrameControls(w);
}

// ---------------------------------------------------------------- effects

void Window1::CheckBox1_Action() { StoreFlag(*this, "CheckBox1", &Module1::photo::greyscale); }
void Window1::CheckBox2_Action() { StoreFlag(*this, "CheckBox2", &Module1::photo::flip_vertical); }
void Window1::CheckBox3_Action() { StoreFlag(*this, "CheckBox3", &Module1::photo::flip_horizontal); }
void Window1::CheckBox5_Action() { StoreFlag(*this, "CheckBox5", &Module1::photo::invert); }

void Window1::CheckBox4_Action() {
  if (PhotoList::PanelLoading()) return;
  StoreFlag(*this, "CheckBox4", &Module1::photo::frame);
  ShowFrameControls(*this);
}

bool Window1::CustomButton2_MouseDown(int /*x*/, int /*y*/) { return ChooseFrameColour(*this); }

void Window1::Slider5_ValueChanged() { StoreSlider(*this, "Slider5", &Module1::photo::exposition); }
void Window1::Slider6_ValueChanged() { StoreSlider(*this, "Slider6", &Module1::photo::brillance); }
void Window1::Slider7_ValueChanged() { StoreSlider(*this, "Slider7", &Module1::photo::contraste); }
void Window1::Slider8_ValueChanged() { StoreSlider(*this, "Slider8", &Module1::photo::frameThickness); }

// ---------------------------------------------------------------- geometry

void Window1::Slider9_ValueChanged() {
  if (StoreSlider(*this, "Slider9", &Module1::photo::angle)) SettingsPanel::RefreshRow();
}
void Window1::BevelButton17_Action() { QuarterTurn(*this, +1); }
void Window1::BevelButton5_Action() { QuarterTurn(*this, -1); }
void Window1::Slider10_ValueChanged() { StoreCrop(*this, "Slider10", "Slider11", &Module1::photo::cropleft); }
void Window1::Slider11_ValueChanged() { StoreCrop(*this, "Slider11", "Slider10", &Module1::photo::cropright); }
void Window1::Slider12_ValueChanged() { StoreCrop(*this, "Slider12", "Slider13", &Module1::photo::croptop); }
void Window1::Slider13_ValueChanged() { StoreCrop(*this, "Slider13", "Slider12", &Module1::photo::cropbottom); }
void Window1::Slider14_ValueChanged() { StoreSlider(*this, "Slider14", &Module1::photo::resize); }
