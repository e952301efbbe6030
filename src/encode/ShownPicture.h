// How a movie that ffmpeg writes is shown, and the size the slideshow is drawn at so that a
// player shows every shape as it was: a circle round, whatever frame and aspect the movie has.
#pragma once

#include <string>
#include <vector>

#include "encode/Export.h"

namespace encode {

// The picture of an encode: the frame it stores and the display aspect (width / height) a
// player shows it at; 0 when the movie is shown at its frame's own shape (square pixels).
struct ShownPicture {
  FrameSize frame;
  double aspect = 0;
};

// What an encode makes of a slideshow drawn at `drawn`, with `args` the arguments after its
// input (FfmpegCommand::output) and `extension` the output file's. The frame is the last size
// the arguments give ("-s WxH", or a "-target"'s), else `drawn`; a "-target" without "pal-",
// "ntsc-" or "film-" takes its standard from `pal`. An aspect asked for (the last "-aspect":
// "16:9", "16/9" or "1.7778") with no size makes the frame `drawn`'s height times it: the
// movie keeps the drawing's size. The aspect shown is the one asked for, kept by the file
// (QuickTime, MP4, AVI...), except in the files that keep none of their own (MPEG program and
// transport streams, DV, FLV, raw MPEG video, and a target's file), whose video stream says it:
// - DV knows only 4:3 and 16:9: 16:9 for an aspect of 1.7 or more, else 4:3, flagged or not;
// - MPEG-1 stores the nearest of its pixel shapes, MPEG-2 the nearest of square pixels, 4:3,
//   16:9 and 2.21:1;
// - Flash video (FLV1) has no place for it: the frame's shape;
// - every other video stores it as it is.
// The file is the last one a target or "-f" says, else the extension's; the video the last
// encoder named (-c:v, -vcodec, -codec:v, -c, -codec, or a target's), else the file's own (MPG:
// MPEG-1, VOB, M2T, TS: MPEG-2, DV, FLV). Nothing asked for is the
// frame's shape: the slideshow's pixels are square, with nothing that says so, so that a frame
// that only scales them shows the frame's shape.
ShownPicture ShownByEncode(const std::vector<std::string>& args, FrameSize drawn, const std::string& extension,
                           bool pal);

// The size to draw at for a picture shown so: the frame's height, and that height times the
// aspect rounded up, which the encoder scales into the frame; the frame itself when it is shown
// at its own shape. A frame with a side below 1 is given back as it is.
FrameSize DrawSizeFor(const ShownPicture& shown);

}  // namespace encode
