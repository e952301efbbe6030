#pragma once

#include "framework/core/FolderItem.h"

#include <optional>

namespace fw {

// The user's folder for settings: $XDG_CONFIG_HOME when it is an absolute path, else
// ~/.config. The program's files (the settings file, the debug log) lie directly in it. It is
// created when missing; whether that worked shows in Exists().
FolderItem PreferencesFolder();

// The user's documents folder: XDG_DOCUMENTS_DIR of the user's folder settings
// ($XDG_CONFIG_HOME/user-dirs.dirs), else ~/Documents when it exists, else the home folder.
FolderItem DocumentsFolder();
// The user's videos folder: XDG_VIDEOS_DIR of the same settings, else ~/Videos when it exists,
// else the home folder.
FolderItem MoviesFolder();

// The system's folder for temporary files: $TMPDIR when set, else /tmp.
FolderItem TemporaryFolder();

// A folder private to this run, made on first use inside TemporaryFolder() under a name reserved
// for it (ReservedName: the folder lies in a holder of its own); none when it cannot be made. It is removed with everything in it when
// the process ends normally, or earlier by RemoveRunTemporaryFolder(); a process that is killed
// leaves it to RemoveLeftoversOfKilledRuns().
std::optional<FolderItem> RunTemporaryFolder();
void RemoveRunTemporaryFolder();

// What the program's next start removes of the runs that were killed: the items they had made
// and recorded (ReservedName), wherever they lie (their run folders in TemporaryFolder(), a
// settings file half written, a movie half encoded beside its target). Items that live runs
// hold, in this process or another, stay; nothing else is read, in the settings folder or
// anywhere. Gives how many items were removed.
int RemoveLeftoversOfKilledRuns();

}  // namespace fw
