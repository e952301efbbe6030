#include "framework/core/AtomicWrite.h"

#include <QSaveFile>

namespace fw {

bool WriteFileAtomically(const FolderItem& file, std::string_view bytes) {
  if (file.IsNull() || file.Directory()) return false;
  QSaveFile out(QString::fromStdString(file.NativePath()));
  // Unbuffered: a buffered write that fails when the buffer is flushed at commit (disk full,
  // file size limit) is not reported, and the cut file would replace the whole one.
  if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
  const auto size = static_cast<qint64>(bytes.size());
  if (out.write(bytes.data(), size) != size) {
    out.cancelWriting();
    return false;
  }
  return out.commit();
}

}  // namespace fw
