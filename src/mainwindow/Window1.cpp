// The main window: creation of its controls from the inventory, its opening and its closing.
#include "mainwindow/Window1.h"

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/Module1.h"
#include "editing/TransitionPopups.h"
#include "encode/OutputControls.h"
#include "encode/Profiles.h"
#include "encode/Tools.h"
#include "framework/core/Errors.h"
#include "framework/core/Text.h"
#include "framework/ui/Application.h"
#include "mainwindow/ControlBuilder.h"
#include "mainwindow/Inventory.h"
#include "persist/Project.h"
#include "persist/Settings.h"

namespace {

// Set once the main window has begun to close: from then on no new one is made.
bool g_closed = false;

// Encoder listed by ffmpeg -> label of the video codec popup, in the popup's order.
struct CodecLabel {
  const char* encoder;
  const char* label;
};
const CodecLabel kCodecLabels[] = {
    {"mpeg1video", "MPEG-1"}, {"mpeg2video", "MPEG-2"}, {"mpeg2video", "DVD"},  {"dvvideo", "DV"},
    {"flv", "Flash"},         {"h264", "H.264"},        {"libx264", "x264"},    {"libxvid", "XviD"},
    {"msmpeg4v2", "DivX"},    {"mpeg4", "MPEG-4"},      {"mjpeg", "MJPEG"},     {"wmv2", "Windows Media"},
};

}  // namespace

Window1& Window1::instance() {
  if (Window1* w = fw::Window::ExistingImplicit<Window1>()) return *w;
  if (g_closed) throw fw::NilObjectException("la fenêtre principale est fermée");
  return fw::Window::Implicit<Window1>();
}

Window1* Window1::existing() { return fw::Window::ExistingImplicit<Window1>(); }

void Window1::AllowNewWindowForTesting() { g_closed = false; }

void Window1::Layout() {
  if (auto* app = fw::Application::Instance()) SetMenuBar(app->GetMenuBar());
  SetTitle("Maravel");
  SetSize(765, 680);
  SetResizable(false);
  SetCloseButton(true);
  SetMinimizeButton(true);
  SetMaximizeButton(false);
}

void Window1::CreateControls() {
  CreateControls0();
  CreateControls1();
  CreateControls2();
}

void Window1::CreateControls0() { CreateRange(1, 50); }
void Window1::CreateControls1() { CreateRange(51, 100); }
void Window1::CreateControls2() { CreateRange(101, 142); }

void Window1::CreateRange(int firstPosition, int lastPosition) {
  for (const auto& design : mainwindow::Inventory()) {
    if (design.position < firstPosition || design.position > lastPosition) continue;
    mainwindow::BuildControl(*this, design);
    BindHandlers(design.name);
  }
}

void Window1::Event_Open() {
  auto step = [](int number, const std::function<void()>& body) {
    try {
      body();
      return true;
    } catch (const std::exception& e) {
      Module1::trace("Window1.Event_Open, étape " + std::to_string(number) + " : " + e.what());
    } catch (...) {
      Module1::trace("Window1.Event_Open, étape " + std::to_string(number) + " : erreur inconnue");
    }
    return false;
  };

  step(1, [] { Module1::photo_active = -1; });
  step(2, [] { Module1::Titrage = "^Arial^10^50^50^255^255^255^0^0^0^0"; });

  step(3, [this] { editing::AddTransitionFamilies(Control<fw::PopupMenu>("PopupMenu2")); });

  step(4, [this] {
    auto& sizes = Control<fw::PopupMenu>("PopupMenu4");
    sizes.DeleteAllRows();
    for (const auto& entry : Module1::resolution) sizes.AddRow(fw::NthField(entry, "*", 1));
    sizes.SetListIndex(0);
    Control<fw::PopupMenu>("PopupMenu5").SetListIndex(0);
  });

  step(5, [this] {
    const std::vector<std::string> encoders = Module1::get_ffmpeg_format("EV").value_or(std::vector<std::string>{});
    auto& codecs = Control<fw::PopupMenu>("Codec_video");
    codecs.DeleteAllRows();
    for (const auto& pair : kCodecLabels) {
      for (std::size_t i = 1; i < encoders.size(); ++i) {
        if (encoders[i] == pair.encoder) {
          codecs.AddRow(pair.label);
          break;
        }
      }
    }
    // Row 5 is "H.264" when every encoder is there; with fewer rows nothing is selected.
    codecs.SetListIndex(5);
  });

  step(6, [] { Module1::Open_Profile(""); });

  step(7, [this] {
    Control<fw::CheckBox>("CheckBox8").SetValue(true);
    Control<fw::CheckBox>("CheckBox9").SetValue(false);
    Control<fw::CheckBox>("CheckBox10").SetValue(false);
    // Fields that follow a box start as the box is; the restore's handlers keep them so.
    const bool resize = Control<fw::CheckBox>("CheckBox10").Value();
    Control<fw::EditField>("video_width1").SetVisible(resize);
    Control<fw::EditField>("video_height1").SetVisible(resize);
    Control<fw::StaticText>("StaticText51").SetVisible(resize);
    Control<fw::EditField>("ISO_Name").SetVisible(Control<fw::CheckBox>("Make_ISO").Value());
  });

  settingsRestored_ = step(8, [] { Module1::OpenPreferences(); });
  // The restored size keeps the popup's name for it, which the file does not hold, and the
  // restored aspect is the one saved with that size.
  step(9, [] {
    encode::AspectBelongsToFrame();
    encode::ShowFrameSizePreset();
  });
  // The empty lists are the project until the user changes them: closing now asks nothing.
  step(10, [] { persist::ProjectKept(); });
}

void Window1::Event_Close() {
  g_closed = true;
  if (settingsRestored_) {
    Module1::savepreferences();
  } else {
    Module1::trace("Maravel.setting : la restauration n'a pas abouti, le fichier n'est pas réécrit");
  }
  if (auto* app = fw::Application::Instance()) app->Quit(0);
}

bool Window1::ReturnCommits(const std::string& key) {
  if (key == "\r") SetFocus();
  return false;
}
