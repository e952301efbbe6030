// A main window with a short slideshow, the real ffmpeg, dvdauthor and genisoimage on the
// PATH, and the progress window driven the way a user's encode runs.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "encode/Wffmpeg.h"
#include "framework/core/Shell.h"
#include "framework/core/Text.h"
#include "framework/ui/Application.h"
#include "framework/ui/DialogScript.h"
#include "movie/MovieFixtures.h"

namespace enctest {

inline fw::Application& App() { return *fw::Application::Instance(); }

// Lets the progress window run until its process ends: the events of the modal window go on,
// and a tick comes as soon as the process has ended rather than at the next second. A window
// still open after `limitSeconds` gets Escape (and the test fails).
inline fw::DialogAnswer WatchToTheEnd(int limitSeconds = 120) {
  return fw::DialogAnswer::InWindow([limitSeconds](fw::Window& w) {
    auto& progress = dynamic_cast<Wffmpeg&>(w);
    const auto start = std::chrono::steady_clock::now();
    while (!w.IsClosed()) {
      App().DoEvents(20);
      if (w.IsClosed()) break;
      if (progress.s && !progress.s->IsRunning()) progress.Timer1_Action();
      if (std::chrono::steady_clock::now() - start > std::chrono::seconds(limitSeconds)) {
        ADD_FAILURE() << "the encode did not end in time";
        w.TypeKey("\x1b");
      }
    }
  });
}

// Presses Escape in the progress window once the process has run for `afterMs`.
inline fw::DialogAnswer EscapeAfter(int afterMs) {
  return fw::DialogAnswer::InWindow([afterMs](fw::Window& w) {
    App().DoEvents(afterMs);
    if (!w.IsClosed()) w.TypeKey("\x1b");
  });
}

// What ffprobe says of the first video stream (and whether there is a sound stream).
struct Probe {
  bool ok = false;
  std::string codec;
  int width = 0;
  int height = 0;
  std::string rate;
  std::string displayAspect;  // "16:9", "4:3"...
  std::string audioCodec;
};

// `ffprobe`: the program, found on the PATH by default.
inline Probe ProbeFile(const std::string& path, const std::string& ffprobe = "ffprobe") {
  Probe p;
  fw::Shell shell;
  if (!shell.Execute(ffprobe, {"-v", "error", "-show_entries",
                                 "stream=codec_type,codec_name,width,height,r_frame_rate,display_aspect_ratio",
                                 "-of", "compact=p=0", path}) ||
      shell.ErrorCode() != 0)
    return p;
  // One line per stream: "codec_name=h264|codec_type=video|width=64|...".
  const std::string out = shell.Result();
  std::size_t start = 0;
  while (start < out.size()) {
    auto end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    std::map<std::string, std::string> fields;
    for (const std::string& field : fw::Split(out.substr(start, end - start), "|")) {
      const auto eq = field.find('=');
      if (eq != std::string::npos) fields[field.substr(0, eq)] = field.substr(eq + 1);
    }
    start = end + 1;
    if (fields["codec_type"] == "video" && !p.ok) {
      p.ok = true;
      p.codec = fields["codec_name"];
      p.width = std::atoi(fields["width"].c_str());
      p.height = std::atoi(fields["height"].c_str());
      p.rate = fields["r_frame_rate"];
      p.displayAspect = fields["display_aspect_ratio"];
    }
    if (fields["codec_type"] == "audio" && p.audioCodec.empty()) p.audioCodec = fields["codec_name"];
  }
  return p;
}

class EncodeTest : public mvt::MovieTest {
 protected:
  testmw::Ffmpeg DefaultFfmpeg() const override { return testmw::Ffmpeg::Real; }

  void SetUp() override {
    MovieTest::SetUp();
    if (!std::filesystem::exists("/usr/bin/ffmpeg")) GTEST_SKIP() << "no ffmpeg installed";
    Check("mode2pass").SetValue(false);
    Check("Deinterlace").SetValue(false);
    Field("otherparam").SetText("");
    Popup("Categorie").SetListIndex(0);
  }

  // A slideshow of colour slides lasting `frames` frames in all, with a second of sound.
  void Slideshow(int frames = 25, bool sound = true) {
    const int first = frames / 2;
    AddPhoto(mvt::ColourSlide(fw::RGB(200, 40, 40), first, 0, 0));
    AddPhoto(mvt::ColourSlide(fw::RGB(40, 40, 200), frames - first, -1, 0));
    if (sound) {
      const std::string wav = Scratch() / "son.wav";
      ASSERT_TRUE(mvt::WriteLevelWav(wav, frames / 25.0, 2000));
      AddMusic(wav);
    }
  }

  // The kinds and texts of the dialogs shown so far.
  static std::vector<std::string> Shown(const std::string& kind) {
    std::vector<std::string> texts;
    for (const auto& r : fw::DialogScript::History())
      if (r.kind == kind) texts.push_back(r.text);
    return texts;
  }

  std::string Log() const { return testmw::ReadFile(Root() + "/config/Maraveldbg.txt"); }

  // A stand-in for an outside tool, first on the PATH: a shell script whose body runs with the
  // tool's arguments. A stand-in ffmpeg hands the encoder listings to the real one, so that the
  // window and the argument builder see the real encoders.
  void FakeTool(const std::string& name, const std::string& body) {
    const std::string path = Root() + "/bin/" + name;
    std::string script = "#!/bin/sh\n";
    if (name == "ffmpeg") script += "case \"$*\" in *-encoders*|*-codecs*) exec /usr/bin/ffmpeg \"$@\" ;; esac\n";
    testmw::WriteFile(path, script + body + "\n");
    chmod(path.c_str(), 0755);
  }

  // The entries of a folder, hidden ones included.
  static std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  static bool TemporaryMoviesGone() {
    for (const char* name : {"Movietemp", "Movietemp2"}) {
      const auto f = movie::TemporaryMovie(name);
      if (f && f->Exists()) return false;
    }
    return true;
  }
};

}  // namespace enctest
