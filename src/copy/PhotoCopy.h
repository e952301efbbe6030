// Photo copy and conversion: the copy run of the "Copier" tab, the copy of one photo, the
// target names built from the naming mask, and the mask field itself.
//
// Target names never leave the destination folder. After the mask is expanded, every ":" of the
// name separates folder levels below the destination; each level is cleaned ("/" and control
// characters become "_", a level "." or ".." becomes "_", empty levels go, a level is cut to
// 255 bytes on a character boundary, the last one keeping its extension), and the folders on
// the way are real folders under the destination, never links.
#pragma once

#include <cstdint>
#include <string>

#include "app/Module1.h"
#include "framework/core/Date.h"

namespace Module1 {

// The absolute path of the copy of the photo whose file is `source`, under the folder
// `destination`, for the format row `row` of PopupMenu7, from the naming mask (the text of
// Change_name, read at each call). The name's date is the creation date of the file `source`
// leads to (links followed); its %S is the name of `source` itself. "" when the name cannot be
// built: no file or no creation date at `source`, or nothing left of the name once cleaned.
// The second argument is not used.
std::string Make_filename(const std::string& source, const std::string& ignored, const std::string& destination,
                          const photo& p, std::int32_t row);

}  // namespace Module1

namespace PhotoCopy {

// What a format row appends to a name: row 0 "." and the text after the last "." of the whole
// source path (a folder separator in that text stays a level), rows 1 to 4 ".JPG", ".BMP",
// ".PICT", ".PNG", any other row nothing.
std::string FormatExtension(std::int32_t row, const std::string& sourcePath);

// The mask expanded for one photo, ":" still between levels: %S, %E, %L, then the date codes
// %A %Y %M %J %D %H %N %Z of `created` in local time, each replacing every occurrence in what
// the steps before produced; then the blanks at the end and at the start trimmed, the format's
// extension appended and every carriage return removed.
std::string ExpandMask(const std::string& mask, const std::string& sourcePath, const Module1::photo& p,
                       const fw::Date& created, std::int32_t row);

// The path of the expanded name `name` under `destination` (its levels cleaned as above); ""
// when no level is left.
std::string PlaceUnder(const std::string& destination, const std::string& name);

// Makes the missing folders between `destination` and the file `target` (a path PlaceUnder
// gave), and looks `target` up in the last of them. False when a folder that is not there cannot
// be made, when a folder on the way cannot be looked into (the user may not enter it, its disk
// is gone...), or when a level on the way is not a real folder (a link or a file), so nothing is
// ever written through a link out of the destination. When given, `error` gets the system's
// error number of the failure (0 for a level that is not a folder), `folder` the path of the
// folder that was not there and could not be made ("" for any other failure: a folder that
// may be there but could not be looked into was not one to make), and `exists` whether
// something (a file, a folder, a link...) bears the name `target`. Each level is looked at once,
// the target once (on a share each look is a round trip); a folder just made is not looked at.
bool MakeTargetFolders(const std::string& destination, const std::string& target, int* error = nullptr,
                       std::string* folder = nullptr, bool* exists = nullptr);

// The exporter's type code for a format row ("JPEG", "JPEG", "BMPf", "PNTG", "PNGf", "8BPS",
// "TPIC", ".SGI" for rows 0 to 7); "" for any other row.
std::string ExporterType(std::int32_t row);

// The resize rule on a width x height picture: wider than tall (strictly), the width field's
// value and the height that keeps the proportions; otherwise the height field's value and the
// matching width; fractions truncated. False when a side comes out below 1 or the size is
// beyond the picture limits.
bool ResizeSize(int width, int height, const std::string& widthText, const std::string& heightText, int& newWidth,
                int& newHeight);

// How the copy of one photo went.
enum class CopyStatus : int {
  Copied,
  Unreadable,   // the source is not a picture that can be decoded
  BadSize,      // the resize size is 0 or beyond the picture limits
  NotRendered,  // the slideshow settings left no picture (a crop of everything)
  NoExporter,   // a conversion was asked for but the run has no exporter
  NotHeld,      // the picture is beyond what the format's files can hold
  WriteFailed,  // the target could not be written (it is left as it was)
};

// The French reason shown for a status.
std::string Describe(CopyStatus status);

// The French reason shown for a target that could not be written: its name as the run shows it
// (`shown`, the path under the destination) and why, from the system's error number `code` and
// what the disk of `target` says now (a name it refuses, a disk gone...).
std::string NotWrittenReason(const std::string& shown, const std::string& target, int code);
// The same for a folder on the way to it that could not be made.
std::string FolderNotMadeReason(const std::string& shown, const std::string& folder, int code);

// Why the copy `target`, once written, could not take its source's creation date: from the
// system's error number `code` of the attempt (0: the source's date could not be read;
// fw::kDateNotKept: the disk took it but shows another) and
// what the disk of `target` says now (the same words as a write for a disk gone, read-only or
// failing); "" when nothing can be said.
std::string DateNotCarriedCause(int code, const std::string& target);

}  // namespace PhotoCopy
