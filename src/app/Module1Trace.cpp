#include "app/Module1Trace.h"

#include "framework/core/Date.h"
#include "framework/core/StandardFolders.h"
#include "framework/core/TextOutputStream.h"
#include "framework/ui/Dialogs.h"

#include <string>

namespace Module1 {

void trace(std::string_view msg) noexcept {
  try {
    const fw::FolderItem log = fw::PreferencesFolder().Child("Maraveldbg.txt");
    const fw::Date now;
    std::string line = now.ShortDate() + " " + now.ShortTime() + " :: ";
    line.append(msg);
    if (auto out = fw::TextOutputStream::Append(log)) {
      out->WriteLine(line);
      out->Close();
    }
  } catch (...) {
    // The log never gets in the way of the work it records.
  }
}

void TellLeftOut(const std::vector<std::string>& lines, const std::string& one, const std::string& many) {
  if (lines.empty()) return;
  constexpr std::size_t kShown = 5;
  std::string text = lines.size() == 1 ? one : std::to_string(lines.size()) + many;
  for (std::size_t i = 0; i < lines.size() && i < kShown; ++i) text += "\n" + lines[i];
  if (lines.size() > kShown) text += "\n… et " + std::to_string(lines.size() - kShown) + " autres.";
  text += "\n\nLa liste complète est dans le journal Maraveldbg.txt.";
  fw::MsgBox(text);
}

}  // namespace Module1
