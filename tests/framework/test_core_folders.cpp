/*
 * Checks where the standard folders come from. The preferences folder comes from XDG_CONFIG_HOME,
 * or else HOME/.config. The temporary folder comes from TMPDIR, or else /tmp. The per-run folder
 * sits in a private holder inside it and is removed together with everything in it. Each case sets
 * the variables through ScopedEnv, so they are restored when its scope ends.
 */
#include "framework/core/StandardFolders.h"

#include "framework/CoreTestUtil.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace fw;
using coretest::ScopedEnv;
using coretest::TempFolder;

namespace {

TEST(CoreFolders, PreferencesFollowXdgConfigHome) {
  TempFolder t;
  {
    ScopedEnv xdg("XDG_CONFIG_HOME", t / "config");
    const FolderItem prefs = PreferencesFolder();
    EXPECT_EQ(prefs.NativePath(), t / "config");
    EXPECT_TRUE(prefs.Directory()) << "created when missing";
  }
  {
    // A relative XDG_CONFIG_HOME is ignored just as an empty one is, falling back to HOME/.config.
    ScopedEnv xdg("XDG_CONFIG_HOME", "relative/ignored");
    ScopedEnv home("HOME", t / "home");
    EXPECT_EQ(PreferencesFolder().NativePath(), t / "home/.config");
  }
  {
    ScopedEnv xdg("XDG_CONFIG_HOME", "");
    ScopedEnv home("HOME", t / "home2");
    EXPECT_EQ(PreferencesFolder().NativePath(), t / "home2/.config");
  }
}

TEST(CoreFolders, TemporaryFollowsTmpdir) {
  TempFolder t;
  {
    ScopedEnv tmp("TMPDIR", t.path());
    EXPECT_EQ(TemporaryFolder().NativePath(), t.path());
  }
  {
    ScopedEnv tmp("TMPDIR", "");
    EXPECT_EQ(TemporaryFolder().NativePath(), "/tmp");
  }
}

TEST(CoreFolders, RunFolderIsPrivateAndRemoved) {
  TempFolder t;
  ScopedEnv tmp("TMPDIR", t.path());
  // Any run folder made earlier is removed first, so that this one is made under the TMPDIR just
  // set.
  RemoveRunTemporaryFolder();
  const std::optional<FolderItem> run = RunTemporaryFolder();
  ASSERT_TRUE(run.has_value());
  EXPECT_EQ(run->Parent()->Parent()->NativePath(), t.path()) << "in a holder of its own";
  EXPECT_TRUE(run->Directory());
  // The permission bits are checked on the holder, not on the run folder inside it.
  struct stat st {};
  ASSERT_EQ(::stat(run->Parent()->NativePath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u) << "no one else can enter it";
  EXPECT_EQ(RunTemporaryFolder()->NativePath(), run->NativePath()) << "one folder per run";

  // The folder is given a file, a subfolder and a link to a file outside. Removal must therefore
  // go through a tree, take the holder too, and leave the outside file alone.
  coretest::writeFile(run->NativePath() + "/Movietemp", "movie");
  ::mkdir((run->NativePath() + "/sub").c_str(), 0777);
  coretest::writeFile(t / "outside", "keep");
  ASSERT_EQ(::symlink((t / "outside").c_str(), (run->NativePath() + "/sub/link").c_str()), 0);
  RemoveRunTemporaryFolder();
  EXPECT_FALSE(run->Exists());
  EXPECT_FALSE(run->Parent()->Exists());
  EXPECT_EQ(coretest::readFile(t / "outside"), "keep") << "links inside are removed, not followed";
}

}  // namespace
