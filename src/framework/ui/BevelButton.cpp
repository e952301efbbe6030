/*
 * A tool button that shows a caption, an icon or both. Each setter stores its value in the
 * control, passes it to the toolkit button, then calls UpdateLook, which sizes the icon to the
 * room left in the button and picks the text/icon layout. A resize of the widget, caught in
 * HandleEvent, runs UpdateLook again so that the icon keeps fitting.
 */
#include "framework/ui/BevelButton.h"

#include <QEvent>
#include <QIcon>
#include <QPixmap>
#include <QToolButton>

#include <algorithm>

#include "framework/ui/UiInternal.h"

namespace fw {

namespace {
// The cast holds because the constructor hands Button a QToolButton as widget_.
QToolButton* ToolButton(QWidget* w) { return static_cast<QToolButton*>(w); }
}  // namespace

BevelButton::BevelButton(Window& owner, const std::string& name) : Button(owner, name, new QToolButton) {
  SetAcceptFocus(false);
  UpdateLook();
}

void BevelButton::SetCaption(const std::string& caption) {
  caption_ = caption;
  ToolButton(widget_)->setText(detail::ToQ(caption));
  UpdateLook();
}

void BevelButton::SetIcon(const Picture& icon) {
  icon_ = icon;
  if (!icon.IsNull()) {
    QImage shown = detail::ShownImage(icon);
    ToolButton(widget_)->setIcon(QIcon(QPixmap::fromImage(shown)));
  } else {
    ToolButton(widget_)->setIcon(QIcon());
  }
  UpdateLook();
}

void BevelButton::UpdateLook() {
  bool hasIcon = !icon_.IsNull();
  bool hasText = !caption_.empty();
  if (hasIcon) {
    // The picture at its own size when it fits, else scaled down to what the button leaves.
    QSize room(std::max(1, Width() - 6), std::max(1, Height() - 6));
    if (hasText) room.setHeight(std::max(1, room.height() - widget_->fontMetrics().height() - 2));
    QSize size(icon_.Width(), icon_.Height());
    // A 32x32 icon in a 40x30 button with a caption whose font height is 14: room is 34x24, then
    // 34x8, so the icon is scaled to 8x8; without a caption it shows at 24x24, and a 16x16 icon
    // stays 16x16.
    if (size.width() > room.width() || size.height() > room.height()) size.scale(room, Qt::KeepAspectRatio);
    ToolButton(widget_)->setIconSize(size);
  }
  ToolButton(widget_)->setToolButtonStyle(hasIcon && hasText ? Qt::ToolButtonTextUnderIcon
                                      : hasIcon          ? Qt::ToolButtonIconOnly
                                                         : Qt::ToolButtonTextOnly);
}

bool BevelButton::HandleEvent(QObject* watched, QEvent* event) {
  if (watched == widget_ && event->type() == QEvent::Resize) UpdateLook();
  return Control::HandleEvent(watched, event);
}

}  // namespace fw
