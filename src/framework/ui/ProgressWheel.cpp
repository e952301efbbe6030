/*
 * Draws a spinning busy indicator of 12 spokes around the widget's centre. A timer advances the
 * lit position every 80 ms, one full turn in 960 ms, and runs only while the widget is shown. Impl
 * is empty and the control only turns focus off.
 */
#include "framework/ui/ProgressWheel.h"

#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace fw {

namespace {

class WheelWidget : public QWidget {
 public:
  WheelWidget() {
    timer_.setInterval(80);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      step_ = (step_ + 1) % 12;
      update();
    });
  }

 protected:
  void showEvent(QShowEvent*) override { timer_.start(); }
  void hideEvent(QHideEvent*) override { timer_.stop(); }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(width(), height());
    p.translate(width() / 2.0, height() / 2.0);
    QColor base = palette().color(QPalette::WindowText);
    for (int i = 0; i < 12; ++i) {
      QColor c = base;
      // The spoke at step_ is faintest (alpha 0.15) and the one just before it is fully opaque
      // (distance 11 gives 1.0), so the shading trails around the wheel as step_ advances.
      c.setAlphaF(0.15 + 0.85 * ((i - step_ + 12) % 12) / 11.0);
      p.setPen(QPen(c, std::max(1.5, side / 10), Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(0, side * 0.22), QPointF(0, side * 0.45));
      p.rotate(30);
    }
  }

 private:
  QTimer timer_;
  int step_ = 0;
};

}  // namespace

struct ProgressWheel::Impl {};

ProgressWheel::ProgressWheel(Window& owner, const std::string& name)
    : Control(owner, name, new WheelWidget), impl_(std::make_unique<Impl>()) {
  SetAcceptFocus(false);
}

ProgressWheel::~ProgressWheel() = default;

}  // namespace fw
