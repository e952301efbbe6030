#pragma once

#include "framework/core/Date.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fw {

// A file or folder named by its absolute POSIX path. The item need not exist: it is a path
// that can be asked about, created, copied to or deleted. A value; copies name the same path.
//
// Symbolic links are the aliases of this system. An item whose path is a link answers for the
// link itself in Exists, Directory, IsAlias and Delete (so a link to a folder is not a folder,
// and deleting it never touches what it points to), and for the file the link leads to in
// Length, the dates, Type and when its content is read or copied.
class FolderItem {
 public:
  // An item without a path: it exists nowhere, its name and path are "".
  FolderItem() = default;
  // The item at path; a relative path is taken from the current folder. "." and ".." steps and
  // a trailing "/" are removed without looking at the disk.
  explicit FolderItem(std::string_view path);

  bool IsNull() const { return path_.empty(); }

  // The absolute path ("/home/u/Photos/img.jpg"). The three names are one form on this system:
  // programs are always started with argument lists, so a path never needs shell quoting.
  const std::string& NativePath() const { return path_; }
  const std::string& AbsolutePath() const { return path_; }
  const std::string& ShellPath() const { return path_; }
  // The last name of the path ("img.jpg"); "/" for the root.
  std::string Name() const;
  std::string DisplayName() const { return Name(); }

  // The folder holding this item; none for the root (and for an item without a path).
  std::optional<FolderItem> Parent() const;
  // The item called name inside this folder (whether or not it exists).
  FolderItem Child(std::string_view name) const;

  // Entries of this folder, counted from 1, in byte order of their names. Item resolves a link
  // to the item it points to (none for a link that leads nowhere); TrueItem gives the entry
  // itself. Both give none outside 1..Count(). Count is 0 for anything that is not a readable
  // folder.
  int Count() const;
  std::optional<FolderItem> Item(int index) const;
  std::optional<FolderItem> TrueItem(int index) const;
  // The entries' names, in the same order.
  std::vector<std::string> ChildNames() const;

  bool Exists() const;     // something (a file, folder or link) is at the path
  bool Directory() const;  // a folder, not a link to one
  bool IsAlias() const;    // a symbolic link
  bool IsReadable() const;
  bool IsWriteable() const;
  // Size in bytes of the file (0 when missing or a folder).
  std::int64_t Length() const;
  // The content type's name ("image/jpeg"), from the content and the extension.
  std::string Type() const;

  // The earlier of the file's birth time (where the file system records one) and its last
  // modification. None when the file does not exist.
  std::optional<Date> CreationDate() const;
  // There is no way to set a birth time here, so this sets the modification time: a file given
  // an older date reads it back as its creation date.
  bool SetCreationDate(const Date& date) const;
  std::optional<Date> ModificationDate() const;
  // False also where the disk took the date without an error but shows another afterwards
  // (LastErrorCode is then kDateNotKept, see SetModificationTime).
  bool SetModificationDate(const Date& date) const;

  // Remove the item itself: a file, a link (never its target) or an empty folder.
  bool Delete() const;
  // Make a folder at the path (its parent must exist).
  bool CreateAsFolder() const;
  // Copy this file's bytes to destination: into it, under this item's name, when destination
  // is a folder, else to that path, replacing a file that is there. The copy is written to a
  // temporary file beside the target (ReservedName: through its descriptor, in a holder of its
  // own) and moved over it, so a failed copy leaves no partial target and an existing target is
  // either replaced whole or left as it was. The copy gets the source's permission bits and the
  // current time as its dates.
  bool CopyFileTo(const FolderItem& destination) const;
  // Open the item in the application the desktop associates with it.
  bool Launch() const;

  // The errno of the last failed operation on this item (0 after success).
  int LastErrorCode() const { return lastError_; }

  friend bool operator==(const FolderItem& a, const FolderItem& b) { return a.path_ == b.path_; }

 private:
  std::string path_;
  mutable int lastError_ = 0;
};

// The item at an absolute path, or none when the path is "" or a folder along it is missing
// (the item itself need not exist). With followLinks, a path that leads through links is
// replaced by the path of what it points to.
std::optional<FolderItem> GetFolderItem(std::string_view path, bool followLinks = false);

// Whether the item's name is longer than the file system of its folder takes (255 bytes on most),
// or its whole path longer than the system takes: no file can be made there under that name.
bool NameTooLong(const FolderItem& item);

// The mounted volumes' roots: volume 0 is the root of the file system, the others follow in
// path order. Read afresh on every call.
std::vector<FolderItem> Volumes();
int VolumeCount();
std::optional<FolderItem> Volume(int index);

}  // namespace fw
