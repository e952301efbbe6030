#include "framework/core/AtomicWrite.h"

#include "framework/core/AtomicFile.h"

namespace fw {

bool WriteFileAtomically(const FolderItem& file, std::string_view bytes) {
  if (file.IsNull() || file.Directory()) return false;
  AtomicFile out(file);
  return out.Write(bytes) && out.Commit();
}

}  // namespace fw
