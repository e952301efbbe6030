// The copy options of the "Copier" tab: the format never stays on "Source" while a conversion
// box is ticked, the size fields follow their box, and the sizes are whole numbers.
#include <string>

#include "encode/OutputControls.h"
#include "mainwindow/Window1.h"

namespace {

// The rule both boxes share: ticked on "Source" moves to "JPEG", unticked goes back to
// "Source" (which the format's own handler turns into "JPEG" while the other box is ticked).
void FollowBox(Window1& w, const char* box) {
  auto& format = w.Control<fw::PopupMenu>("PopupMenu7");
  if (w.Control<fw::CheckBox>(box).Value()) {
    if (format.ListIndex() == 0) format.SetListIndex(1);
  } else {
    format.SetListIndex(0);
  }
}

void NormalizeField(Window1& w, const char* name) {
  auto& field = w.Control<fw::EditField>(name);
  field.SetText(encode::NormalizeSizeText(field.Text()));
}

}  // namespace

void Window1::CheckBox9_Action() { FollowBox(*this, "CheckBox9"); }

void Window1::CheckBox10_Action() {
  FollowBox(*this, "CheckBox10");
  const bool shown = Control<fw::CheckBox>("CheckBox10").Value();
  Control<fw::EditField>("video_width1").SetVisible(shown);
  Control<fw::EditField>("video_height1").SetVisible(shown);
  Control<fw::StaticText>("StaticText51").SetVisible(shown);
}

void Window1::PopupMenu7_Change() {
  auto& format = Control<fw::PopupMenu>("PopupMenu7");
  const bool converting = Control<fw::CheckBox>("CheckBox9").Value() || Control<fw::CheckBox>("CheckBox10").Value();
  if (converting && format.ListIndex() == 0) format.SetListIndex(1);
}

void Window1::video_height1_LostFocus() { NormalizeField(*this, "video_height1"); }
bool Window1::video_height1_KeyDown(const std::string& key) { return ReturnCommits(key); }
void Window1::video_width1_LostFocus() { NormalizeField(*this, "video_width1"); }
bool Window1::video_width1_KeyDown(const std::string& key) { return ReturnCommits(key); }
