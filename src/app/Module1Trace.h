#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Module1 {

// From now on every external program run through fw::Shell is written to the debug log as it
// really runs: its command line (the program and each argument, quoted as a shell would read
// them, with the variables set for it) when it starts or cannot start, and its exit status
// when it ends.
void TraceExternalCommands();

// Append one line to the debug log Maraveldbg.txt in the preferences folder:
// "dd/MM/yyyy HH:mm :: msg" and a line feed, msg written as given (line breaks included).
// The file is opened and closed on each call, and created when missing. Every failure is
// ignored: the line is then lost and the caller goes on.
//
// The log is bounded: a message longer than kLongestLogEntry bytes (far more than what is kept
// of a program's output, fw::Shell) keeps its start (never cut inside a UTF-8 character) and
// says how many bytes were left out; and once the file holds kLargestDebugLog bytes it becomes
// the previous log, Maraveldbg.1.txt (replacing the one before), and a new log starts.
inline constexpr std::size_t kLongestLogEntry = 512 * 1024;
inline constexpr std::size_t kLargestDebugLog = 4 * 1024 * 1024;
void trace(std::string_view msg) noexcept;

// One part of the notice that ends a command: what its lines tell, with how many there are
// (`title`, "2 photos n'ont pas été copiées :"), and the lines ("name : reason"), each of which
// the caller has already written to the debug log.
struct NoticePart {
  std::string title;
  std::vector<std::string> lines;
};

// The one message that ends a command that left things out or undone: every part that has
// lines, in order, an empty line between two: its title, its first five lines and how many
// more; then where the whole lists are. Nothing when no part has a line.
void TellAtEnd(const std::vector<NoticePart>& parts);

// The title of a part of `count` lines: `one` for a single line, else the count followed by
// `many`.
std::string CountedTitle(std::size_t count, const std::string& one, const std::string& many);

// TellAtEnd with the one part `lines`, titled CountedTitle(lines.size(), one, many).
void TellLeftOut(const std::vector<std::string>& lines, const std::string& one, const std::string& many);

}  // namespace Module1
