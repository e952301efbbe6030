// Picture files by four-character type code: the formats the graphics exporters write.
//
//   "JPEG"  JPEG (baseline, through Qt)
//   "BMPf"  Windows BMP, 24 bits (through Qt)
//   "PNGf"  PNG, 24 bits (through Qt)
//   "PNTG"  MacPaint: 576 x 720, one bit, the picture fitted in and dithered; PackBits rows;
//           wrapped in a MacBinary II header that carries the type and creator codes, which
//           file systems here cannot keep
//   "8BPS"  Photoshop: RGB, 8 bits per channel, PackBits rows, no layers (sides up to 30000)
//   "TPIC"  Targa: true colour, 24 bits, run-length packets, top-left origin, version 2 footer
//   ".SGI"  SGI image: RGB, 8 bits per channel, run-length rows (sides up to 65535)
//
// The writers hand their bytes to a sink in order and never hold a second whole copy of the
// picture; every size and offset is worked out in 64 bits and checked against the format's
// own fields before anything is written.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/Picture.h"

namespace fw {

// Receives the bytes of the file being written, in order. Returning false stops the writing.
using ByteSink = std::function<bool(const void* data, std::size_t size)>;

struct PictureFileOptions {
  // Compression quality on the 0..1024 scale: 0 least, 256 low, 512 normal, 768 high,
  // 1023 most, 1024 lossless. Only JPEG uses it.
  int quality = 512;
  // The file's name and creator code, where the format keeps them (MacPaint's MacBinary
  // header: the name cut to 63 bytes, the first four bytes of the creator).
  std::string name;
  std::string creator;
};

// The type codes above, in that order.
const std::vector<std::string>& WritablePictureTypes();
bool CanWritePictureType(std::string_view type);

// The JPEG quality (0..100) that a 0..1024 compression quality stands for.
int JpegQualityFor(int quality);

// Writes the picture as a file of the given type. False for a null picture, an unknown type, a
// picture too large for the format, or a sink that refused bytes.
bool WritePicture(const Picture& picture, std::string_view type, const PictureFileOptions& options,
                  const ByteSink& sink);

}  // namespace fw
