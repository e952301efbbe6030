// Pieces shared by the movie builder, the export, the music list and the fitting.
#pragma once

#include <string>

#include "app/Module1.h"
#include "framework/core/FolderItem.h"
#include "framework/ui/ListBox.h"

namespace movie {

// The photo list and the music list of the main window.
fw::ListBox& PhotoList();
fw::ListBox& MusicList();

// The photo record of a row of the photo list; false when the row holds none.
bool ReadPhoto(const fw::ListBox& list, int row, Module1::photo& p);
// Stores the record back into the row.
void WritePhoto(fw::ListBox& list, int row, const Module1::photo& p);

// The path held by a music row ("" when it holds no text).
std::string MusicPath(const fw::ListBox& list, int row);

// One pass of the event loop (nothing without an application object). False when the main
// window was closed meanwhile: a loop over its lists must then stop, the lists are going.
bool YieldToEvents();

// Opens a file in the application the desktop associates with it. Goes through the
// application's address opening, which tests answer through the dialog script.
bool LaunchFile(const fw::FolderItem& file);

}  // namespace movie
