#pragma once

#include "framework/core/Errors.h"
#include "framework/core/FolderItem.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Path, file and text helpers shared by the subsystems.
namespace Module1 {

// The text after the last "." of s ("photo.JPG" -> "JPG"); "" when s holds no ".". The whole
// text is searched: a "." in a folder name counts.
std::string get_extension(std::string_view s);
// The text before the last "." of s ("archive.tar.gz" -> "archive.tar"); "" when s holds no "."
// (not s itself).
std::string sans_extension(std::string_view s);
// The last name of a path: the name of the item at the path when there can be one, else the
// text after the last "/" ("" for a path that ends in "/" under a missing folder).
std::string sans_chemin(std::string_view path);

// The absolute POSIX path of an item, existing or not. None is an error.
std::string POSIXPath(const fw::FolderItem& f);
std::string POSIXPath(const std::optional<fw::FolderItem>& f);

// Delete everything inside folder, at every depth, leaving folder itself. Links are deleted,
// never followed, so nothing outside the folder is touched; a folder that is itself a link is
// left alone. What refuses to be deleted stays; nothing is reported. None is an error.
void DeleteFilesFromFolder(const fw::FolderItem& folder);
void DeleteFilesFromFolder(const std::optional<fw::FolderItem>& folder);

// Create every missing folder along path except its last component: path is split at sep, and
// the folders made of pieces 0..i are created for i from 1 to the next-to-last piece. Piece 0
// (the root) is never touched. ":" as sep is a folder separator like "/": both split the path.
// Failures are ignored.
void Make_subdir(std::string_view path, std::string_view sep);

// The index of the last row whose text equals text ignoring case (Unicode); 0 when none does
// or there are no rows.
std::int32_t get_index(const std::vector<std::string>& rows, std::string_view text);

// The same over a popup menu: anything with ListCount() and List(i).
template <class Popup>
  requires requires(const Popup& p) {
    p.ListCount();
    p.List(0);
  }
std::int32_t get_index(const Popup& popup, std::string_view text) {
  std::vector<std::string> rows;
  const auto n = static_cast<std::int32_t>(popup.ListCount());
  rows.reserve(static_cast<std::size_t>(n > 0 ? n : 0));
  for (std::int32_t i = 0; i < n; ++i) rows.emplace_back(popup.List(i));
  return get_index(rows, text);
}

template <class Popup>
std::int32_t get_index(const Popup* popup, std::string_view text) {
  if (!popup) throw fw::NilObjectException("get_index: no popup menu");
  return get_index(*popup, text);
}

}  // namespace Module1
