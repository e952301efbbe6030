// The output settings controls: frame-size presets, size fields, the extension that follows the
// video codec, the return to manual settings and the ISO name field.
#include "encode/OutputControls.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "app/Module1.h"
#include "framework/core/Text.h"
#include "mainwindow/Window1.h"

namespace encode {

// Trims, skips one leading sign, then counts digits and allows a single point; any other character
// returns false at once. A text made only of a point or a sign has no digits, so "." and "-" give
// false, while ".5" and "5." pass.
bool IsNumericText(const std::string& text) {
  const std::string t = fw::Trim(text);
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  std::size_t digits = 0;
  bool point = false;
  for (; i < t.size(); ++i) {
    if (t[i] >= '0' && t[i] <= '9') {
      ++digits;
    } else if (t[i] == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digits > 0;
}

std::string NormalizeSizeText(const std::string& text) {
  // The sign is dropped by fabs, so "-720" gives "720".
  if (!IsNumericText(text)) return "0";
  double value = std::fabs(fw::Val(fw::Trim(text)));
  // Past any frame size; keeps the conversion below defined.
  if (value > 1e9) value = 1e9;
  // Adding one half and then flooring rounds half up: 799.4 becomes 799.9 and floors to 799, and
  // 799.5 becomes 800.
  return std::to_string(static_cast<long long>(std::floor(value + 0.5)));
}

std::string AspectOfFrame(int width, int height) {
  // The cut between the shapes is sqrt(64/27), about 1.5396. For example, 720x576 gives 1.25 and
  // so "4:3", and 1280x720 gives 1.778 and so "16:9".
  if (width < 1 || height < 1) return "4:3";
  // The two shapes are equally far, as a stretch, from their geometric mean.
  const double between = std::sqrt((4.0 / 3.0) * (16.0 / 9.0));
  return static_cast<double>(width) / height >= between ? "16:9" : "4:3";
}

void ShowFrameSizePreset() {
  Window1& w = Window1::instance();
  auto& popup = w.Control<fw::PopupMenu>("PopupMenu4");
  const std::string width = NormalizeSizeText(w.Control<fw::EditField>("video_width").Text());
  const std::string height = NormalizeSizeText(w.Control<fw::EditField>("video_height").Text());
  // Only the first resolution entry whose label equals the row's text decides the match. A row
  // with no entry never matches. The fields were normalized first, so "720.0" compares as "720".
  auto matches = [&](int row) {
    for (const std::string& entry : Module1::resolution)
      if (!entry.empty() && fw::NthField(entry, "*", 1) == popup.List(row))
        return fw::NthField(entry, "*", 2) == width && fw::NthField(entry, "*", 3) == height;
    return false;
  };
  // The popup moves only when it has rows and its current row is unset or does not match, so a
  // matching preset the user chose stays even when another row has the same size. An empty popup
  // is left as it is.
  if (popup.ListCount() > 0 && !(popup.ListIndex() >= 0 && matches(popup.ListIndex()))) {
    int row = 0;
    for (int i = 0; i < popup.ListCount(); ++i) {
      if (matches(i)) {
        row = i;
        break;
      }
    }
    // A preset's handler writes its own size, the one the fields hold; "libre" leaves full
    // fields as they are.
    popup.SetListIndex(row);
  }
  // Runs whether or not the popup moved.
  AspectFollowsFrame();
}

namespace {

// The frame the fields hold, as whole pixels.
Window1::Frame FieldsFrame(Window1& w) {
  auto side = [&](const char* name) {
    const double value = fw::Val(fw::Trim(w.Control<fw::EditField>(name).Text()));
    // Unlike NormalizeSizeText, a fraction is cut off rather than rounded. Values below 1 or above
    // 1e9 count as 0, which marks the frame as having no shape.
    return value >= 1 && value <= 1e9 ? static_cast<std::int64_t>(value) : std::int64_t{0};
  };
  return {side("video_width"), side("video_height")};
}

bool HasShape(const Window1::Frame& f) { return f.width > 0 && f.height > 0; }

}  // namespace

void AspectFollowsFrame() {
  Window1& w = Window1::instance();
  const Window1::Frame frame = FieldsFrame(w);
  if (!HasShape(frame)) return;
  const Window1::Frame& last = w.aspectFrame;
  // Same shape: the width and height of one are in the ratio of the other's.
  if (HasShape(last) && frame.width * last.height == last.width * frame.height) return;
  // The frame is recorded before the popup is set, so a later call with the same shape returns
  // early and keeps whatever the user then picks.
  w.aspectFrame = frame;
  auto& aspect = w.Control<fw::PopupMenu>("Aspect_ratio");
  aspect.SetListIndex(Module1::get_index(
      aspect, AspectOfFrame(static_cast<int>(std::min<std::int64_t>(frame.width, INT32_MAX)),
                            static_cast<int>(std::min<std::int64_t>(frame.height, INT32_MAX)))));
}

void AspectBelongsToFrame() {
  Window1& w = Window1::instance();
  const Window1::Frame frame = FieldsFrame(w);
  // The popup is not touched. A shapeless frame keeps the previous record.
  if (HasShape(frame)) w.aspectFrame = frame;
}

std::string ExtensionForCodecLabel(const std::string& label) {
  struct Pair {
    const char* label;
    const char* extension;
  };
  static const Pair kPairs[] = {
      {"MPEG-1", "MPG"}, {"MPEG-2", "MPG"}, {"DVD", "MPG"},     {"COPIE", "MPG"},
      {"DV", "DV"},      {"FLASH", "FLV"},  {"X264", "MP4"},    {"XVID", "AVI"},
      {"DIVX", "AVI"},   {"HUFFYUV", "AVI"}, {"MJPEG", "AVI"},  {"MPEG-4", "MOV"},
      {"H.264", "MOV"},  {"DNXHD", "MOV"},  {"WINDOWS MEDIA", "WMV"},
  };
  // Uppercasing makes the match ignore case, but the whole label must match: "x264" matches, "x264
  // HD" does not.
  const std::string upper = fw::Uppercase(label);
  for (const auto& pair : kPairs)
    if (upper == pair.label) return pair.extension;
  return "";
}

}  // namespace encode

void Window1::PopupMenu4_Change() {
  auto& popup = Control<fw::PopupMenu>("PopupMenu4");
  auto& width = Control<fw::EditField>("video_width");
  auto& height = Control<fw::EditField>("video_height");
  const std::string chosen = popup.Text();
  // The search starts at entry 1 and does not stop at a match, so the last entry with the chosen
  // label writes the fields. Entry 0 is used only as the fallback below.
  for (std::size_t i = 1; i < Module1::resolution.size(); ++i) {
    const std::string& entry = Module1::resolution[i];
    if (!entry.empty() && fw::NthField(entry, "*", 1) == chosen) {
      width.SetText(fw::NthField(entry, "*", 2));
      height.SetText(fw::NthField(entry, "*", 3));
    }
  }
  // Row 0 keeps sizes already typed; only when either field is empty do both take entry 0's size.
  if (popup.ListIndex() == 0 && (width.Text().empty() || height.Text().empty()) && !Module1::resolution.empty()) {
    width.SetText(fw::NthField(Module1::resolution[0], "*", 2));
    height.SetText(fw::NthField(Module1::resolution[0], "*", 3));
  }
  encode::AspectFollowsFrame();
}

void Window1::video_height_LostFocus() {
  auto& field = Control<fw::EditField>("video_height");
  // The field is normalized before the preset lookup, so the field shows the whole number that the
  // lookup compares.
  field.SetText(encode::NormalizeSizeText(field.Text()));
  encode::ShowFrameSizePreset();
}

bool Window1::video_height_KeyDown(const std::string& key) { return ReturnCommits(key); }

void Window1::video_width_LostFocus() {
  auto& field = Control<fw::EditField>("video_width");
  field.SetText(encode::NormalizeSizeText(field.Text()));
  encode::ShowFrameSizePreset();
}

bool Window1::video_width_KeyDown(const std::string& key) { return ReturnCommits(key); }

void Window1::Codec_video_Change() {
  const std::string extension = encode::ExtensionForCodecLabel(Control<fw::PopupMenu>("Codec_video").Text());
  // A label without an extension returns before the Extension popup is touched.
  if (extension.empty()) return;
  auto& popup = Control<fw::PopupMenu>("Extension");
  popup.SetListIndex(Module1::get_index(popup, extension));
}

void Window1::Codec_video_MouseExit() { BackToManualSettings("Codec_video"); }
void Window1::Bitrate_video_MouseExit() { BackToManualSettings("Bitrate_video"); }
void Window1::Aspect_ratio_MouseExit() { BackToManualSettings("Aspect_ratio"); }
void Window1::Codec_audio_MouseExit() { BackToManualSettings("Codec_audio"); }
void Window1::Sample_rate_MouseExit() { BackToManualSettings("Sample_rate"); }
void Window1::Bitrate_audio_MouseExit() { BackToManualSettings("Bitrate_audio"); }

void Window1::BackToManualSettings(const std::string& popupName) {
  // Any row but the first in one of these popups counts as a manual choice and puts Categorie back
  // on row 0.
  if (Control<fw::PopupMenu>(popupName).ListIndex() != 0) Control<fw::PopupMenu>("Categorie").SetListIndex(0);
}

// The extension is read when an export runs; choosing one changes nothing else.
void Window1::Extension_Change() {}

void Window1::Make_ISO_Action() {
  // The name field is visible exactly while the box is checked.
  Control<fw::EditField>("ISO_Name").SetVisible(Control<fw::CheckBox>("Make_ISO").Value());
}

// Return in the title field commits it, as in the size fields.
bool Window1::EditField8_KeyDown(const std::string& key) { return ReturnCommits(key); }
