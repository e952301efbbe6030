// Picture files read back by programs that share no code with ours: ImageMagick (identify,
// convert) and ffmpeg, run from an argument list. The tools are found on the PATH the test
// program started with (fixtures may change PATH later).
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "framework/core/Shell.h"

namespace readback {

inline const std::string kStartPath = [] {
  const char* p = std::getenv("PATH");
  return std::string(p ? p : "/usr/bin:/bin");
}();

// The tool's absolute path, "" when it is not installed.
inline std::string Tool(const std::string& name) {
  std::stringstream folders(kStartPath + ":/usr/bin");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    const std::string path = folder + "/" + name;
    if (!folder.empty() && ::access(path.c_str(), X_OK) == 0) return path;
  }
  return {};
}

// 8-bit RGB pixels as a reader decoded them.
struct Image {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  bool Empty() const { return rgb.empty(); }
  std::uint32_t Pixel(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return std::uint32_t{rgb[i]} << 16 | std::uint32_t{rgb[i + 1]} << 8 | rgb[i + 2];
  }
};

inline std::string Run(const std::string& tool, const std::vector<std::string>& args, int* status = nullptr) {
  fw::Shell shell;
  const std::string path = Tool(tool);
  if (path.empty() || !shell.Execute(path, args)) return {};
  if (status) *status = shell.ErrorCode();
  return shell.Result();
}

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// ImageMagick's view of the file: "<format> <width>x<height>", read with the coder named (a
// coder is needed for formats without a signature: "TGA", "MAC").
inline std::string Identify(const std::string& path, const std::string& coder) {
  std::string out = Run("identify", {"-format", "%m %wx%h\n", coder + ":" + path});
  const auto end = out.find('\n');
  return end == std::string::npos ? out : out.substr(0, end);
}

inline Image Decode(const std::string& path, const std::string& coder, int width, int height) {
  Image image;
  const std::string raw = path + ".readback.rgb";
  Run("convert", {coder + ":" + path, "-depth", "8", "rgb:" + raw});
  std::string bytes = ReadBytes(raw);
  std::filesystem::remove(raw);
  if (bytes.size() != static_cast<std::size_t>(width) * height * 3) return image;
  image.width = width;
  image.height = height;
  image.rgb.assign(bytes.begin(), bytes.end());
  return image;
}

// ImageMagick's pixels, at the size identify reports.
inline Image ReadWithImageMagick(const std::string& path, const std::string& coder) {
  const std::string id = Identify(path, coder);
  int w = 0, h = 0;
  const auto space = id.find(' ');
  if (space == std::string::npos || std::sscanf(id.c_str() + space + 1, "%dx%d", &w, &h) != 2) return {};
  return Decode(path, coder, w, h);
}

// ffmpeg's pixels of a still picture (the file's extension tells ffmpeg its format).
inline Image ReadWithFfmpeg(const std::string& path, int width, int height) {
  Image image;
  const std::string raw = path + ".ffmpeg.rgb";
  int status = -1;
  Run("ffmpeg", {"-v", "error", "-y", "-i", path, "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", raw}, &status);
  std::string bytes = ReadBytes(raw);
  std::filesystem::remove(raw);
  if (status != 0 || bytes.size() != static_cast<std::size_t>(width) * height * 3) return image;
  image.width = width;
  image.height = height;
  image.rgb.assign(bytes.begin(), bytes.end());
  return image;
}

// Ends the running test with a failure when a reader is missing (scripts/install-deps.sh
// installs them).
#define READBACK_REQUIRE_TOOLS()                                                                  \
  do {                                                                                            \
    for (const char* tool : {"identify", "convert", "ffmpeg"})                                    \
      if (readback::Tool(tool).empty()) FAIL() << tool << " is missing: bash scripts/install-deps.sh"; \
  } while (0)

}  // namespace readback
