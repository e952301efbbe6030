#pragma once

#include <string>

#include "framework/core/Picture.h"
#include "framework/ui/Button.h"

namespace fw {

// A button with a caption, an icon or both (icon above the caption). It takes no keyboard
// focus unless its window lets it (SetAcceptFocus); Space then presses it.
class BevelButton : public Button {
 public:
  BevelButton(Window& owner, const std::string& name);
  const char* ClassName() const override { return "BevelButton"; }

  std::string Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  const Picture& Icon() const { return icon_; }
  void SetIcon(const Picture& icon);
  bool HandleEvent(QObject* watched, QEvent* event) override;

 private:
  void UpdateLook();
  std::string caption_;
  Picture icon_;
};

}  // namespace fw
