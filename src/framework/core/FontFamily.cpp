#include "framework/core/FontFamily.h"

#include <QFont>
#include <QFontInfo>

namespace fw {

std::string DrawnFontFamily(const std::string& name) {
  // The same font request as text drawn into a picture makes; its size and weight do not
  // change which family answers it.
  const QFont requested(QString::fromStdString(name));
  return QFontInfo(requested).family().toStdString();
}

}  // namespace fw
