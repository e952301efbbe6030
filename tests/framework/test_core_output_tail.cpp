// What a child process's output costs, however much it writes (the last lines, each cut to a
// readable length), and the run log that tells every run as it really happens.
#include "framework/core/OutputTail.h"
#include "framework/core/Shell.h"

#include "framework/CoreTestUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using fw::OutputTail;
using fw::Shell;
using fw::ShellRun;

namespace {

// One scenario for OutputTail: kept and line go to its constructor as the bound on kept bytes and
// the room per line; pieces are added in order; text and omitted are the expected Text() and
// Omitted().
struct TailCase {
  const char* name;
  std::size_t kept, line;
  std::vector<std::string> pieces;
  std::string text;
  std::uint64_t omitted;
};

TEST(OutputTail, KeepsTheLastLinesEachCut) {
  // With room 5, "abcdefghij\n" keeps "abcde", marks the cut with "…" and omits 5. With room 4,
  // "é" needs two bytes, so only "abc" stays and 2 are omitted. With bound 8, one of seven 5-byte
  // lines fits, so 30 are omitted.
  const TailCase cases[] = {
      {"short output as written", 100, 10, {"un\n", "deux\r", "trois"}, "un\ndeux\rtrois", 0},
      {"a long line keeps its start", 100, 5, {"abcdefghij\n", "xy\n"}, "abcde…\nxy\n", 5},
      {"a line cut across pieces", 100, 5, {"abc", "defg", "hij", "\nk"}, "abcde…\nk", 5},
      {"a line that fills its room exactly, then goes on", 100, 4, {"abcd", "e\n"}, "abcd…\n", 1},
      {"never half a character", 100, 4, {"abcé\n"}, "abc…\n", 2},
      {"a character split between pieces", 100, 4, {"abc\xC3", "\xA9z\n"}, "abc…\n", 3},
      {"older lines go first", 8, 100, {"1111\n2222\n3333\n4444\n5555\n6666\n7777\n"}, "7777\n", 30},
      {"the kept lines stay whole", 12, 100, {"aaaa\n", "bbbb\n", "cccc\n", "dddd\n", "eeee\n", "ffff\n"},
       "eeee\nffff\n", 20},
      {"carriage returns end lines too", 8, 100, {"frame=1\rframe=2\rframe=3\rframe=4\r"}, "frame=4\r", 24},
  };
  for (const auto& c : cases) {
    OutputTail tail(c.kept, c.line);
    for (const auto& piece : c.pieces) tail.Add(piece);
    EXPECT_EQ(tail.Text(), c.text) << c.name;
    EXPECT_EQ(tail.Omitted(), c.omitted) << c.name;
  }
}

TEST(OutputTail, TakeEmptiesWhatIsKeptButNotTheLineUnderWay) {
  OutputTail tail(100, 5);
  tail.Add("abc");
  EXPECT_EQ(tail.Take(), "abc");
  EXPECT_EQ(tail.Text(), "");
  tail.Add("defgh\nij");
  // The take emptied the text, but "abc" still counts toward the line's 5 bytes, so only "de" fits
  // and "fgh" is omitted.
  EXPECT_EQ(tail.Take(), "de…\nij") << "the line's length counts from before the take";
}

TEST(OutputTail, AFloodCostsNoMoreThanTheBound) {
  OutputTail tail(64 * 1024, 1024);
  const std::string line(200, 'x');
  for (int i = 0; i < 100000; ++i) tail.Add(line + "\n");  // 20 MB
  tail.Add("la fin\n");
  // Text may pass the 64 KiB bound but stays within twice it after 20 MB.
  EXPECT_LE(tail.Text().size(), 2u * 64 * 1024);
  EXPECT_EQ(tail.Text().substr(tail.Text().size() - 7), "la fin\n");
  // Every byte written (100000 lines of 201 bytes, plus 7) is either in Text or counted in
  // Omitted.
  EXPECT_EQ(tail.Omitted() + tail.Text().size(), 100000u * 201 + 7);
  // One line without end: its first kilobyte, once.
  OutputTail one(64 * 1024, 1024);
  for (int i = 0; i < 1000; ++i) one.Add(std::string(20000, 'y'));
  // The 1000 pieces form one unended line: its first 1024 bytes stay, and the ellipsis is added
  // once, not once per piece.
  EXPECT_EQ(one.Text(), std::string(1024, 'y') + "…");
}

TEST(CoreShellOutput, AToolThatFloodsItsOutputKeepsOnlyItsEnd) {
  // 20 MB on the standard error: many lines, then one line of 5 MB, then the last words.
  const std::string script =
      "yes 'une ligne de sortie' | head -c 20000000 >&2; head -c 5000000 /dev/zero | tr '\\0' z >&2; "
      "echo >&2; echo 'dernière ligne' >&2; exit 4";
  for (Shell::Mode mode : {Shell::Mode::Synchronous, Shell::Mode::Asynchronous}) {
    Shell s;
    s.SetMode(mode);
    ASSERT_TRUE(s.Execute("/bin/sh", {"-c", script}));
    ASSERT_TRUE(s.WaitForFinished(-1));
    const std::string out = s.Result();
    EXPECT_LE(out.size(), 2 * Shell::kDefaultOutputLimit) << static_cast<int>(mode);
    EXPECT_NE(out.find(std::string(Shell::kLineBytes, 'z') + "…\n"), std::string::npos) << "the long line, cut";
    // That is 16 bytes, because "è" takes two bytes in UTF-8.
    EXPECT_EQ(out.substr(out.size() - 16), "dernière ligne\n") << static_cast<int>(mode);
    // About 25 MB were written, and all but at most twice the limit must be counted as omitted.
    EXPECT_GE(s.OmittedBytes(), 25000000u - 2 * Shell::kDefaultOutputLimit);
    EXPECT_EQ(s.ErrorCode(), 4);
  }
  // A larger bound keeps more, still whole lines.
  Shell s;
  s.SetOutputLimit(1 << 20);
  // 200000 lines of 11 bytes, about 2.2 MB, against a 1 MiB limit.
  ASSERT_TRUE(s.Execute("/bin/sh", {"-c", "yes 0123456789 | head -n 200000"}));
  EXPECT_GT(s.Result().size(), 512u * 1024);
  EXPECT_LE(s.Result().size(), 2u << 20);
  // The kept text starts on a line boundary, not partway through a line.
  EXPECT_EQ(s.Result().substr(0, 11), "0123456789\n");
}

TEST(CoreShellRunLog, CommandLinesAsAShellReadsThem) {
  struct Case {
    std::string program;
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> variables;
    std::string line;
  };
  const Case cases[] = {
      {"/usr/bin/ffmpeg", {"-y", "-i", "/tmp/a b/Movietemp2", "-vf", "yadif,scale=720:576"}, {},
       "/usr/bin/ffmpeg -y -i '/tmp/a b/Movietemp2' -vf yadif,scale=720:576"},
      {"/usr/bin/dvdauthor", {"-o", "/home/u/dvd_video (en cours)", "-x", "dvd.xml"}, {{"VIDEO_FORMAT", "PAL"}},
       "VIDEO_FORMAT=PAL /usr/bin/dvdauthor -o '/home/u/dvd_video (en cours)' -x dvd.xml"},
      {"/bin/echo", {"", "it's", "été", "$HOME", "*"}, {}, "/bin/echo '' 'it'\\''s' 'été' '$HOME' '*'"},
  };
  // Plain words stay bare. Empty and non-ASCII words, "$HOME" and "*" are single-quoted, with an
  // inner quote written as '\''. Variables come before the program as NAME=value.
  for (const auto& c : cases) EXPECT_EQ(Shell::CommandLine(c.program, c.args, c.variables), c.line);
}

TEST(CoreShellRunLog, EveryRunIsToldAsItReallyRuns) {
  std::vector<ShellRun> runs;
  // The callback captures runs by reference, so it is unset below before runs goes out of scope.
  Shell::SetRunLog([&runs](const ShellRun& run) { runs.push_back(run); });
  coretest::TempFolder t;
  {
    Shell s;
    s.SetEnvironmentVariable("VIDEO_FORMAT", "NTSC");
    s.SetWorkingDirectory(t.path());
    // sh -c takes "un nom" as $0, and the log writes it quoted.
    ASSERT_TRUE(s.Execute("/bin/sh", {"-c", "exit 3", "un nom"}));
  }
  {
    Shell s;
    s.SetMode(Shell::Mode::Asynchronous);
    // A missing program gives one NotStarted entry with an error and no Ended entry.
    EXPECT_FALSE(s.Execute(t / "absent", {"-x"}));
  }
  {
    Shell s;
    // A 200 ms limit on a 30 s sleep forces a timeout, logged as timedOut with exit code -2.
    s.SetTimeLimit(200);
    ASSERT_TRUE(s.Execute("/bin/sleep", {"30"}));
  }
  {
    Shell s;
    s.SetMode(Shell::Mode::Asynchronous);
    ASSERT_TRUE(s.Execute("/bin/sleep", {"30"}));
    s.Stop();
    s.Stop();  // told once
  }
  // With no log set, the /bin/true run adds no entry.
  Shell::SetRunLog(nullptr);
  {
    Shell quiet;
    ASSERT_TRUE(quiet.Execute("/bin/true"));
  }

  // Seven entries: Started and Ended for the first run, NotStarted for the second, then Started
  // and Ended for each sleep.
  ASSERT_EQ(runs.size(), 7u);
  EXPECT_EQ(runs[0].kind, ShellRun::Kind::Started);
  EXPECT_EQ(runs[0].command, "VIDEO_FORMAT=NTSC /bin/sh -c 'exit 3' 'un nom'");
  EXPECT_EQ(runs[0].folder, t.path());
  EXPECT_EQ(runs[1].kind, ShellRun::Kind::Ended);
  EXPECT_EQ(runs[1].program, "/bin/sh");
  EXPECT_EQ(runs[1].exitCode, 3);
  EXPECT_FALSE(runs[1].timedOut);
  EXPECT_EQ(runs[2].kind, ShellRun::Kind::NotStarted);
  EXPECT_EQ(runs[2].command, t / "absent" + " -x");
  EXPECT_FALSE(runs[2].error.empty());
  EXPECT_EQ(runs[3].kind, ShellRun::Kind::Started);
  EXPECT_EQ(runs[4].kind, ShellRun::Kind::Ended);
  EXPECT_TRUE(runs[4].timedOut);
  EXPECT_EQ(runs[4].exitCode, -2);
  EXPECT_EQ(runs[5].command, "/bin/sleep 30");
  EXPECT_EQ(runs[6].kind, ShellRun::Kind::Ended);
  EXPECT_FALSE(runs[6].timedOut);
  // The stop is not reported as a timeout but gives the same -2 exit code.
  EXPECT_EQ(runs[6].exitCode, -2);
}

}  // namespace
