/*
 * Writes the debug log and builds the notice that ends a command. trace opens the log in the
 * preferences folder on each call, rotates it first if it has reached its cap, stamps the line
 * with date and time, and shortens over-long messages. TellAtEnd gathers non-empty notice parts
 * into one message box; CountedTitle and TellLeftOut build the common one-part case.
 */
#include "app/Module1Trace.h"

#include "framework/core/Date.h"
#include "framework/core/StandardFolders.h"
#include "framework/core/Text.h"
#include "framework/core/TextOutputStream.h"
#include "framework/ui/Dialogs.h"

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
  // A missing log or an unreadable size means nothing to rotate. The check runs before the write,
  // so the line that crosses the cap still goes to the old file and the next call rotates it.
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
      // The left-out count is measured against what was kept, so bytes dropped to avoid splitting
      // a character are counted too.
      line += kept + " […" + std::to_string(msg.size() - kept.size()) + " octets non écrits]";
    } else {
      line.append(msg);
    }
    // A stream that cannot be opened drops the line silently.
    if (auto out = fw::TextOutputStream::Append(log)) {
      out->WriteLine(line);
      out->Close();
    }
  } catch (...) {
    // The log never gets in the way of the work it records.
  }
}

void TellAtEnd(const std::vector<NoticePart>& parts) {
  constexpr std::size_t kShown = 5;
  std::string text;
  int told = 0;
  for (const NoticePart& part : parts) {
    if (part.lines.empty()) continue;
    // Post-increment puts the blank-line separator before every written part but the first.
    if (told++ > 0) text += "\n\n";
    text += part.title;
    for (std::size_t i = 0; i < part.lines.size() && i < kShown; ++i) text += "\n" + part.lines[i];
    // Eight lines, for example, show five and then "… et 3 autres."
    if (part.lines.size() > kShown) text += "\n… et " + std::to_string(part.lines.size() - kShown) + " autres.";
  }
  if (told == 0) return;
  text += told == 1 ? "\n\nLa liste complète est dans le journal Maraveldbg.txt."
                    : "\n\nLes listes complètes sont dans le journal Maraveldbg.txt.";
  fw::MsgBox(text);
}

std::string CountedTitle(std::size_t count, const std::string& one, const std::string& many) {
  // many follows the number directly, so it needs its own leading space: 3 and " photos" give "3
  // photos".
  return count == 1 ? one : std::to_string(count) + many;
}

void TellLeftOut(const std::vector<std::string>& lines, const std::string& one, const std::string& many) {
  TellAtEnd({{CountedTitle(lines.size(), one, many), lines}});
}

}  // namespace Module1
