#include "app/Module1Trace.h"

#include "framework/core/Date.h"
#include "framework/core/StandardFolders.h"
#include "framework/core/Text.h"
#include "framework/core/TextOutputStream.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace Module1 {

namespace {

// The log that has grown to its size becomes the previous one.
void RotateWhenFull(const fw::FolderItem& log) {
  std::error_code ec;
  const std::filesystem::path path = log.NativePath();
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec || size < kLargestDebugLog) return;
  std::filesystem::rename(path, path.parent_path() / "Maraveldbg.1.txt", ec);
}

}  // namespace

void trace(std::string_view msg) noexcept {
  try {
    const fw::FolderItem log = fw::PreferencesFolder().Child("Maraveldbg.txt");
    RotateWhenFull(log);
    const fw::Date now;
    std::string line = now.ShortDate() + " " + now.ShortTime() + " :: ";
    if (msg.size() > kLongestLogEntry) {
      const std::string kept = fw::CutUtf8(msg, kLongestLogEntry);
      line += kept + " […" + std::to_string(msg.size() - kept.size()) + " octets non écrits]";
    } else {
      line.append(msg);
    }
    if (auto out = fw::TextOutputStream::Append(log)) {
      out->WriteLine(line);
      out->Close();
    }
  } catch (...) {
    // The log never gets in the way of the work it records.
  }
}

}  // namespace Module1
