#include "framework/ui/ProgressBar.h"

#include <QProgressBar>

#include <algorithm>

namespace fw {

namespace {
QProgressBar* Bar(QWidget* w) { return static_cast<QProgressBar*>(w); }
}  // namespace

ProgressBar::ProgressBar(Window& owner, const std::string& name) : Control(owner, name, new QProgressBar) {
  Bar(widget_)->setTextVisible(false);
  SetAcceptFocus(false);
  Apply();
}

void ProgressBar::SetMaximum(int maximum) {
  maximum_ = std::max(0, maximum);
  Apply();
}

void ProgressBar::SetValue(int value) {
  value_ = value;
  Apply();
}

void ProgressBar::Apply() {
  Bar(widget_)->setRange(0, maximum_);
  Bar(widget_)->setValue(maximum_ > 0 ? std::clamp(value_, 0, maximum_) : 0);
}

}  // namespace fw
