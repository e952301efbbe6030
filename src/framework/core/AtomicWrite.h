#pragma once

#include "framework/core/FolderItem.h"

#include <string_view>

namespace fw {

// Replace the whole content of file with bytes. The bytes go to a temporary file beside it,
// which is renamed over the file only once everything was written and flushed: a failed write
// leaves the former file (or no file) and never half a file. False when anything failed; then
// `error`, when given, gets the system's error number of the first failure (0 after a success).
bool WriteFileAtomically(const FolderItem& file, std::string_view bytes, int* error = nullptr);

}  // namespace fw
