// A main window with photo rows and music rows made by the test, at a tiny frame size; the
// temporary movie and its reading back.
#pragma once

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/Module1.h"
#include "framework/movie_testing.h"
#include "framework/ui/Application.h"
#include "framework/ui/Canvas.h"
#include "framework/ui/ListBox.h"
#include "framework/ui/ProgressBar.h"
#include "mainwindow/MainWindowFixture.h"
#include "movie/MovieBuilder.h"

namespace mvt {

constexpr int kW = 64;
constexpr int kH = 48;

// Slide colours far apart, so that a frame's centre tells which slide it shows.
constexpr fw::Color kRed = fw::RGB(220, 30, 30);
constexpr fw::Color kGreen = fw::RGB(30, 200, 30);
constexpr fw::Color kBlue = fw::RGB(30, 30, 220);
constexpr fw::Color kBlack = fw::RGB(0, 0, 0);

// A colour slide: drawn entirely in its background colour, needing no file.
inline Module1::photo ColourSlide(fw::Color colour, std::int32_t duration, std::int32_t transition,
                                  std::int32_t durationTransition) {
  Module1::photo p;
  p.slidekind = 1;
  p.filename.Set("Fond de couleur");
  p.background = colour;
  p.resize = 100;
  p.duration = duration;
  p.transition = transition;
  p.duration_transition = durationTransition;
  return p;
}

// A photo whose file is `path` (which need not exist or be a picture).
inline Module1::photo PhotoFile(const std::string& path, std::int32_t duration, std::int32_t transition,
                                std::int32_t durationTransition) {
  Module1::photo p;
  p.shellpath.Set(path);
  p.resize = 100;
  p.duration = duration;
  p.transition = transition;
  p.duration_transition = durationTransition;
  return p;
}

// A 16-bit stereo WAV at 48 kHz whose every sample is `level`, so that where each file's
// sound lies in a track can be read back.
inline bool WriteLevelWav(const std::string& path, double seconds, std::int16_t level) {
  const auto samples = static_cast<std::int64_t>(seconds * 48000 + 0.5);
  return movietest::WriteWavSamples(
      path, 48000, 2, std::vector<std::int16_t>(static_cast<std::size_t>(samples * 2), level));
}

// A music row as the music list makes it: the file's name as text, its path in the tag.
inline void AddMusicRow(fw::ListBox& music, const std::string& path) {
  music.AddRow(fw::FolderItem(path).DisplayName());
  music.SetCellTag(music.LastIndex(), 0, path);
}
inline std::vector<std::string> MusicRowTexts(const fw::ListBox& music) {
  std::vector<std::string> out;
  for (int i = 0; i < music.ListCount(); ++i) out.push_back(music.List(i));
  return out;
}
inline std::vector<std::string> MusicRowPaths(const fw::ListBox& music) {
  std::vector<std::string> out;
  for (int i = 0; i < music.ListCount(); ++i) out.push_back(music.CellTag(i, 0).As<std::string>());
  return out;
}

// A small disk mounted on `folder` for the object's life and filled to the last byte: what a
// program writing there meets on a full disk (ENOSPC). Mounting needs the administrator's
// rights: without them Mounted() is false and the folder is left as it was.
class FullDisk {
 public:
  explicit FullDisk(const std::string& folder) : folder_(folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    mounted_ = ::mount("tmpfs", folder_.c_str(), "tmpfs", 0, "size=256k,mode=0777") == 0;
  }
  ~FullDisk() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;
  bool Mounted() const { return mounted_; }
  // Writes a filler file until the disk refuses more, to the last byte: a few bytes left free
  // could hold a tiny movie.
  void Fill() const {
    const int fd = ::open((folder_ + "/remplissage").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    const std::string block(4096, 'x');
    for (std::size_t size = block.size(); size > 0; size /= 2) {
      for (int i = 0; i < 1024 && ::write(fd, block.data(), size) == static_cast<ssize_t>(size); ++i) {
      }
    }
    ::close(fd);
  }

 private:
  std::string folder_;
  bool mounted_ = false;
};

// No file of this process (or of the programs it starts) may grow past `bytes` while the
// object lives: a write beyond fails with EFBIG instead of the signal that would end the
// process.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(std::uint64_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old_;
    small.rlim_cur = static_cast<rlim_t>(bytes);
    setrlimit(RLIMIT_FSIZE, &small);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
  void (*oldHandler_)(int) = nullptr;
};

// While it lives, the processes that the test starts (a death test's) begin with the file-size
// signal's default action, as the program itself begins: only the program's own start sets it
// aside. The test's process ignores it (its application object is up), and gets that back
// afterwards. A death test's process runs the test's body again: there nothing is changed, so
// that it keeps what its own start did.
class DefaultFileSizeSignal {
 public:
  DefaultFileSizeSignal() {
    if (!GTEST_FLAG_GET(internal_run_death_test).empty()) return;
    old_ = std::signal(SIGXFSZ, SIG_DFL);
    set_ = true;
  }
  ~DefaultFileSizeSignal() {
    if (set_) std::signal(SIGXFSZ, old_);
  }
  DefaultFileSizeSignal(const DefaultFileSizeSignal&) = delete;
  DefaultFileSizeSignal& operator=(const DefaultFileSizeSignal&) = delete;

 private:
  void (*old_)(int) = nullptr;
  bool set_ = false;
};

class MovieTest : public testmw::MainWindowTest {
 protected:
  void SetUp() override {
    testmw::MainWindowTest::SetUp();
    Field("video_width").SetText(std::to_string(kW));
    Field("video_height").SetText(std::to_string(kH));
    Popup("PopupMenu6").SetListIndex(0);
    Photos().DeleteAllRows();
    Music().DeleteAllRows();
    RemoveTemporaryMovie();
  }
  void TearDown() override {
    RemoveTemporaryMovie();
    testmw::MainWindowTest::TearDown();
  }

  fw::ListBox& Photos() { return C<fw::ListBox>("Listbox1"); }
  fw::ListBox& Music() { return C<fw::ListBox>("Listbox3"); }
  fw::ProgressBar& Bar() { return C<fw::ProgressBar>("ProgressBar1"); }

  void AddPhoto(const Module1::photo& p, bool ticked = true) {
    fw::ListBox& list = Photos();
    list.AddRow(p.filename.Get());
    const int row = list.LastIndex();
    list.SetCellCheck(row, 0, ticked);
    list.SetCellTag(row, 1, p);
  }
  Module1::photo PhotoAt(int row) { return Photos().CellTag(row, 1).As<Module1::photo>(); }

  void AddMusic(const std::string& path) { AddMusicRow(Music(), path); }
  std::vector<std::string> MusicTexts() { return MusicRowTexts(Music()); }
  std::vector<std::string> MusicPaths() { return MusicRowPaths(Music()); }

  static std::string TemporaryMoviePath() {
    const auto f = movie::TemporaryMovie("Movietemp");
    return f ? f->NativePath() : std::string();
  }
  static void RemoveTemporaryMovie() {
    const std::string path = TemporaryMoviePath();
    if (!path.empty()) std::remove(path.c_str());
  }

  // What every build leaves in the window.
  void ExpectWindowRestored() {
    EXPECT_FALSE(Bar().Visible());
    EXPECT_EQ(fw::Application::Instance()->MouseCursor(), fw::Cursor::Arrow);
    EXPECT_TRUE(C<fw::Canvas>("Canvas1").Backdrop().IsNull());
    EXPECT_FALSE(movie::ExportBusy());
  }

  // A scratch folder for files made by a test.
  const movietest::ScratchDir& Scratch() { return scratch_; }

 private:
  movietest::ScratchDir scratch_;
};

}  // namespace mvt
