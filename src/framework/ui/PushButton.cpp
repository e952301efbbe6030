/*
 * Wraps a toolkit push button: the Button base gets a new QPushButton, and each member reads or
 * writes that widget through the cast helper, so no caption is cached here.
 */
#include "framework/ui/PushButton.h"

#include <QPushButton>

#include "framework/ui/UiInternal.h"

namespace fw {

namespace {
QPushButton* QButton(QWidget* w) { return static_cast<QPushButton*>(w); }
}  // namespace

PushButton::PushButton(Window& owner, const std::string& name) : Button(owner, name, new QPushButton) {}

std::string PushButton::Caption() const { return detail::FromQ(QButton(widget_)->text()); }

void PushButton::SetCaption(const std::string& caption) { QButton(widget_)->setText(detail::ToQ(caption)); }

void PushButton::ShowDefault(bool on) { QButton(widget_)->setDefault(on); }

}  // namespace fw
