#pragma once

#include <string>
#include <vector>

#include "framework/ui/Control.h"

namespace fw {

// Tabs with one panel each. Controls whose parent it is show only on their own panel. Every tab
// label stays visible at once (no scrolling tab strip). Change is raised when the user picks
// another tab and when code sets Value to another panel.
class TabPanel : public Control {
 public:
  TabPanel(Window& owner, const std::string& name);
  const char* ClassName() const override { return "TabPanel"; }

  void Append(const std::string& caption);
  // Design-time captions, one per line.
  void SetPanels(const std::vector<std::string>& captions);
  int PanelCount() const;
  std::string Caption(int panel) const;
  void SetCaption(int panel, const std::string& caption);
  // The current panel, from 0.
  int Value() const { return value_; }
  void SetValue(int panel);
  // Smaller tab labels.
  void SetSmallTabs(bool small);

  std::function<void()> Change;

 protected:
  int CurrentPanel() const override { return value_; }

 private:
  void Picked(int panel);
  int value_ = 0;
};

}  // namespace fw
