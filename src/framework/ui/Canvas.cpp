/*
 * A control that paints from an off-screen picture. Content rebuilds that surface when its size
 * has changed or it is marked dirty, and the widget's paintEvent copies only the exposed rectangle
 * from it. Refresh marks it dirty and asks for a repaint. Graphics hands out the current surface
 * for drawing outside the paint event. Rebuild fills the background, draws the backdrop, resets
 * the drawing settings and raises Event_Paint.
 */
#include "framework/ui/Canvas.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include "framework/ui/UiInternal.h"

namespace fw {

namespace {

class CanvasWidget : public QWidget {
 public:
  // The widget paints every pixel of the exposed rectangle itself, so the toolkit need not clear
  // it first.
  CanvasWidget() { setAttribute(Qt::WA_OpaquePaintEvent); }
  Canvas* owner_ = nullptr;

 protected:
  void paintEvent(QPaintEvent* event) override {
    // The Canvas destructor clears owner_, so a paint that arrives after it draws nothing.
    if (!owner_) return;
    Picture content = owner_->Content();
    QPainter p(this);
    // When the content holds no image, the exposed rectangle gets the window colour instead.
    if (QImage* image = content.qimage()) {
      p.drawImage(event->rect(), *image, event->rect());
    } else {
      p.fillRect(event->rect(), palette().color(QPalette::Window));
    }
  }
};

}  // namespace

Canvas::Canvas(Window& owner, const std::string& name) : Control(owner, name, new CanvasWidget) {
  static_cast<CanvasWidget*>(widget_)->owner_ = this;
  SetAcceptFocus(false);
}

Canvas::~Canvas() { static_cast<CanvasWidget*>(widget_)->owner_ = nullptr; }

void Canvas::SetBackdrop(const Picture& backdrop) {
  backdrop_ = backdrop;
  Refresh();
}

void Canvas::Refresh() {
  dirty_ = true;
  if (widget_) widget_->update();
}

fw::Graphics Canvas::Graphics() {
  Picture content = Content();
  if (widget_) widget_->update();
  return content.IsNull() ? fw::Graphics() : content.Graphics();
}

Picture Canvas::Content() {
  // With no area the surface stays null and dirty_ stays true, so the first size with area builds
  // and paints a fresh surface.
  if (surface_.IsNull() || surface_.Width() != Width() || surface_.Height() != Height()) {
    surface_ = Width() > 0 && Height() > 0 ? Picture(Width(), Height()) : Picture();
    dirty_ = true;
  }
  if (dirty_ && !surface_.IsNull()) Rebuild();
  return surface_;
}

void Canvas::Rebuild() {
  // Cleared before painting, so that a Refresh called from inside Paint marks the content dirty
  // again for the next pass.
  dirty_ = false;
  QColor bg = widget_ ? widget_->palette().color(QPalette::Window) : QColor(Qt::white);
  surface_.qimage()->fill(bg);
  fw::Graphics g = surface_.Graphics();
  if (!backdrop_.IsNull()) g.DrawPicture(backdrop_, 0, 0);
  // Each paint starts from the same drawing settings.
  g.SetForeColor(0);
  g.SetTextFont("Arial");
  g.SetTextSize(12);
  g.SetBold(false);
  g.SetItalic(false);
  g.SetUnderline(false);
  g.SetPenWidth(1);
  detail::GuardedVoid("Paint", [&] { Event_Paint(g); });
}

bool Canvas::HandleEvent(QObject* watched, QEvent* event) {
  const bool handled = Control::HandleEvent(watched, event);
  if (watched == widget_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) && AcceptFocus())
    Refresh();
  return handled;
}

void Canvas::Event_Paint(fw::Graphics& g) {
  if (Paint) Paint(g);
}

}  // namespace fw
