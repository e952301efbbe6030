// The encoding progress window: its figures from real ffmpeg output, its ticks, Escape and the
// close box, and the outcome of a watched run.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "EncodeFixtures.h"
#include "app/Module1Trace.h"
#include "encode/EncodeRun.h"
#include "encode/Wffmpeg.h"
#include "framework/core/Text.h"
#include "framework/ui/StaticText.h"
#include "framework/ui/Timer.h"

namespace {

using encode::ParseProgress;
using fw::DialogAnswer;
using fw::DialogScript;

// Each case gives ffmpeg's standard error text and the four figures expected, with nullptr meaning
// that figure must be absent. The label is joined to the raw value: "frame=  250" gives "frame : "
// plus "  250", and "fps= 48" gives "FPS :  48". Size loses its padding, though: "size=    1234kB"
// gives "Size : 1234kB". In the case with two reports, frame 12 is read and 25 is not, so the
// first report wins.
TEST(ProgressFigures, TakenAtTheFirstReport) {
  struct Case {
    const char* output;
    const char* frame;
    const char* size;
    const char* fps;
    const char* time;
  };
  const Case cases[] = {
      {"frame=  250", "frame :   250", nullptr, nullptr, nullptr},
      {"size=    1234kB", nullptr, "Size : 1234kB", nullptr, nullptr},
      {"fps= 48", nullptr, nullptr, "FPS :  48", nullptr},
      // The whole time, not its first four characters.
      {"time=00:01:10.52 bitrate=", nullptr, nullptr, nullptr, "time : 00:01:10.52"},
      {"time=10.00", nullptr, nullptr, nullptr, "time : 10.00"},
      {"frame=   12 fps=0.0 q=2.0 size=       0kB time=00:00:00.44 bitrate=   0.9kbits/s speed=0.87x\r"
       "frame=   25 fps= 24 q=2.0 Lsize=      96kB time=00:00:01.00 bitrate= 786.9kbits/s speed=0.97x\n",
       "frame :    12", "Size : 0kB", "FPS : 0.0", "time : 00:00:00.44"},
      {"", nullptr, nullptr, nullptr, nullptr},
      // The description of the input before the first report is not read.
      {"Input #0, lavfi, from 'testsrc=size=320x240:rate=25':\n  Duration: N/A\nframe=    7 fps=0.0 q=2.0 size=       1kB "
       "time=00:00:00.28",
       "frame :     7", "Size : 1kB", "FPS : 0.0", "time : 00:00:00.28"},
      {"frame=", "frame : ", nullptr, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    const encode::ProgressFigures f = ParseProgress(c.output);
    // A null expectation means the optional must be empty; otherwise the text must match exactly,
    // and a present but different value fails.
    auto same = [](const std::optional<std::string>& got, const char* want) {
      return want ? got == std::string(want) : !got.has_value();
    };
    EXPECT_TRUE(same(f.frame, c.frame)) << c.output << " -> " << f.frame.value_or("(none)");
    EXPECT_TRUE(same(f.size, c.size)) << c.output << " -> " << f.size.value_or("(none)");
    EXPECT_TRUE(same(f.fps, c.fps)) << c.output << " -> " << f.fps.value_or("(none)");
    EXPECT_TRUE(same(f.time, c.time)) << c.output << " -> " << f.time.value_or("(none)");
  }
  // LastLines splits on \r\n, a lone \r and \n, and drops empty or blank lines. That leaves "a",
  // "b", "frame= 1" and "Erreur : x", of which the last two are kept.
  EXPECT_EQ(encode::LastLines("a\r\nb\rframe= 1\r\n\n  \nErreur : x\n", 2), (std::vector<std::string>{"frame= 1", "Erreur : x"}));
}

// Why a tool could not be started is said in words; the system's own text, English or in the
// user's language, goes to the log only.
TEST(ToolNotStarted, TheSystemsReasonInWords) {
  // Each case pairs a system error text with the French cause shown to the user. Text that is not
  // recognised, or is empty, gives an empty cause.
  const struct {
    std::string error;
    std::string cause;
  } cases[] = {
      {"execve: No such file or directory", "il est introuvable"},
      {"/opt/outils/ffmpeg: No such file or directory", "il est introuvable"},
      {"execve: Permission denied", "vous n'avez pas le droit de le lancer"},
      {"execve: Operation not permitted", "vous n'avez pas le droit de le lancer"},
      {"execve: Exec format error", "ce n'est pas un programme que ce système peut lancer"},
      {"fork: Cannot allocate memory", "la mémoire a manqué"},
      {"fork: Resource temporarily unavailable", "la mémoire a manqué"},
      {"no program given", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(encode::NotStartedCause(c.error), c.cause) << c.error;
  // When the cause is recognised, FailureMessage adds it after "n'a pas pu être lancé :".
  encode::RunOutcome outcome;
  outcome.status = encode::RunOutcome::Status::NotStarted;
  outcome.error = "execve: Exec format error";
  EXPECT_EQ(encode::FailureMessage("La création du DVD", "dvdauthor", outcome),
            "La création du DVD a échoué : dvdauthor n'a pas pu être lancé : ce n'est pas un programme que ce "
            "système peut lancer.");
  // Text with no recognised cause ends the message right after "lancé", with no cause clause.
  outcome.error = "still going: 12";
  EXPECT_EQ(encode::FailureMessage("La création du DVD", "dvdauthor", outcome),
            "La création du DVD a échoué : dvdauthor n'a pas pu être lancé.");
}

TEST(ProgressFigures, FromTheInstalledFfmpegsOwnReports) {
  // The test only runs where ffmpeg is installed at this path, and is skipped otherwise.
  if (!std::filesystem::exists("/usr/bin/ffmpeg")) GTEST_SKIP() << "no ffmpeg installed";
  movietest::ScratchDir scratch;
  fw::Shell shell;
  // A four-second generated test pattern at 25 frames per second gives ffmpeg time to write
  // several progress reports.
  ASSERT_TRUE(shell.Execute("/usr/bin/ffmpeg", {"-hide_banner", "-nostdin", "-y", "-f", "lavfi", "-i",
                                                "testsrc=size=320x240:rate=25:duration=4", "-c:v", "mpeg4",
                                                scratch / "out.avi"}));
  ASSERT_EQ(shell.ErrorCode(), 0);
  const std::string output = shell.Result();
  // Real ffmpeg separates its reports with carriage returns, not newlines, and ParseProgress must
  // read that form.
  ASSERT_NE(output.find('\r'), std::string::npos) << "reports separated by carriage returns";
  const encode::ProgressFigures f = ParseProgress(output);
  ASSERT_TRUE(f.frame && f.size && f.fps && f.time) << output;
  // The frame value keeps ffmpeg's padding, so the five characters after the label are spaces or
  // digits.
  EXPECT_TRUE(std::regex_match(*f.frame, std::regex("frame : [ 0-9]{5}"))) << *f.frame;
  EXPECT_TRUE(std::regex_match(*f.size, std::regex("Size : [0-9]+kB"))) << *f.size;
  // Any three characters are allowed, such as "0.0" or " 48".
  EXPECT_TRUE(std::regex_match(*f.fps, std::regex("FPS : .{3}"))) << *f.fps;
  EXPECT_TRUE(std::regex_match(*f.time, std::regex("time : [0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{2}"))) << *f.time;
}

class ProgressWindowTest : public testmw::MainWindowTest {
 protected:
  // A progress window left open by a failed test is closed here, and its events are run, so the
  // next test does not find it still watching.
  void TearDown() override {
    if (Wffmpeg* w = fw::Window::ExistingImplicit<Wffmpeg>(); w && !w->IsClosed()) w->Close();
    enctest::App().DoEvents();
    MainWindowTest::TearDown();
  }
  // A fresh window watching a started process.
  Wffmpeg& Watching(const std::string& script) {
    Wffmpeg& w = Wffmpeg::instance();
    // Each call gives the window a new shell. Asynchronous mode makes Execute return while the
    // script is still running, which is what lets ticks and keys act on a live process.
    w.s = std::make_shared<fw::Shell>();
    w.s->SetMode(fw::Shell::Mode::Asynchronous);
    EXPECT_TRUE(w.s->Execute("/bin/sh", {"-c", script}));
    return w;
  }
  // Only history entries of kind "window" are kept, so the result lists the titles of the progress
  // windows that were opened.
  static std::vector<std::string> Shown() {
    std::vector<std::string> titles;
    for (const auto& r : DialogScript::History())
      if (r.kind == "window") titles.push_back(r.text);
    return titles;
  }
  std::string Text(Wffmpeg& w, const char* name) { return w.Control<fw::StaticText>(name).Text(); }
  // Counts log entries by the " :: " separator that each one holds.
  int LogLines() {
    const std::string log = testmw::ReadFile(Root() + "/config/Maraveldbg.txt");
    int n = 0;
    for (std::size_t at = log.find(" :: "); at != std::string::npos; at = log.find(" :: ", at + 1)) ++n;
    return n;
  }
};

TEST_F(ProgressWindowTest, DesignAndNoTickBeforeTheProcessRuns) {
  Wffmpeg& w = Wffmpeg::instance();
  EXPECT_EQ(w.Title(), "Sans_titre");
  EXPECT_EQ(w.Width(), 300);
  EXPECT_EQ(w.Height(), 139);
  EXPECT_FALSE(w.Resizable());
  // The timer stays off until StartWatching turns it on, so no tick can read a shell that has not
  // started.
  EXPECT_EQ(w.Control<fw::Timer>("Timer1").GetMode(), fw::Timer::ModeOff) << "no tick before the process starts";
  // The period is in milliseconds, so there is one tick per second.
  EXPECT_EQ(w.Control<fw::Timer>("Timer1").Period(), 1000);
  EXPECT_EQ(Text(w, "StaticText1"), "Appuyez sur Echap pour stopper");
  EXPECT_TRUE(w.Control<fw::StaticText>("StaticText1").Visible());
  for (const char* name : {"nuFrame", "filesize", "fps", "temps"}) EXPECT_EQ(Text(w, name), "") << name;
  EXPECT_EQ(w.Control<fw::StaticText>("temps").Top(), 60);
  w.StartWatching();
  EXPECT_EQ(w.Control<fw::Timer>("Timer1").GetMode(), fw::Timer::ModeMultiple);
}

// Both reports are already written when the only tick comes.
TEST_F(ProgressWindowTest, AProcessThatEndedBeforeTheFirstTick) {
  Wffmpeg& w = Watching(
      "printf 'frame=  250 fps= 48 q=2.0 size=    1234kB time=00:00:10.00 bitrate=1.0\\r"
      "frame=  260 fps= 49 q=2.0 size=    1300kB time=00:00:10.40 bitrate=1.0\\r'");
  ASSERT_TRUE(w.s->WaitForFinished(5000));
  const int before = LogLines();
  // The tick is called directly rather than waiting for the timer.
  w.Timer1_Action();
  // The figures come from the first report (250), not from the later one (260).
  EXPECT_EQ(Text(w, "nuFrame"), "frame :   250");
  EXPECT_EQ(Text(w, "filesize"), "Size : 1234kB");
  EXPECT_EQ(Text(w, "fps"), "FPS :  48");
  EXPECT_EQ(Text(w, "temps"), "time : 00:00:10.00");
  EXPECT_TRUE(w.IsClosed()) << "the tick that sees the end closes the window";
  EXPECT_FALSE(w.StoppedByUser());
  // The closing tick writes exactly one log entry, and that entry holds the whole output,
  // including the second report.
  EXPECT_EQ(LogLines(), before + 1);
  EXPECT_NE(testmw::ReadFile(Root() + "/config/Maraveldbg.txt").find("frame=  260"), std::string::npos);
  // The output tail keeps the last report, which the figures did not use.
  EXPECT_NE(w.OutputTail().find("time=00:00:10.40"), std::string::npos);
}

TEST_F(ProgressWindowTest, AQuietTickThenEscape) {
  Wffmpeg& w = Watching("printf 'frame=    5 fps=5.0 '; exec /bin/sleep 30");
  // Running events for 300 ms lets the script print before the tick reads its output.
  enctest::App().DoEvents(300);
  w.Timer1_Action();
  EXPECT_EQ(Text(w, "nuFrame"), "frame :     5");
  // The hint toggles on each tick: hidden after the first, shown again after the second.
  EXPECT_FALSE(w.Control<fw::StaticText>("StaticText1").Visible()) << "the hint blinks";

  // Nothing written since: an empty entry in the log, figures unchanged, the hint back.
  const int before = LogLines();
  // A tick that finds no new output still writes one log entry and leaves the figures as they
  // were.
  w.Timer1_Action();
  EXPECT_EQ(LogLines(), before + 1);
  EXPECT_EQ(Text(w, "nuFrame"), "frame :     5");
  EXPECT_TRUE(w.Control<fw::StaticText>("StaticText1").Visible());
  EXPECT_FALSE(w.IsClosed());

  // Another key does nothing; Escape stops the process and closes the window at once.
  w.TypeKey("a");
  // Return is ignored here, just like the letter, and only Escape stops the process.
  w.TypeKey("\r");
  EXPECT_FALSE(w.IsClosed());
  EXPECT_TRUE(w.s->IsRunning());
  // The process sleeps for 30 seconds, so closing within 2 seconds shows that Escape stops it
  // rather than waiting for it to end.
  const auto start = std::chrono::steady_clock::now();
  w.TypeKey("\x1b");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_TRUE(w.IsClosed());
  EXPECT_TRUE(w.StoppedByUser());
  EXPECT_FALSE(w.s->IsRunning());
}

TEST_F(ProgressWindowTest, TheCloseBoxStopsTheProcessToo) {
  Wffmpeg& w = Watching("exec /bin/sleep 30");
  // The separate shared_ptr to the shell is kept so the process can still be checked through it
  // after the window has closed.
  std::shared_ptr<fw::Shell> process = w.s;
  w.Close();
  EXPECT_TRUE(w.StoppedByUser());
  EXPECT_FALSE(process->IsRunning());
  // Closing turns the timer off as well, so no tick runs after the window is gone.
  EXPECT_EQ(w.Control<fw::Timer>("Timer1").GetMode(), fw::Timer::ModeOff);
}

TEST_F(ProgressWindowTest, TheOutcomeOfAWatchedRun) {
  using Status = encode::RunOutcome::Status;
  {
    // The queued answer lets the progress window run until the process ends.
    DialogScript::Queue(enctest::WatchToTheEnd());
    const encode::RunOutcome r = encode::RunWithProgress("essai", "/bin/sh", {"-c", "echo bonjour; exit 0"}, "commande");
    EXPECT_EQ(r.status, Status::Succeeded);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.output.find("bonjour"), std::string::npos);
  }
  {
    DialogScript::Queue(enctest::WatchToTheEnd());
    const encode::RunOutcome r =
        encode::RunWithProgress("essai", "/bin/sh", {"-c", "echo 'Unknown encoder xyz' >&2; exit 1"}, "commande");
    EXPECT_EQ(r.status, Status::Failed);
    EXPECT_EQ(r.exitCode, 1);
    const std::string message = encode::FailureMessage("L'exportation", "ffmpeg", r);
    EXPECT_EQ(message,
              "L'exportation a échoué : ffmpeg s'est arrêté avec le code 1.\n\nDernières lignes de ffmpeg :\nUnknown encoder xyz");
  }
  {
    // Escape is sent after 100 ms, while the 30-second sleep is still running.
    DialogScript::Queue(enctest::EscapeAfter(100));
    const encode::RunOutcome r = encode::RunWithProgress("essai", "/bin/sh", {"-c", "exec /bin/sleep 30"}, "commande");
    EXPECT_EQ(r.status, Status::Stopped);
  }
  {
    // A program that does not start shows no window.
    const encode::RunOutcome r = encode::RunWithProgress("essai", Root() + "/bin/absent", {}, "commande");
    EXPECT_EQ(r.status, Status::NotStarted);
    EXPECT_EQ(encode::FailureMessage("L'exportation", "ffmpeg", r),
              "L'exportation a échoué : ffmpeg n'a pas pu être lancé : il est introuvable.");
  }
  // Three started runs opened three windows. The run that could not start opened none.
  EXPECT_EQ(Shown(), (std::vector<std::string>{"essai", "essai", "essai"}));
  const std::string log = testmw::ReadFile(Root() + "/config/Maraveldbg.txt");
  EXPECT_NE(log.find(" :: commande\n"), std::string::npos);
  // After the line the caller gives, the command as it really runs, and how it ended.
  const auto given = log.find(" :: commande\n");
  ASSERT_NE(given, std::string::npos);
  const std::string next = " :: Commande lancée = /bin/sh -c 'echo bonjour; exit 0'\n";
  // The caller's line is followed by the command as it really runs, with its arguments quoted. The
  // 16 characters skipped after the newline are the prefix that comes before " :: " in each entry.
  EXPECT_EQ(log.substr(log.find('\n', given) + 1 + 16, next.size()), next) << log;
  // Each way a run can end has its own log wording, followed by the program path.
  EXPECT_NE(log.find(" :: Commande terminée, code 1 = /bin/sh\n"), std::string::npos);
  EXPECT_NE(log.find(" :: Commande arrêtée (signal) = /bin/sh\n"), std::string::npos);
  EXPECT_NE(log.find(" :: Commande impossible à lancer ("), std::string::npos);
  EXPECT_NE(log.find(") = " + Root() + "/bin/absent\n"), std::string::npos);
}

// A tool that writes without end on its standard error costs the memory of what is shown or
// reported (the last lines), and the debug log gets no more than its bound.
TEST_F(ProgressWindowTest, AToolThatFloodsItsOutput) {
  DialogScript::Queue(enctest::WatchToTheEnd());
  // The script writes 30 MB of one repeated line, then one line of 3 MB of 'x', then "Conversion
  // failed!", and exits with 1.
  const encode::RunOutcome r = encode::RunWithProgress(
      "essai", "/bin/sh",
      {"-c", "/usr/bin/yes 'Past duration 0.999 too large' | /usr/bin/head -c 30000000 >&2; echo >&2; "
             "/usr/bin/head -c 3000000 /dev/zero | /usr/bin/tr '\\0' x >&2; echo >&2; echo 'Conversion failed!' >&2; exit 1"},
      "commande");
  EXPECT_EQ(r.status, encode::RunOutcome::Status::Failed);
  // The output kept holds only its end, within this bound.
  EXPECT_LE(r.output.size(), 16u * 1024 + 2 * fw::Shell::kDefaultOutputLimit) << "the end of it, no more";
  const std::string message = encode::FailureMessage("L'exportation", "ffmpeg", r);
  EXPECT_NE(message.find("Dernières lignes de ffmpeg :\n"), std::string::npos);
  // The 3 MB line is cut to kLineBytes characters followed by an ellipsis, and it stays directly
  // before the final line.
  EXPECT_NE(message.find(std::string(fw::Shell::kLineBytes, 'x') + "…\nConversion failed!"), std::string::npos)
      << "each line cut to a readable length\n" << message;
  EXPECT_LT(message.size(), 8u * 1024);
  const std::string log = Root() + "/config/Maraveldbg.txt";
  // The debug log may go past its largest size by at most one longest entry plus 1024 bytes.
  EXPECT_LE(std::filesystem::file_size(log), Module1::kLargestDebugLog + Module1::kLongestLogEntry + 1024);
  EXPECT_NE(testmw::ReadFile(log).find("Conversion failed!"), std::string::npos) << "the end is logged";
}

// How a failure reads, by the way the tool ended.
TEST(RunMessages, EachEndingOfATool) {
  using Status = encode::RunOutcome::Status;
  // Builds a RunOutcome from its status, exit code, time limit and optional output.
  auto outcome = [](Status status, int exitCode, int timeLimitMs, const std::string& output = "") {
    encode::RunOutcome r;
    r.status = status;
    r.exitCode = exitCode;
    r.timeLimitMs = timeLimitMs;
    r.output = output;
    return r;
  };
  const struct {
    encode::RunOutcome outcome;
    const char* message;
  } cases[] = {
      {outcome(Status::Failed, 2, 0), "La création du DVD a échoué : dvdauthor s'est arrêté avec le code 2."},
      {outcome(Status::Failed, -2, 0), "La création du DVD a échoué : dvdauthor s'est arrêté brutalement."},
      // Stopped at the limit, the tool died from a signal too: the limit is what the user hears of.
      {outcome(Status::Failed, -2, 30 * 60 * 1000, "INFO: 12 %\n"),
       "La création du DVD a échoué : dvdauthor a pris trop de temps : il a été arrêté au bout de 30 minutes.\n\n"
       "Dernières lignes de dvdauthor :\nINFO: 12 %"},
      {outcome(Status::Failed, -2, 60 * 1000), "La création du DVD a échoué : dvdauthor a pris trop de temps : il a été "
                                               "arrêté au bout de 1 minute."},
      {outcome(Status::Failed, -2, 90 * 1000), "La création du DVD a échoué : dvdauthor a pris trop de temps : il a été "
                                               "arrêté au bout de 90 secondes."},
  };
  for (const auto& c : cases) EXPECT_EQ(encode::FailureMessage("La création du DVD", "dvdauthor", c.outcome), c.message);

  // NotMadeMessage covers a tool that ended without error but did not make what was expected. The
  // reason given is added after "mais".
  EXPECT_EQ(encode::NotMadeMessage("L'exportation", "ffmpeg", "il n'a écrit aucun fichier", outcome(Status::Succeeded, 0, 0)),
            "L'exportation a échoué : ffmpeg s'est terminé sans erreur, mais il n'a écrit aucun fichier.");
}

}  // namespace
