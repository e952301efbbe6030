// Encoding profiles: profile.xml beside the executable, one element per profile whose fields
// are read by position (type, intitule, options, extension, width, height, standard).
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Module1 {

// "name^options^extension^width^height^standard" of the first profile whose name equals `name`
// ignoring case (fields beyond the seventh follow); "" when none.
std::string find_profile(const std::string& name);

// Fills the main window's `Modele` with the names of the profiles of a category ("video",
// "pal", "ntsc", "iMovie", "Internet", compared ignoring case) and selects the first; the empty
// key empties and disables it.
void Open_Profile(const std::string& key);

}  // namespace Module1

namespace encode {

// One profile: its fields in order, as (element name, text) pairs.
using ProfileFields = std::vector<std::pair<std::string, std::string>>;

// The profile file in use: profile.xml beside the executable; "" when there is none.
std::string ProfileFilePath();
// Reads the profiles of a file. Whitespace, comments and other non-element nodes are skipped,
// an element without text counts as "". No value (nullopt) when the file cannot be read or is
// not well-formed, which is logged.
std::optional<std::vector<ProfileFields>> ReadProfiles(const std::string& path);

// Makes every lookup read this file instead of the one beside the executable ("" restores the
// usual place). For tests and for trying out a profile file.
void SetProfileFileOverride(const std::string& path);

// The category key of a row of `Categorie`: "" for row 0 ("Manuel") and for rows it does not
// have.
std::string CategoryKey(int row);

}  // namespace encode
