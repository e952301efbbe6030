// The settings panel of the main window (TabPanel1): every control edits one field of the
// active photo, the row the panel was last loaded from (Module1::photo_active).
//
// Each edit reads the record afresh from its row, changes one field, stores the whole record
// back, and then either redraws the row (the durations and the transition, which the row shows)
// or renders the preview again (everything that changes the slide, and the titles); the event
// and the place do neither. With no active photo, and while the photo list loads the panel,
// nothing is read or written.
#pragma once

#include <functional>

#include "app/Module1.h"

namespace SettingsPanel {

// Runs `change` on the active photo's record and stores the record back into its row. False,
// with nothing read or written, when no photo is active or the panel is being loaded.
bool EditActive(const std::function<void(Module1::photo&)>& change);
// The active photo's record; only while EditActive would run.
Module1::photo ActiveRecord();
// Whether the panel's handlers may edit now: a photo is active and the panel is not loading.
bool Editing();

// The two refreshes of an edit.
void RefreshRow();
void RefreshPreview();

// After the photo list has filled the panel with its handlers quiet: the slider help tags and
// the frame controls' visibility that the loaded values call for.
void ShowLoadedValues();

}  // namespace SettingsPanel
