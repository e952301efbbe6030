// The main window: creation of its controls from the inventory, its opening and its closing.
#include "mainwindow/Window1.h"

#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/AppPictures.h"
#include "app/CustomButton.h"
#include "app/Module1.h"
#include "encode/Profiles.h"
#include "encode/Tools.h"
#include "framework/core/Errors.h"
#include "framework/core/Text.h"
#include "framework/ui/Application.h"
#include "mainwindow/Inventory.h"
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

fw::Picture IconNamed(const std::string& name) {
  static const std::map<std::string, fw::Picture (*)()> kIcons = {
      {"rotate_cwmac", &rotate_cwmac},   {"rotate_ccwmac", &rotate_ccwmac}, {"quicktime", &quicktime},
      {"cdaudio_mount", &cdaudio_mount}, {"dvd_video", &dvd_video},         {"makefilm64x64", &makefilm64x64},
      {"disquecopy", &disquecopy},       {"runmask", &runmask},
  };
  auto it = kIcons.find(name);
  return it == kIcons.end() ? fw::Picture() : it->second();
}

void ApplyRows(fw::PopupMenu& popup, const mainwindow::ControlSpec& spec) {
  for (const auto& row : spec.rows) popup.AddRow(row);
  // The design-time row of an empty popup selects nothing.
  popup.SetListIndex(spec.listIndex);
}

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
  using mainwindow::Kind;
  for (const auto& spec : mainwindow::Inventory()) {
    if (spec.position < firstPosition || spec.position > lastPosition) continue;
    fw::Control* control = nullptr;
    switch (spec.kind) {
      case Kind::StaticText: {
        auto& c = AddControl<fw::StaticText>(spec.name);
        c.SetText(spec.text);
        c.SetTextAlign(spec.alignment);
        control = &c;
        break;
      }
      case Kind::PopupMenu: {
        auto& c = AddControl<fw::PopupMenu>(spec.name);
        ApplyRows(c, spec);
        control = &c;
        break;
      }
      case Kind::BevelButton: {
        auto& c = AddControl<fw::BevelButton>(spec.name);
        // The icon goes on before the other design values.
        if (!spec.icon.empty()) c.SetIcon(IconNamed(spec.icon));
        c.SetCaption(spec.text);
        c.SetAcceptFocus(false);
        control = &c;
        break;
      }
      case Kind::CheckBox: {
        auto& c = AddControl<fw::CheckBox>(spec.name);
        c.SetCaption(spec.text);
        control = &c;
        break;
      }
      case Kind::EditField: {
        auto& c = AddControl<fw::EditField>(spec.name);
        c.SetText(spec.text);
        c.SetReadOnly(spec.readOnly);
        control = &c;
        break;
      }
      case Kind::Slider: {
        auto& c = AddControl<fw::Slider>(spec.name);
        c.SetMinimum(spec.minimum);
        c.SetMaximum(spec.maximum);
        c.SetValue(spec.value);
        c.SetLineStep(spec.lineStep);
        c.SetPageStep(spec.pageStep);
        c.SetLiveScroll(false);
        control = &c;
        break;
      }
      case Kind::GroupBox: {
        auto& c = AddControl<fw::GroupBox>(spec.name);
        c.SetCaption(spec.text);
        control = &c;
        break;
      }
      case Kind::ListBox: {
        auto& c = AddControl<fw::ListBox>(spec.name);
        c.SetColumnCount(spec.columns);
        c.SetHasHeading(false);
        if (spec.rowHeight > 0) c.SetDefaultRowHeight(spec.rowHeight);
        c.SetGridLinesHorizontal(spec.gridLines ? 2 : 0);
        c.SetEnableDragReorder(spec.dragReorder);
        control = &c;
        break;
      }
      case Kind::TabPanel: {
        auto& c = AddControl<fw::TabPanel>(spec.name);
        for (const auto& caption : spec.rows) c.Append(caption);
        c.SetSmallTabs(spec.smallTabs);
        control = &c;
        break;
      }
      case Kind::CustomButton: {
        auto& c = AddControl<CustomButton>(spec.name);
        c.SetAcceptFocus(false);
        control = &c;
        break;
      }
      case Kind::ComboBox: {
        auto& c = AddControl<fw::ComboBox>(spec.name);
        c.SetAutoComplete(spec.autoComplete);
        control = &c;
        break;
      }
      case Kind::ProgressBar: {
        auto& c = AddControl<fw::ProgressBar>(spec.name);
        c.SetMaximum(spec.maximum);
        c.SetValue(spec.value);
        control = &c;
        break;
      }
      case Kind::Canvas: {
        auto& c = AddControl<fw::Canvas>(spec.name);
        c.SetAcceptFocus(false);
        control = &c;
        break;
      }
      case Kind::Timer: {
        auto& c = AddControl<fw::Timer>(spec.name);
        c.SetPeriod(spec.period);
        c.SetMode(spec.timerMode);
        control = &c;
        break;
      }
    }
    if (spec.kind != Kind::Timer) {
      if (!spec.parent.empty()) {
        fw::Control* parent = FindControl(spec.parent);
        const bool onPanel = dynamic_cast<fw::TabPanel*>(parent) != nullptr;
        control->SetParent(parent, onPanel ? spec.tab - 1 : -1);
      }
      control->SetBounds(spec.left, spec.top, spec.width, spec.height);
      if (spec.textSize > 0) control->SetTextSize(spec.textSize);
      if (!spec.helpTag.empty()) control->SetHelpTag(spec.helpTag);
      control->SetEnabled(spec.enabled);
      control->SetVisible(spec.visible);
    }
    BindHandlers(spec.name);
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

  step(3, [this] {
    auto& families = Control<fw::PopupMenu>("PopupMenu2");
    std::string last;
    for (const auto& entry : Module1::smpte) {
      const std::string family = fw::NthField(entry, "*", 2);
      if (!family.empty() && family != last) {
        families.AddRow(family);
        last = family;
      }
    }
  });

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
