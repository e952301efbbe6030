#include "app/Module1Trace.h"

#include "framework/core/Date.h"
#include "framework/ui/DialogScript.h"

#include "framework/CoreTestUtil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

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

// A tool that floods what it writes must not flood the log: an entry keeps its start, and a
// full log becomes the previous one, which is kept while a new one starts.
TEST(DebugLog, EntriesAndTheLogAreBounded) {
  TempFolder t;
  ScopedEnv xdg("XDG_CONFIG_HOME", t / "prefs");
  const std::string log = t / "prefs/Maraveldbg.txt";
  const std::string previous = t / "prefs/Maraveldbg.1.txt";

  // 1 MB in one entry, and an "é" across the cut.
  std::string flood(Module1::kLongestLogEntry - 1, 'x');
  flood += "é" + std::string(1000000, 'y');
  Module1::trace(flood);
  const std::string one = readFile(log);
  EXPECT_EQ(one.substr(16, 4 + Module1::kLongestLogEntry - 1), " :: " + std::string(Module1::kLongestLogEntry - 1, 'x'));
  EXPECT_EQ(one.substr(20 + Module1::kLongestLogEntry - 1),
            " […" + std::to_string(flood.size() - (Module1::kLongestLogEntry - 1)) + " octets non écrits]\n")
      << "cut before the character that would not fit whole";

  // Entries until the log is full: the next one starts a new log, the full one is kept.
  const std::string entry(50000, 'z');
  std::size_t written = one.size();
  while (written < Module1::kLargestDebugLog) {
    Module1::trace(entry);
    written += 16 + 4 + entry.size() + 1;
  }
  EXPECT_FALSE(coretest::exists(previous)) << "not full before it reached its size";
  EXPECT_EQ(readFile(log).size(), written);
  Module1::trace("après");
  EXPECT_EQ(readFile(previous).size(), written);
  EXPECT_EQ(readFile(log).substr(16), " :: après\n");
  // And again: the previous log is the last full one.
  while (readFile(log).size() < Module1::kLargestDebugLog) Module1::trace(entry);
  Module1::trace("encore");
  EXPECT_EQ(readFile(previous).substr(16, 11), " :: après\n");
  EXPECT_EQ(readFile(log).substr(16), " :: encore\n");
}

}  // namespace

namespace {

// The notice that ends a command: one message for all its parts that have lines, each with its
// title, its first five lines and how many more; none when no part has a line.
TEST(EndNotice, OneMessageForEveryPartThatHasLines) {
  const std::vector<std::string> seven = {"a", "b", "c", "d", "e", "f", "g"};
  const std::string list = "\n\nLa liste complète est dans le journal Maraveldbg.txt.";
  const std::string lists = "\n\nLes listes complètes sont dans le journal Maraveldbg.txt.";
  const struct {
    std::vector<Module1::NoticePart> parts;
    std::string shown;  // "" for no message
  } cases[] = {
      {{}, ""},
      {{{"1 photo n'a pas été copiée :", {}}, {"La date :", {}}}, ""},
      {{{"1 photo n'a pas été copiée :", {"IMG_1.JPG : image illisible"}}},
       "1 photo n'a pas été copiée :\nIMG_1.JPG : image illisible" + list},
      {{{"", {}}, {"La date de création n'a pas pu être reportée sur 2 copies :", {"a.JPG", "b.JPG : cause"}}},
       "La date de création n'a pas pu être reportée sur 2 copies :\na.JPG\nb.JPG : cause" + list},
      {{{"1 photo n'a pas été copiée :", {"x : y"}},
        {"La date de création n'a pas pu être reportée sur 7 copies :", seven}},
       "1 photo n'a pas été copiée :\nx : y\n\nLa date de création n'a pas pu être reportée sur 7 copies :\n"
       "a\nb\nc\nd\ne\n… et 2 autres." +
           lists},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    fw::DialogScript::Reset();
    if (!c.shown.empty()) fw::DialogScript::Queue(fw::DialogAnswer::Ok());
    Module1::TellAtEnd(c.parts);
    const auto& history = fw::DialogScript::History();
    if (c.shown.empty()) {
      EXPECT_TRUE(history.empty());
      continue;
    }
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].kind, "message");
    EXPECT_EQ(history[0].text, c.shown);
  }
  EXPECT_EQ(Module1::CountedTitle(1, "1 fichier n'a pas été importé :", " fichiers n'ont pas été importés :"),
            "1 fichier n'a pas été importé :");
  EXPECT_EQ(Module1::CountedTitle(3, "1 fichier n'a pas été importé :", " fichiers n'ont pas été importés :"),
            "3 fichiers n'ont pas été importés :");
}

}  // namespace
