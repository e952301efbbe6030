/*
 * Keeps a cached minimum, maximum and value in step with a horizontal toolkit slider. Moves by the
 * user arrive through valueChanged, and moves made in code arrive through SetValue. Both paths end
 * in Changed, which raises ValueChanged only when the value differs from the cached one.
 */
#include "framework/ui/Slider.h"

#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>

#include "framework/ui/UiInternal.h"

namespace fw {

namespace {
QSlider* S(QWidget* w) { return static_cast<QSlider*>(w); }
}  // namespace

Slider::Slider(Window& owner, const std::string& name) : Control(owner, name, new QSlider(Qt::Horizontal)) {
  S(widget_)->setRange(minimum_, maximum_);
  S(widget_)->setTracking(false);
  QObject::connect(S(widget_), &QSlider::valueChanged, [this](int v) { Changed(v); });
}

void Slider::SetMinimum(int minimum) {
  // Signals are blocked so that the toolkit's own clamping is copied back silently. For example,
  // with value 80, SetMaximum(50) leaves value_ at 50 and raises nothing.
  QSignalBlocker block(widget_);
  S(widget_)->setMinimum(minimum);
  minimum_ = S(widget_)->minimum();
  maximum_ = S(widget_)->maximum();
  value_ = S(widget_)->value();
}

void Slider::SetMaximum(int maximum) {
  QSignalBlocker block(widget_);
  S(widget_)->setMaximum(maximum);
  minimum_ = S(widget_)->minimum();
  maximum_ = S(widget_)->maximum();
  value_ = S(widget_)->value();
}

void Slider::SetValue(int value) {
  // Clamping to the cached range before comparing means SetValue(150) on a 0..100 slider already
  // at 100 does nothing.
  value = std::clamp(value, minimum_, maximum_);
  if (value == value_) return;
  {
    QSignalBlocker block(widget_);
    S(widget_)->setValue(value);
  }
  Changed(value);
}

void Slider::Changed(int value) {
  // Catches the signal that echoes a value already recorded.
  if (value == value_) return;
  value_ = value;
  if (ValueChanged) detail::GuardedVoid("ValueChanged", ValueChanged);
}

int Slider::LineStep() const { return S(widget_)->singleStep(); }
void Slider::SetLineStep(int step) { S(widget_)->setSingleStep(step); }
int Slider::PageStep() const { return S(widget_)->pageStep(); }
void Slider::SetPageStep(int step) { S(widget_)->setPageStep(step); }
bool Slider::LiveScroll() const { return S(widget_)->hasTracking(); }
void Slider::SetLiveScroll(bool live) { S(widget_)->setTracking(live); }

}  // namespace fw
