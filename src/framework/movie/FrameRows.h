// Layer-internal: how a frame's pixel loops are split over the layer's worker threads.
#pragma once

#include <algorithm>
#include <functional>

#include "framework/core/Parallel.h"

namespace fw::moviedetail {

// Runs rows(y0, y1) over bands that cover 0..height, one per thread at most. Bands hold at
// least 64 rows (below that, handing a band over costs more than it saves) and start on even
// rows, so rows that share chroma samples stay together.
inline void ForFrameRows(int height, const std::function<void(int y0, int y1)>& rows) {
  fw::ParallelRows(height, std::min(fw::ParallelThreads(), height / 64 + 1), rows, 2);
}

}  // namespace fw::moviedetail
