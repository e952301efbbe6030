// A main window with a few photo rows, one of them loaded into the settings panel, and what
// tells which refresh an edit asked for: the rows of the photo list drawn again, and a new
// picture in the preview.
#pragma once

#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/CustomButton.h"
#include "editing/TitleFormat.h"
#include "framework/ui/BevelButton.h"
#include "framework/ui/Canvas.h"
#include "framework/ui/CheckBox.h"
#include "framework/ui/ComboBox.h"
#include "framework/ui/EditField.h"
#include "framework/ui/ListBox.h"
#include "framework/ui/PopupMenu.h"
#include "framework/ui/Slider.h"
#include "photolist/PhotoListFixture.h"

namespace edtest {

using fw::DialogAnswer;
using fw::DialogScript;

class EditingTest : public pltest::PhotoListTest {
 public:
  void SetUp() override {
    PhotoListTest::SetUp();
    // The rows are drawn on screen (offscreen), so that a redraw of a row can be seen.
    Window().Show();
    auto& list = List();
    list.CellTextPaint = [this](fw::Graphics& g, int row, int column, int x, int y) {
      painted.insert(row);
      return Window().Listbox1_CellTextPaint(g, row, column, x, y);
    };
  }

  fw::Slider& S(const std::string& name) { return C<fw::Slider>(name); }
  fw::CheckBox& Box(const std::string& name) { return C<fw::CheckBox>(name); }
  fw::ComboBox& Combo(const std::string& name) { return C<fw::ComboBox>(name); }
  CustomButton& Swatch(const std::string& name) { return C<CustomButton>(name); }
  fw::Canvas& Preview() { return C<fw::Canvas>("Canvas1"); }
  fw::ListBox& TitleList() { return C<fw::ListBox>("Listbox4"); }

  // What an edit refreshed: the rows drawn again, and whether the preview got a new picture.
  struct Refreshed {
    std::set<int> rows;
    bool preview = false;
  };
  Refreshed Watch(const std::function<void()>& edit) {
    Settle();
    painted.clear();
    Preview().SetBackdrop(fw::Picture());
    edit();
    Settle();
    return Refreshed{painted, !Preview().Backdrop().IsNull()};
  }
  void Settle() {
    for (int i = 0; i < 3; ++i) TheApp().DoEvents();
  }

  // Typing into a field as the user does: the text changes, then the field is left.
  void TypeAndLeave(const std::string& field, const std::string& text) {
    Field(field).SetText(text);
    if (field == "EditField1") Window().EditField1_LostFocus();
    if (field == "EditField5") Window().EditField5_LostFocus();
  }

  // A JPEG photo whose left half is `left` and right half `right`, so that mirrors, turns and
  // crops show in its slide.
  std::string HalvesPhoto(const std::string& name, fw::Color left, fw::Color right, int w = 64, int h = 48) {
    fw::Picture p(w, h);
    p.Graphics().SetForeColor(left);
    p.Graphics().FillRect(0, 0, w / 2, h);
    p.Graphics().SetForeColor(right);
    p.Graphics().FillRect(w / 2, 0, w - w / 2, h);
    const std::string path = Photos() + "/" + name;
    EXPECT_TRUE(p.Save(path, "jpg", 95));
    return path;
  }

  // The preview's colour at a point given as fractions of its width and height.
  fw::Color PreviewAt(double fx, double fy) {
    const fw::Picture& pic = Preview().Backdrop();
    if (pic.IsNull()) return 0xFFFFFFFF;
    return pic.RGBSurface().Pixel(static_cast<int>(fx * pic.Width()), static_cast<int>(fy * pic.Height()));
  }

  // The next title format dialog: `act` runs in it while it is shown modally, and stands for
  // the user (it may set the controls and press the buttons; left open, the dialog is closed).
  static void AnswerTitleDialog(std::function<void(Titre_format&)> act) {
    DialogScript::Queue(DialogAnswer::InWindow([act](fw::Window& w) { act(dynamic_cast<Titre_format&>(w)); }));
  }
  static void TypeTitle(Titre_format& d, const std::string& text) {
    d.Control<fw::EditField>("EditField1").SetText(text);
  }
  static void Press(Titre_format& d, const char* button) { d.Control<fw::BevelButton>(button).Push(); }

  std::set<int> painted;
};

// Colours equal within the loss of JPEG compression and scaling.
inline bool Near(fw::Color a, fw::Color b, int tolerance = 24) {
  return std::abs(fw::Red(a) - fw::Red(b)) <= tolerance && std::abs(fw::Green(a) - fw::Green(b)) <= tolerance &&
         std::abs(fw::Blue(a) - fw::Blue(b)) <= tolerance;
}

}  // namespace edtest
