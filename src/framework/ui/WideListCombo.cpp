/*
 * Extends the toolkit combo box in three connected ways. showPopup widens the open list to its
 * widest entry. paintEvent draws the closed face with the chosen text elided to the room that
 * FaceRoom measures from the style. The tool-tip event shows the full text only when that elision
 * shortened it.
 */
#include "framework/ui/WideListCombo.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QToolTip>

#include <algorithm>

namespace fw::detail {

void WideListCombo::showPopup() {
  QAbstractItemView* list = view();
  // The needed width is the column hint, plus both frame edges, plus 8 pixels, plus a scroll bar
  // when there are more entries than visible rows. For example, hint 200 and frame 1 give 210,
  // never below the control's own width.
  int needed = list->sizeHintForColumn(0) + 2 * list->frameWidth() + 8;
  if (count() > maxVisibleItems()) needed += list->verticalScrollBar()->sizeHint().width();
  list->setMinimumWidth(std::max(needed, width()));
  QComboBox::showPopup();
  // The list's window may have been placed before its layout took the new width.
  QWidget* popup = list->window();
  if (popup && popup != window() && popup->width() < list->minimumWidth()) {
    QRect area = popup->geometry();
    // The window's extra width over the list is kept. The widened window is then moved back inside
    // the screen's available area.
    area.setWidth(list->minimumWidth() + (popup->width() - list->width()));
    if (const QScreen* screen = popup->screen()) {
      const QRect shown = screen->availableGeometry();
      if (area.right() > shown.right()) area.moveRight(shown.right());
      if (area.left() < shown.left()) area.moveLeft(shown.left());
    }
    popup->setGeometry(area);
  }
}

int WideListCombo::FaceRoom() const {
  QStyleOptionComboBox option;
  initStyleOption(&option);
  return style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this).width();
}

QString WideListCombo::FaceText() const {
  return fontMetrics().elidedText(currentText(), Qt::ElideRight, FaceRoom());
}

QString WideListCombo::ToolTipText() const {
  if (!toolTip().isEmpty()) return toolTip();
  return FaceText() != currentText() ? currentText() : QString();
}

bool WideListCombo::event(QEvent* e) {
  // This applies only without a tool tip of its own. Returning true with an ignored event hides a
  // stale tip when the text fits.
  if (e->type() == QEvent::ToolTip && toolTip().isEmpty()) {
    const QString tip = ToolTipText();
    if (tip.isEmpty()) {
      QToolTip::hideText();
      e->ignore();
    } else {
      QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), tip, this);
    }
    return true;
  }
  return QComboBox::event(e);
}

// The toolkit's own painting, with the chosen text shortened to the face rather than cut.
void WideListCombo::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  painter.setPen(palette().color(QPalette::Text));
  QStyleOptionComboBox option;
  initStyleOption(&option);
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  option.currentText = fontMetrics().elidedText(option.currentText, Qt::ElideRight, FaceRoom());
  painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

}  // namespace fw::detail
