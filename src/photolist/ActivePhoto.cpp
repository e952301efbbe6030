// The active photo: loading the settings panel from a row, clearing it, and keeping
// Module1::photo_active on the row the panel was loaded from whatever happens to the rows.
#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>
#include <string>

#include "app/CustomButton.h"
#include "editing/SettingsPanel.h"
#include "framework/core/Errors.h"
#include "framework/core/FolderItem.h"
#include "framework/core/Text.h"
#include "framework/ui/Application.h"
#include "framework/ui/Canvas.h"
#include "framework/ui/CheckBox.h"
#include "framework/ui/ComboBox.h"
#include "framework/ui/EditField.h"
#include "framework/ui/ListBox.h"
#include "framework/ui/PopupMenu.h"
#include "framework/ui/Slider.h"
#include "framework/ui/StaticText.h"
#include "framework/ui/TabPanel.h"
#include "mainwindow/Window1.h"
#include "metadata/ExifInfo.h"
#include "movie/TimeCode.h"
#include "photolist/PhotoList.h"
#include "render/Render.h"

namespace {

// The id of the row the panel was loaded from (0: none). The row index in photo_active is
// found again from it whenever the rows change.
std::int64_t g_activeRowId = 0;
bool g_loading = false;

// The most of the Exif list's width that the tag names may take.
constexpr int kExifNamesMostPercent = 55;

std::string TimeCode(std::int32_t frames) {
  // The display rate is read afresh for each time code.
  return Module1::second2string(frames, fw::ToInt32(Module1::Frame_rate()), ":");
}

void SetSwatch(Window1& w, const std::string& name, fw::Color colour) {
  auto& swatch = w.Control<CustomButton>(name);
  swatch.buttoncolor = colour;
  swatch.Refresh();
  swatch.UpdateNow();
}

// Closes the preview gate and marks the loading for its whole length, whatever way it ends.
class LoadingScope {
 public:
  LoadingScope() {
    Module1::wrefresh = false;
    g_loading = true;
  }
  ~LoadingScope() {
    g_loading = false;
    Module1::wrefresh = true;
  }
  LoadingScope(const LoadingScope&) = delete;
  LoadingScope& operator=(const LoadingScope&) = delete;
};

}  // namespace

namespace PhotoList {

bool PanelLoading() { return g_loading; }

void LoadPanel() {
  Window1& w = Window1::instance();
  fw::ListBox& list = w.Control<fw::ListBox>("Listbox1");
  const int r = list.ListIndex();
  if (r == -1) return;
  const std::int64_t id = list.RowId(r);
  {
    LoadingScope loading;
    const Module1::photo p = Record(list, r);
    // The panel's handlers run as the controls are set; with no active photo meanwhile they
    // store nothing, so loading never writes into a record (not even the one being loaded).
    Module1::photo_active = -1;
    g_activeRowId = 0;

    const std::string path = p.shellpath.Get();
    w.Control<fw::TabPanel>("TabPanel1").SetEnabled(true);
    const std::optional<fw::FolderItem> file = path.empty() ? std::nullopt : fw::GetFolderItem(path);

    w.Control<fw::EditField>("EditField2").SetText(p.filename.Get());
    w.Control<fw::EditField>("EditField3").SetText(p.shellpath.Get());
    ShowPanelTimeCodes(p);
    w.Control<fw::StaticText>("StaticText5")
        .SetCaption(std::to_string(p.width) + " x " + std::to_string(p.height) + " (" + std::to_string(p.depth) +
                    " bits)");
    w.Control<fw::StaticText>("StaticText8").SetCaption(p.creationdate.Get());
    w.Control<fw::CheckBox>("CheckBox1").SetValue(p.greyscale);
    w.Control<fw::CheckBox>("CheckBox3").SetValue(p.flip_horizontal);
    w.Control<fw::CheckBox>("CheckBox2").SetValue(p.flip_vertical);
    w.Control<fw::CheckBox>("CheckBox5").SetValue(p.invert);
    w.Control<fw::CheckBox>("CheckBox4").SetValue(p.frame);
    w.Control<fw::Slider>("Slider9").SetValue(fw::ToInt32(p.angle));
    w.Control<fw::Slider>("Slider8").SetValue(p.frameThickness);
    w.Control<fw::Slider>("Slider5").SetValue(p.exposition);
    w.Control<fw::Slider>("Slider6").SetValue(p.brillance);
    w.Control<fw::Slider>("Slider7").SetValue(p.contraste);
    w.Control<fw::ComboBox>("ComboBox1").SetText(p.evenement.Get());
    w.Control<fw::ComboBox>("ComboBox2").SetText(p.lieu.Get());
    // The crop sliders of a pair limit each other to a sum of 100: with the previous photo's
    // margins still showing, a new margin would be shortened. Both start from 0.
    for (const char* name : {"Slider10", "Slider11", "Slider12", "Slider13"})
      w.Control<fw::Slider>(name).SetValue(0);
    w.Control<fw::Slider>("Slider10").SetValue(fw::ToInt32(p.cropleft));
    w.Control<fw::Slider>("Slider11").SetValue(fw::ToInt32(p.cropright));
    w.Control<fw::Slider>("Slider12").SetValue(fw::ToInt32(p.croptop));
    w.Control<fw::Slider>("Slider13").SetValue(fw::ToInt32(p.cropbottom));
    w.Control<fw::Slider>("Slider14").SetValue(fw::ToInt32(p.resize));

    auto& exif = w.Control<fw::ListBox>("Listbox2");
    exif.DeleteAllRows();
    std::error_code ec;
    // Only a plain file is read: a pipe put in the photo's place would never answer.
    if (file && std::filesystem::is_regular_file(file->AbsolutePath(), ec)) {
      ExifInfo info;
      info.ProcessFile(file->AbsolutePath());
      for (std::size_t i = 0; i < info.ExifDict.Count(); ++i) {
        exif.AddRow(info.ExifDict.Key(i));
        exif.SetCell(exif.LastIndex(), 1, info.ExifDict.ValueAt(i));
      }
    }
    // The tag names are read whole: their column is as wide as the longest one needs, short of
    // leaving the values too little. A text still cut shows whole in its cell's help tag.
    exif.SetColumnWidths(std::to_string(std::min(exif.ColumnTextWidth(0), exif.Width() * kExifNamesMostPercent / 100)) +
                         ",*");

    auto& titles = w.Control<fw::ListBox>("Listbox4");
    titles.DeleteAllRows();
    for (int slot = 0; slot <= 10; ++slot) {
      const std::string title = p.text.Get(slot);
      const std::string text = fw::NthField(title, "^", 1);
      if (text.empty()) continue;
      titles.AddRow(text);
      titles.SetCellTag(titles.ListCount() - 1, 0, title);
    }

    SetSwatch(w, "CustomButton1", p.background);
    SetSwatch(w, "CustomButton2", p.framecolor);

    auto& families = w.Control<fw::PopupMenu>("PopupMenu2");
    auto& names = w.Control<fw::PopupMenu>("PopupMenu3");
    for (const std::string& entry : Module1::smpte) {
      if (entry.empty() || fw::ToInt32(fw::Val(fw::NthField(entry, "*", 1))) != p.transition) continue;
      const std::string family = fw::NthField(entry, "*", 2);
      const std::string name = fw::NthField(entry, "*", 3);
      // Selecting a family refills the names (the family popup's own handling).
      for (int j = 0; j < families.ListCount(); ++j)
        if (families.List(j) == family) families.SetListIndex(j);
      for (int k = 0; k < names.ListCount(); ++k)
        if (names.List(k) == name) names.SetListIndex(k);
    }

    // The handlers above may have changed the rows; the loaded row is found by its id.
    const int now = list.RowWithId(id);
    Module1::photo_active = now;
    g_activeRowId = now >= 0 ? id : 0;
  }
  // The panel's handlers kept quiet while the controls were set: what they show of the values
  // (help tags, the frame's controls) follows the loaded ones now.
  SettingsPanel::ShowLoadedValues();
  Module1::refresh_preview(Module1::photo_active, nullptr);
}

void ClearPanel() {
  Window1& w = Window1::instance();
  // The active photo ends first: the handlers that the clearing sets off then write nothing.
  Module1::photo_active = -1;
  g_activeRowId = 0;

  auto& canvas = w.Control<fw::Canvas>("Canvas1");
  fw::Graphics g = canvas.Graphics();
  if (!g.IsNull()) g.ClearRect(0, 0, canvas.Width(), canvas.Height());
  canvas.SetBackdrop(fw::Picture());
  w.Control<fw::StaticText>("StaticText5").SetCaption("");
  w.Control<fw::StaticText>("StaticText8").SetCaption("");
  w.Control<fw::EditField>("EditField1").SetText("");
  w.Control<fw::EditField>("EditField2").SetText("");
  w.Control<fw::EditField>("EditField3").SetText("");
  SetSwatch(w, "CustomButton1", fw::RGB(0, 0, 0));
  w.Control<fw::ListBox>("Listbox2").DeleteAllRows();
  w.Control<fw::PopupMenu>("PopupMenu3").SetListIndex(-1);
  w.Control<fw::PopupMenu>("PopupMenu2").SetListIndex(-1);
  auto& panel = w.Control<fw::TabPanel>("TabPanel1");
  panel.SetValue(0);
  panel.SetEnabled(false);
  w.Control<fw::ComboBox>("ComboBox1").SetText("");
  w.Control<fw::ComboBox>("ComboBox2").SetText("");
  w.Control<fw::ListBox>("Listbox4").DeleteAllRows();
}

void FollowActivePhoto() {
  if (g_loading) return;
  if (Module1::photo_active < 0) {
    g_activeRowId = 0;
    return;
  }
  Window1* w = Window1::existing();
  if (!w) return;
  const int row = g_activeRowId ? w->Control<fw::ListBox>("Listbox1").RowWithId(g_activeRowId) : -1;
  if (row >= 0)
    Module1::photo_active = row;
  else
    ClearPanel();
}

void ShowPanelTimeCodes(const Module1::photo& p) {
  Window1& w = Window1::instance();
  w.Control<fw::EditField>("EditField1").SetText(TimeCode(p.duration));
  w.Control<fw::EditField>("EditField5").SetText(TimeCode(p.duration_transition));
}

}  // namespace PhotoList

void Window1::Listbox1_DoubleClick() { PhotoList::LoadPanel(); }

void Window1::Listbox1_Change() {
  fw::ListBox& list = Control<fw::ListBox>("Listbox1");
  if (list.ListCount() == 0) {
    Module1::import_file();
    return;
  }
  if (list.ListIndex() == Module1::photo_active) return;
  PhotoList::ClearPanel();
}

bool Window1::Listbox1_MouseDown(int /*x*/, int /*y*/) {
  // The list reports no selection change in an empty list: a click there is the user's
  // request to import, handled as the selection change of an empty list once the click is
  // over (the import's dialog is modal).
  if (Control<fw::ListBox>("Listbox1").ListCount() == 0) {
    fw::Application::CallLater([] {
      Window1* w = Window1::existing();
      if (w && w->Control<fw::ListBox>("Listbox1").ListCount() == 0) w->Listbox1_Change();
    });
  }
  return false;
}

void Window1::Listbox1_RowsChanged() { PhotoList::FollowActivePhoto(); }

bool Window1::Canvas1_MouseDown(int /*x*/, int /*y*/) {
  Module1::refresh_preview(-1, nullptr);
  return false;
}
