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
// written. False when it could not be written; the former file is then as it was.
bool SaveProject(const fw::FolderItem& file);

// Replaces the project with the one in `file`. The whole file is read and checked first: a file
// that cannot be read as a project changes nothing and is reported in a French message; false
// then. Photos whose files cannot be opened get no row; one message after the opening names
// them. Settings out of their range are skipped (and logged), the rest of the file still read.
bool OpenProject(const fw::FolderItem& file);

// Empties the photo and music lists and the slideshow title; nothing else changes.
void NewProject();

// While an import or a movie build runs (they give the event loop turns, so menu commands can
// arrive), the project commands do nothing: the lists they would replace are in use.
bool ProjectCommandsWait();

}  // namespace persist
