#include "framework/ui/BevelButton.h"

#include <QIcon>
#include <QPixmap>
#include <QToolButton>

#include "framework/ui/UiInternal.h"

namespace fw {

namespace {
QToolButton* Button(QWidget* w) { return static_cast<QToolButton*>(w); }
}  // namespace

BevelButton::BevelButton(Window& owner, const std::string& name) : Control(owner, name, new QToolButton) {
  SetAcceptFocus(false);
  QObject::connect(Button(widget_), &QToolButton::clicked, [this] {
    if (Action) detail::GuardedVoid("Action", Action);
  });
  UpdateLook();
}

void BevelButton::SetCaption(const std::string& caption) {
  caption_ = caption;
  Button(widget_)->setText(detail::ToQ(caption));
  UpdateLook();
}

void BevelButton::SetIcon(const Picture& icon) {
  icon_ = icon;
  if (!icon.IsNull()) {
    QImage shown = detail::ShownImage(icon);
    Button(widget_)->setIcon(QIcon(QPixmap::fromImage(shown)));
    Button(widget_)->setIconSize(shown.size());
  } else {
    Button(widget_)->setIcon(QIcon());
  }
  UpdateLook();
}

void BevelButton::UpdateLook() {
  bool hasIcon = !icon_.IsNull();
  bool hasText = !caption_.empty();
  Button(widget_)->setToolButtonStyle(hasIcon && hasText ? Qt::ToolButtonTextUnderIcon
                                      : hasIcon          ? Qt::ToolButtonIconOnly
                                                         : Qt::ToolButtonTextOnly);
}

void BevelButton::Push() {
  if (!EffectiveEnabled()) return;
  Button(widget_)->click();
}

}  // namespace fw
