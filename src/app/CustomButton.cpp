#include "app/CustomButton.h"

CustomButton::CustomButton(fw::Window& owner, const std::string& name) : fw::Canvas(owner, name) {
  SetBounds(Left(), Top(), 39, 22);
  SetAcceptFocus(false);
}

void CustomButton::Event_Paint(fw::Graphics& g) {
  const int w = Width(), h = Height();
  // A swatch that has the keyboard focus (Space opens its colour) shows it by a blue frame.
  const bool focused = HasFocus();
  g.SetForeColor(focused ? fw::RGB(30, 100, 220) : fw::RGB(0, 0, 0));
  g.SetPenWidth(1);
  g.FillRoundRect(0, 0, w, h, 5, 5);
  g.SetForeColor(buttoncolor);
  const int inset = focused ? 3 : 2;
  g.FillRect(inset, inset, w - 2 * inset, h - 2 * inset);
  g.SetForeColor(textcolor);
  const int x = static_cast<int>(w / 2.0 - g.StringWidth(buttontext) / 2.0);
  const double y = g.StringHeight(buttontext, 80);
  g.DrawString(buttontext, x, y);
}
