// Long movie work on the layer's own thread: the calling thread waits through the wait hook
// (which keeps a program's windows alive), sees the work's progress, and may stop it; a stopped
// flatten, close or sound append leaves no file and touches no earlier one.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "framework/core/Sanitizers.h"
#include "framework/movie/FFmpeg.h"
#include "framework/movie/Movie.h"
#include "movie_testing.h"

namespace {

using fw::moviedetail::LongWork;
using fw::moviedetail::Progress;
using fw::moviedetail::RunLongWork;
using movietest::ScratchDir;

// Installs the wait and progress hooks for one test, and takes them away after it.
class Hooks {
 public:
  Hooks(fw::MovieWaitHook wait, fw::MovieProgressHook progress = {}) {
    fw::SetMovieWaitHook(std::move(wait));
    fw::SetMovieProgressHook(std::move(progress));
  }
  ~Hooks() {
    fw::SetMovieWaitHook({});
    fw::SetMovieProgressHook({});
  }
  Hooks(const Hooks&) = delete;
  Hooks& operator=(const Hooks&) = delete;
};

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Work that goes on until it is told to stop, reporting a rising share; a guard ends it (as a
// failure of the test) should the stop never come.
bool WorkUntilStopped(LongWork& work, std::thread::id& ranOn) {
  ranOn = std::this_thread::get_id();
  const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (int step = 1; !work.Stopped(); ++step) {
    if (std::chrono::steady_clock::now() > guard) throw std::runtime_error("never stopped");
    work.Update(std::min(step, 900) / 1000.0);
    std::this_thread::yield();
  }
  return false;
}

TEST(MovieWait, TheWorkRunsBesideTheWaitingThreadWhichShowsItsProgressAndMayStopIt) {
  const std::thread::id caller = std::this_thread::get_id();
  int waits = 0;
  bool waitedElsewhere = false;
  std::vector<double> shown;
  bool shownElsewhere = false;
  Hooks hooks(
      [&] {
        waitedElsewhere |= std::this_thread::get_id() != caller;
        // Asked before the work starts, then while it runs: the fourth call stops it.
        return ++waits == 4;
      },
      [&](double f) {
        shownElsewhere |= std::this_thread::get_id() != caller;
        shown.push_back(f);
      });
  std::thread::id ranOn;
  {
    Progress progress(true);
    EXPECT_FALSE(RunLongWork(&progress, true, [&](LongWork& work) { return WorkUntilStopped(work, ranOn); }));
  }
  EXPECT_NE(ranOn, caller) << "the work ran on the waiting thread";
  EXPECT_EQ(waits, 4);
  EXPECT_FALSE(waitedElsewhere);
  EXPECT_FALSE(shownElsewhere) << "the progress hook runs on the waiting thread only";
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(shown.front(), 0.0);
  EXPECT_EQ(shown.back(), 1.0);
  EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
}

TEST(MovieWait, WithoutHookOrWhenStoppedAtOnceTheWorkRunsOnTheCallingThread) {
  struct Case {
    const char* what;
    bool installHook;
    bool mayWait;
    bool stopsAtOnce;
  };
  const Case cases[] = {
      {"no hook installed", false, true, false},
      {"a caller that may not wait (a destructor)", true, false, false},
      {"stopped before the work starts", true, true, true},
  };
  for (const Case& c : cases) {
    int waits = 0;
    Hooks hooks(c.installHook ? fw::MovieWaitHook([&] {
      ++waits;
      return c.stopsAtOnce;
    })
                              : fw::MovieWaitHook());
    std::thread::id ranOn;
    bool stopped = false;
    EXPECT_TRUE(RunLongWork(nullptr, c.mayWait, [&](LongWork& work) {
      ranOn = std::this_thread::get_id();
      stopped = work.Stopped();
      return true;
    })) << c.what;
    EXPECT_EQ(ranOn, std::this_thread::get_id()) << c.what;
    EXPECT_EQ(stopped, c.stopsAtOnce) << c.what;
    EXPECT_EQ(waits, c.installHook && c.mayWait ? 1 : 0) << c.what;
  }
}

TEST(MovieWait, AnErrorOfTheWorkOrOfTheHookReachesTheCaller) {
  {
    Hooks hooks([] { return false; });
    EXPECT_THROW(RunLongWork(nullptr, true, [](LongWork&) -> bool { throw std::runtime_error("work"); }),
                 std::runtime_error);
  }
  // The hook fails while the work runs: the work is stopped and waited for first.
  int waits = 0;
  Hooks hooks([&] {
    if (++waits == 2) throw std::logic_error("hook");
    return false;
  });
  std::atomic<bool> ended{false};
  EXPECT_THROW(RunLongWork(nullptr, true, [&](LongWork& work) {
    std::thread::id ranOn;
    const bool result = WorkUntilStopped(work, ranOn);
    ended = true;
    return result;
  }),
               std::logic_error);
  EXPECT_TRUE(ended.load()) << "the work was left running";
}

// A built movie of `frames` frames, each a different picture, and a second of sound.
std::string BuildDistinct(const ScratchDir& dir, const std::string& name, int w, int h, int frames) {
  const std::string path = dir / name;
  fw::EditableMovie m = fw::CreateMovie(path);
  fw::QTVideoTrack vt = m.NewVideoTrack(w, h, 25.0);
  for (int i = 0; i < frames; ++i) EXPECT_TRUE(vt.AppendPicture(movietest::Detailed(w, h, i)));
  const std::string wav = dir / "music.wav";
  EXPECT_TRUE(movietest::WriteWav(wav, 44100, 2, 44100));
  EXPECT_TRUE(m.NewSoundTrack().AppendSoundTrackSegment(fw::OpenEditableMovie(wav).SoundTrack(1), 0, 1.0, true, false));
  EXPECT_TRUE(m.Close()) << m.LastError();
  return path;
}

TEST(MovieWait, AStoppedFlattenLeavesTheEarlierFileAndNothingBesideIt) {
  ScratchDir dir;
  const std::string src = BuildDistinct(dir, "Movietemp", 128, 96, 100);
  const std::string dest = dir / "mon film.mov";
  struct Case {
    const char* type;
    bool midway;  // stopped once the encoding is under way, else before it starts
  };
  const Case cases[] = {{"", false}, {"mjpa", false}, {"avc1", false}, {"cvid", false}, {"cvid", true}};
  for (const Case& c : cases) {
    std::ofstream(dest, std::ios::trunc) << "an earlier film";
    const auto entries = dir.Entries().size();
    double reached = 0;
    bool ended = false;
    Hooks hooks([&] { return !c.midway || reached >= 0.02; },
                [&](double f) {
                  if (f >= 1.0) ended = true;
                  else reached = f;
                });
    fw::EditableMovie m = fw::OpenEditableMovie(src);
    m.VideoTrack(1).SetCompressionType(c.type);
    EXPECT_FALSE(m.Flatten(dest, false, false, true)) << c.type;
    EXPECT_EQ(m.LastError(), "stopped") << c.type;
    EXPECT_TRUE(ended) << "the progress ends at 1.0 however the work ends";
    EXPECT_EQ(ReadText(dest), "an earlier film") << c.type;
    EXPECT_EQ(dir.Entries().size(), entries) << c.type << ": a partial file was left";
  }
}

TEST(MovieWait, CloseAndSoundWaitThroughTheHookAndStopLeavingNoFile) {
  ScratchDir dir;
  const std::string wav = dir / "music.wav";
  ASSERT_TRUE(movietest::WriteWav(wav, 44100, 2, 2 * 44100));
  const fw::EditableMovie music = fw::OpenEditableMovie(wav);
  struct Case {
    const char* what;
    bool stopSound, stopClose;
  };
  const Case cases[] = {
      {"nothing stopped", false, false},
      {"stopped while closing", false, true},
      {"stopped while laying the sound", true, false},
  };
  for (const Case& c : cases) {
    const std::string path = dir / "built.mov";
    const auto entries = dir.Entries().size();
    bool stop = false;
    int waits = 0;
    Hooks hooks([&] {
      ++waits;
      return stop;
    });
    bool closed = false;
    {
      fw::EditableMovie m = fw::CreateMovie(path);
      fw::QTVideoTrack vt = m.NewVideoTrack(32, 24, 25.0);
      for (int i = 0; i < 50; ++i) ASSERT_TRUE(vt.AppendPicture(movietest::Solid(32, 24, 0x204060 + i)));
      stop = c.stopSound;
      EXPECT_EQ(m.NewSoundTrack().AppendSoundTrackSegment(music.SoundTrack(1), 0, 2.0, true, true), !c.stopSound)
          << c.what;
      stop = c.stopClose;
      closed = m.Close();
      EXPECT_EQ(m.LastError(), c.stopSound || c.stopClose ? "stopped" : "") << c.what;
    }
    // The sound and the close each ask the hook; a movie whose sound was stopped is not joined.
    EXPECT_GE(waits, c.stopSound ? 1 : 2) << c.what;
    EXPECT_EQ(closed, !c.stopSound && !c.stopClose) << c.what;
    EXPECT_EQ(movietest::Exists(path), closed) << c.what;
    if (closed) {
      const auto facts = movietest::ReadMovie(path);
      EXPECT_EQ(facts.decodedFrames, 50) << c.what;
      EXPECT_EQ(facts.audioSamples, 96000) << c.what;
      ::unlink(path.c_str());
    }
    EXPECT_EQ(dir.Entries().size(), entries) << c.what << ": side or partial files left";
  }
}

// Several threads run long work at once, each waiting through the same hook, which stops some
// of the works; others flatten and close real movies. Run under the thread checker.
TEST(MovieWaitStress, ManyWaitersManyWorks) {
  ScratchDir dir;
  const std::string src = BuildDistinct(dir, "source.mov", 48, 32, 12);
  std::atomic<int> waits{0};
  Hooks hooks([&] { return waits.fetch_add(1) % 7 == 3; }, [](double) {});
  std::vector<std::thread> threads;
  std::atomic<int> finished{0}, stopped{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 12; ++i) {
        Progress progress(true);
        std::vector<int> written;  // touched by the work only, read here after it
        const bool done = RunLongWork(&progress, true, [&](LongWork& work) {
          for (int k = 0; k < 2000 && !work.Stopped(); ++k) {
            written.push_back(k);
            work.Update(k / 2000.0);
          }
          return written.size() == 2000u;
        });
        (done ? finished : stopped).fetch_add(1);
        EXPECT_EQ(done, written.size() == 2000u);
        if (t % 2 == 0) {
          // Real work: a flatten, and a movie closed through the hook.
          fw::EditableMovie m = fw::OpenEditableMovie(src);
          m.VideoTrack(1).SetCompressionType(i % 2 ? "mjpa" : "cvid");
          const std::string out = dir / ("out" + std::to_string(t) + "-" + std::to_string(i) + ".mov");
          if (m.Flatten(out, false, false, true)) {
            EXPECT_EQ(movietest::ReadMovie(out).decodedFrames, 12);
          }
          fw::EditableMovie b = fw::CreateMovie(dir / ("b" + std::to_string(t) + "-" + std::to_string(i) + ".mov"));
          fw::QTVideoTrack vt = b.NewVideoTrack(16, 16, 25.0);
          for (int k = 0; k < 5; ++k) vt.AppendPicture(movietest::Solid(16, 16, 0x102030 * k));
          b.Close();
        }
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(finished + stopped, 48);
  EXPECT_GT(stopped.load(), 0);
}

// A process whose address space is all but taken can have no more threads (each wants its
// stack): a movie is built and closed all the same, the work that would run beside the caller
// running on the caller's thread.
TEST(MovieWait, AMovieIsFinishedWhenNoThreadCanBeHad) {
#if defined(MARAVEL_ADDRESS_SANITIZER) || defined(MARAVEL_THREAD_SANITIZER)
  GTEST_SKIP() << "the sanitizers' own memory takes the address space";
#endif
  ScratchDir dir;
  Hooks hooks([] { return false; });  // with a hook, closing waits on a thread of its own
  const fw::Picture red = movietest::Solid(64, 48, fw::RGB(200, 30, 30));
  bool threadMade = true, appended = true, closed = false;
  {
    fw::EditableMovie m = fw::CreateMovie(dir / "m.mov");
    fw::QTVideoTrack track = m.NewVideoTrack(64, 48, 25.0);
    const movietest::AddressSpaceLimit limit(4 * 1024 * 1024);
    ASSERT_TRUE(limit.Set());
    try {
      std::thread([] {}).join();
    } catch (const std::system_error&) {
      threadMade = false;
    }
    for (int i = 0; i < 10 && appended; ++i) appended = track.AppendPicture(red);
    closed = m.Close();
  }
  if (threadMade) GTEST_SKIP() << "threads here take less than the room left";
  EXPECT_TRUE(appended);
  EXPECT_TRUE(closed);
  EXPECT_EQ(movietest::ReadMovie(dir / "m.mov", false).videoPackets, 10);
}

}  // namespace
