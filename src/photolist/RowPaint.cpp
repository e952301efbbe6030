// Row drawing: the turned thumbnail on black at the left, five caption lines on light yellow.
#include <cstddef>
#include <list>
#include <string>
#include <vector>

#include "effects/ImageEffects.h"
#include "framework/core/PackedPicture.h"
#include "framework/core/Picture.h"
#include "framework/core/Text.h"
#include "framework/ui/ListBox.h"
#include "mainwindow/Window1.h"
#include "movie/TimeCode.h"
#include "photolist/PhotoList.h"

namespace {

// The thumbnails as the rows show them: turned by the record's angle and scaled into the row's
// thumbnail box, for the rows drawn last, so that a repaint, a selection or a short scroll draws
// them again without unpacking, turning and scaling. The oldest go first past the bounds, so the
// list's memory does not grow with the rows it has shown.
class ShownThumbnails {
 public:
  struct Shown {
    fw::PackedPicture packed;
    double angle = 0.0;
    int rowHeight = 0;
    bool unpacked = false;  // false when the thumbnail could not be unpacked or turned
    PhotoList::Box box{};
    fw::Picture picture;  // box.width x box.height; null when the box is empty
  };

  const Shown& Get(const fw::PackedPicture& packed, double angle, int rowHeight) {
    for (auto it = recent_.begin(); it != recent_.end(); ++it) {
      if (it->packed == packed && it->angle == angle && it->rowHeight == rowHeight) {
        recent_.splice(recent_.begin(), recent_, it);
        return recent_.front();
      }
    }
    recent_.push_front(Make(packed, angle, rowHeight));
    bytes_ += Bytes(recent_.front());
    while (recent_.size() > 1 && (recent_.size() > PhotoList::kShownRows || bytes_ > PhotoList::kShownBytes)) {
      bytes_ -= Bytes(recent_.back());
      recent_.pop_back();
    }
    return recent_.front();
  }

  PhotoList::ShownHeld Held() const { return {recent_.size(), bytes_}; }

 private:
  static std::size_t Bytes(const Shown& s) {
    return s.picture ? static_cast<std::size_t>(s.picture.Width()) * static_cast<std::size_t>(s.picture.Height()) * 4
                     : 0;
  }

  static Shown Make(const fw::PackedPicture& packed, double angle, int h) {
    Shown s{packed, angle, h, false, {}, {}};
    const double a = angle < 0 ? angle + 360 : angle;
    if (a == 0 || a == 90 || a == 180 || a == 270 || a == 360) {
      // A quarter turn keeps the sides: the box is known before unpacking, which then makes the
      // box's pixels alone (a row is far smaller than the thumbnail), turned afterwards.
      const bool across = a == 90 || a == 270;
      const int w = across ? packed.Height() : packed.Width(), th = across ? packed.Width() : packed.Height();
      s.box = PhotoList::ThumbnailBox(static_cast<double>(w) / static_cast<double>(th), h);
      if (s.box.width < 1 || s.box.height < 1) {
        s.unpacked = true;
        return s;
      }
      s.picture = packed.UnpackAt(across ? s.box.height : s.box.width, across ? s.box.width : s.box.height);
      if (s.picture && angle != 0.0) s.picture = ImageEffects::Rotate(s.picture, angle, fw::RGB(0, 0, 0), 1);
      s.unpacked = static_cast<bool>(s.picture);
      return s;
    }
    fw::Picture thumb = packed.Unpack();
    if (thumb) thumb = ImageEffects::Rotate(thumb, angle, fw::RGB(0, 0, 0), 1);
    if (!thumb) return s;
    s.unpacked = true;
    s.box = PhotoList::ThumbnailBox(static_cast<double>(thumb.Width()) / thumb.Height(), h);
    if (s.box.width < 1 || s.box.height < 1) return s;
    s.picture = fw::Picture(s.box.width, s.box.height);
    if (s.picture)
      s.picture.Graphics().DrawPicture(thumb, 0, 0, s.box.width, s.box.height, 0, 0, thumb.Width(), thumb.Height());
    return s;
  }

  std::list<Shown> recent_;  // the most recently drawn first
  std::size_t bytes_ = 0;
};

ShownThumbnails& ShownRows() {
  static ShownThumbnails shown;
  return shown;
}

// Space kept free between a caption line and the cell's right edge.
constexpr double kCaptionMargin = 4;

std::string D(std::int32_t frames, int fps) {
  return Module1::second2string(frames, fps, ":") + " (" + std::to_string(frames) + ")";
}

}  // namespace

namespace PhotoList {

std::vector<std::string> CaptionLines(const Module1::photo& p, int fps) {
  std::vector<std::string> lines(5);
  lines[0] = p.filename.Get();
  lines[1] = "Durée : " + D(p.duration, fps);
  lines[2] = "Dimensions : " + std::to_string(p.width) + " x " + std::to_string(p.height);
  // Every entry is looked at; the codes of the table are unique.
  for (const std::string& entry : Module1::smpte) {
    const std::string code = fw::NthField(entry, "*", 1);
    if (entry.empty() || fw::ToInt32(fw::Val(code)) != p.transition) continue;
    const std::string name = fw::NthField(entry, "*", 3);
    if (code == "0" || code == "-1")
      lines[3] = "Transition : " + name + " Durée : " + D(p.duration_transition, fps);
    else
      lines[3] = "Transition : " + fw::NthField(entry, "*", 2) + " - " + name + " Durée : " +
                 D(p.duration_transition, fps);
  }
  lines[4] = "Date creation : " + p.creationdate.Get();
  return lines;
}

ShownHeld ShownThumbnailsHeld() { return ShownRows().Held(); }

bool FitCaptionLines(std::vector<std::string>& lines, const fw::Graphics& g, double room) {
  static const std::string kDurationMark = " Durée : ";
  bool shortened = false;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    std::string& line = lines[k];
    if (line.empty() || g.StringWidth(line) <= room) continue;
    shortened = true;
    const std::size_t durationAt = k == 3 ? line.rfind(kDurationMark) : std::string::npos;
    const double nameRoom = durationAt == std::string::npos ? 0 : room - g.StringWidth(line.substr(durationAt));
    if (nameRoom > g.StringWidth("Transition : …"))
      line = g.ElidedString(line.substr(0, durationAt), nameRoom) + line.substr(durationAt);
    else
      line = g.ElidedString(line, room, k == 0 ? fw::Graphics::Elide::Middle : fw::Graphics::Elide::End);
  }
  return shortened;
}

std::string CaptionHelpTag(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    if (line.empty()) continue;
    if (!text.empty()) text += "\n";
    text += line;
  }
  return text;
}

Box ThumbnailBox(double ratio, int h) {
  if (ratio <= 2.0)
    return {fw::ToInt32((2.0 * h - h * ratio) / 2.0), 0, fw::ToInt32(h * ratio), h};
  // A panorama keeps a box one row height wide, against the top.
  return {h / 2, 0, h, fw::ToInt32(h / ratio)};
}

}  // namespace PhotoList

bool Window1::Listbox1_CellTextPaint(fw::Graphics& g, int row, int column, int /*x*/, int /*y*/) {
  auto& list = Control<fw::ListBox>("Listbox1");
  if (column != 0) return false;
  const fw::PackedPicture* tag = list.CellTag(row, 0).TryAs<fw::PackedPicture>();
  const Module1::photo* stored = list.CellTag(row, 1).TryAs<Module1::photo>();
  if (tag == nullptr || tag->IsNull() || stored == nullptr) return false;
  const Module1::photo p = *stored;

  const int H = list.DefaultRowHeight();
  const int W = list.Width();
  const ShownThumbnails::Shown& thumb = ShownRows().Get(*tag, p.angle, H);
  if (!thumb.unpacked) return false;

  g.SetForeColor(fw::RGB(0, 0, 0));
  g.FillRect(0, 0, W, H);
  if (thumb.picture) g.DrawPicture(thumb.picture, thumb.box.left, thumb.box.top);

  g.SetTextSize(9);
  g.SetForeColor(fw::RGB(255, 255, 180));
  g.FillRect(2 * H, 0, W - 2 * H + 10, H);
  const double T = g.TextHeight();
  const int fps = fw::ToInt32(Module1::Frame_rate());
  const std::vector<std::string> whole = PhotoList::CaptionLines(p, fps);
  const double x = 2 * H + 10;
  // A line wider than the cell is shortened where it can best lose letters, and the row's help
  // tag then holds the whole caption.
  std::vector<std::string> lines = whole;
  const bool shortened = PhotoList::FitCaptionLines(lines, g, g.Width() - x - kCaptionMargin);
  list.SetCellHelpTag(row, 0, shortened ? PhotoList::CaptionHelpTag(whole) : std::string());
  for (int k = 1; k <= 5; ++k) {
    const std::string& text = lines[static_cast<std::size_t>(k - 1)];
    if (text.empty() && k == 4) continue;
    g.SetForeColor(k == 1 ? fw::RGB(255, 0, 0) : fw::RGB(0, 0, 0));
    g.DrawString(text, x, k * T);
  }
  return false;
}

void Window1::PopupMenu6_Change() {
  // Every caption shows its durations as time codes of the standard: all rows are drawn anew.
  // The stored frame counts stay as they are.
  auto& list = Control<fw::ListBox>("Listbox1");
  list.Refresh();
  // The panel's time codes too: left in the other standard, they would be read back at this
  // one's rate when the field is left, and change the photo's durations.
  const int active = Module1::photo_active;
  if (active < 0 || active >= list.ListCount()) return;
  PhotoList::ShowPanelTimeCodes(PhotoList::Record(list, active));
}
