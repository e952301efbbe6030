// Layer-internal: the Motion JPEG compressor of a movie being built.
//
// Each frame is compressed whole on one thread (libjpeg-turbo's vector code, straight from the
// frame's YUV 4:2:0 planes), several frames side by side, and handed back in the order given.
// Frames given at one size may be stored at another: each is resized on the thread that
// compresses it, just before.
// The quantiser is the one these movies have always declared (MPEG's default intra matrix at
// quantiser scale 2), with the standard Huffman tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

struct AVFrame;

namespace fw::moviedetail {

// A frame in the compressor's pixels, shared by whoever still needs it: the compressor's
// threads release it through this count, never through FFmpeg's own, so that the hand-over
// is visible to the thread checker.
using SharedFrame = std::shared_ptr<AVFrame>;

class FrameCompressor {
 public:
  // Frames given at width x height, compressed at storedWidth x storedHeight (resized by the
  // layer's scaling rule, FrameResampler, when the sizes differ). With one thread, each frame is
  // compressed as it is given; otherwise on `threads` threads of its own, at most `threads` + 2
  // frames in flight.
  FrameCompressor(int width, int height, int storedWidth, int storedHeight, int threads);
  // Frames stored at the size they are given.
  FrameCompressor(int width, int height, int threads) : FrameCompressor(width, height, width, height, threads) {}
  // Waits for the frames being compressed; frames not taken are dropped.
  ~FrameCompressor();
  FrameCompressor(const FrameCompressor&) = delete;
  FrameCompressor& operator=(const FrameCompressor&) = delete;

  // Gives a frame (full-range YUV 4:2:0 of the size given), kept until it is
  // compressed: its pixels must not change meanwhile. Waits while too many frames are in flight.
  void Give(SharedFrame yuv);

  // Hands the compressed frames that are ready, oldest first, to `take`; with `all`, waits for
  // every frame given. False on the first frame that could not be compressed, or when `take`
  // refuses one (the frames after it stay).
  using Take = std::function<bool(const std::uint8_t* data, std::size_t size)>;
  bool Collect(bool all, const Take& take, std::string& error);

  // Frames given and not yet taken.
  std::size_t Pending() const;

 private:
  struct Shared;
  std::unique_ptr<Shared> s_;
};

}  // namespace fw::moviedetail
