// Layer-internal: large PNG pictures read row by row and shrunk on the way, so that a slide or
// a thumbnail of a 400-megapixel PNG never holds the whole picture (Qt's reader decodes the whole
// image first, at full size, even when asked for a smaller one).
#pragma once

#include <cstdint>

#include "framework/core/Picture.h"

class QIODevice;

namespace fw::detail {

// PNG pictures of more pixels than this are read this way when a smaller picture will do;
// smaller ones are decoded whole, as every other format is.
constexpr std::int64_t kStreamedPngPixels = 16LL * 1000 * 1000;

// Reads the PNG at the start of `device` at least `minWidth` x `minHeight` (both 1 or more)
// and smaller than its own size, with the layer's shrinking rule (AreaShrink). True when it
// took the file: `out` is then the picture, or null when the file is damaged or declares a size
// beyond the picture limits. False, with the device where it was, for anything else (not a
// PNG, an interlaced one, one of kStreamedPngPixels or fewer, no shrinking asked): the caller
// decodes it as usual.
bool ReadPngReduced(QIODevice& device, int minWidth, int minHeight, Picture& out);

}  // namespace fw::detail
