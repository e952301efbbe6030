// Row drawing: the turned thumbnail on black at the left, five caption lines on light yellow.
#include <string>
#include <vector>

#include "effects/ImageEffects.h"
#include "framework/core/Picture.h"
#include "framework/core/Text.h"
#include "framework/ui/ListBox.h"
#include "mainwindow/Window1.h"
#include "movie/TimeCode.h"
#include "photolist/PhotoList.h"

namespace {

// The thumbnail turned by the record's angle, kept with its row (in the row's tag) so that a
// repaint does not turn it again. It is made anew when the thumbnail or the angle changes.
struct TurnedThumbnail {
  fw::Picture source;
  double angle = 0.0;
  fw::Picture turned;
};

fw::Picture Turned(fw::ListBox& list, int row, const fw::Picture& thumb, double angle) {
  if (const auto* kept = list.RowTag(row).TryAs<TurnedThumbnail>()) {
    if (kept->source == thumb && kept->angle == angle && kept->turned) return kept->turned;
  }
  TurnedThumbnail fresh{thumb, angle, ImageEffects::Rotate(thumb, angle, fw::RGB(0, 0, 0), 1)};
  const fw::Picture turned = fresh.turned;
  list.SetRowTag(row, std::move(fresh));
  return turned;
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
  const fw::Picture* tag = list.CellTag(row, 0).TryAs<fw::Picture>();
  const Module1::photo* stored = list.CellTag(row, 1).TryAs<Module1::photo>();
  if (tag == nullptr || tag->IsNull() || stored == nullptr) return false;
  const Module1::photo p = *stored;

  fw::Picture thumb = *tag;
  if (p.angle != 0.0) thumb = Turned(list, row, thumb, p.angle);
  if (!thumb) return false;
  const double r = static_cast<double>(thumb.Width()) / static_cast<double>(thumb.Height());
  const int H = list.DefaultRowHeight();
  const int W = list.Width();

  g.SetForeColor(fw::RGB(0, 0, 0));
  g.FillRect(0, 0, W, H);
  const PhotoList::Box box = PhotoList::ThumbnailBox(r, H);
  if (box.width >= 1 && box.height >= 1)
    g.DrawPicture(thumb, box.left, box.top, box.width, box.height, 0, 0, thumb.Width(), thumb.Height());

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
