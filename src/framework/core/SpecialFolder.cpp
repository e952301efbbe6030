/*
 * Works out where the program keeps preferences and temporary items, from the environment with
 * fallbacks, and makes on first request one temporary folder for this run. That folder's path and
 * whether making it was tried are kept in one static object under a mutex; it is removed with its
 * contents on request or at normal exit.
 */
#include "framework/core/SpecialFolder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>

namespace fw {

namespace {

std::string homeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/";
}

// Owns the per-run folder; its destructor runs at normal process exit.
struct RunFolder {
  std::mutex mutex;
  std::string path;
  // Set once mkdtemp is attempted, so a failure is not retried until remove() clears it.
  bool tried = false;
  ~RunFolder() { remove(); }
  void remove() {
    std::lock_guard lock(mutex);
    if (path.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
    path.clear();
    tried = false;
  }
};

RunFolder& runFolder() {
  static RunFolder folder;
  return folder;
}

}  // namespace

FolderItem PreferencesFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // A relative or empty XDG_CONFIG_HOME is ignored: "cfg" gives the home folder plus "/.config".
  // Creation errors are ignored.
  const std::string path = (xdg && xdg[0] == '/') ? std::string(xdg) : homeFolder() + "/.config";
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  return FolderItem(path);
}

FolderItem TemporaryFolder() {
  const char* tmp = std::getenv("TMPDIR");
  return FolderItem((tmp && tmp[0] == '/') ? tmp : "/tmp");
}

std::optional<FolderItem> RunTemporaryFolder() {
  RunFolder& f = runFolder();
  std::lock_guard lock(f.mutex);
  if (f.path.empty() && !f.tried) {
    f.tried = true;
    std::string templ = TemporaryFolder().NativePath() + "/maravel-XXXXXX";
    // mkdtemp replaces the six X's with a unique suffix and makes the folder.
    if (::mkdtemp(templ.data())) f.path = templ;
  }
  if (f.path.empty()) return std::nullopt;
  return FolderItem(f.path);
}

void RemoveRunTemporaryFolder() { runFolder().remove(); }

}  // namespace fw
