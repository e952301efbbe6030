#include "framework/ui/Fonts.h"

#include <QFontDatabase>

#include "framework/core/Errors.h"
#include "framework/ui/UiInternal.h"

namespace fw {

namespace {

bool IsPlainStyle(const QString& style, const QStringList& styles) {
  static const QStringList kPlain = {"Regular", "Book", "Normal", "Roman", "Plain", "Standard"};
  if (kPlain.contains(style, Qt::CaseInsensitive)) return true;
  // "Medium" is the plain face of families that have no Regular.
  if (style.compare("Medium", Qt::CaseInsensitive) == 0) {
    for (const QString& s : styles)
      if (kPlain.contains(s, Qt::CaseInsensitive)) return false;
    return true;
  }
  return false;
}

}  // namespace

std::vector<std::string> FontNames() {
  std::vector<std::string> names;
  for (const QString& family : QFontDatabase::families()) {
    if (QFontDatabase::isPrivateFamily(family)) continue;
    names.push_back(detail::FromQ(family));
    const QStringList styles = QFontDatabase::styles(family);
    for (const QString& style : styles) {
      if (IsPlainStyle(style, styles)) continue;
      names.push_back(detail::FromQ(family + ' ' + style));
    }
  }
  return names;
}

namespace {
// Fonts installed while the program runs are not picked up; the list is read once.
const std::vector<std::string>& Cached() {
  static const std::vector<std::string> names = FontNames();
  return names;
}
}  // namespace

int FontCount() { return static_cast<int>(Cached().size()); }

std::string Font(int index) {
  const std::vector<std::string>& names = Cached();
  if (index < 0 || index >= static_cast<int>(names.size())) throw OutOfBoundsException("Font: index out of bounds");
  return names[index];
}

}  // namespace fw
