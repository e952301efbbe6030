/*
 * Builds the About window. CreateControls places the name, version, credit line, icon and a
 * clickable link at fixed positions, and Event_Open fills in the version from the App's version
 * numbers through VersionText. A click on the credit line shows CreditMessage with the preferences
 * and temporary folders. A click on the link opens its text with App::OpenURL, and hovering over
 * it toggles its underline. The escape key closes the window.
 */
#include "app/Apropos.h"

#include "app/App.h"
#include "app/AppPictures.h"
#include "framework/ui/Dialogs.h"
#include "framework/ui/ImageWell.h"
#include "framework/ui/StaticText.h"

namespace {

constexpr const char* kCredit = "Réalisé par l'équipe Maravel";
constexpr const char* kAddress = "https://maravel.example.org/";
constexpr fw::Color kLinkBlue = fw::RGB(0, 0, 255);

}  // namespace

std::string VersionText(int major, int minor, int bug, int nonRelease, int stage) {
  std::string text = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(bug) +
                     "." + std::to_string(nonRelease);
  switch (stage) {
    case 0: return text + " Development";
    case 1: return text + " Alpha";
    case 2: return text + " Beta";
    case 3: return text + " Final";
    default: return text;
  }
}

// One line per folder with a blank line between them, then one line per build kind. Example:
// folders P and T give "Préférences = P\n\nTemporaire = T\n\nLinux\nELF\nQt".
std::string CreditMessage(const std::string& preferencesFolder, const std::string& temporaryFolder) {
  std::string message = "Préférences = " + preferencesFolder + "\n";
  message += "\nTemporaire = " + temporaryFolder + "\n";
  for (const char* kind : {"Linux", "ELF", "Qt"}) message += std::string("\n") + kind;
  return message;
}

// A fixed 460 by 190 box with only a close button; the controls below sit at fixed coordinates
// inside it.
void Apropos::Layout() {
  SetTitle("A propos de Maravel");
  SetSize(460, 190);
  SetResizable(false);
  SetCloseButton(true);
  SetMinimizeButton(false);
  SetMaximizeButton(false);
}

void Apropos::CreateControls() { CreateControls0(); }

void Apropos::CreateControls0() {
  auto& name = AddControl<fw::StaticText>("StaticText1");
  name.SetBounds(162, 30, 176, 25);
  name.SetTextSize(16);
  name.SetBold(true);
  name.SetText("Maravel");

  auto& credit = AddControl<fw::StaticText>("StaticText2");
  credit.SetBounds(162, 113, 217, 20);
  credit.SetText(kCredit);
  credit.MouseDown = [this](int x, int y) { return StaticText2_MouseDown(x, y); };

  auto& version = AddControl<fw::StaticText>("Version");
  version.SetBounds(162, 59, 217, 20);
  version.SetText("Version");

  auto& icon = AddControl<fw::ImageWell>("ImageWell1");
  icon.SetImage(appleicon128x128());
  icon.SetBounds(20, 14, 136, 156);

  auto& link = AddControl<fw::StaticText>("StaticText3");
  link.SetBounds(162, 134, 217, 20);
  link.SetTextColor(kLinkBlue);
  // The link starts without an underline; the enter and exit handlers turn it on and off while the
  // pointer is over it.
  link.SetUnderline(false);
  link.SetText(kAddress);
  link.MouseDown = [this](int x, int y) { return StaticText3_MouseDown(x, y); };
  link.MouseEnter = [this] { StaticText3_MouseEnter(); };
  link.MouseExit = [this] { StaticText3_MouseExit(); };
}

void Apropos::Event_Open() {
  // The version is set at open, replacing the placeholder text "Version" given at creation.
  Control<fw::StaticText>("Version").SetText(
      VersionText(App::MajorVersion(), App::MinorVersion(), App::BugVersion(), App::NonReleaseVersion(),
                  App::StageCode()));
}

bool Apropos::Event_KeyDown(const std::string& key) {
  // Only the escape character closes the box; every other key is reported unhandled.
  if (key != "\x1b") return false;
  Close();
  return true;
}

bool Apropos::StaticText2_MouseDown(int, int) {
  fw::MsgBox(CreditMessage(App::PreferencesFolderPath(), App::TemporaryFolderPath()));
  return false;
}

bool Apropos::StaticText3_MouseDown(int, int) {
  // Opens whatever text the link control shows at the moment of the click.
  App::OpenURL(Control<fw::StaticText>("StaticText3").Text());
  return false;
}

void Apropos::StaticText3_MouseEnter() { Control<fw::StaticText>("StaticText3").SetUnderline(true); }

void Apropos::StaticText3_MouseExit() { Control<fw::StaticText>("StaticText3").SetUnderline(false); }
