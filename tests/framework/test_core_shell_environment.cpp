// Variables given to a child's environment on top of this process's own.
#include "framework/core/Shell.h"

#include <gtest/gtest.h>

#include <cstdlib>

using fw::Shell;

TEST(CoreShell, EnvironmentVariablesOnTopOfOurOwn) {
  setenv("MARAVEL_SHELL_TEST_KEPT", "gardé", 1);
  Shell s;
  s.SetEnvironmentVariable("VIDEO_FORMAT", "PAL");
  s.SetEnvironmentVariable("VIDEO_FORMAT", "NTSC");  // replaced, not added twice
  s.SetEnvironmentVariable("MARAVEL_SHELL_TEST_EMPTY", "");
  ASSERT_TRUE(s.Execute("/bin/sh", {"-c", "echo \"$VIDEO_FORMAT|$MARAVEL_SHELL_TEST_KEPT|${MARAVEL_SHELL_TEST_EMPTY-unset}\""}));
  EXPECT_EQ(s.Result(), "NTSC|gardé|\n");

  // Another shell starts from this process's environment alone.
  Shell plain;
  ASSERT_TRUE(plain.Execute("/bin/sh", {"-c", "echo \"${VIDEO_FORMAT-unset}\""}));
  EXPECT_EQ(plain.Result(), "unset\n");
  unsetenv("MARAVEL_SHELL_TEST_KEPT");
}
