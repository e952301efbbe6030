// Layer-internal: a frame's YUV 4:2:0 planes resized to another frame size, by the layer's one
// scaling rule (area averaging along a side that shrinks, bilinear along one that grows), each
// plane on its own. A movie drawn at one size and stored at another goes through it once for
// each distinct frame, on the compressor's threads.
#pragma once

#include <cstdint>
#include <vector>

struct AVFrame;

namespace fw::moviedetail {

class FrameResampler {
 public:
  // From frames of srcWidth x srcHeight to dstWidth x dstHeight (every side 1 or more). The
  // weights are made here, once; Resample only reads them, so threads may share one resampler.
  FrameResampler(int srcWidth, int srcHeight, int dstWidth, int dstHeight);

  // Writes the planes of `dst` (full-range YUV 4:2:0 of the destination size, allocated) from
  // those of `src` (of the source size). `scratch` holds a plane resized across before it is
  // resized down, when both sides change; the caller keeps it from frame to frame.
  void Resample(const AVFrame* src, AVFrame* dst, std::vector<std::uint8_t>& scratch) const;

  // One side of one plane: output sample i is the sum over k < taps of
  // weights[i * taps + k] x input sample first[i] + k, in 1/16384ths; the weights of each
  // sample add up to 16384 exactly, none is negative. No taps: the side keeps its size.
  struct Axis {
    int in = 0, out = 0, taps = 0;
    std::vector<int> first;
    std::vector<std::int16_t> weights;
  };
  // num / den is the input samples per output sample: the luma side's ratio, for the chroma side
  // too, whose samples lie centred on two luma samples in either frame.
  static Axis MakeAxis(int in, int out, int num, int den);

 private:
  int srcHeight_, dstWidth_, dstHeight_;
  Axis lumaAcross_, lumaDown_, chromaAcross_, chromaDown_;
};

}  // namespace fw::moviedetail
