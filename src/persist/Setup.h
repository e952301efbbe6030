// The preferences dialog "Préférences": the number of threads the external encoder is told to
// use (Module1::nbrthread), edited in memory; the settings file keeps it when the main window
// closes.
#pragma once

#include <cstdint>
#include <string>

#include "framework/ui/Window.h"

class Setup : public fw::Window {
 public:
  // The open dialog, or a new one filled from the present count. A closed dialog is gone.
  static Setup& instance();

  // Highest count that "Enregistrer" stores; a count beyond it, or below 0, is held to 0..64.
  static constexpr std::int32_t kMaxThreads = 64;
  // The count a text stands for: the whole number it begins with (a fraction is dropped), 0
  // when it begins with none.
  static std::int32_t Count(const std::string& text);

  void Event_Open() override;
  void ComboBox1_Change();
  void PushButton1_Action();
  void PushButton2_Action();

 protected:
  void Layout() override;
  void CreateControls() override;

 private:
  friend class fw::Window;
  Setup() = default;
};
