/*
 * Maps maximum_, value_ and a fractional progress_ onto a QProgressBar whose integer range is
 * scaled by a number of parts per step, so that progress between whole steps moves the bar. Each
 * setter updates the fields and calls Apply.
 */
#include "framework/ui/ProgressBar.h"

#include <QProgressBar>

#include <algorithm>
#include <cmath>
#include <limits>

namespace fw {

namespace {

QProgressBar* Bar(QWidget* w) { return static_cast<QProgressBar*>(w); }

// Each whole step is drawn in this many parts, fewer when the range would not fit an int.
constexpr int kPartsPerStep = 1000;

int PartsPerStep(int maximum) {
  // Example: a maximum of 100 gives 1000 parts and a range of 0..100000; a maximum of 5,000,000
  // gives 2147483647/5000000 = 429 parts; a maximum of 0 gives 1 part and a range of 0..0.
  return maximum > 0 ? std::clamp(std::numeric_limits<int>::max() / maximum, 1, kPartsPerStep) : 1;
}

}  // namespace

ProgressBar::ProgressBar(Window& owner, const std::string& name) : Control(owner, name, new QProgressBar) {
  Bar(widget_)->setTextVisible(false);
  SetAcceptFocus(false);
  Apply();
}

void ProgressBar::SetMaximum(int maximum) {
  // Negative maxima become 0; progress_ is reset to value_, dropping any fraction.
  maximum_ = std::max(0, maximum);
  progress_ = value_;
  Apply();
}

void ProgressBar::SetValue(int value) {
  value_ = value;
  progress_ = value;
  Apply();
}

void ProgressBar::SetProgress(double value) {
  if (std::isnan(value)) return;
  // Clamping into the int range keeps the cast defined; the cast truncates toward zero, so -2.5
  // gives a Value of -2.
  progress_ = std::clamp(value, static_cast<double>(std::numeric_limits<int>::min()),
                         static_cast<double>(std::numeric_limits<int>::max()));
  value_ = static_cast<int>(progress_);
  Apply();
}

void ProgressBar::Apply() {
  const int parts = PartsPerStep(maximum_);
  Bar(widget_)->setRange(0, maximum_ * parts);
  // The displayed value is clamped to 0..maximum while value_ and progress_ keep what was set, so
  // 2.5 of 100 shows as 2500.
  const double shown = maximum_ > 0 ? std::clamp(progress_, 0.0, static_cast<double>(maximum_)) : 0.0;
  Bar(widget_)->setValue(static_cast<int>(shown * parts));
}

}  // namespace fw
