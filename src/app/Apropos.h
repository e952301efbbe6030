// The About box: icon, name, version, credit line and web address.
#pragma once

#include <string>

#include "framework/ui/Window.h"

class Apropos : public fw::Window {
 public:
  // The About window that exists, or a new one.
  static Apropos& instance() { return fw::Window::Implicit<Apropos>(); }

  // A click on the credit line shows the folders the program uses and what kind of build it is.
  bool StaticText2_MouseDown(int x, int y);
  // A click on the address opens it in the web browser, underlined or not.
  bool StaticText3_MouseDown(int x, int y);
  void StaticText3_MouseEnter();
  void StaticText3_MouseExit();

 protected:
  void Layout() override;
  void CreateControls() override;
  void CreateControls0();
  // Menu commands stay with the application object.
  void AddMenuHandlers() override {}
  void Event_Open() override;
  // Escape closes the box, which has no button of its own.
  bool Event_KeyDown(const std::string& key) override;
};

// "major.minor.bug.nonRelease" followed by the name of the release stage, when it has one.
std::string VersionText(int major, int minor, int bug, int nonRelease, int stage);

// The message of the credit line: the preferences and temporary folders, then the build kinds.
std::string CreditMessage(const std::string& preferencesFolder, const std::string& temporaryFolder);
