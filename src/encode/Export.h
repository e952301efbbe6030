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

// The size the slideshow is rendered at for an encode that the argument builder makes of `s`,
// `options` and `profile` (as BuildFfmpegCommand takes them) into a file of `extension` (the
// profile's own when the profile decides): drawn for the shape its movie is shown in
// (ShownByEncode, DrawSizeFor), from the frame the codec rule forces, "-s", a target or the
// profile's own size. With nothing flagged, the frame's own size: the profile's width and
// height when its width is at least 1, else the size fields (ProfileRenderSize). 0 x 0 when the
// frame has no size. The standard is the one of `s` (PopupMenu6's row).
FrameSize EncodeRenderSize(const OutputSettings& s, const std::string& options, const std::string& profile,
                           const std::string& extension);
// The size an export from the Exporter tab renders at: EncodeRenderSize with no options text.
FrameSize ExportRenderSize(const OutputSettings& s, const std::string& profile, const std::string& extension);
// The size a profile gives: its width and height when its width is at least 1, else the size
// fields. The frame of an encode whose arguments set no size of their own.
FrameSize ProfileRenderSize(const OutputSettings& s, const std::string& profile);

// The file an export writes: the chosen path followed by "." and the extension, unless its
// name already ends with that (ignoring case).
std::string OutputPathFor(const std::string& chosen, const std::string& extension);

}  // namespace encode
