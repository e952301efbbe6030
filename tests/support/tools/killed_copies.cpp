// A copy run killed while several copies are in flight: copies each SOURCE into FOLDER under its
// own name with the layer's copy queue, as the "Copier" run hands over its copies as they are,
// each given the modification date DATE (seconds since 1970, UTC; "-" for none), and is killed
// (SIGKILL, by itself) once WRITTEN copies are written in their holders, the last of them before
// it takes its name, the others taken or still being written.
//   killed_copies FOLDER WRITTEN DATE SOURCE...
#include "framework/core/CopyQueue.h"

#include <signal.h>

#include <atomic>
#include <cstdlib>
#include <optional>
#include <string>

int main(int argc, char** argv) {
  if (argc < 5) return 2;
  const std::string folder = argv[1];
  const int written = std::atoi(argv[2]);
  std::optional<fw::Date> date;
  if (std::string(argv[3]) != "-") date = fw::Date::FromTotalSeconds(std::strtod(argv[3], nullptr));
  std::atomic<int> count{0};
  fw::SimulateCopyWritten([&](const std::string&) {
    if (++count == written) ::raise(SIGKILL);
  });
  fw::CopyQueue queue(4, 8);
  for (int i = 4; i < argc; ++i) {
    const std::string source = argv[i];
    while (queue.Full()) queue.Next(true);
    queue.Add({source, folder + "/" + source.substr(source.find_last_of('/') + 1), false, date});
  }
  while (queue.Next(true)) {
  }
  // Not killed: fewer copies than asked for were written.
  return 3;
}
