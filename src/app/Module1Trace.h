#pragma once

#include <string_view>

namespace Module1 {

// Append one line to the debug log Maraveldbg.txt in the preferences folder:
// "dd/MM/yyyy HH:mm :: msg" and a line feed, msg written as given (line breaks included).
// The file is opened and closed on each call, and created when missing. Every failure is
// ignored: the line is then lost and the caller goes on.
void trace(std::string_view msg) noexcept;

}  // namespace Module1
