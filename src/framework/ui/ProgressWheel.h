#pragma once

#include <string>

#include "framework/ui/Control.h"

namespace fw {

// A small spinning wheel that turns while it is visible.
class ProgressWheel : public Control {
 public:
  ProgressWheel(Window& owner, const std::string& name);
  ~ProgressWheel() override;
  const char* ClassName() const override { return "ProgressWheel"; }
  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace fw
