// A movie build and the fit to the music with hostile photo and music files among good ones:
// each bad file is passed over and logged, the rest of the slideshow is built, and a photo is
// opened for one render only, however its slide and the transition into it turn out.
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "MovieFixtures.h"
#include "framework/HostileFiles.h"
#include "movie/Fitting.h"
#include "render/Render.h"

namespace {

using movietest::Near;
using movietest::ReadMovie;
using mvt::ColourSlide;
using mvt::kBlack;
using mvt::kBlue;
using mvt::kH;
using mvt::kRed;
using mvt::kW;
using mvt::PhotoFile;

// How many times a file is opened while it is watched. Closings are watched too: the kernel
// merges an event into the one before it when both are the same and unread, so only the
// alternation of openings and closings keeps every opening apart.
class OpenCounter {
 public:
  explicit OpenCounter(const std::string& path) {
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ >= 0) wd_ = ::inotify_add_watch(fd_, path.c_str(), IN_OPEN | IN_CLOSE_NOWRITE | IN_DONT_FOLLOW);
  }
  ~OpenCounter() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool Watching() const { return wd_ >= 0; }
  // Openings since the last call.
  int Take() {
    int opens = 0;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n <= 0) break;
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
        if (e->mask & IN_OPEN) ++opens;
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      }
    }
    return opens;
  }

 private:
  int fd_ = -1, wd_ = -1;
};

class MovieHostileTest : public mvt::MovieTest {
 protected:
  movietest::MovieFacts Build(bool decode = true) {
    EXPECT_TRUE(Module1::Make_Quicktime(kW, kH, 25.0));
    ExpectWindowRestored();
    return ReadMovie(TemporaryMoviePath(), decode);
  }
  std::vector<std::string> Log() const {
    std::vector<std::string> lines;
    std::ifstream in(Root() + "/config/Maraveldbg.txt");
    for (std::string line; std::getline(in, line);) {
      const auto at = line.find(" :: ");
      lines.push_back(at == std::string::npos ? line : line.substr(at + 4));
    }
    return lines;
  }
  bool Logged(const std::string& line) const {
    const auto lines = Log();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
};

// Each photo was a good one when it was imported and is something else when the movie is built.
TEST_F(MovieHostileTest, APhotoThatCannotBeRenderedIsBlackLoggedAndOpenedForOneRenderOnly) {
  std::vector<hostile::Hostile> cases = hostile::Endless();
  cases.push_back({"JPEG declaring 65500 x 65500",
                   [](const std::string& p) { testmw::WriteFile(p, hostile::JpegDeclaring(65500, 65500)); }});
  cases.push_back({"PNG declaring 40000 x 4", [](const std::string& p) { hostile::PlainPng(p, 40000, 4); }});
  int n = 0;
  for (const hostile::Hostile& c : cases) {
    SCOPED_TRACE(c.what);
    Photos().DeleteAllRows();
    const std::string photo = Scratch() / ("photo" + std::to_string(n++) + ".jpg");
    c.make(photo);
    // One render of it, on its own, to know how many openings a render takes.
    OpenCounter opens(photo);
    ASSERT_TRUE(opens.Watching());
    EXPECT_TRUE(Module1::Make_picture(photo, kW, kH, PhotoFile(photo, 15, 0, 10), fw::Picture()).IsNull());
    const int perRender = opens.Take();

    AddPhoto(ColourSlide(kRed, 20, 0, 10));
    AddPhoto(PhotoFile(photo, 15, 0, 10));
    AddPhoto(ColourSlide(kBlue, 20, 0, 10));
    const auto m = Build();
    // 20 red, no transition into the photo, 15 black, 10 from black to blue, 20 blue.
    ASSERT_EQ(m.centres.size(), 65u);
    EXPECT_TRUE(Near(m.centres[19], kRed));
    for (int i = 20; i < 35; ++i) EXPECT_TRUE(Near(m.centres[i], kBlack)) << i;
    EXPECT_TRUE(Near(m.centres[64], kBlue));
    EXPECT_TRUE(Logged("Image illisible, diapositive noire = " + photo));
    EXPECT_EQ(opens.Take(), perRender) << "rendered for the transition, then again for its own slide";
  }
}

class MusicHostileTest : public MovieHostileTest {
 protected:
  void SetUp() override {
    MovieHostileTest::SetUp();
    // 180 frames: 7.2 s.
    AddPhoto(ColourSlide(kRed, 100, 0, 30));
    AddPhoto(ColourSlide(kBlue, 50, 0, 30));
  }
  std::string Good(const std::string& name, double seconds) {
    const std::string path = Scratch() / name;
    EXPECT_TRUE(mvt::WriteLevelWav(path, seconds, 500));
    return path;
  }
};

// Each bad file is followed by a good one of 2 s, which must still make the sound track.
TEST_F(MusicHostileTest, MusicThatCannotBeReadIsPassedOverAndLogged) {
  int n = 0;
  for (const hostile::Hostile& c : hostile::NoSound()) {
    SCOPED_TRACE(c.what);
    Music().DeleteAllRows();
    const std::string bad = Scratch() / ("musique" + std::to_string(n++) + ".mp3");
    c.make(bad);
    AddMusic(bad);
    AddMusic(Good("bonne" + std::to_string(n) + ".wav", 2.0));
    const auto m = Build(false);
    EXPECT_EQ(m.videoPackets, 180);
    EXPECT_EQ(m.audioSamples, 96000) << "the good file alone";
    EXPECT_TRUE(Logged("Musique illisible ou sans son, ignorée = " + bad));
  }
}

// A WAV that declares 1 Hz: 4096 samples last over an hour, and fill the whole movie.
TEST_F(MusicHostileTest, ARateOfOneHertzFillsTheMovie) {
  const std::string slow = Scratch() / "lent.wav";
  ASSERT_TRUE(movietest::WriteWavSamples(slow, 1, 1, std::vector<std::int16_t>(4096, 1000)));
  AddMusic(slow);
  const double before = hostile::PeakMegabytes();
  const auto m = Build(false);
  EXPECT_LT(hostile::PeakMegabytes() - before, hostile::Allowance(150.0));
  EXPECT_EQ(m.audioSamples, 345600);
  ASSERT_FALSE(m.pcm.empty());
  EXPECT_EQ(m.pcm[2 * 200000], 1000);
}

// The fit to the music counts an unreadable file as no music, and says so.
TEST_F(MusicHostileTest, FittingCountsMusicThatCannotBeReadAsNone) {
  const std::string pipe = Scratch() / "tube.mp3";
  hostile::MakeFifo(pipe);
  const std::string zero = Scratch() / "zero.mp3";
  hostile::LinkTo("/dev/zero", zero);
  AddMusic(pipe);
  AddMusic(zero);
  AddMusic(Good("bonne.wav", 10.0));  // 250 frames
  Module1::Adjust2music();
  EXPECT_EQ(Module1::get_filmduration(), 250);
  EXPECT_TRUE(Logged("Musique illisible, comptée pour 0 s = " + pipe));
  EXPECT_TRUE(Logged("Musique illisible, comptée pour 0 s = " + zero));
}

}  // namespace
