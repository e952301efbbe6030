#include "framework/ui/WideListCombo.h"

#include <QAbstractItemView>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>

namespace fw::detail {

void WideListCombo::showPopup() {
  QAbstractItemView* list = view();
  int needed = list->sizeHintForColumn(0) + 2 * list->frameWidth() + 8;
  if (count() > maxVisibleItems()) needed += list->verticalScrollBar()->sizeHint().width();
  list->setMinimumWidth(std::max(needed, width()));
  QComboBox::showPopup();
  // The list's window may have been placed before its layout took the new width.
  QWidget* popup = list->window();
  if (popup && popup != window() && popup->width() < list->minimumWidth()) {
    QRect area = popup->geometry();
    area.setWidth(list->minimumWidth() + (popup->width() - list->width()));
    if (const QScreen* screen = popup->screen()) {
      const QRect shown = screen->availableGeometry();
      if (area.right() > shown.right()) area.moveRight(shown.right());
      if (area.left() < shown.left()) area.moveLeft(shown.left());
    }
    popup->setGeometry(area);
  }
}

}  // namespace fw::detail
