#pragma once

#include <string>

#include "framework/ui/Control.h"

namespace fw {

// A push button. The default button is pressed by Return and the cancel button by Escape when
// the key reaches the window (a field that uses the key keeps it).
class PushButton : public Control {
 public:
  PushButton(Window& owner, const std::string& name);
  const char* ClassName() const override { return "PushButton"; }

  std::string Caption() const;
  void SetCaption(const std::string& caption);
  bool Default() const { return default_; }
  void SetDefault(bool on);
  bool Cancel() const { return cancel_; }
  void SetCancel(bool on) { cancel_ = on; }
  // Presses the button from code: raises Action as a click would (when enabled).
  void Push();

  std::function<void()> Action;

 private:
  bool default_ = false;
  bool cancel_ = false;
};

}  // namespace fw
