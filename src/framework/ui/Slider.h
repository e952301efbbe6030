#pragma once

#include <string>

#include "framework/ui/Control.h"

namespace fw {

// A slider with whole values. It reports its value when the user releases it (no live
// tracking unless LiveScroll is set), after a click on its track or a key, and when code sets
// Value to another value, inside the setter. Changing Minimum or Maximum moves the value into
// the new range without raising ValueChanged.
class Slider : public Control {
 public:
  Slider(Window& owner, const std::string& name);
  const char* ClassName() const override { return "Slider"; }

  int Minimum() const { return minimum_; }
  void SetMinimum(int minimum);
  int Maximum() const { return maximum_; }
  void SetMaximum(int maximum);
  int Value() const { return value_; }
  void SetValue(int value);
  int LineStep() const;
  void SetLineStep(int step);
  int PageStep() const;
  void SetPageStep(int step);
  bool LiveScroll() const;
  void SetLiveScroll(bool live);

  std::function<void()> ValueChanged;

 private:
  void Changed(int value);
  int minimum_ = 0, maximum_ = 100, value_ = 0;
};

}  // namespace fw
