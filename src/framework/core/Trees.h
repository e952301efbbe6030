// Inside the layer only: walking and removing a tree of folders the program holds, on its own
// file system, never through a link, with as few descriptors open as a shallow tree needs.
#pragma once

#include "framework/core/ItemRecords.h"

#include <optional>
#include <string>

namespace fw::items {

// Opens the folder `name` in the folder open at `dirfd`, never through a link and never into
// another mount (a bind mount of the same disk included): -1 with errno EXDEV at a mount point.
int OpenChildFolder(int dirfd, const std::string& name);

// Renames `from` in the folder open at `fromDir` to `to` in the one open at `toDir` only where
// nothing bears that name: 0, or the system's error number (EEXIST when something does).
int RenameNoReplace(int fromDir, const char* from, int toDir, const char* to);

// Removes everything inside the folder open at `folder`, on its file system only and never
// through a link: true when it is empty afterwards.
bool EmptyFolder(int folder);

// Removes the folder `name` in the folder open at `parent` if it is the item `expected` (any
// item when none): true when it is gone whole.
bool RemoveFolderAt(int parent, const std::string& name, const std::optional<ItemIdentity>& expected);

// What a tree holds, below the folder it was read from.
struct TreeFacts {
  // Every entry was read, none lies on another file system, and the tree is not deeper or larger
  // than anything the program makes.
  bool whole = true;
  // An entry that is neither a file nor a folder (a link, a pipe...): the program makes none.
  bool other = false;
  // The oldest and the newest time any entry shows (see Entry::Oldest, Entry::Newest); none for
  // an empty tree.
  std::optional<Stamp> oldest;
  std::optional<Stamp> newest;
};
TreeFacts ReadTree(int folder);

// The folder and the last part of `path`, final slashes aside ("." for a bare name's folder).
// The part is "" where it names no entry of its own: "/", ".", "..".
std::pair<std::string, std::string> SplitPath(const std::string& path);

}  // namespace fw::items
