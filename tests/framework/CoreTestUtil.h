#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>

#include "framework/core/Sanitizers.h"

#if defined(MARAVEL_ADDRESS_SANITIZER)
#include <sanitizer/lsan_interface.h>
#endif

namespace coretest {

// Where tests make their folders: the temporary folder as the program takes it, $TMPDIR when it
// is an absolute path, else /tmp.
inline std::string TemporaryRoot() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp && tmp[0] == '/' ? tmp : "/tmp";
}

// A fresh folder for one test, "<prefix>-XXXXXX" in TemporaryRoot(), removed afterwards.
class TempFolder {
 public:
  explicit TempFolder(const std::string& prefix = "coretest") {
    std::string templ = TemporaryRoot() + "/" + prefix + "-XXXXXX";
    if (!::mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
    path_ = templ;
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline bool exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// Sets an environment variable for the scope and puts back the former value.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// For the scope, this process's temporary folder ($TMPDIR) is a fresh folder, removed afterwards
// with everything in it. The processes it starts meanwhile inherit it: a death test's process,
// which runs the test again from its start (fixture included) and ends by _exit or a signal,
// leaves what it made in there rather than in the temporary folder.
class ScopedTemporaryFolder {
 public:
  ScopedTemporaryFolder() = default;
  ScopedTemporaryFolder(const ScopedTemporaryFolder&) = delete;
  ScopedTemporaryFolder& operator=(const ScopedTemporaryFolder&) = delete;
  const std::string& path() const { return folder_.path(); }

 private:
  TempFolder folder_{"children"};
  ScopedEnv tmpdir_{"TMPDIR", folder_.path()};
};

// Switches the process to a French locale (decimal comma) for the scope, building the locale
// with localedef into a private folder when the system has none installed. active() is false
// when neither works; the caller then skips.
class FrenchLocale {
 public:
  FrenchLocale() {
    active_ = tryLocale();
    if (!active_ && std::system("command -v localedef >/dev/null 2>&1") == 0) {
      const std::string cmd = "localedef -i fr_FR -f UTF-8 '" + (folder_ / "fr_FR.UTF-8") + "' >/dev/null 2>&1";
      if (std::system(cmd.c_str()) >= 0) {
        env_.emplace("LOCPATH", folder_.path());
        active_ = tryLocale();
      }
    }
  }
  ~FrenchLocale() {
    std::setlocale(LC_ALL, "C");
    std::locale::global(std::locale::classic());
  }
  bool active() const { return active_; }

 private:
  static bool tryLocale() {
#if defined(MARAVEL_ADDRESS_SANITIZER)
    // glibc's setlocale keeps a small buffer for LOCPATH that it never frees.
    __lsan_disable();
    const bool set = std::setlocale(LC_ALL, "fr_FR.UTF-8") != nullptr;
    __lsan_enable();
#else
    const bool set = std::setlocale(LC_ALL, "fr_FR.UTF-8") != nullptr;
#endif
    if (!set) return false;
    try {
      std::locale::global(std::locale("fr_FR.UTF-8"));
    } catch (const std::exception&) {
    }
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.1f", 0.5);
    return std::string(buf) == "0,5";
  }
  TempFolder folder_;
  std::optional<ScopedEnv> env_;
  bool active_ = false;
};

}  // namespace coretest
