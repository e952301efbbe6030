// A window's controls made from their table rows (ControlDesign): the main window is built this
// way, and so are the dialogs that declare their controls as a table.
#pragma once

#include <vector>

#include "framework/ui/Control.h"
#include "framework/ui/Window.h"
#include "mainwindow/Inventory.h"

namespace mainwindow {

// Adds the control of `design` to `window` with its design-time values: kind, parent (a control
// made before it; on a tab panel, on its tab), place, texts and rows, range and value, help
// text, enabled and visible states. Binds no event: the window binds its handlers afterwards.
// Setting the design values runs no handler, since none is bound yet.
fw::Control& BuildControl(fw::Window& window, const ControlDesign& design);

// Every row of `table`, in its order.
void BuildControls(fw::Window& window, const std::vector<ControlDesign>& table);

}  // namespace mainwindow
