// The project: the slideshow under construction (the Diaporama tab's movie settings, the music
// list and every photo row with its slideshow settings), kept in an XML project file.
//
// File layout, in document order (element names, order and attributes are the format):
//   <root>
//     <general> width height framerate titrage </general>
//     <musiques index="{music rows}"> <musique index="{i}">{path}</musique>... </musiques>
//     <images nombre="{photo rows}"> <image index="{j}">{31 fields of the record}</image>... </images>
//   </root>
// Photos and music are kept by path; the picture-derived values the file records (name, date,
// size, depth) are informative and are recomputed from the files when a project is opened.
#pragma once

#include <string>

#include "framework/core/FolderItem.h"
#include "framework/core/XmlDocument.h"

namespace persist {

// The project file's document for the main window as it stands. Reads, changes nothing.
fw::XmlDocument ProjectDocument();

// Writes the project to `file`, replacing it whole only once the new one is completely
// written. False when it could not be written; the former file is then as it was, and `error`,
// when given, gets the system's error number of the failure.
bool SaveProject(const fw::FolderItem& file, int* error = nullptr);

// The message of a project that could not be saved into `path`, the write having failed with
// the system's error number `code`: the cause in the words every export uses for the same
// failure (movie::ItemFailureCause: a name the disk refuses, a read-only disk, no right to
// write, a disk gone...), or, when none is known, what to check. `previousKept`: a file of
// that name was there before the save (and a failed save leaves it as it was).
std::string SaveFailedMessage(const std::string& path, int code, bool previousKept);

// Fichier > Sauver: asks for the file (every save asks, nothing remembers the last one) and
// writes it; a file that cannot be written is reported in a French message (SaveFailedMessage).
// True once written.
bool SaveProjectAs();

// Replaces the project with the one in `file`. The whole file is read and checked first: a file
// that cannot be read as a project changes nothing and is reported in a French message; false
// then. Photos whose files cannot be opened get no row; one message after the opening names
// them. Settings out of their range are skipped (and logged), the rest of the file still read.
bool OpenProject(const fw::FolderItem& file);

// Empties the photo and music lists and the slideshow title; nothing else changes.
void NewProject();

// ---- unsaved work
//
// The project changed when saving it now would write other photo rows (their order and every
// setting the file keeps) or other music rows than the last open, save or Nouveau left, or,
// before any of them, than the empty lists the main window opens with. A change undone is no
// change. Tick marks and the selection are not counted (no file keeps them), nor the movie
// settings and the slideshow title, which the settings file keeps.
bool ProjectChanged();
// The lists as they stand count as kept: called by every open, save and Nouveau that succeeds
// and by the main window's opening.
void ProjectKept();

// What a command that would discard the lists is about to do.
enum class Discard { New, Open, Quit };
// Asked first by every command that discards the lists (Nouveau, Ouvrir, closing the main
// window). A value being typed in the settings panel is stored first. When the project changed,
// a French question offers to save it (the default answer), not to save it, or to cancel. True
// when the command may go on: nothing changed, the user chose not to save, or the project was
// saved. False, with nothing changed, when the user cancelled or the save was cancelled or
// failed.
bool MayDiscardProject(Discard command);

// While an import or a movie build runs (they give the event loop turns, so menu commands can
// arrive), the project commands do nothing: the lists they would replace are in use.
bool ProjectCommandsWait();

}  // namespace persist
