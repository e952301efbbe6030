// The fit-to-duration dialog: a time code typed by the user becomes the slideshow's new length.
#pragma once

#include "framework/ui/Window.h"

class AdjustTime : public fw::Window {
 public:
  // The open dialog, or a new one (which starts again from "00:00:00:00").
  static AdjustTime& instance();

  void PushButton1_Action();
  void PushButton2_Action();
  void EditField1_LostFocus();
  void EditField1_TextChange();

 protected:
  void Layout() override;
  void CreateControls() override;

 private:
  friend class fw::Window;
  AdjustTime() = default;
};
