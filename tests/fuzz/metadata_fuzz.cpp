// libFuzzer target for the metadata reader: any bytes, read from memory and from a file, must
// give the same results, and neither read may crash, hang or touch memory it does not own.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "metadata/ExifInfo.h"

namespace {

// One scratch file for the whole run, made fresh in $TMPDIR (else /tmp): a fixed name in a shared
// folder could be someone else's link. libFuzzer ends without running exit handlers, so the
// script that runs it gives it a temporary folder of its own and removes that.
const std::string& ScratchPath() {
  static const std::string path = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string templ = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/maravel-metadata-fuzz-XXXXXX";
    const int fd = ::mkstemp(templ.data());
    if (fd < 0) __builtin_trap();
    ::close(fd);
    return templ;
  }();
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
