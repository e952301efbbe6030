#include "framework/ui/PushButton.h"

#include <QPushButton>

#include "framework/ui/UiInternal.h"

namespace fw {

namespace {
QPushButton* Button(QWidget* w) { return static_cast<QPushButton*>(w); }
}  // namespace

PushButton::PushButton(Window& owner, const std::string& name) : Control(owner, name, new QPushButton) {
  QObject::connect(Button(widget_), &QPushButton::clicked, [this] {
    if (Action) detail::GuardedVoid("Action", Action);
  });
}

std::string PushButton::Caption() const { return detail::FromQ(Button(widget_)->text()); }

void PushButton::SetCaption(const std::string& caption) { Button(widget_)->setText(detail::ToQ(caption)); }

void PushButton::SetDefault(bool on) {
  default_ = on;
  Button(widget_)->setDefault(on);
}

void PushButton::Push() {
  if (!EffectiveEnabled()) return;
  Button(widget_)->click();
}

}  // namespace fw
