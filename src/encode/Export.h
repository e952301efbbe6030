// The "Exporter" tab's run: the slideshow encoded by ffmpeg into a file the user chooses, in one
// or two passes, with the manual settings or the chosen profile.
#pragma once

#include <string>

#include "encode/FfmpegArguments.h"

namespace encode {

struct FrameSize {
  int width = 0;
  int height = 0;
};

// The size the slideshow is rendered at for an export. With the manual settings and a codec
// whose label lies in "DVD*MPEG-2*X264" the aspect ratio decides (4:3 the size fields, 16:9
// the height field and 16/9 of it, rounded up); otherwise the profile's width and height when
// its width is at least 1, else the size fields. 0 x 0 when the aspect ratio has no row.
FrameSize ExportRenderSize(const OutputSettings& s, const std::string& profile);
// The size a profile gives: its width and height when its width is at least 1, else the size
// fields. What the export uses outside the aspect-ratio rule, and the encode with every profile
// for each profile.
FrameSize ProfileRenderSize(const OutputSettings& s, const std::string& profile);

// The file an export writes: the chosen path followed by "." and the extension, unless its
// name already ends with that (ignoring case).
std::string OutputPathFor(const std::string& chosen, const std::string& extension);

}  // namespace encode
