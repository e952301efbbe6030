/*
 * Wraps a plain-text toolkit label that never takes focus. Colour, alignment and wrapping are
 * cached in fields and pushed to the label. Alignment is recomputed whenever wrapping changes,
 * because its vertical part depends on wrapping.
 */
#include "framework/ui/StaticText.h"

#include <QLabel>

#include "framework/ui/UiInternal.h"

namespace fw {

namespace {
QLabel* Label(QWidget* w) { return static_cast<QLabel*>(w); }
}  // namespace

StaticText::StaticText(Window& owner, const std::string& name) : Control(owner, name, new QLabel) {
  Label(widget_)->setTextFormat(Qt::PlainText);
  Label(widget_)->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  SetAcceptFocus(false);
}

std::string StaticText::Text() const { return detail::FromQ(Label(widget_)->text()); }

void StaticText::SetText(const std::string& text) { Label(widget_)->setText(detail::ToQ(text)); }

void StaticText::SetTextColor(Color color) {
  textColor_ = color;
  QPalette pal = widget_->palette();
  // Only the red, green and blue parts are used, set on the palette's window-text role.
  pal.setColor(QPalette::WindowText, QColor(Red(color), Green(color), Blue(color)));
  widget_->setPalette(pal);
}

void StaticText::SetTextAlign(int align) {
  textAlign_ = align;
  // 2 centres, 3 right-aligns, and every other number aligns left. For example, 2 with multiline
  // on gives AlignHCenter | AlignTop.
  Qt::Alignment h = align == 2 ? Qt::AlignHCenter : align == 3 ? Qt::AlignRight : Qt::AlignLeft;
  Label(widget_)->setAlignment(h | (multiline_ ? Qt::AlignTop : Qt::AlignVCenter));
}

void StaticText::SetMultiline(bool multiline) {
  multiline_ = multiline;
  Label(widget_)->setWordWrap(multiline);
  SetTextAlign(textAlign_);
}

}  // namespace fw
