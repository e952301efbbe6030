// The part of making a photo row that reads the file: done ahead, off the main thread, by the
// folder import, so that the rows themselves are still made one by one, in order, by the
// program's single thread of logic.
#pragma once

#include <string>

#include "framework/core/PackedPicture.h"
#include "framework/core/Picture.h"

namespace fw {
class ListBox;
}  // namespace fw

namespace PhotoList {

// What a photo file gave: its thumbnail, its full size and the rotation from its metadata, or
// why it gave nothing. The file is read once for all of them.
struct PreparedPhoto {
  bool readable = false;
  fw::Picture picture;          // the decoded picture, at least thumbnail size (dropped once used)
  fw::PackedPicture thumbnail;  // as the row keeps it; null when it could not be made
  int width = 0, height = 0;
  double angle = 0.0;
  std::string refusal;
};

// Reads the picture file at `absolutePath` (a FolderItem's AbsolutePath) as AddPicture would.
// It touches no row, window or log, only the file and the values it returns, so calls for
// different files may run on several threads at once.
PreparedPhoto PreparePhoto(const std::string& absolutePath);

// AddPicture with the file already read by PreparePhoto(path) (null: read it now). The
// prepared values are moved out.
int AddPicture(fw::ListBox& list, const std::string& path, fw::Color colour, PreparedPhoto* prepared);

}  // namespace PhotoList
