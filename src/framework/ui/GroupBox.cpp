/*
 * Wraps a QGroupBox whose title is the caption; the frame itself takes no keyboard focus.
 */
#include "framework/ui/GroupBox.h"

#include <QGroupBox>

#include "framework/ui/UiInternal.h"

namespace fw {

GroupBox::GroupBox(Window& owner, const std::string& name) : Control(owner, name, new QGroupBox) {
  SetAcceptFocus(false);
}

// The cast is unchecked, since widget_ is the QGroupBox made in the constructor.
std::string GroupBox::Caption() const { return detail::FromQ(static_cast<QGroupBox*>(widget_)->title()); }

void GroupBox::SetCaption(const std::string& caption) {
  static_cast<QGroupBox*>(widget_)->setTitle(detail::ToQ(caption));
}

}  // namespace fw
