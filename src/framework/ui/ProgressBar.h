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
  // The whole steps done.
  int Value() const { return value_; }
  void SetValue(int value);
  // A value between two whole steps, drawn as such, so that the bar moves during a long step;
  // Value() is its whole part (toward zero). SetValue and SetMaximum end the fraction.
  void SetProgress(double value);
  // What the bar shows: Value() plus the fraction of the step under way.
  double Progress() const { return progress_; }

 private:
  void Apply();
  int maximum_ = 100;
  int value_ = 0;
  double progress_ = 0;
};

}  // namespace fw
