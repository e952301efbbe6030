#include "framework/core/SameEntry.h"

#include <QString>
#include <QStringDecoder>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace fw {

namespace {

class System final : public EntryLookup {
 public:
  std::optional<Key> Identity(const std::string& path, int& error) const override {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
      error = errno;
      return std::nullopt;
    }
    error = 0;
    return Key{st.st_dev, st.st_ino};
  }

  std::optional<std::string> RealPath(const std::string& path) const override {
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    if (!real) return std::nullopt;
    return std::string(real.get());
  }

  // Read afresh every time, never from the listings FolderItem keeps: those are trusted while
  // the folder's times stand still, which a disk that does not keep them would make stale.
  std::optional<std::vector<std::string>> Names(const std::string& folder) const override {
    DIR* d = ::opendir(folder.c_str());
    if (!d) return std::nullopt;
    std::vector<std::string> names;
    errno = 0;
    while (const dirent* e = ::readdir(d)) {
      const std::string_view n = e->d_name;
      if (n != "." && n != "..") names.emplace_back(n);
    }
    const bool failed = errno != 0;
    ::closedir(d);
    if (failed) return std::nullopt;
    return names;
  }
};

// What a name is once its case and its composition no longer count; none for a name that is
// not UTF-8, whose characters cannot be told.
std::optional<QString> Folded(const std::string& name) {
  QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
  const QString text = decoder.decode(QByteArrayView(name.data(), static_cast<qsizetype>(name.size())));
  if (decoder.hasError()) return std::nullopt;
  return text.normalized(QString::NormalizationForm_C)
      .toCaseFolded()
      .normalized(QString::NormalizationForm_C);
}

// The listed name `name` leads to in a folder listing `names`: itself when listed as it stands,
// else the one listed name that folds as it does; none when there is no such name or several.
std::optional<std::string> ListedName(const std::vector<std::string>& names, const std::string& name) {
  if (std::find(names.begin(), names.end(), name) != names.end()) return name;
  const std::optional<QString> key = Folded(name);
  if (!key) return std::nullopt;
  std::optional<std::string> found;
  for (const std::string& n : names) {
    const std::optional<QString> k = Folded(n);
    if (!k || *k != *key) continue;
    if (found) return std::nullopt;
    found = n;
  }
  return found;
}

std::vector<std::string> Steps(const std::string& path) {
  std::vector<std::string> steps;
  std::size_t start = 0;
  while (start < path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) steps.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return steps;
}

// Errors that say the path leads to no entry at all.
bool LeadsNowhere(int error) { return error == ENOENT || error == ENOTDIR || error == ELOOP; }

}  // namespace

const EntryLookup& SystemEntries() {
  static const System system;
  return system;
}

EntryMatch CompareEntries(const std::string& a, const std::string& b, const EntryLookup& disk) {
  int errorA = 0, errorB = 0;
  const std::optional<EntryLookup::Key> keyA = disk.Identity(a, errorA);
  const std::optional<EntryLookup::Key> keyB = disk.Identity(b, errorB);
  if ((!keyA && LeadsNowhere(errorA)) || (!keyB && LeadsNowhere(errorB))) return EntryMatch::Different;
  if (!keyA || !keyB) return EntryMatch::Unknown;
  if (keyA->device == keyB->device && keyA->inode == keyB->inode) return EntryMatch::Same;

  // Different numbers do not make different entries: they may follow the spelling.
  const std::optional<std::string> realA = disk.RealPath(a);
  const std::optional<std::string> realB = disk.RealPath(b);
  if (!realA || !realB) return EntryMatch::Unknown;
  const std::vector<std::string> stepsA = Steps(*realA);
  const std::vector<std::string> stepsB = Steps(*realB);
  if (stepsA.size() != stepsB.size()) return EntryMatch::Different;

  // The folder both reached so far, spelled as listed where their spellings parted.
  std::string folder = "/";
  for (std::size_t i = 0; i < stepsA.size(); ++i) {
    std::string step = stepsA[i];
    if (step != stepsB[i]) {
      const std::optional<std::vector<std::string>> names = disk.Names(folder);
      if (!names) return EntryMatch::Unknown;
      const std::optional<std::string> listedA = ListedName(*names, stepsA[i]);
      const std::optional<std::string> listedB = ListedName(*names, stepsB[i]);
      if (!listedA || !listedB) return EntryMatch::Unknown;
      if (*listedA != *listedB) return EntryMatch::Different;
      step = *listedA;
    }
    folder += (folder.back() == '/' ? "" : "/") + step;
  }
  return EntryMatch::Same;
}

}  // namespace fw
