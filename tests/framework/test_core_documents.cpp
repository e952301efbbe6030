// The user's documents folder: the folder settings first, then ~/Documents, then home.

#include "framework/core/StandardFolders.h"

#include "framework/CoreTestUtil.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace fw;
using coretest::ScopedEnv;
using coretest::TempFolder;

namespace {

// A home folder and a folder of settings of its own.
struct UserFolders {
  // t is declared first because the members are initialised in order and home and both ScopedEnv
  // members use its path. In reverse order, the variables are restored before t is removed.
  TempFolder t;
  const std::string home = t / "home";
  ScopedEnv homeEnv{"HOME", home};
  ScopedEnv xdg{"XDG_CONFIG_HOME", t / "config"};
  // Both folders are created up front, so only what each test adds decides the answer.
  UserFolders() {
    std::filesystem::create_directories(home);
    std::filesystem::create_directories(t / "config");
  }
};

}  // namespace

TEST(CoreFolders, DocumentsFromUserDirsThenDocumentsThenHome) {
  UserFolders f;
  TempFolder& t = f.t;
  const std::string& home = f.home;

  // With no user-dirs file and no Documents folder, the answer is the home folder itself.
  EXPECT_EQ(DocumentsFolder().NativePath(), home) << "nothing else: the home folder";
  std::filesystem::create_directories(home + "/Documents");
  EXPECT_EQ(DocumentsFolder().NativePath(), home + "/Documents");

  std::filesystem::create_directories(home + "/Dokumente");
  // The user-dirs file in the config folder names the documents folder, with $HOME expanded.
  // Because that folder exists, it wins over ~/Documents.
  coretest::writeFile(t / "config/user-dirs.dirs",
                      "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                      "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
  EXPECT_EQ(DocumentsFolder().NativePath(), home + "/Dokumente");

  // The named folder does not exist, so the answer falls back to ~/Documents, still present from
  // before.
  coretest::writeFile(t / "config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Missing\"\n");
  EXPECT_EQ(DocumentsFolder().NativePath(), home + "/Documents") << "a folder that is not there is not used";
}

// The same order as for documents, with ~/Videos as the fixed fallback.
TEST(CoreFolders, VideosFromUserDirsThenVideosThenHome) {
  UserFolders f;
  TempFolder& t = f.t;
  const std::string& home = f.home;

  EXPECT_EQ(MoviesFolder().NativePath(), home);
  std::filesystem::create_directories(home + "/Videos");
  EXPECT_EQ(MoviesFolder().NativePath(), home + "/Videos");
  std::filesystem::create_directories(home + "/Vidéos");
  coretest::writeFile(t / "config/user-dirs.dirs",
                      "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\nXDG_VIDEOS_DIR=\"$HOME/Vidéos\"\n");
  EXPECT_EQ(MoviesFolder().NativePath(), home + "/Vidéos");
  // In this test $HOME/Documents was never created. The documents key therefore falls through to
  // home, while the videos key is honoured.
  EXPECT_EQ(DocumentsFolder().NativePath(), home) << "each folder reads its own key";
}
