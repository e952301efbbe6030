/*
 * Turns ControlDesign rows into controls of a window. BuildControl adds the control of the row's
 * kind under its name and sets the values that kind uses. For every kind except Timer, it then
 * attaches the control to its parent and applies place, text size, help tag, enabled and visible
 * states. IconNamed maps a design icon name to its picture function, and ApplyRows fills a popup.
 * BuildControls runs the rows in table order, because a parent is looked up by name among the
 * controls already added.
 */
#include "mainwindow/ControlBuilder.h"

#include <map>
#include <string>

#include "app/AppPictures.h"
#include "app/CustomButton.h"
#include "framework/ui/BevelButton.h"
#include "framework/ui/Canvas.h"
#include "framework/ui/CheckBox.h"
#include "framework/ui/ComboBox.h"
#include "framework/ui/EditField.h"
#include "framework/ui/GroupBox.h"
#include "framework/ui/ListBox.h"
#include "framework/ui/PopupMenu.h"
#include "framework/ui/ProgressBar.h"
#include "framework/ui/Slider.h"
#include "framework/ui/StaticText.h"
#include "framework/ui/TabPanel.h"
#include "framework/ui/Timer.h"

namespace mainwindow {

namespace {

// The table is built on the first call. A known name calls its picture function on each lookup. An
// unknown name gives an empty fw::Picture, so a mistyped icon shows nothing and throws nothing.
fw::Picture IconNamed(const std::string& name) {
  static const std::map<std::string, fw::Picture (*)()> kIcons = {
      {"rotate_cwmac", &rotate_cwmac},   {"rotate_ccwmac", &rotate_ccwmac}, {"quicktime", &quicktime},
      {"cdaudio_mount", &cdaudio_mount}, {"dvd_video", &dvd_video},         {"makefilm64x64", &makefilm64x64},
      {"disquecopy", &disquecopy},       {"runmask", &runmask},
  };
  auto it = kIcons.find(name);
  return it == kIcons.end() ? fw::Picture() : it->second();
}

void ApplyRows(fw::PopupMenu& popup, const mainwindow::ControlDesign& design) {
  for (const auto& row : design.rows) popup.AddRow(row);
  // The design-time row of an empty popup selects nothing.
  popup.SetListIndex(design.listIndex);
}

}  // namespace

// AddControl throws std::invalid_argument before adding anything when the window already has a
// control of the row's name.
fw::Control& BuildControl(fw::Window& window, const ControlDesign& design) {
  fw::Control* control = nullptr;
  switch (design.kind) {
    case Kind::StaticText: {
      auto& c = window.AddControl<fw::StaticText>(design.name);
      c.SetText(design.text);
      c.SetTextAlign(design.alignment);
      control = &c;
      break;
    }
    case Kind::PopupMenu: {
      auto& c = window.AddControl<fw::PopupMenu>(design.name);
      ApplyRows(c, design);
      control = &c;
      break;
    }
    case Kind::BevelButton: {
      auto& c = window.AddControl<fw::BevelButton>(design.name);
      // The icon goes on before the other design values.
      if (!design.icon.empty()) c.SetIcon(IconNamed(design.icon));
      c.SetCaption(design.text);
      // Bevel buttons, custom buttons and canvases are all built with SetAcceptFocus(false).
      c.SetAcceptFocus(false);
      control = &c;
      break;
    }
    case Kind::CheckBox: {
      auto& c = window.AddControl<fw::CheckBox>(design.name);
      c.SetCaption(design.text);
      control = &c;
      break;
    }
    case Kind::EditField: {
      auto& c = window.AddControl<fw::EditField>(design.name);
      c.SetText(design.text);
      c.SetReadOnly(design.readOnly);
      control = &c;
      break;
    }
    case Kind::Slider: {
      auto& c = window.AddControl<fw::Slider>(design.name);
      c.SetMinimum(design.minimum);
      c.SetMaximum(design.maximum);
      c.SetValue(design.value);
      c.SetLineStep(design.lineStep);
      c.SetPageStep(design.pageStep);
      c.SetLiveScroll(false);
      control = &c;
      break;
    }
    case Kind::GroupBox: {
      auto& c = window.AddControl<fw::GroupBox>(design.name);
      c.SetCaption(design.text);
      control = &c;
      break;
    }
    case Kind::ListBox: {
      auto& c = window.AddControl<fw::ListBox>(design.name);
      c.SetColumnCount(design.columns);
      c.SetHasHeading(false);
      // A height of 0 or less leaves the list's own default row height, as the -1 of the
      // inventory's smaller lists does.
      if (design.rowHeight > 0) c.SetDefaultRowHeight(design.rowHeight);
      c.SetGridLinesHorizontal(design.gridLines ? 2 : 0);
      c.SetEnableDragReorder(design.dragReorder);
      control = &c;
      break;
    }
    case Kind::TabPanel: {
      auto& c = window.AddControl<fw::TabPanel>(design.name);
      // Each caption in rows becomes one tab, in order. The first caption is the page that a child
      // row names as tab 1.
      for (const auto& caption : design.rows) c.Append(caption);
      c.SetSmallTabs(design.smallTabs);
      control = &c;
      break;
    }
    case Kind::CustomButton: {
      auto& c = window.AddControl<CustomButton>(design.name);
      c.SetAcceptFocus(false);
      control = &c;
      break;
    }
    case Kind::ComboBox: {
      auto& c = window.AddControl<fw::ComboBox>(design.name);
      c.SetAutoComplete(design.autoComplete);
      for (const auto& row : design.rows) c.AddRow(row);
      c.SetListIndex(design.listIndex);
      control = &c;
      break;
    }
    case Kind::ProgressBar: {
      auto& c = window.AddControl<fw::ProgressBar>(design.name);
      c.SetMaximum(design.maximum);
      c.SetValue(design.value);
      control = &c;
      break;
    }
    case Kind::Canvas: {
      auto& c = window.AddControl<fw::Canvas>(design.name);
      c.SetAcceptFocus(false);
      control = &c;
      break;
    }
    case Kind::Timer: {
      auto& c = window.AddControl<fw::Timer>(design.name);
      c.SetPeriod(design.period);
      c.SetMode(design.timerMode);
      control = &c;
      break;
    }
  }
  // A timer takes no place on screen, so it gets no parent, bounds, text size, help tag, or
  // enabled and visible state.
  if (design.kind != Kind::Timer) {
    if (!design.parent.empty()) {
      // On a tab panel the row's tab counts from 1 and SetParent takes it from 0, so tab 5 on
      // TabPanel1 becomes page 4. Any other parent, such as a group box, gets -1, and the row's
      // tab goes unused.
      fw::Control* parent = window.FindControl(design.parent);
      const bool onPanel = dynamic_cast<fw::TabPanel*>(parent) != nullptr;
      control->SetParent(parent, onPanel ? design.tab - 1 : -1);
    }
    control->SetBounds(design.left, design.top, design.width, design.height);
    if (design.textSize > 0) control->SetTextSize(design.textSize);
    if (!design.helpTag.empty()) control->SetHelpTag(design.helpTag);
    control->SetEnabled(design.enabled);
    control->SetVisible(design.visible);
  }
  return *control;
}

// Stops at the first row that throws; controls made by earlier rows stay in the window.
void BuildControls(fw::Window& window, const std::vector<ControlDesign>& table) {
  for (const auto& design : table) BuildControl(window, design);
}

}  // namespace mainwindow
