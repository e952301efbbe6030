/*
 * Shared base of the buttons: a click on the toolkit button, whether from the user or from Push,
 * raises Action under a guard. Push does nothing while the control is not effectively enabled.
 */
#include "framework/ui/Button.h"

#include <QAbstractButton>

#include "framework/ui/UiInternal.h"

namespace fw {

Button::Button(Window& owner, const std::string& name, QWidget* widget) : Control(owner, name, widget) {
  QObject::connect(static_cast<QAbstractButton*>(widget_), &QAbstractButton::clicked, [this] {
    if (Action) detail::GuardedVoid("Action", Action);
  });
}

void Button::SetDefault(bool on) {
  default_ = on;
  ShowDefault(on);
}

void Button::Push() {
  if (!EffectiveEnabled()) return;
  static_cast<QAbstractButton*>(widget_)->click();
}

}  // namespace fw
