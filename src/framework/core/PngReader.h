// Layer-internal: PNG files read by libpng straight into a picture's rows. Only the chunks that
// make the pixels are read (the header, the palette, the transparency and the image data):
// text, colour profiles and every other ancillary chunk are passed over unread and uninflated,
// so that a file of a few kilobytes whose compressed text would inflate to gigabytes costs no
// more than its own bytes. Large pictures are shrunk on the way, so that a slide or a thumbnail
// of a 400-megapixel PNG never holds the whole picture.
#pragma once

#include <cstdint>

#include "framework/core/Picture.h"

class QIODevice;

namespace fw::detail {

// PNG pictures of more pixels than this are read row by row and shrunk on the way when a
// smaller picture will do; smaller ones are decoded whole.
constexpr std::int64_t kStreamedPngPixels = 16LL * 1000 * 1000;

// The size in the header of the PNG at the start of `device`.
enum class PngSize { NotPng, Unreadable, Read };
PngSize ReadPngSize(QIODevice& device, int& width, int& height);

// Reads the PNG at the start of `device`. At its own size, or, when both `minWidth` and
// `minHeight` are 1 or more and the picture is larger than kStreamedPngPixels and not
// interlaced, shrunk to at least that size by the layer's shrinking rule (AreaShrink).
// Transparent parts show over white, as a decoded picture's transparent parts do.
// True when it took the file (any file with a PNG signature): `out` is then the picture, or
// null when the file is damaged or declares a size beyond the picture limits. False, with the
// device where it was, for a file that is not a PNG.
bool ReadPng(QIODevice& device, int minWidth, int minHeight, Picture& out);

}  // namespace fw::detail
