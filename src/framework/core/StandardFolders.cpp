/*
 * Finds the user's standard folders from environment variables and the XDG folder settings,
 * falling back to paths under the home folder, and keeps one temporary folder per run. homeFolder
 * feeds both PreferencesFolder and UserFolder. The run folder lives in a function-local static
 * RunFolder. Its mutex guards creation on first use in RunTemporaryFolder and removal in
 * RemoveRunTemporaryFolder and at exit. The tried flag keeps a failed creation from being retried
 * on every call until remove() clears it.
 */
#include "framework/core/StandardFolders.h"

#include "framework/core/ReservedName.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <system_error>

namespace fw {

namespace {

// HOME wins when it is set and non-empty; else the password entry of the real user id; "/" when
// both fail.
std::string homeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/";
}

// Owns the per-run folder; its destructor runs at normal process exit.
struct RunFolder {
  std::mutex mutex;
  ReservedName folder;
  // Set after the first attempt to make the folder, whether it worked or not; cleared by remove()
  // so that the next RunTemporaryFolder makes a new folder.
  bool tried = false;
  ~RunFolder() { remove(); }
  void remove() {
    std::lock_guard lock(mutex);
    folder.Remove();
    tried = false;
  }
};

// Built on first call and destroyed at normal exit, which runs ~RunFolder and so removes the
// folder.
RunFolder& runFolder() {
  static RunFolder folder;
  return folder;
}

}  // namespace

FolderItem PreferencesFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // An unset, empty or relative XDG_CONFIG_HOME falls back to ~/.config.
  const std::string path = (xdg && xdg[0] == '/') ? std::string(xdg) : homeFolder() + "/.config";
  std::error_code ec;
  // A failure is ignored here: the FolderItem is returned either way.
  std::filesystem::create_directories(path, ec);
  return FolderItem(path);
}

namespace {

// A folder of the user's folder settings ($XDG_CONFIG_HOME/user-dirs.dirs), such as
// XDG_DOCUMENTS_DIR="$HOME/Dokumente"; else ~/<fallbackName> when it exists; else the home
// folder. A path that is neither under $HOME nor absolute, or that is not a folder, is not used.
FolderItem UserFolder(const std::string& key, const std::string& fallbackName) {
  const std::string home = homeFolder();
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  const std::string config = (xdg && xdg[0] == '/') ? std::string(xdg) : home + "/.config";
  // A missing file leaves the stream failed, so the loop reads nothing and the fallbacks apply.
  std::ifstream in(config + "/user-dirs.dirs");
  std::string line;
  const std::string prefix = key + "=";
  while (std::getline(in, line)) {
    const auto start = line.find_first_not_of(" \t");
    // Leading blanks are skipped; "=" must follow the key directly, so a longer key with the same
    // start does not match.
    if (start == std::string::npos || line.compare(start, prefix.size(), prefix) != 0) continue;
    std::string value = line.substr(start + prefix.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    // Only a leading $HOME is expanded: "$HOME/Dokumente" with home /home/a becomes
    // /home/a/Dokumente.
    if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
    std::error_code ec;
    // The first matching line that names an existing absolute folder wins; a later line with the
    // same key is tried only when an earlier one fails.
    if (!value.empty() && value.front() == '/' && std::filesystem::is_directory(value, ec)) return FolderItem(value);
  }
  std::error_code ec;
  if (std::filesystem::is_directory(home + "/" + fallbackName, ec)) return FolderItem(home + "/" + fallbackName);
  return FolderItem(home);
}

}  // namespace

FolderItem DocumentsFolder() { return UserFolder("XDG_DOCUMENTS_DIR", "Documents"); }

FolderItem MoviesFolder() { return UserFolder("XDG_VIDEOS_DIR", "Videos"); }

FolderItem TemporaryFolder() {
  const char* tmp = std::getenv("TMPDIR");
  // TMPDIR counts only when it is an absolute path.
  return FolderItem((tmp && tmp[0] == '/') ? tmp : "/tmp");
}

std::optional<FolderItem> RunTemporaryFolder() {
  RunFolder& f = runFolder();
  std::lock_guard lock(f.mutex);
  // At most one attempt until remove() resets tried.
  if (!f.folder && !f.tried) {
    f.tried = true;
    // An empty (false) ReservedName means the folder could not be made; the next check returns
    // nullopt for it.
    f.folder = ReservedName::Make(TemporaryFolder().NativePath(), ReservedName::Kind::Folder);
  }
  if (!f.folder) return std::nullopt;
  return FolderItem(f.folder.Path());
}

void RemoveRunTemporaryFolder() { runFolder().remove(); }

int RemoveLeftoversOfKilledRuns() { return SweepLeftovers(); }

}  // namespace fw
