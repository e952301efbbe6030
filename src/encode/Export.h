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

// The two sizes of a render for an encode: the slideshow is drawn at `drawn`, for the shape its
// movie is shown in, and the movie's frames are stored at `stored`, the frame the encoder writes,
// so that the encoder gets frames of its own size and scales nothing. They differ only in width
// (the drawing takes the frame's height), and only where the movie is shown at another shape
// than its frame's.
struct RenderSizes {
  FrameSize drawn;
  FrameSize stored;
};

// The sizes of the render for an encode that the argument builder makes of `s`, `options` and
// `profile` (as BuildFfmpegCommand takes them) into a file of `extension` (the profile's own when
// the profile decides): the frame it writes (the one the codec rule forces, "-s", a target's or
// the profile's own size) is stored, drawn for the shape its movie is shown in (ShownByEncode,
// DrawSizeFor). With nothing flagged, both are the frame's own size: the profile's width and
// height when its width is at least 1, else the size fields (ProfileRenderSize). 0 x 0 when the
// frame has no size. The standard is the one of `s` (PopupMenu6's row).
RenderSizes EncodeRenderSize(const OutputSettings& s, const std::string& options, const std::string& profile,
                             const std::string& extension);
// The sizes an export from the Exporter tab renders at: EncodeRenderSize with no options text.
RenderSizes ExportRenderSize(const OutputSettings& s, const std::string& profile, const std::string& extension);
// Why no movie can be rendered at these sizes: the refusal of the drawn size, else of the stored
// one (movie::FrameSizeRefusal); "" when both can be made.
std::string RenderSizeRefusal(const RenderSizes& sizes);
// The size a profile gives: its width and height when its width is at least 1, else the size
// fields. The frame of an encode whose arguments set no size of their own.
FrameSize ProfileRenderSize(const OutputSettings& s, const std::string& profile);

// The file an export writes: the chosen path followed by "." and the extension, unless its
// name already ends with that (ignoring case).
std::string OutputPathFor(const std::string& chosen, const std::string& extension);

}  // namespace encode
