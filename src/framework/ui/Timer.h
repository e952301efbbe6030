#pragma once

#include <memory>
#include <string>

#include "framework/ui/Control.h"

namespace fw {

// A timer: raises Action every Period milliseconds (mode multiple), once (mode single, after
// which the mode is off), or never (mode off). It shows nothing.
class Timer : public Control {
 public:
  enum Mode { ModeOff = 0, ModeSingle = 1, ModeMultiple = 2 };

  Timer(Window& owner, const std::string& name);
  ~Timer() override;
  const char* ClassName() const override { return "Timer"; }

  int GetMode() const { return mode_; }
  void SetMode(int mode);
  int Period() const { return period_; }
  void SetPeriod(int ms);
  // Starts the period again from now.
  void Reset();

  std::function<void()> Action;

 private:
  void Apply();
  void Fired();
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int mode_ = ModeOff;
  int period_ = 1000;
};

}  // namespace fw
