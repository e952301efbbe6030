#pragma once

#include <functional>
#include <memory>
#include <string>

#include "framework/core/Picture.h"
#include "framework/ui/Control.h"

namespace fw {

// A control that draws itself.
//
// Its content is rebuilt on a repaint: after Refresh(), a change of Backdrop or of its size,
// and the first time it shows. A repaint fills the window's background colour, draws the
// Backdrop at (0, 0) at its own size, and raises the paint event (Event_Paint, which calls
// Paint unless a subclass overrides it) with a drawing context on the control.
//
// Graphics() gives the same surface outside the paint event: what is drawn there shows at the
// next pass of the event loop and stays until the next repaint. The system uncovering the
// control does not count as a repaint: the last content is shown again as it was.
class Canvas : public Control {
 public:
  Canvas(Window& owner, const std::string& name);
  ~Canvas() override;
  const char* ClassName() const override { return "Canvas"; }

  const Picture& Backdrop() const { return backdrop_; }
  void SetBackdrop(const Picture& backdrop);

  // The drawing surface of the control (null while the control has no area).
  fw::Graphics Graphics();

  // Rebuilds the content at the next pass of the event loop.
  void Refresh() override;

  std::function<void(fw::Graphics& g)> Paint;

  // A canvas that takes the keyboard focus is repainted when it gains or loses it, so that its
  // paint event can show it (HasFocus).
  bool HandleEvent(QObject* watched, QEvent* event) override;

  // Layer-internal: the content as it shows now (rebuilt first when a repaint is due).
  Picture Content();

 protected:
  virtual void Event_Paint(fw::Graphics& g);

 private:
  void Rebuild();
  Picture backdrop_;
  Picture surface_;
  bool dirty_ = true;
};

}  // namespace fw
