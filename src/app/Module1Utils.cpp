/*
 * Path, file and text helpers built on plain strings and fw::FolderItem: extension splitting, the
 * last name of a path, recursive emptying of a folder, creation of the folders along a path, and
 * case-insensitive row lookup. Each optional overload turns an absent item into
 * fw::NilObjectException, then delegates to the reference form.
 */
#include "app/Module1Utils.h"

#include "framework/core/Text.h"

namespace Module1 {

std::string get_extension(std::string_view s) {
  const std::size_t dot = s.rfind('.');
  // rfind searches the whole text, so "dir.v2/file" gives "v2/file".
  return dot == std::string_view::npos ? std::string() : std::string(s.substr(dot + 1));
}

std::string sans_extension(std::string_view s) {
  const std::size_t dot = s.rfind('.');
  return dot == std::string_view::npos ? std::string() : std::string(s.substr(0, dot));
}

std::string sans_chemin(std::string_view path) {
  // A folder item's own name is preferred when one can be made for the path; the text after the
  // last "/" is the fallback.
  if (const std::optional<fw::FolderItem> item = fw::GetFolderItem(path)) return item->Name();
  const std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string POSIXPath(const fw::FolderItem& f) { return f.NativePath(); }

std::string POSIXPath(const std::optional<fw::FolderItem>& f) {
  if (!f) throw fw::NilObjectException("POSIXPath: no file item");
  return POSIXPath(*f);
}

void DeleteFilesFromFolder(const fw::FolderItem& folder) {
  if (!folder.Directory()) return;  // not a folder, or a link to one: nothing of ours inside
  // From the last entry to the first, so that the indexes still to visit stay valid.
  for (int i = folder.Count(); i >= 1; --i) {
    const std::optional<fw::FolderItem> item = folder.TrueItem(i);
    if (!item) continue;
    // A subfolder is emptied first, so Delete then meets an empty folder.
    if (item->Directory()) DeleteFilesFromFolder(*item);
    // The result of Delete is not checked; the loop goes on to the previous entry.
    item->Delete();
  }
}

void DeleteFilesFromFolder(const std::optional<fw::FolderItem>& folder) {
  if (!folder) throw fw::NilObjectException("DeleteFilesFromFolder: no folder");
  DeleteFilesFromFolder(*folder);
}

void Make_subdir(std::string_view path, std::string_view sep) {
  // ":" as a separator stands for the folder separator "/".
  const bool colon = sep == ":";
  const std::string p = colon ? fw::ReplaceAll(path, ":", "/") : std::string(path);
  const std::string_view s = colon ? std::string_view("/") : sep;
  const std::vector<std::string> pieces = fw::Split(p, s);
  // Fewer than three pieces leave no folder between the root and the last piece. "/a/b.txt" splits
  // into "", "a" and "b.txt", so only "/a" is made.
  if (pieces.size() < 3) return;
  std::string current = pieces[0];
  for (std::size_t i = 1; i + 1 < pieces.size(); ++i) {
    current += s;
    current += pieces[i];
    const fw::FolderItem folder(current);
    // Creation is not checked; if it fails, the deeper folders that follow fail as well.
    if (!folder.Exists()) folder.CreateAsFolder();
  }
}

std::int32_t get_index(const std::vector<std::string>& rows, std::string_view text) {
  const std::string wanted = fw::Uppercase(text);
  std::int32_t result = 0;
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (fw::Uppercase(rows[i]) == wanted) result = static_cast<std::int32_t>(i);
  return result;
}

}  // namespace Module1
