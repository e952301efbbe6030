#include <memory>
#include <optional>

#include "framework/core/Errors.h"
#include "framework/core/FolderItem.h"
#include "framework/core/Text.h"
#include "metadata/ExifCache.h"
#include "render/Render.h"

namespace Module1 {

namespace {

const std::string kCR = "\r";

// Value longer than this (in characters, carriage returns removed) are left out of a title.
constexpr std::size_t kMaxValueLength = 100;

}  // namespace

std::string Get_exif(const std::string& path, const std::string& key) {
  const std::optional<fw::FolderItem> file = fw::GetFolderItem(path);
  if (!file) return "";
  // The file's metadata is read once and kept by the metadata layer for as long as the file
  // is unchanged, not read again for every key of every title of every render.
  const std::shared_ptr<const ExifInfo> info = ExifCache::Get(file->NativePath());
  if (!info) return "";
  const TagDict& dict = info->ExifDict;
  for (std::size_t i = 0; i < dict.Count(); ++i) {
    if (dict.Key(i) == key) return dict.ValueAt(i);
  }
  return "";
}

std::string Find_champ(const std::string& text, const std::string& path) {
  // Each round replaces the first "{key}" and starts again from the beginning, so braces that
  // a value brings in are expanded in turn. A value that brings back its own key would do so
  // for ever: the rounds stop at kMaxBraceExpansions.
  std::string s = text;
  for (int round = 0; round < kMaxBraceExpansions; ++round) {
    const std::size_t u = s.find('{');
    if (u == std::string::npos) break;
    const std::size_t v = s.find('}', u);
    if (v == std::string::npos) break;  // a lone "{" stays
    // The key may hold "{": an unclosed brace swallows the next pair into one key.
    const std::string key = s.substr(u + 1, v - u - 1);
    const std::string value = fw::ReplaceAll(Get_exif(path, key), kCR, "");
    s.replace(u, v - u + 1, fw::Len(value) > kMaxValueLength ? std::string() : value);
  }
  return s;
}

std::string Make_Titre(const std::string& templ, const std::string& path, const std::string& index,
                       const photo& p) {
  try {
    // An empty path, or one whose folders are missing, has no file item: the name, path and
    // date codes then give "" instead of failing, so that a colour slide's titles (the
    // slideshow title is drawn on every slide) never end a movie build or a copy run.
    std::optional<fw::FolderItem> file;
    if (!path.empty()) file = fw::GetFolderItem(path);

    std::string s = Find_champ(templ, path);
    s = fw::ReplaceAll(s, "%S", file ? file->DisplayName() : std::string());
    s = fw::ReplaceAll(s, "%F", file ? file->AbsolutePath() : std::string());
    s = fw::ReplaceAll(s, "%P", file ? file->ShellPath() : std::string());
    s = fw::ReplaceAll(s, "%I", index);
    s = fw::ReplaceAll(s, "%L", p.lieu.Get());
    s = fw::ReplaceAll(s, "%E", p.evenement.Get());

    // The creation date is read when a date code is there to take it; a file without one
    // (it does not exist) gives "" for every date code.
    static constexpr const char* kDateCodes[] = {"%A", "%Y", "%M", "%J", "%D", "%H", "%N", "%Z"};
    bool anyDate = false;
    for (const char* code : kDateCodes) anyDate = anyDate || s.find(code) != std::string::npos;
    if (anyDate) {
      const std::optional<fw::Date> d = file ? file->CreationDate() : std::nullopt;
      auto part = [&](int value, const char* pattern) {
        return d ? fw::Format(value, pattern) : std::string();
      };
      s = fw::ReplaceAll(s, "%A", part(d ? d->Year() : 0, "0000"));
      s = fw::ReplaceAll(s, "%Y", part(d ? d->Year() : 0, "0000"));
      s = fw::ReplaceAll(s, "%M", part(d ? d->Month() : 0, "00"));
      s = fw::ReplaceAll(s, "%J", part(d ? d->Day() : 0, "00"));
      s = fw::ReplaceAll(s, "%D", part(d ? d->Day() : 0, "00"));
      s = fw::ReplaceAll(s, "%H", part(d ? d->Hour() : 0, "00"));
      s = fw::ReplaceAll(s, "%N", part(d ? d->Minute() : 0, "00"));
      s = fw::ReplaceAll(s, "%Z", part(d ? d->Second() : 0, "00"));
    }

    s = fw::LTrim(fw::RTrim(s));
    return fw::ReplaceAll(s, kCR, "");
  } catch (const fw::TypeMismatchException&) {
    return "";
  }
}

}  // namespace Module1
