/*
 * value_ is the state the program knows. Both the toolkit's toggled signal and SetValue go through
 * Changed, which raises Action only when the state really differs from value_.
 */
#include "framework/ui/CheckBox.h"

#include <QCheckBox>
#include <QSignalBlocker>

#include "framework/ui/UiInternal.h"

namespace fw {

namespace {
QCheckBox* Box(QWidget* w) { return static_cast<QCheckBox*>(w); }
}  // namespace

CheckBox::CheckBox(Window& owner, const std::string& name) : Control(owner, name, new QCheckBox) {
  QObject::connect(Box(widget_), &QCheckBox::toggled, [this](bool on) { Changed(on); });
}

std::string CheckBox::Caption() const { return detail::FromQ(Box(widget_)->text()); }

void CheckBox::SetCaption(const std::string& caption) { Box(widget_)->setText(detail::ToQ(caption)); }

void CheckBox::SetValue(bool value) {
  if (value == value_) return;
  {
    // Blocked so that toggled does not also call Changed; the explicit call below then raises
    // Action exactly once.
    QSignalBlocker block(widget_);
    Box(widget_)->setChecked(value);
  }
  Changed(value);
}

void CheckBox::Changed(bool value) {
  if (value == value_) return;
  value_ = value;
  if (Action) detail::GuardedVoid("Action", Action);
}

}  // namespace fw
