// A main window opened the way the program opens it, in a sandbox: its own preferences folder,
// a PATH holding only the ffmpeg the test chooses, the tables of the application's opening.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "app/Module1.h"
#include "encode/Profiles.h"
#include "encode/Tools.h"
#include "framework/CoreTestUtil.h"
#include "framework/ui/Application.h"
#include "framework/ui/DialogScript.h"
#include "mainwindow/Window1.h"
#include "movie/Tables.h"
#include "persist/Project.h"
#include "photolist/PhotoList.h"

namespace testmw {

// Which ffmpeg the window finds.
enum class Ffmpeg { All, Some, None, Absent, Real };

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// A stand-in ffmpeg that prints listings in the 5.1 layout. `encoders` are video encoders,
// `codecs` codec names that can be encoded.
inline std::string StubFfmpeg(const std::vector<std::string>& encoders, const std::vector<std::string>& codecs) {
  std::string enc = "Encoders:\n V..... = Video\n A..... = Audio\n ------\n";
  for (const auto& e : encoders) enc += " V..... " + e + std::string(e.size() < 21 ? 21 - e.size() : 1, ' ') + "stub\n";
  enc += " A....D ac3                  ATSC A/52A (AC-3)\n";
  std::string cod = "Codecs:\n D..... = Decoding supported\n .E.... = Encoding supported\n -------\n";
  for (const auto& c : codecs) cod += " DEV.L. " + c + std::string(c.size() < 21 ? 21 - c.size() : 1, ' ') + "stub\n";
  return "#!/bin/sh\n"
         "case \"$2\" in\n"
         "  -encoders) printf '%s' '" + enc + "' ;;\n"
         "  -codecs) printf '%s' '" + cod + "' ;;\n"
         "esac\n"
         "exit 0\n";
}

class MainWindowTest : public testing::Test {
 protected:
  void SetUp() override { Prepare(DefaultFfmpeg()); }
  // The ffmpeg a fixture's tests start with.
  virtual Ffmpeg DefaultFfmpeg() const { return Ffmpeg::All; }

  // Sets the sandbox up; the window opens at the first call of Window().
  void Prepare(Ffmpeg ffmpeg) {
    if (!root_.empty()) {
      std::error_code ec;
      std::filesystem::remove_all(root_, ec);
    }
    std::string pattern = coretest::TemporaryRoot() + "/maravel-mw-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    std::filesystem::create_directories(root_ + "/config");
    std::filesystem::create_directories(root_ + "/bin");
    std::string path = root_ + "/bin";
    if (ffmpeg == Ffmpeg::Real) path += ":/usr/bin:/bin";
    // Set until the test ends, when the variables get back what they were.
    if (!config_) {
      config_.emplace("XDG_CONFIG_HOME", root_ + "/config");
      path_.emplace("PATH", path);
    } else {
      setenv("XDG_CONFIG_HOME", (root_ + "/config").c_str(), 1);
      setenv("PATH", path.c_str(), 1);
    }
    std::vector<std::string> encoders, codecs;
    if (ffmpeg == Ffmpeg::All) {
      encoders = {"mpeg1video", "mpeg2video", "dvvideo", "flv", "libx264", "libxvid",
                  "msmpeg4v2", "mpeg4",      "mjpeg",   "wmv2"};
      codecs = {"h264", "mpeg2video"};
    } else if (ffmpeg == Ffmpeg::Some) {
      encoders = {"mpeg2video"};
      codecs = {"h264"};
    }
    if (ffmpeg == Ffmpeg::All || ffmpeg == Ffmpeg::Some || ffmpeg == Ffmpeg::None) {
      const std::string stub = root_ + "/bin/ffmpeg";
      WriteFile(stub, StubFfmpeg(encoders, codecs));
      chmod(stub.c_str(), 0755);
    }
    encode::SetProfileFileOverride("");
    // As the application's open handler does.
    Module1::TraceExternalCommands();
    Module1::smpte_init();
    Window1::AllowNewWindowForTesting();
  }

  void TearDown() override {
    CloseWindow();
    encode::SetProfileFileOverride("");
    std::error_code ec;
    if (!root_.empty()) std::filesystem::remove_all(root_, ec);
    path_.reset();
    config_.reset();
  }

  Window1& Window() { return Window1::instance(); }

  // Closes the window as the user would (the settings are saved), and lets it go. A changed
  // project is not saved: the question that closing asks then is answered "Ne pas enregistrer".
  void CloseWindow() {
    if (Window1* w = Window1::existing()) {
      if (!w->IsClosed()) {
        if (!PhotoList::LongCommand::Running() && persist::ProjectChanged())
          fw::DialogScript::Queue(fw::DialogAnswer::Press(fw::DialogButton::Alternate));
        w->Close();
      }
    }
    if (auto* app = fw::Application::Instance()) app->DoEvents();
    Window1::AllowNewWindowForTesting();
  }

  // Closes the window and opens a new one, which restores what the first one saved.
  Window1& Reopen() {
    CloseWindow();
    return Window();
  }

  std::string SettingsPath() const { return root_ + "/config/Maravel.setting"; }
  const std::string& Root() const { return root_; }

  template <class T>
  T& C(const std::string& name) {
    return Window().Control<T>(name);
  }
  fw::PopupMenu& Popup(const std::string& name) { return C<fw::PopupMenu>(name); }
  fw::CheckBox& Check(const std::string& name) { return C<fw::CheckBox>(name); }
  fw::EditField& Field(const std::string& name) { return C<fw::EditField>(name); }

  static std::vector<std::string> RowsOf(const fw::PopupMenu& popup) {
    std::vector<std::string> rows;
    for (int i = 0; i < popup.ListCount(); ++i) rows.push_back(popup.List(i));
    return rows;
  }

 private:
  std::string root_;
  std::optional<coretest::ScopedEnv> config_, path_;
};

}  // namespace testmw
