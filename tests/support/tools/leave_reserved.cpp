// A run of the program that is killed while it holds an item: reserves it as the program does,
// writes into it, prints where it lies, and ends without removing it, as SIGKILL would end it.
//   leave_reserved FOLDER file|folder [NAME...]
// With names, the holder bears the first that nothing holds (as the DVD run's visible ones).
#include "framework/core/ReservedName.h"

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string folder = argv[1];
  const bool isFolder = std::string(argv[2]) == "folder";
  const auto kind = isFolder ? fw::ReservedName::Kind::Folder : fw::ReservedName::Kind::File;
  std::vector<std::string> names(argv + 3, argv + argc);
  fw::ReservedName item = names.empty() ? fw::ReservedName::Make(folder, kind, isFolder ? "" : ".part")
                                        : fw::ReservedName::MakeNamed(folder, kind, names);
  if (!item) return 1;
  if (isFolder) {
    std::FILE* f = std::fopen((item.Path() + "/film.MOV").c_str(), "w");
    if (f) {
      std::fputs("pas fini", f);
      std::fclose(f);
    }
  } else if (::write(item.Descriptor(), "pas fini", 8) != 8) {
    return 1;
  }
  std::printf("%s\n", item.HolderPath().c_str());
  std::fflush(stdout);
  ::_exit(0);
}
