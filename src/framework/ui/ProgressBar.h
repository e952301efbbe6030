#pragma once

#include <string>

#include "framework/ui/Control.h"

namespace fw {

// A progress bar from 0 to Maximum. A Maximum of 0 shows an indeterminate bar. A value beyond
// the range is kept and shown at the nearest end.
class ProgressBar : public Control {
 public:
  ProgressBar(Window& owner, const std::string& name);
  const char* ClassName() const override { return "ProgressBar"; }

  int Maximum() const { return maximum_; }
  void SetMaximum(int maximum);
  int Value() const { return value_; }
  void SetValue(int value);

 private:
  void Apply();
  int maximum_ = 100;
  int value_ = 0;
};

}  // namespace fw
