// Pieces shared by the two renderers, the title stage and the preview.
#pragma once

#include <string>

#include "app/Module1.h"
#include "framework/core/Picture.h"

namespace render {

// The wait cursor for the lifetime of a render; the arrow again when it ends, whether it
// returns a picture, none, or leaves by an exception. The cursor is a plain setting, not a
// stack: a render nested in a movie build sets the arrow when it ends, as the build's own
// renders do.
class WaitCursor {
 public:
  WaitCursor();
  ~WaitCursor();
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

// The frame size typed in the main window's video_width and video_height, each read as a
// number and truncated; 0 for a field that holds no number or when there is no main window.
void MainWindowFrameSize(int& Vw, int& Vh);

// One pass of the event loop (nothing when no application object exists).
void YieldToEvents();

// The size the fit by orientation gives a W x H source in a w x h frame: a landscape picture
// (W / H > 1) takes the frame's width, a portrait or square one the frame's height. The other
// side is never below 1.
struct Size {
  int width = 0;
  int height = 0;
};
Size FittedSize(int W, int H, int w, int h);

// The least decoded size that still covers what a slide of w x h at `resize` percent needs of a
// W x H source: the fitted picture, or the zoomed one when the zoom enlarges it. A source shown
// `turned` by a quarter is fitted by its turned size: the size is that of the turned picture's
// need, given back in the source's own orientation.
Size NeededSourceSize(int W, int H, int w, int h, double resize, bool turned = false);

// The picture in the file at `path`, decoded no larger than the slide of `p` at w x h needs
// where the format allows (JPEG at 1/2, 1/4 or 1/8, never below the need, which depends on the
// zoom and on a quarter turn); none when it cannot be read. `fullWidth` / `fullHeight` receive
// the size stored in the file, which the fit must use so that the slide's geometry does not
// depend on the decoded scale. `rows`, when given, is asked which rows of the decoded picture
// will be read (see fw::Picture::OpenReduced), after `fullWidth` / `fullHeight` are set.
fw::Picture OpenForSlide(const std::string& path, int w, int h, const Module1::photo& p, int& fullWidth,
                         int& fullHeight, const fw::Picture::RowsToDecode& rows = {});

// Starts decoding, off the main thread, the picture OpenForSlide(path, w, h, p) will ask for,
// so that it finds it decoded. Nothing when OpenForSlide would read the file whole.
void ReadAheadForSlide(const std::string& path, int w, int h, const Module1::photo& p);

}  // namespace render
