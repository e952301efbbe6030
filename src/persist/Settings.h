// The settings file Maravel.setting in the user's preferences folder: the output settings, the
// import filter, the encoder thread count and the default title, kept from one run to the next.
#pragma once

#include <string>
#include <vector>

class Window1;

namespace fw {
class EditField;
}

namespace Module1 {

// Writes the settings file from the main window's controls and the module state, whole: the
// new file replaces the old one only once it is completely written. A failure is logged.
void savepreferences();

// Restores the settings file into the controls and the module state, in the file's order
// (setting a popup or a check box runs its change handler). A key whose value is missing,
// empty, not of its form or out of its control's range is skipped and logged, and the keys
// after it are still restored; a file that cannot be read counts as absent, except that the
// complete keys before a point of damage are still restored. Only a regular file of at most
// a few megabytes is read. The thread count is held to the preferences dialog's range, the
// slideshow title to a title slot's 500 bytes.
void OpenPreferences();

}  // namespace Module1

namespace persist {

enum class ValueForm { Integer, Boolean, Text };

struct SettingKey {
  const char* element;
  ValueForm form;
};

// The 36 keys in file order.
const std::vector<SettingKey>& SettingKeys();

// Takes a slideshow title read from a file (the settings or a project) into the module state
// and the title field, held to what a title slot holds (it is drawn on every slide); a cut is
// logged under `logPrefix`, the file's name in the log.
void TakeTitling(Window1& w, const std::string& titling, const std::string& logPrefix);

// The settings file (it need not exist).
std::string SettingsFilePath();

// Puts a frame size read from a file into its field as the field holds a typed one (a whole
// number, see encode::NormalizeSizeText); false, and the field unchanged, when the text is no
// size.
bool SetFrameSizeField(fw::EditField& field, const std::string& value);

}  // namespace persist
