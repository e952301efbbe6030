#pragma once

// Helpers for the user-interface tests: a window to put controls on, and user input sent the
// way the platform delivers it.

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <string>

#include "framework/ui/Window.h"

namespace uitest {

class TestWindow : public fw::Window {
 public:
  TestWindow() {
    SetTitle("Test");
    SetSize(400, 300);
    SetVisibleAtOpen(false);
  }
};

inline void Press(QWidget* w, QPoint pos, Qt::MouseButton button = Qt::LeftButton) {
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(pos), w->mapToGlobal(QPointF(pos)), button, button,
                    Qt::NoModifier);
  QApplication::sendEvent(w, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(pos), w->mapToGlobal(QPointF(pos)), button,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(w, &release);
}

inline void DoubleClick(QWidget* w, QPoint pos) {
  Press(w, pos);
  QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(pos), w->mapToGlobal(QPointF(pos)), Qt::LeftButton,
                  Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &dbl);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(pos), w->mapToGlobal(QPointF(pos)), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(w, &release);
}

// Returns whether the widget accepted the key press.
inline bool Key(QWidget* w, int key, const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(w, &release);
  return press.isAccepted();
}

inline void Send(QWidget* w, QEvent::Type type) {
  QEvent e(type);
  QApplication::sendEvent(w, &e);
}

}  // namespace uitest
