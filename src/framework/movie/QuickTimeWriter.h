// Layer-internal: writes a built movie's QuickTime file from its side files. Each distinct
// frame is stored once; the samples that repeat it point at the same bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace fw::moviedetail {

struct QuickTimeVideo {
  int width = 0, height = 0;
  std::int64_t timeScale = 0, frameDuration = 1;
  int fd = -1;  // the Motion JPEG frames, one after another
  // Where each distinct frame lies in `fd` (offset, size), and which one each sample shows.
  const std::vector<std::pair<std::int64_t, int>>* frames = nullptr;
  const std::vector<std::uint32_t>* samples = nullptr;
};

// The most frames a built movie's video holds: its index has 32-bit counts and box sizes, and
// at 12 bytes a frame (a size and a 64-bit offset) this many keep it within them; some 138
// days at 25 frames a second.
inline constexpr std::size_t kMostIndexedFrames = 300'000'000;
// The most in force: kMostIndexedFrames, or what a test set (0 gives the constant back).
std::size_t MostVideoFrames();
void SetMostVideoFramesForTesting(std::size_t frames);

struct QuickTimeSound {
  int fd = -1;  // 16-bit little-endian PCM, interleaved
  std::int64_t samples = 0;
  int rate = 48000, channels = 2;
};

// Writes `target` (created or truncated). Either part may be null. The sound beside frame k
// (from 0) is what reaches the end of that frame at the sound's rate. False with `error` set
// on failure (a video of more than MostVideoFrames() frames included), and with "stopped" once
// `stopped` (asked between frames, when given) says so; the file is then incomplete.
bool WriteQuickTime(const std::string& target, const QuickTimeVideo* video,
                    const QuickTimeSound* sound, std::string& error,
                    const std::function<bool()>& stopped = {});

}  // namespace fw::moviedetail
