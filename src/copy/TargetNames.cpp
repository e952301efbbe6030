// Target file names: the naming mask expanded for one photo, placed under the destination
// folder without ever leaving it.
#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "copy/PhotoCopy.h"
#include "framework/core/FolderItem.h"
#include "framework/core/Text.h"
#include "framework/ui/EditField.h"
#include "mainwindow/Window1.h"

namespace {

// The longest name a file system here takes, in bytes.
constexpr std::size_t kMaxNameBytes = 255;

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// One folder level (or the file name, when `last`) made safe to create under the destination.
std::string CleanLevel(std::string level, bool last) {
  for (char& c : level)
    if (c == '/' || IsControl(static_cast<unsigned char>(c))) c = '_';
  if (level.size() > kMaxNameBytes) {
    const std::size_t dot = level.rfind('.');
    const bool keepExtension = last && dot != std::string::npos && dot > 0 && level.size() - dot < kMaxNameBytes;
    if (keepExtension) {
      const std::string extension = level.substr(dot);
      level = fw::CutUtf8(level.substr(0, dot), kMaxNameBytes - extension.size()) + extension;
    } else {
      level = fw::CutUtf8(level, kMaxNameBytes);
    }
  }
  if (level == "." || level == "..") level = "_";
  return level;
}

// What the system answers when the item at `path` itself (a link is not followed) is looked
// up: 0 when something is there (`folder` then says whether it is a real folder), ENOENT when
// nothing is (nor, ENOTDIR, can be), else the error that kept it from looking (EACCES in a folder
// the user may not enter, a disk gone...). One look: on a share each is a round trip.
int LookUp(const std::string& path, bool* folder = nullptr) {
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::symlink_status(path, ec);
  if (status.type() == std::filesystem::file_type::not_found) return ENOENT;
  if (folder) *folder = status.type() == std::filesystem::file_type::directory;
  return ec ? ec.value() : 0;
}

}  // namespace

namespace PhotoCopy {

std::string FormatExtension(std::int32_t row, const std::string& sourcePath) {
  switch (row) {
    case 0:
      // The whole path is searched: a folder's dot counts, and the folders after it stay levels.
      return "." + fw::ReplaceAll(Module1::get_extension(sourcePath), "/", ":");
    case 1: return ".JPG";
    case 2: return ".BMP";
    case 3: return ".PICT";
    case 4: return ".PNG";
    default: return "";
  }
}

std::string ExpandMask(const std::string& mask, const std::string& sourcePath, const Module1::photo& p,
                       const fw::Date& created, std::int32_t row) {
  std::string name = mask;
  name = fw::ReplaceAll(name, "%S", Module1::sans_extension(Module1::sans_chemin(sourcePath)));
  name = fw::ReplaceAll(name, "%E", p.evenement.Get());
  name = fw::ReplaceAll(name, "%L", p.lieu.Get());
  const struct {
    const char* code;
    int value;
    const char* pattern;
  } dateCodes[] = {
      {"%A", created.Year(), "0000"}, {"%Y", created.Year(), "0000"},  {"%M", created.Month(), "00"},
      {"%J", created.Day(), "00"},    {"%D", created.Day(), "00"},     {"%H", created.Hour(), "00"},
      {"%N", created.Minute(), "00"}, {"%Z", created.Second(), "00"},
  };
  for (const auto& c : dateCodes) name = fw::ReplaceAll(name, c.code, fw::Format(c.value, c.pattern));
  name = fw::LTrim(fw::RTrim(name));
  name += FormatExtension(row, sourcePath);
  return fw::ReplaceAll(name, "\r", "");
}

std::string PlaceUnder(const std::string& destination, const std::string& name) {
  if (destination.empty()) return {};
  const std::vector<std::string> parts = fw::Split(name, ":");
  std::vector<std::string> levels;
  for (std::size_t i = 0; i < parts.size(); ++i)
    if (!parts[i].empty()) levels.push_back(parts[i]);
  if (levels.empty()) return {};
  std::string path = destination;
  if (path.back() != '/') path += '/';
  for (std::size_t i = 0; i < levels.size(); ++i) {
    if (i > 0) path += '/';
    path += CleanLevel(levels[i], i + 1 == levels.size());
  }
  // The cleaning already keeps every level below the destination; the check stands guard.
  namespace fs = std::filesystem;
  const fs::path base = fs::path(destination).lexically_normal();
  const fs::path relative = fs::path(path).lexically_normal().lexically_relative(base);
  if (relative.empty() || *relative.begin() == ".." || *relative.begin() == ".") return {};
  return path;
}

bool MakeTargetFolders(const std::string& destination, const std::string& target, int* error,
                       std::string* failed, bool* exists) {
  if (error) *error = 0;
  if (failed) failed->clear();
  if (exists) *exists = false;
  const fw::FolderItem base(destination);
  const fw::FolderItem file(target);
  const std::string& root = base.NativePath();
  const std::string& path = file.NativePath();
  const std::string prefix = root == "/" ? root : root + "/";
  if (path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0) return false;
  const std::vector<std::string> levels = fw::Split(path.substr(prefix.size()), "/");
  fw::FolderItem folder = base;
  for (std::size_t i = 0; i + 1 < levels.size(); ++i) {
    folder = folder.Child(levels[i]);
    // Only a folder the system says is not there is made: one in a folder the user may not
    // enter may well be there, and is not said to be missing.
    bool isFolder = false;
    if (const int lookup = LookUp(folder.NativePath(), &isFolder); lookup == ENOENT) {
      if (folder.CreateAsFolder()) continue;
      if (folder.LastErrorCode() != EEXIST) {
        if (error) *error = folder.LastErrorCode();
        if (failed) *failed = folder.NativePath();
        return false;
      }
      // Made by someone else meanwhile: looked at as it is.
      if (LookUp(folder.NativePath(), &isFolder) != 0) return false;
    } else if (lookup != 0) {
      if (error) *error = lookup;
      return false;
    }
    // The item itself: a link, even to a folder, is not taken.
    if (!isFolder) return false;
  }
  // The target may be missing, but its folder must let the user look into it.
  const int lookup = LookUp(path);
  if (lookup != 0 && lookup != ENOENT) {
    if (error) *error = lookup;
    return false;
  }
  if (exists) *exists = lookup == 0;
  return true;
}

}  // namespace PhotoCopy

namespace Module1 {

std::string Make_filename(const std::string& source, const std::string& /*ignored*/, const std::string& destination,
                          const photo& p, std::int32_t row) {
  const std::string mask = Window1::instance().Control<fw::EditField>("Change_name").Text();
  const std::optional<fw::FolderItem> item = fw::GetFolderItem(source, true);
  if (!item) return {};
  const std::optional<fw::Date> created = item->CreationDate();
  if (!created) return {};
  return PhotoCopy::PlaceUnder(destination, PhotoCopy::ExpandMask(mask, source, p, *created, row));
}

}  // namespace Module1
