#pragma once

#include <string>

#include "framework/ui/Button.h"

namespace fw {

// A push button with a caption.
class PushButton : public Button {
 public:
  PushButton(Window& owner, const std::string& name);
  const char* ClassName() const override { return "PushButton"; }

  std::string Caption() const;
  void SetCaption(const std::string& caption);

 protected:
  void ShowDefault(bool on) override;
};

}  // namespace fw
