#pragma once

#include <string>

#include "framework/core/Picture.h"
#include "framework/ui/Control.h"

namespace fw {

// A button with a caption, an icon or both (icon above the caption). It never takes the
// keyboard focus. Action is raised on each press.
class BevelButton : public Control {
 public:
  BevelButton(Window& owner, const std::string& name);
  const char* ClassName() const override { return "BevelButton"; }

  std::string Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  const Picture& Icon() const { return icon_; }
  void SetIcon(const Picture& icon);
  // Presses the button from code: raises Action as a click would (when enabled).
  void Push();

  std::function<void()> Action;

  bool HandleEvent(QObject* watched, QEvent* event) override;

 private:
  void UpdateLook();
  std::string caption_;
  Picture icon_;
};

}  // namespace fw
