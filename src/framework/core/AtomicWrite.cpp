#include "framework/core/AtomicWrite.h"

#include <cerrno>
#include <optional>

#include "framework/core/AtomicFile.h"

namespace fw {

bool WriteFileAtomically(const FolderItem& file, std::string_view bytes, int* error) {
  if (error) *error = 0;
  if (file.IsNull()) {
    if (error) *error = ENOENT;
    return false;
  }
  // A settings or project file that the user made a link is written where the link leads,
  // and stays a link.
  const std::optional<FolderItem> target = GetFolderItem(file.NativePath(), true);
  AtomicFile out(target ? *target : file);
  if (out.Write(bytes) && out.Commit()) return true;
  if (error) *error = out.LastErrorCode();
  return false;
}

}  // namespace fw
