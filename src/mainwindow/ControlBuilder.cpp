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

fw::Picture IconNamed(const std::string& name) {
  static const std::map<std::string, fw::Picture (*)()> kIcons = {
      {"rotate_cwmac", &rotate_cwmac},   {"rotate_ccwmac", &rotate_ccwmac}, {"quicktime", &quicktime},
      {"cdaudio_mount", &cdaudio_mount}, {"dvd_video", &dvd_video},         {"makefilm64x64", &makefilm64x64},
      {"disquecopy", &disquecopy},       {"runmask", &runmask},
  };
  auto it = kIcons.find(name);
  return it == kIcons.end() ? fw::Picture() : it->second();
}

void ApplyRows(fw::PopupMenu& popup, const mainwindow::ControlSpec& spec) {
  for (const auto& row : spec.rows) popup.AddRow(row);
  // The design-time row of an empty popup selects nothing.
  popup.SetListIndex(spec.listIndex);
}

}  // namespace

fw::Control& BuildControl(fw::Window& window, const ControlSpec& spec) {
  fw::Control* control = nullptr;
  switch (spec.kind) {
    case Kind::StaticText: {
      auto& c = window.AddControl<fw::StaticText>(spec.name);
      c.SetText(spec.text);
      c.SetTextAlign(spec.alignment);
      control = &c;
      break;
    }
    case Kind::PopupMenu: {
      auto& c = window.AddControl<fw::PopupMenu>(spec.name);
      ApplyRows(c, spec);
      control = &c;
      break;
    }
    case Kind::BevelButton: {
      auto& c = window.AddControl<fw::BevelButton>(spec.name);
      // The icon goes on before the other design values.
      if (!spec.icon.empty()) c.SetIcon(IconNamed(spec.icon));
      c.SetCaption(spec.text);
      c.SetAcceptFocus(false);
      control = &c;
      break;
    }
    case Kind::CheckBox: {
      auto& c = window.AddControl<fw::CheckBox>(spec.name);
      c.SetCaption(spec.text);
      control = &c;
      break;
    }
    case Kind::EditField: {
      auto& c = window.AddControl<fw::EditField>(spec.name);
      c.SetText(spec.text);
      c.SetReadOnly(spec.readOnly);
      control = &c;
      break;
    }
    case Kind::Slider: {
      auto& c = window.AddControl<fw::Slider>(spec.name);
      c.SetMinimum(spec.minimum);
      c.SetMaximum(spec.maximum);
      c.SetValue(spec.value);
      c.SetLineStep(spec.lineStep);
      c.SetPageStep(spec.pageStep);
      c.SetLiveScroll(false);
      control = &c;
      break;
    }
    case Kind::GroupBox: {
      auto& c = window.AddControl<fw::GroupBox>(spec.name);
      c.SetCaption(spec.text);
      control = &c;
      break;
    }
    case Kind::ListBox: {
      auto& c = window.AddControl<fw::ListBox>(spec.name);
      c.SetColumnCount(spec.columns);
      c.SetHasHeading(false);
      if (spec.rowHeight > 0) c.SetDefaultRowHeight(spec.rowHeight);
      c.SetGridLinesHorizontal(spec.gridLines ? 2 : 0);
      c.SetEnableDragReorder(spec.dragReorder);
      control = &c;
      break;
    }
    case Kind::TabPanel: {
      auto& c = window.AddControl<fw::TabPanel>(spec.name);
      for (const auto& caption : spec.rows) c.Append(caption);
      c.SetSmallTabs(spec.smallTabs);
      control = &c;
      break;
    }
    case Kind::CustomButton: {
      auto& c = window.AddControl<CustomButton>(spec.name);
      c.SetAcceptFocus(false);
      control = &c;
      break;
    }
    case Kind::ComboBox: {
      auto& c = window.AddControl<fw::ComboBox>(spec.name);
      c.SetAutoComplete(spec.autoComplete);
      for (const auto& row : spec.rows) c.AddRow(row);
      c.SetListIndex(spec.listIndex);
      control = &c;
      break;
    }
    case Kind::ProgressBar: {
      auto& c = window.AddControl<fw::ProgressBar>(spec.name);
      c.SetMaximum(spec.maximum);
      c.SetValue(spec.value);
      control = &c;
      break;
    }
    case Kind::Canvas: {
      auto& c = window.AddControl<fw::Canvas>(spec.name);
      c.SetAcceptFocus(false);
      control = &c;
      break;
    }
    case Kind::Timer: {
      auto& c = window.AddControl<fw::Timer>(spec.name);
      c.SetPeriod(spec.period);
      c.SetMode(spec.timerMode);
      control = &c;
      break;
    }
  }
  if (spec.kind != Kind::Timer) {
    if (!spec.parent.empty()) {
      fw::Control* parent = window.FindControl(spec.parent);
      const bool onPanel = dynamic_cast<fw::TabPanel*>(parent) != nullptr;
      control->SetParent(parent, onPanel ? spec.tab - 1 : -1);
    }
    control->SetBounds(spec.left, spec.top, spec.width, spec.height);
    if (spec.textSize > 0) control->SetTextSize(spec.textSize);
    if (!spec.helpTag.empty()) control->SetHelpTag(spec.helpTag);
    control->SetEnabled(spec.enabled);
    control->SetVisible(spec.visible);
  }
  return *control;
}

void BuildControls(fw::Window& window, const std::vector<ControlSpec>& table) {
  for (const auto& spec : table) BuildControl(window, spec);
}

}  // namespace mainwindow
