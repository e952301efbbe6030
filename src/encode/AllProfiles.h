// The encode with every profile of profile.xml.
#pragma once

#include <set>
#include <string>

namespace Module1 {

// Encodes the slideshow once per profile, each into a file named after the profile in the
// "Maravel profils" folder of the user's videos folder (made when missing), rendered at the
// profile's size and standard. Escape stops the encode of the current profile only; the
// profiles that failed or were stopped are reported at the end, and the others still run.
// Closing the main window (or Quitter) stops the whole run: no further profile is encoded, the
// run says so, and the window closes afterwards.
void MakeAllProfile();

}  // namespace Module1

namespace encode {

// The file name of a profile's output: its name with ":" and "/" replaced by "_", a dot, its
// extension; a name already in `taken` (ignoring case) gets " (2)", " (3)"... before the dot.
// The name returned is added to `taken`.
std::string ProfileFileName(const std::string& name, const std::string& extension, std::set<std::string>& taken);

// The folder the profiles' files go to: "Maravel profils" in the user's videos folder.
std::string ProfilesOutputFolder();

}  // namespace encode
