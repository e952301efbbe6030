// The main window: 142 controls on three tab panels, reached by name by every part of the
// program. Each control event has one handler here, named after the control and the event; the
// body of a handler lives with the part of the program that owns that behaviour.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "framework/core/Picture.h"
#include "framework/ui/BevelButton.h"
#include "framework/ui/Canvas.h"
#include "framework/ui/CheckBox.h"
#include "framework/ui/ComboBox.h"
#include "framework/ui/EditField.h"
#include "framework/ui/GroupBox.h"
#include "framework/ui/ListBox.h"
#include "framework/ui/MenuItem.h"
#include "framework/ui/PopupMenu.h"
#include "framework/ui/ProgressBar.h"
#include "framework/ui/Slider.h"
#include "framework/ui/StaticText.h"
#include "framework/ui/TabPanel.h"
#include "framework/ui/Timer.h"
#include "framework/ui/Window.h"

namespace Module1 {
struct photo;
}
namespace fw {
class FolderItem;
class QTGraphicsExporter;
}  // namespace fw
namespace PhotoCopy {
enum class CopyStatus : int;
}

class Window1 : public fw::Window {
 public:
  // The main window, made (and opened) on first use. Once it has begun to close it is never
  // made again: a late call then raises NilObjectException instead of opening a fresh window
  // that would query ffmpeg and restore the settings a second time.
  static Window1& instance();
  // The main window if it exists, else null; never makes one.
  static Window1* existing();

  void Event_Open() override;
  void Event_Close() override;
  // While a long command (an import, a build, an export, a copy, a fit) runs, closing waits for
  // it: the command is asked to stop and the window closes once it has. A changed project is
  // offered for saving first (persist::MayDiscardProject); cancelling keeps the window open.
  bool CancelClose() override;

  // The frame whose shape the "Aspect Ratio" popup was last set for, in pixels; 0 x 0 before
  // any (encode::AspectFollowsFrame).
  struct Frame {
    std::int64_t width = 0, height = 0;
  };
  Frame aspectFrame;

  // Whether the opening's settings restore finished; a window whose restore broke off does not
  // write the settings file when it closes, so the user's file is not overwritten with defaults.
  bool SettingsRestored() const { return settingsRestored_; }

  // --- Control event handlers, in binding order.
  void BevelButton2_Action();
  void BevelButton3_Action();
  void BevelButton1_Action();
  bool Listbox1_CellTextPaint(fw::Graphics& g, int row, int column, int x, int y);
  void Listbox1_DoubleClick();
  void Listbox1_Change();
  bool Listbox1_MouseDown(int x, int y);
  bool Listbox1_ConstructContextualMenu(fw::MenuItem& base, int x, int y);
  bool Listbox1_ContextualMenuAction(fw::MenuItem& item);
  // The rows of the photo list changed (added, removed, moved, sorted, emptied): the active photo
  // follows its row.
  void Listbox1_RowsChanged();
  bool EditField1_KeyDown(const std::string& key);
  void EditField1_LostFocus();
  void EditField1_GotFocus();
  void EditField1_TextChange();
  bool CustomButton1_MouseDown(int x, int y);
  void PopupMenu2_Change();
  void PopupMenu3_Change();
  void EditField5_GotFocus();
  void EditField5_LostFocus();
  bool EditField5_KeyDown(const std::string& key);
  void EditField5_TextChange();
  void CheckBox1_Action();
  void CheckBox2_Action();
  void CheckBox3_Action();
  void CheckBox4_Action();
  void CheckBox5_Action();
  bool CustomButton2_MouseDown(int x, int y);
  void Slider5_ValueChanged();
  void Slider6_ValueChanged();
  void Slider7_ValueChanged();
  void Slider8_ValueChanged();
  void Listbox4_DoubleClick();
  void BevelButton14_Action();
  void BevelButton15_Action();
  void BevelButton16_Action();
  void ComboBox1_Change();
  bool ComboBox1_KeyDown(const std::string& key);
  void ComboBox1_LostFocus();
  void ComboBox2_LostFocus();
  bool ComboBox2_KeyDown(const std::string& key);
  void ComboBox2_Change();
  void BevelButton17_Action();

  void Slider9_ValueChanged();
  void BevelButton5_Action();
  void Slider11_ValueChanged();
  void Slider10_ValueChanged();
  void Slider12_ValueChanged();
  void Slider13_ValueChanged();
  void Slider14_ValueChanged();
  void Timer1_Action();
  bool Canvas1_MouseDown(int x, int y);
  void BevelButton4_Action();
  void Listbox3_DoubleClick();
  bool Listbox3_ConstructContextualMenu(fw::MenuItem& base, int x, int y);
  bool Listbox3_ContextualMenuAction(fw::MenuItem& item);
  bool Listbox3_MouseDown(int x, int y);
  void BevelButton7_Action();
  void PopupMenu4_Change();
  void PopupMenu6_Change();
  void video_height_LostFocus();
  bool video_height_KeyDown(const std::string& key);
  void video_width_LostFocus();
  bool video_width_KeyDown(const std::string& key);
  void Make_ISO_Action();
  void BevelButton10_Action();

  void BevelButton11_Action();
  void BevelButton12_Action();
  void Change_name_LostFocus();
  bool Change_name_ConstructContextualMenu(fw::MenuItem& base, int x, int y);
  bool Change_name_ContextualMenuAction(fw::MenuItem& item);
  void Codec_video_Change();
  void Codec_video_MouseExit();
  void Bitrate_video_MouseExit();
  void Aspect_ratio_MouseExit();
  void Extension_Change();
  void Codec_audio_MouseExit();
  void Sample_rate_MouseExit();
  void Bitrate_audio_MouseExit();
  void Categorie_Change();
  bool EditField8_KeyDown(const std::string& key);
  void EditField8_LostFocus();
  void EditField8_TextChange();
  void BevelButton13_Action();
  void CheckBox9_Action();
  void CheckBox10_Action();
  void PopupMenu7_Change();
  void video_height1_LostFocus();
  bool video_height1_KeyDown(const std::string& key);
  void video_width1_LostFocus();
  bool video_width1_KeyDown(const std::string& key);
  void BevelButton18_Action();

  // Whether the Copier tab's options copy a photo as it is, its bytes never decoded (no
  // slideshow settings, no resize, no exporter): Copymode's copy, which the run hands to the
  // layer's copy queue.
  bool CopiesAsTheyAre(const fw::QTGraphicsExporter* exporter);

  // The copy of one photo during the copy run ("Copier"): writes `target` from `source` as the
  // copy options say and tells how it went (src/copy/); on WriteFailed, `writeError` (when
  // given) gets the system's error number of the write. A copy written that was to take its
  // source's creation date (CheckBox8) and could not sets `dateError` (when given) to the
  // system's error number of the failure, fw::kDateNotKept when the disk shows another date
  // than the one it took, or 0 when the source's date could not be read; it is left empty
  // otherwise. The run itself hands the photos copied as they are to the layer's copy queue
  // (fw::CopyQueue, the same copy as here, several at once) and converts the others through
  // this.
  PhotoCopy::CopyStatus Copymode(const fw::FolderItem& source, const fw::FolderItem& target, const Module1::photo& p,
                                 fw::QTGraphicsExporter* exporter, int* writeError = nullptr,
                                 std::optional<int>* dateError = nullptr);

  // Lets tests make a new main window after one was closed.
  static void AllowNewWindowForTesting();

 protected:
  void Layout() override;
  void CreateControls() override;
  void AddMenuHandlers() override {}

 private:
  friend class fw::Window;
  Window1() = default;

  // The three builders, each creating its share of the controls in creation order and binding
  // their handlers.
  void CreateControls0();
  void CreateControls1();
  void CreateControls2();
  void CreateRange(int firstPosition, int lastPosition);
  void BindHandlers(const std::string& name);

  // The one back-and-forth the size fields share: Return gives the focus to the window, so the
  // field loses it and its clean-up runs at once.
  bool ReturnCommits(const std::string& key);
  // "MouseExit" of a manual output setting: leaving it on another row than its first returns
  // the export to manual settings.
  void BackToManualSettings(const std::string& popupName);

  bool settingsRestored_ = false;
};
