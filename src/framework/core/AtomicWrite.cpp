#include "framework/core/AtomicWrite.h"

#include <optional>

#include "framework/core/AtomicFile.h"

namespace fw {

bool WriteFileAtomically(const FolderItem& file, std::string_view bytes) {
  if (file.IsNull()) return false;
  // A settings or project file that the user made a link is written where the link leads,
  // and stays a link.
  const std::optional<FolderItem> target = GetFolderItem(file.NativePath(), true);
  AtomicFile out(target ? *target : file);
  return out.Write(bytes) && out.Commit();
}

}  // namespace fw
