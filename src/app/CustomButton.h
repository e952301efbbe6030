// The colour swatch: a black rounded frame filled with a colour, with an optional caption.
// It only draws itself; clicks and keys go to the handlers its window installs. It takes no
// keyboard focus unless its window lets it; the frame is blue while it has the focus.
#pragma once

#include <string>

#include "framework/ui/Canvas.h"

class CustomButton : public fw::Canvas {
 public:
  CustomButton(fw::Window& owner, const std::string& name);
  const char* ClassName() const override { return "CustomButton"; }

  // Plain values: setting one draws nothing. The owner calls Refresh() after a change.
  fw::Color textcolor = 0;
  fw::Color buttoncolor = 0;
  std::string buttontext;

 protected:
  void Event_Paint(fw::Graphics& g) override;
};
