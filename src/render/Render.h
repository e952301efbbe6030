// Slide rendering: the chain that turns a photo record into the picture of its slide, at the
// movie frame size (Make_picture) or at a picture's own size (Make_picture1), the titles drawn on
// every slide with their placeholders expanded, and the preview of the active photo.
//
// A render never changes a picture or a record that its caller passes in, shows no message,
// and answers a photo it cannot read with no picture (a null fw::Picture). The wait cursor shows
// while it runs; the arrow comes back on every way out, an error included.
#pragma once

#include <string>

#include "app/Module1.h"
#include "framework/core/Picture.h"

namespace fw {
class Canvas;
}

namespace Module1 {

// The slide of `p` at exactly w x h, or none. `path` is the photo's file (the record's
// shellpath; "" for none); `picture`, when given, is used in place of the file (the preview
// passes the row's thumbnail). A colour slide (slidekind 1) and the black stand-in for a photo
// without a file are made at the main window's frame size and fitted like a photo.
fw::Picture Make_picture(const std::string& path, int w, int h, photo p, const fw::Picture& picture);

// Starts decoding, off the main thread, the photo that Make_picture(path, w, h, p, none) will
// read, so that the render finds it decoded (see fw::ReadAheadReduced; fw::DropReadAheads
// forgets what is never rendered). False when that render reads no file: a colour slide, no
// path, or a path whose folders do not exist.
bool ReadAhead_picture(const std::string& path, int w, int h, const photo& p);

// The slideshow settings of `p` applied to `picture` at its own size (the photo copy): zoom and
// centring, crop, border, effects and titles, without fitting or trimming. None when no picture
// is given or the crop leaves nothing.
fw::Picture Make_picture1(photo p, const fw::Picture& picture);

// Draws the photo's titles (slots 0..10 except the one under edit), the slideshow title and the
// title under edit on `picture`, in that order, and returns the same picture.
fw::Picture Draw_Titres(fw::Picture picture, const photo& p);

// The expansion of a title's text: brace keys from the file's metadata, then the %-codes, then
// the blanks at both ends and every carriage return removed.
std::string Make_Titre(const std::string& templ, const std::string& path, const std::string& index,
                       const photo& p);
// The brace keys of `text` replaced by the metadata of the file at `path` (at most
// kMaxBraceExpansions replacements; what remains after that is left as it is).
std::string Find_champ(const std::string& text, const std::string& path);
// The display text of one metadata key of the file at `path`, or "".
std::string Get_exif(const std::string& path, const std::string& key);

// How many brace keys one title may expand: a value that brings back its own key stops here.
inline constexpr int kMaxBraceExpansions = 256;

// Renders the slide of `row` (-1: the active photo) from its thumbnail at the main window's frame
// size, fits it into the canvas `c` (null: the main window's Canvas1) on black and makes it the
// canvas's backdrop. Does nothing while the preview gate wrefresh is closed.
void refresh_preview(int row, fw::Canvas* c = nullptr);

// Shows a frame of the movie being built in Canvas1 (drawn over the backdrop, not replacing it)
// and lets the event loop run once.
void Progress_Picture(const fw::Picture& pic);
// A frame as Progress_Picture draws it: shrunk to fit Canvas1 and centred on black. Drawing a
// picture of that size again draws it as it is.
fw::Picture Progress_Fitted(const fw::Picture& pic);

}  // namespace Module1
