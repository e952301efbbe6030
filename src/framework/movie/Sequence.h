// Layer-internal: the state behind a QTEffectSequence, which a video track reads to blend a
// transition's frames in its own pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/core/Picture.h"

namespace fw::moviedetail {

struct SequenceState {
  int pattern = 0;  // 0: cross-fade
  int frames = 0;
  int frame = 0;
  Picture a, b;     // same size, never null when the sequence has pictures
  std::vector<std::uint16_t> map;
  mutable Picture image;
  mutable int imageFrame = -1;
};

}  // namespace fw::moviedetail
