// libFuzzer target for the metadata reader: any bytes, read from memory and from a file, must
// give the same results, and neither read may crash, hang or touch memory it does not own.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>

#include "metadata/ExifInfo.h"

namespace {

const std::string& ScratchPath() {
  static const std::string path = "/tmp/maravel-metadata-fuzz-" + std::to_string(::getpid());
  return path;
}

bool SameResults(const ExifInfo& a, const ExifInfo& b) {
  return a.ExifDict == b.ExifDict && a.IPTCDict == b.IPTCDict && a.ExifError == b.ExifError &&
         a.IPTCError == b.IPTCError && a.XMPMetadata == b.XMPMetadata && a.DebugData == b.DebugData;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ExifInfo fromMemory;
  fromMemory.ProcessBytes(data, size, ScratchPath());

  std::FILE* f = std::fopen(ScratchPath().c_str(), "wb");
  if (!f) return 0;
  const bool written = std::fwrite(data, 1, size, f) == size;
  std::fclose(f);
  if (!written) return 0;
  ExifInfo fromFile;
  fromFile.ProcessFile(ScratchPath());
  if (!SameResults(fromMemory, fromFile)) __builtin_trap();
  return 0;
}
