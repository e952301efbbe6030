// Picture operations used by slide rendering, the photo list and the photo copy.
//
// Stateless free functions on 32-bit pictures. A picture is a handle (fw::Picture): each
// operation states whether it changes the picture it is given in place, returns that very
// picture, returns a new one, or returns none (a null picture). No operation fails on a null
// picture, and a size beyond the picture limits (a side above 32768 or more than 400
// megapixels) gives none rather than a crash.
//
// Arithmetic conventions, kept to the pixel:
//  - a real becomes an integer by truncation toward zero (ImageEffects::ToInt);
//  - integer division truncates toward zero;
//  - where a result is the drawing layer's (a scaled draw, a draw through a grey mask, text
//    metrics) it is the layer's single rule, in fast paths too (see framework/core/Picture.h).
#pragma once

#include <string>
#include <vector>

#include "framework/core/Picture.h"

namespace ImageEffects {

// Real to 32-bit integer: the fraction dropped toward zero (-0.7 gives 0, 20.5 gives 20);
// values beyond the 32-bit range saturate and NaN gives 0, so no input is undefined.
int ToInt(double v);

// ---- Fill, copy, frame, crop and placement

// A new width x height picture filled with `colour`; null when the size is refused.
fw::Picture Generator_Basic(int width, int height, fw::Color colour);
// The same picture with the rectangle (x, y, w, h) left unfilled, for a caller that writes all
// of that rectangle's part inside the picture itself.
fw::Picture Generator_BasicAround(int width, int height, fw::Color colour, int x, int y, int w, int h);
// A new same-size copy; null for a null source or when it cannot be made.
fw::Picture Utility_CopyPicture(const fw::Picture& source);
// A new picture with a band of `thickness` pixels in `colour` on all four sides. A null source
// or a thickness of 0 or less gives the source itself; a size that cannot be made gives null.
fw::Picture Frame(const fw::Picture& source, int thickness, fw::Color colour);
// A new picture without the given margins (percent of the width for left and right, of the
// height for top and bottom); null when nothing remains or for a null source.
fw::Picture Crop(const fw::Picture& source, double left, double top, double right,
                 double bottom);
// Cuts or pads the source around its centre to width x height (below 1: the source's own).
// Mode 0 only cuts, and gives the source itself when it already fits; any other mode gives
// exactly width x height, padded with `background` where the source is smaller. Every caller
// passes 0 offsets; they are not used.
fw::Picture CropAlign(const fw::Picture& source, int width, int height, double offsetX,
                      double offsetY, int mode, fw::Color background);
// Draws the whole source into `destination` at (int(x), int(y)), scaled to int(width) x
// int(height) when those differ from the source's size (0 or less: the source's own).
// Mode 0 is the only mode.
void DrawPicture(fw::Picture& destination, const fw::Picture& source, double x, double y,
                 double width, double height, int mode);

// ---- Resizing

// A new width x height picture, each pixel the channel-wise average (truncated) of four
// source samples chosen from the scale factor. Null for a null source or a refused size.
fw::Picture ScalePicture(const fw::Picture& source, int width, int height);
// Writes into `destination` at (x, y) the pixels ScalePicture(source, width, height) would
// give, clipped to the destination, without making that picture: only its rows and columns
// that land inside are computed. Nothing for a null picture or a size below 1.
void ScalePictureInto(const fw::Picture& source, int width, int height, fw::Picture& destination, int x, int y);
// The same two of the source turned first by `angle`, when that is a quarter turn (QuarterTurn;
// any other angle turns nothing): the pixels of scaling Rotate(source, angle), without making
// the turned picture.
fw::Picture ScalePicture(const fw::Picture& source, int width, int height, double angle);
void ScalePictureInto(const fw::Picture& source, int width, int height, fw::Picture& destination, int x, int y,
                      double angle);
// The rows [first, first + count) of a source of `sourceHeight` rows that ScalePictureInto reads
// when the scaled picture is `height` rows high and placed at row y of a destination of
// `destinationHeight` rows; a count of 0 when no row lands inside.
void ScalePictureIntoRows(int sourceHeight, int height, int destinationHeight, int y, int& first, int& count);
// Resizes by a percentage. Method 0 is one scaled draw; method 1 picks nearest pixel below
// 11 %, row sampling below 50 % and a scaled draw otherwise; 3 and 4 force row sampling and
// nearest pixel. Gives the source itself for a null source, exactly 100 %, an empty side or a
// size that cannot be made. `keep` is always false.
fw::Picture Resize(const fw::Picture& source, double percent, int method, bool keep);
fw::Picture Resize(const fw::Picture& source, double percent);
// Resizes to width x height (mode 0) or fits into it without enlarging (mode 2; a new picture
// even when no scaling is needed). Null for a null source; the source itself for a 0 x 0
// target or a size that cannot be made. Other modes behave as mode 0.
fw::Picture Resize(const fw::Picture& source, int width, int height, int mode);

// ---- Rotation and mirroring

// Turns clockwise by `angle` degrees into a new picture holding the whole turned picture.
// Quarter and half turns are exact pixel moves; other angles fill the corners with
// `background` (0xFFFFFF leaves the new-picture white). 0 and 360 give the source itself; a
// null source, or a canvas beyond the picture limits, gives null. Mode 1 is the only mode.
fw::Picture Rotate(const fw::Picture& source, double angle, fw::Color background, int mode);
// Mirrors in place: horizontal = 1 left to right, vertical = 1 top to bottom.
void Flip(fw::Picture& picture, int horizontal, int vertical);
// The quarter turn Rotate makes for `angle`, which swaps a picture's width and height: 90
// (clockwise) or 270 (counter-clockwise), -90 and -270 counting as 270 and 90; 0 for any other
// angle.
int QuarterTurn(double angle);

// ---- Tone maps (in place; masks are never touched)

void Invert(fw::Picture& picture);
// Grey in place: each pixel becomes (r + g + b) \ 3 on all three channels.
void Greyscale(fw::Picture& picture);
// Grey copy: a new grey picture, the argument unchanged; the ungreyed source itself when the
// copy cannot be made; null for null. (Call it on a const reference, e.g. std::as_const(p):
// a non-const picture selects the in-place form.)
fw::Picture Greyscale(const fw::Picture& picture);
void Brightness(fw::Picture& picture, int delta);
void Contrast(fw::Picture& picture, double percent, int pivot);
void Exposure(fw::Picture& picture, int percent);

// ---- Blur

// A blurred copy of the same size; the source is unchanged; null for null. Type 0 runs
// int(|radius|) rounds of four diagonal half-opacity passes; type 1 with a radius above 1
// blurs a half-size copy and smooths the scaled-back result with one full-size round. Only
// cross 0, blend false and grow false exist (every caller's values); others are not used.
fw::Picture Blur(const fw::Picture& picture, double radius, int type);
fw::Picture Blur(const fw::Picture& picture, double radius, int type, int cross, bool blend);
fw::Picture Blur(const fw::Picture& picture, double radius, int type, int cross, bool blend,
                 bool grow);

// ---- Titles

// Draws a title on `picture` in place and returns it: the lines of `text` centred on one
// another, `size` percent of the picture width high (in pixels), the block placed at x, y
// percent, with no shadow (shadowSize <= 0), a hard shadow (1) or a soft blurred shadow (2 and
// more) in `shadowColour`, 2 pixels lower. `flag` is always false and `align` always 1.
fw::Picture Text(fw::Picture& picture, const std::string& text, fw::Color colour,
                 fw::Color shadowColour, double x, double y, double size, int shadowSize,
                 const std::string& font, bool bold, bool italic, bool underline, bool flag,
                 int align);
// Draws the lines one TextHeight apart from baseline y, each centred on the widest (widths
// are the lines' measured widths).
void DrawTextArray(fw::Graphics g, int x, int y, const std::vector<std::string>& lines,
                   const std::vector<int>& widths, int align);

}  // namespace ImageEffects
