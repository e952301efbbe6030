// Whether ffmpeg takes the output settings at the frame size of the slideshow: asked before
// the render, so that a size the encoder refuses is not found out only after the whole show
// has been rendered.
#pragma once

#include <string>

#include "encode/FfmpegArguments.h"

namespace encode {

// Encodes one frame of the slideshow's own kind (w x h at fps, as the movie builder writes it)
// with the arguments the encode would get (`settings`, `options` and `profile` as
// BuildFfmpegCommand takes them, the output file named with `extension`), in this run's
// temporary folder, and leaves nothing there (a size whose sides are multiples of 16 is not
// tried: rounding could mend nothing). When ffmpeg refuses it but takes the same once
// the encoded size (the -s size, else w x h) is rounded up to even sides, or to multiples of 4,
// 8 or 16, the size is to blame: the French refusal naming the size and the nearest one
// ffmpeg takes. "" when ffmpeg takes the size, and when it refuses the settings whatever the
// size (the encode itself then tells why).
//
// Each trial encodes one frame, whatever the options ask for. The event loop turns while ffmpeg
// runs, so the caller holds its long command. The whole check ends within
// SizeCheckTimeLimitMs(), or as soon as the user asks to stop (CancelRequested(), which the
// caller then reads): ffmpeg is stopped and the check gives "" (nothing is known against the
// size).
std::string EncoderSizeRefusal(const OutputSettings& settings, const std::string& options, const std::string& profile,
                               const std::string& extension, int w, int h, double fps);

// The longest a check takes, in milliseconds (tests shorten it).
int& SizeCheckTimeLimitMs();

}  // namespace encode
