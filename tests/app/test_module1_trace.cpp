#include "app/Module1Trace.h"

#include "framework/core/Date.h"

#include "framework/CoreTestUtil.h"

#include <gtest/gtest.h>

#include <cstdio>

using coretest::readFile;
using coretest::ScopedEnv;
using coretest::TempFolder;

namespace {

// "dd/MM/yyyy HH:mm" at the start of line.
bool looksLikeStamp(const std::string& line) {
  const std::string shape = "00/00/0000 00:00";
  if (line.size() < shape.size()) return false;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    const bool digit = line[i] >= '0' && line[i] <= '9';
    if (shape[i] == '0' ? !digit : line[i] != shape[i]) return false;
  }
  return true;
}

// The time stamp of a line written between two readings of the clock is one of theirs.
void expectStamp(const std::string& line, const fw::Date& before, const fw::Date& after) {
  const std::string stamp = line.substr(0, 16);
  EXPECT_TRUE(stamp == before.ShortDate() + " " + before.ShortTime() || stamp == after.ShortDate() + " " + after.ShortTime())
      << stamp;
}

TEST(DebugLog, LineFormatAndAppending) {
  TempFolder t;
  ScopedEnv xdg("XDG_CONFIG_HOME", t / "prefs");
  const std::string log = t / "prefs/Maraveldbg.txt";

  const fw::Date before;
  Module1::trace("Fichier sélectionné = /home/u/a.jpg");
  const fw::Date after;
  const std::string one = readFile(log);
  EXPECT_TRUE(looksLikeStamp(one)) << one;
  EXPECT_EQ(one.substr(16), " :: Fichier sélectionné = /home/u/a.jpg\n");
  expectStamp(one, before, after);

  Module1::trace("");
  Module1::trace("two\nlines");
  const std::string all = readFile(log);
  ASSERT_EQ(all.size(), one.size() + 21 + 30);
  EXPECT_EQ(all.substr(one.size() + 16), " :: \n" + all.substr(one.size() + 21, 16) + " :: two\nlines\n");

  // Removed by the user: the next call makes it again, with one line.
  std::remove(log.c_str());
  Module1::trace("again");
  EXPECT_EQ(readFile(log).substr(16), " :: again\n");
}

TEST(DebugLog, FailuresAreIgnored) {
  TempFolder t;
  coretest::writeFile(t / "file", "x");
  {
    // The preferences folder cannot exist: a file stands where a folder is needed.
    ScopedEnv xdg("XDG_CONFIG_HOME", t / "file/prefs");
    EXPECT_NO_THROW(Module1::trace("lost"));
    EXPECT_FALSE(coretest::exists(t / "file/prefs"));
  }
  {
    // The log's name is taken by a folder.
    ScopedEnv xdg("XDG_CONFIG_HOME", t / "prefs");
    ::mkdir((t / "prefs").c_str(), 0777);
    ::mkdir((t / "prefs/Maraveldbg.txt").c_str(), 0777);
    EXPECT_NO_THROW(Module1::trace("lost too"));
  }
}

}  // namespace
