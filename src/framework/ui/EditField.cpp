/*
 * Backs a text field with a QLineEdit, or a QPlainTextEdit once made multiline, and each method
 * branches on which of the two widget_ currently is. Typing and every setter funnel into
 * WidgetTextChanged, which compares the widget's text with the cached text_ and raises TextChange
 * only when they differ. Setters block the widget's signals while editing it and then call
 * WidgetTextChanged themselves, so one change raises one TextChange. The look is kept in fields
 * that ApplyLook pushes onto the current widget, so swapping the widget keeps it.
 */
#include "framework/ui/EditField.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>

#include "framework/ui/UiInternal.h"

namespace fw {

using detail::FromQ;
using detail::ToQ;

namespace {
QLineEdit* Line(QWidget* w) { return qobject_cast<QLineEdit*>(w); }
QPlainTextEdit* Multi(QWidget* w) { return qobject_cast<QPlainTextEdit*>(w); }
}  // namespace

EditField::EditField(Window& owner, const std::string& name) : Control(owner, name, new QLineEdit) {
  BuildWidget();
}

void EditField::BuildWidget() {
  if (auto* line = Line(widget_)) {
    QObject::connect(line, &QLineEdit::textChanged, [this] { WidgetTextChanged(); });
  } else if (auto* multi = Multi(widget_)) {
    // Tab moves focus instead of inserting a tab character, as it does in a one-line field.
    multi->setTabChangesFocus(true);
    WatchWidget(multi->viewport());
    QObject::connect(multi, &QPlainTextEdit::textChanged, [this] { WidgetTextChanged(); });
  }
  ApplyLook();
}

void EditField::ApplyLook() {
  QSignalBlocker block(widget_);
  // Alignment 2 centres, 3 right-aligns, and 0, 1 or any other value left-aligns; a multiline
  // field ignores it, as it ignores the limit and password mode.
  Qt::Alignment h = alignment_ == 2 ? Qt::AlignHCenter : alignment_ == 3 ? Qt::AlignRight : Qt::AlignLeft;
  if (auto* line = Line(widget_)) {
    line->setReadOnly(readOnly_);
    // A limit of 0 means none, which is given to Qt as 32767 characters.
    line->setMaxLength(limitText_ > 0 ? limitText_ : 32767);
    line->setEchoMode(password_ ? QLineEdit::Password : QLineEdit::Normal);
    line->setAlignment(h | Qt::AlignVCenter);
  } else if (auto* multi = Multi(widget_)) {
    multi->setReadOnly(readOnly_);
  }
  QPalette pal = widget_->palette();
  pal.setColor(QPalette::Text, QColor(Red(textColor_), Green(textColor_), Blue(textColor_)));
  widget_->setPalette(pal);
}

void EditField::SetText(const std::string& text) {
  if (text == text_) return;
  {
    QSignalBlocker block(widget_);
    if (auto* line = Line(widget_))
      line->setText(ToQ(text));
    else if (auto* multi = Multi(widget_))
      multi->setPlainText(ToQ(text));
  }
  WidgetTextChanged();
}

void EditField::WidgetTextChanged() {
  std::string now;
  if (auto* line = Line(widget_))
    now = FromQ(line->text());
  else if (auto* multi = Multi(widget_))
    now = FromQ(multi->toPlainText());
  if (now == text_) return;
  text_ = now;
  if (TextChange) detail::GuardedVoid("TextChange", TextChange);
}

void EditField::SetMultiline(bool multiline) {
  if (multiline == multiline_) return;
  multiline_ = multiline;
  QWidget* next = multiline ? static_cast<QWidget*>(new QPlainTextEdit) : static_cast<QWidget*>(new QLineEdit);
  {
    QSignalBlocker block(next);
    if (auto* line = Line(next))
      line->setText(ToQ(text_));
    else if (auto* multi = Multi(next))
      multi->setPlainText(ToQ(text_));
  }
  // BuildWidget then connects the new widget's textChanged signal and reapplies the stored look to
  // it.
  ReplaceWidget(next);
  BuildWidget();
  WidgetTextChanged();  // a one-line field keeps only the first line
}

void EditField::SetReadOnly(bool readOnly) {
  readOnly_ = readOnly;
  ApplyLook();
}

void EditField::SetLimitText(int limit) {
  // A negative limit becomes 0, which means no limit.
  limitText_ = std::max(0, limit);
  ApplyLook();
  // A shorter maxLength truncates the QLineEdit's text while ApplyLook blocks its signals, so the
  // change is read here: "abcdef" with limit 3 becomes "abc" and raises TextChange.
  WidgetTextChanged();
}

void EditField::SetPassword(bool on) {
  password_ = on;
  ApplyLook();
}

void EditField::SetAlignment(int alignment) {
  alignment_ = alignment;
  ApplyLook();
}

void EditField::SetTextColor(Color color) {
  textColor_ = color;
  ApplyLook();
}

int EditField::SelStart() const {
  // With no selection, QLineEdit's selectionStart is -1, so the caret position is used instead.
  if (auto* line = Line(widget_)) return line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
  if (auto* multi = Multi(widget_)) return multi->textCursor().selectionStart();
  return 0;
}

int EditField::SelLength() const {
  if (auto* line = Line(widget_)) return line->hasSelectedText() ? static_cast<int>(line->selectedText().size()) : 0;
  if (auto* multi = Multi(widget_)) {
    auto c = multi->textCursor();
    return c.selectionEnd() - c.selectionStart();
  }
  return 0;
}

// The position is clamped to 0..text length, and placing the caret this way collapses any
// selection in either widget.
void EditField::SetSelStart(int start) {
  if (auto* line = Line(widget_)) {
    line->setCursorPosition(std::clamp(start, 0, static_cast<int>(line->text().size())));
  } else if (auto* multi = Multi(widget_)) {
    auto c = multi->textCursor();
    c.setPosition(std::clamp(start, 0, static_cast<int>(multi->toPlainText().size())));
    multi->setTextCursor(c);
  }
}

void EditField::SetSelLength(int length) {
  int start = SelStart();
  if (auto* line = Line(widget_)) {
    // The length is cut to what remains after start: in "hello" from 2, a length of 10 selects
    // "llo", and a negative length selects nothing.
    line->setSelection(start, std::max(0, std::min(length, static_cast<int>(line->text().size()) - start)));
  } else if (auto* multi = Multi(widget_)) {
    auto c = multi->textCursor();
    int end = std::clamp(start + length, start, static_cast<int>(multi->toPlainText().size()));
    c.setPosition(start);
    c.setPosition(end, QTextCursor::KeepAnchor);
    multi->setTextCursor(c);
  }
}

std::string EditField::SelText() const {
  if (auto* line = Line(widget_)) return FromQ(line->selectedText());
  // QTextCursor marks line breaks with U+2029, which are turned back into newlines here.
  if (auto* multi = Multi(widget_)) return FromQ(multi->textCursor().selectedText().replace(QChar(0x2029), '\n'));
  return {};
}

void EditField::SetSelText(const std::string& text) {
  {
    QSignalBlocker block(widget_);
    if (auto* line = Line(widget_)) {
      line->insert(ToQ(text));
    } else if (auto* multi = Multi(widget_)) {
      multi->textCursor().insertText(ToQ(text));
    }
  }
  WidgetTextChanged();
}

}  // namespace fw
