#pragma once

#include <string>

#include "framework/ui/Control.h"

namespace fw {

// A check box. Action is raised when the user toggles it and when code sets Value to the other
// state, inside the setter; setting the value it already has raises nothing.
class CheckBox : public Control {
 public:
  CheckBox(Window& owner, const std::string& name);
  const char* ClassName() const override { return "CheckBox"; }

  std::string Caption() const;
  void SetCaption(const std::string& caption);
  bool Value() const { return value_; }
  void SetValue(bool value);

  std::function<void()> Action;

 private:
  void Changed(bool value);
  bool value_ = false;
};

}  // namespace fw
