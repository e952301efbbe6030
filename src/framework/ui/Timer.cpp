/*
 * Runs a toolkit timer held in Impl. Each change to mode or period, and Reset, goes through Apply.
 * Apply stops the timer and, unless the mode is off, restarts the full period from now.
 */
#include "framework/ui/Timer.h"

#include <QTimer>

#include <algorithm>

#include "framework/ui/UiInternal.h"

namespace fw {

struct Timer::Impl {
  QTimer timer;
};

Timer::Timer(Window& owner, const std::string& name) : Control(owner, name, nullptr), impl_(std::make_unique<Impl>()) {
  QObject::connect(&impl_->timer, &QTimer::timeout, [this] { Fired(); });
}

Timer::~Timer() { impl_->timer.stop(); }

void Timer::SetMode(int mode) {
  mode_ = std::clamp(mode, 0, 2);
  Apply();
}

void Timer::SetPeriod(int ms) {
  period_ = std::max(1, ms);
  Apply();
}

void Timer::Reset() { Apply(); }

void Timer::Apply() {
  impl_->timer.stop();
  if (mode_ == ModeOff) return;
  impl_->timer.setSingleShot(mode_ == ModeSingle);
  impl_->timer.start(period_);
}

void Timer::Fired() {
  // The mode drops to off before Action runs, so the handler sees it off and can start the timer
  // again with SetMode.
  if (mode_ == ModeSingle) mode_ = ModeOff;
  if (Action) detail::GuardedVoid("Timer Action", Action);
}

}  // namespace fw
