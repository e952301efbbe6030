#pragma once

#include <functional>
#include <string>

#include "framework/ui/Control.h"

namespace fw {

// What the buttons share (PushButton, BevelButton): a press raises Action, and a button may be
// its window's default button, which Return presses, or its cancel button, which Escape
// presses, when the key reaches the window (a field that uses the key keeps it). Return on a
// button that has the focus presses that button, default or not.
class Button : public Control {
 public:
  bool Default() const { return default_; }
  void SetDefault(bool on);
  bool Cancel() const { return cancel_; }
  void SetCancel(bool on) { cancel_ = on; }
  // Presses the button from code: raises Action as a click would (when enabled).
  void Push();

  std::function<void()> Action;

 protected:
  // `widget` is the toolkit's button that the control shows.
  Button(Window& owner, const std::string& name, QWidget* widget);
  // How the button shows that it is the default one.
  virtual void ShowDefault(bool /*on*/) {}

 private:
  bool default_ = false;
  bool cancel_ = false;
};

}  // namespace fw
