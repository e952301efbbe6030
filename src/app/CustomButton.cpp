#include "app/CustomButton.h"

CustomButton::CustomButton(fw::Window& owner, const std::string& name) : fw::Canvas(owner, name) {
  SetBounds(Left(), Top(), 39, 22);
  SetAcceptFocus(false);
}

void CustomButton::Event_Paint(fw::Graphics& g) {
  const int w = Width(), h = Height();
  g.SetForeColor(fw::RGB(0, 0, 0));
  g.SetPenWidth(1);
  g.FillRoundRect(0, 0, w, h, 5, 5);
  g.SetForeColor(buttoncolor);
  g.FillRect(2, 2, w - 4, h - 4);
  g.SetForeColor(textcolor);
  const int x = static_cast<int>(w / 2.0 - g.StringWidth(buttontext) / 2.0);
  const double y = g.StringHeight(buttontext, 80);
  g.DrawString(buttontext, x, y);
}
