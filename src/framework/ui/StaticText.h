#pragma once

#include <string>

#include "framework/ui/Control.h"

namespace fw {

// A label. It reacts to the mouse only through the shared events (MouseDown, MouseEnter,
// MouseExit); it never takes the keyboard focus.
class StaticText : public Control {
 public:
  StaticText(Window& owner, const std::string& name);
  const char* ClassName() const override { return "StaticText"; }

  std::string Text() const;
  void SetText(const std::string& text);
  std::string Caption() const { return Text(); }
  void SetCaption(const std::string& text) { SetText(text); }

  Color TextColor() const { return textColor_; }
  void SetTextColor(Color color);
  // 0 default (left), 1 left, 2 centre, 3 right.
  int TextAlign() const { return textAlign_; }
  void SetTextAlign(int align);
  bool Multiline() const { return multiline_; }
  void SetMultiline(bool multiline);

 private:
  Color textColor_ = 0;
  int textAlign_ = 0;
  bool multiline_ = false;
};

}  // namespace fw
