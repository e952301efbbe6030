#pragma once

#include <string>

#include "framework/ui/Control.h"

namespace fw {

// A titled frame. Controls whose parent it is show and are enabled only while it is.
class GroupBox : public Control {
 public:
  GroupBox(Window& owner, const std::string& name);
  const char* ClassName() const override { return "GroupBox"; }

  std::string Caption() const;
  void SetCaption(const std::string& caption);
};

}  // namespace fw
