// The main window opened under the program's own application object, its menu bar and its
// menu commands, in a sandbox; small picture files made on demand, with or without an EXIF
// orientation.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/MenuBar1.h"
#include "app/Module1.h"
#include "framework/core/Picture.h"
#include "framework/ui/Application.h"
#include "framework/ui/DialogScript.h"
#include "framework/ui/ListBox.h"
#include "framework/ui/PopupMenu.h"
#include "framework/ui/Timer.h"
#include "mainwindow/MainWindowFixture.h"
#include "mainwindow/Window1.h"
#include "metadata/MetadataFixtures.h"
#include "photolist/PhotoList.h"

namespace pltest {

inline int argc0 = 1;
inline char arg0[] = "maravel";
inline char* argv0[] = {arg0, nullptr};

// `p` as a picture file: JPEG (with an EXIF orientation when one is given), PNG or BMP by the
// extension of `path`.
inline void WritePictureFile(const std::string& path, const fw::Picture& p, std::optional<int> orientation = std::nullopt) {
  const std::string ext = std::filesystem::path(path).extension().string();
  const bool jpeg = ext == ".jpg" || ext == ".JPG" || ext == ".jpeg" || ext.empty() || ext == ".JPEG";
  const std::string temp = path + ".writing" + (jpeg ? ".jpg" : ext);
  ASSERT_TRUE(p.Save(temp, jpeg ? "jpg" : "", 85)) << path;
  std::string bytes = testmw::ReadFile(temp);
  std::filesystem::remove(temp);
  if (jpeg && orientation) {
    fixtures::Tiff t(true);
    t.Add(t.e.Short(0x0112, {static_cast<std::uint16_t>(*orientation)}));
    bytes.insert(2, fixtures::App1Exif(t.Build()));  // right after the start of image
  }
  testmw::WriteFile(path, bytes);
}

// A picture file of the given size, filled with one colour (see WritePictureFile).
inline void WritePicture(const std::string& path, int width, int height, fw::Color colour = fw::RGB(40, 90, 200),
                         std::optional<int> orientation = std::nullopt) {
  fw::Picture p(width, height);
  p.Graphics().SetForeColor(colour);
  p.Graphics().FillRect(0, 0, width, height);
  WritePictureFile(path, p, orientation);
}

// A window holding a timer, to act in the middle of a long command (the timer fires at the
// command's first turn of the event loop); with `everyMs`, at every turn that many
// milliseconds apart, for as long as the window lives.
class ActLater : public fw::Window {
 public:
  explicit ActLater(std::function<void()> act, std::optional<int> everyMs = std::nullopt) : act_(std::move(act)) {
    SetTitle("later");
    SetSize(10, 10);
    SetVisibleAtOpen(false);
    auto& timer = AddControl<fw::Timer>("Timer");
    timer.Action = [this] { act_(); };
    timer.SetPeriod(everyMs.value_or(0));
    timer.SetMode(everyMs ? fw::Timer::ModeMultiple : fw::Timer::ModeSingle);
  }

 private:
  std::function<void()> act_;
};

class PhotoListTest : public testmw::MainWindowTest {
 public:
  void SetUp() override {
    MainWindowTest::SetUp();
    Module1::InitModuleState();
    app_ = std::make_unique<App>(argc0, argv0);
    app_->SetMenuBar(&MenuBar1::instance());
    ApplicationAddMenuHandlers(*app_);
    app_->Start();
    Field("video_width").SetText("720");
    Field("video_height").SetText("576");
    Popup("PopupMenu6").SetListIndex(0);
    std::filesystem::create_directories(Photos());
    std::filesystem::remove(LogPath());
  }

  void TearDown() override {
    CloseWindow();
    app_.reset();
    MainWindowTest::TearDown();
  }

  App& TheApp() { return *app_; }
  fw::ListBox& List() { return C<fw::ListBox>("Listbox1"); }
  std::string Photos() const { return Root() + "/photos"; }
  std::string LogPath() const { return Root() + "/config/Maraveldbg.txt"; }

  // The messages of the debug log, without their date and time.
  std::vector<std::string> Log() const {
    std::vector<std::string> lines;
    std::ifstream in(LogPath());
    std::string line;
    while (std::getline(in, line)) {
      const auto at = line.find(" :: ");
      lines.push_back(at == std::string::npos ? line : line.substr(at + 4));
    }
    return lines;
  }
  void ClearLog() { std::filesystem::remove(LogPath()); }

  // A photo file in the sandbox's photo folder.
  std::string Photo(const std::string& name, int w = 64, int h = 48, std::optional<int> orientation = std::nullopt,
                    fw::Color colour = fw::RGB(40, 90, 200)) {
    const std::string path = Photos() + "/" + name;
    WritePicture(path, w, h, colour, orientation);
    return path;
  }

  // Rows made from small photos named after `names`, appended in order.
  void AddPhotos(const std::vector<std::string>& names) {
    for (const auto& n : names) {
      const int before = List().ListCount();
      List().SetListIndex(-1);
      Module1::add_picture(List(), Photo(n), 0);
      ASSERT_EQ(List().ListCount(), before + 1) << n;
    }
  }

  Module1::photo Rec(int row) { return PhotoList::Record(List(), row); }
  void Edit(int row, const std::function<void(Module1::photo&)>& change) {
    Module1::photo p = Rec(row);
    change(p);
    PhotoList::StoreRecord(List(), row, p);
  }
  std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (int r = 0; r < List().ListCount(); ++r) out.push_back(Rec(r).filename.Get());
    return out;
  }
  // Selects a row as the user does and loads it into the panel (the double click).
  void Activate(int row) {
    List().SetListIndex(row);
    Window().Listbox1_DoubleClick();
  }

 private:
  std::unique_ptr<App> app_;
};

}  // namespace pltest
