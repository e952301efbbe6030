#pragma once

// Helpers for the user-interface tests: a window to put controls on, and user input sent the
// way the platform delivers it.

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <string>
#include <vector>

#include "framework/ui/Control.h"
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

// The name of the window's control that has the keyboard focus ("" for none).
inline std::string Focused(const fw::Window& w) {
  for (int i = 0; i < w.ControlCount(); ++i)
    if (w.ControlAt(i).HasFocus()) return w.ControlAt(i).Name();
  return "";
}

// The controls the keyboard visits: the one that has it, then the one after each of `tabs`
// presses of Tab.
inline std::vector<std::string> TabThrough(fw::Window& w, int tabs) {
  std::vector<std::string> visited = {Focused(w)};
  for (int i = 0; i < tabs; ++i) {
    w.TypeKey("\t");
    visited.push_back(Focused(w));
  }
  return visited;
}

}  // namespace uitest
