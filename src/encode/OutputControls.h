// Rules of the output settings controls that other parts share.
#pragma once

#include <string>

namespace encode {

// Whether the whole text is a plain decimal number: blanks around it, an optional sign, digits
// with an optional fraction ("12abc", "1e3" and "0x10" are not).
bool IsNumericText(const std::string& text);

// A size field after it loses the focus: a whole number of pixels without sign, "0" for a text
// that is not a number. A fraction of one half or more rounds up ("800.5" gives "801").
std::string NormalizeSizeText(const std::string& text);

// The row of the "Aspect Ratio" popup that shows a frame of width x height square pixels with
// the least distortion: "16:9" for a frame nearer 16:9 than 4:3 (from about 1.54 to 1 on), "4:3"
// for any other, and for a side below 1.
std::string AspectOfFrame(int width, int height);

// Puts the frame-size popup PopupMenu4 on the preset of the size that video_width and
// video_height hold: the row it is on when that one matches, else the first matching row, else
// row 0 ("libre"). The size fields keep their values; the aspect follows the frame
// (AspectFollowsFrame). Called wherever a size is put into the fields other than by the popup
// itself (settings restored, project opened, a size typed).
void ShowFrameSizePreset();

// The one rule of the "Aspect Ratio" popup (Aspect_ratio): it follows the shape of the frame
// that video_width x video_height hold. When that shape (the ratio of width to height) differs
// from the shape of the frame the popup was last set for, the popup takes AspectOfFrame of the
// new frame; while the shape stays, so does the aspect, the one the user chose included. A
// frame with a side below 1 has no shape and changes nothing. Run by the frame-size popup's
// handler and by ShowFrameSizePreset, so for a preset, a size typed and a project opened alike.
void AspectFollowsFrame();
// The aspect in place belongs to the frame in place, whatever their shapes: the settings
// restored at start keep the pair they saved.
void AspectBelongsToFrame();

// The file extension that goes with a video codec label ("x264" -> "MP4"); "" for a label that
// has none, which leaves the extension as it is.
std::string ExtensionForCodecLabel(const std::string& label);

}  // namespace encode
