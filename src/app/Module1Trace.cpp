#include "app/Module1Trace.h"

#include "framework/core/Date.h"
#include "framework/core/StandardFolders.h"
#include "framework/core/TextOutputStream.h"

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

}  // namespace Module1
