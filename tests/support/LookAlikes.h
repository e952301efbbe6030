// The user's own items that only look like the program's: names of its forms, holding the
// user's files. Whatever the program removes or sweeps, these stay as they were.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "framework/CoreTestUtil.h"

namespace lookalike {

// Makes them in `folder`.
inline void Make(const std::string& folder) {
  std::filesystem::create_directories(folder + "/.maravel-backup");
  coretest::writeFile(folder + "/.maravel-backup/notes.txt", "sauvegarde");
  coretest::writeFile(folder + "/.maravel-photos.jpg", "photo");
  std::filesystem::create_directories(folder + "/.maravel-Ab12Cd/sous-dossier");
  coretest::writeFile(folder + "/.maravel-Ab12Cd/sous-dossier/lettre.txt", "lettre");
  std::filesystem::create_directories(folder + "/dvd_video (en cours)");
  coretest::writeFile(folder + "/dvd_video (en cours)/plan.txt", "plan");
}

// Checks that they are in `folder` as Make left them.
inline void ExpectIntact(const std::string& folder) {
  EXPECT_EQ(coretest::readFile(folder + "/.maravel-backup/notes.txt"), "sauvegarde") << folder;
  EXPECT_EQ(coretest::readFile(folder + "/.maravel-photos.jpg"), "photo") << folder;
  EXPECT_EQ(coretest::readFile(folder + "/.maravel-Ab12Cd/sous-dossier/lettre.txt"), "lettre") << folder;
  EXPECT_EQ(coretest::readFile(folder + "/dvd_video (en cours)/plan.txt"), "plan") << folder;
}

}  // namespace lookalike
