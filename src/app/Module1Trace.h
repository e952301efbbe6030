#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Module1 {

// Append one line to the debug log Maraveldbg.txt in the preferences folder:
// "dd/MM/yyyy HH:mm :: msg" and a line feed, msg written as given (line breaks included).
// The file is opened and closed on each call, and created when missing. Every failure is
// ignored: the line is then lost and the caller goes on.
void trace(std::string_view msg) noexcept;

// The one message of a command that left things out, each one a line "name : reason" that the
// caller has already written to the debug log: how many, and what was not done (`one` for a
// single line, else the count followed by `many`), the first five lines, how many more, and
// where the whole list is. Nothing for no line.
void TellLeftOut(const std::vector<std::string>& lines, const std::string& one, const std::string& many);

}  // namespace Module1
