// Titles: lines of text centred on one another, with a hard or a soft shadow.
#include <algorithm>
#include <cstdint>

#include "effects/ImageEffects.h"
#include "effects/Internal.h"

namespace ImageEffects {

namespace {

void setFont(fw::Graphics g, const std::string& font, int size, bool bold, bool italic,
             bool underline) {
  g.SetTextFont(font);
  g.SetTextSize(size);
  g.SetBold(bold);
  g.SetItalic(italic);
  g.SetUnderline(underline);
}

// CR LF, LF and CR all end a line; empty lines are kept.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines.emplace_back();
    } else {
      lines.back() += c;
    }
  }
  return lines;
}

}  // namespace

int detail::ShadowMargin(int shadowSize) { return ToInt((shadowSize - 1) * 3.3); }

void detail::TitleOrigin(int W, int H, int maxW, double th, double asc, double x, double y,
                         int& x0, int& y0) {
  // y runs the block over H + th: from just above the picture (0) to just below it (100).
  // Far-off positions are held where sums with a picture side still fit in 32 bits.
  y0 = ClampCoordinate(ToInt((H + th) * (y / 100) - (th - asc)));
  x0 = ClampCoordinate(ToInt((W - static_cast<double>(maxW)) * (x / 100)));
}

void DrawTextArray(fw::Graphics g, int x, int y, const std::vector<std::string>& lines,
                   const std::vector<int>& widths, int align) {
  (void)align;  // every block is centred on its widest line
  if (g.IsNull()) return;
  int maxw = 0;
  for (int w : widths) maxw = std::max(maxw, w);
  // In 64 bits: a position and a width can each be near the 32-bit limit.
  const std::int64_t c = static_cast<std::int64_t>(x) + maxw / 2;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int w = i < widths.size() ? widths[i] : 0;
    g.DrawString(lines[i], static_cast<double>(c - w / 2), y);
    y = ToInt(y + g.TextHeight());
  }
}

fw::Picture Text(fw::Picture& picture, const std::string& text, fw::Color colour,
                 fw::Color shadowColour, double x, double y, double size, int shadowSize,
                 const std::string& font, bool bold, bool italic, bool underline, bool flag,
                 int align) {
  (void)flag;
  if (text.empty() || picture.IsNull()) return picture;
  const int W = picture.Width(), H = picture.Height();
  // Pixels, at least one (a narrow picture would otherwise ask for text of size 0), and no
  // larger than a picture can be.
  const int Y = std::clamp(ToInt(W * (size / 100)), 1, fw::kMaxPictureSide);

  // Block metrics, from a measuring picture with the same font settings.
  fw::Picture measure(1, 1);
  fw::Graphics mg = measure.Graphics();
  setFont(mg, font, Y, bold, italic, underline);
  const std::vector<std::string> lines = splitLines(text);
  std::vector<int> widths;
  int maxW = 0;
  for (const std::string& line : lines) {
    widths.push_back(ToInt(mg.StringWidth(line)));
    maxW = std::max(maxW, widths.back());
  }
  // The block's height: every line fits in maxW + 5, so nothing wraps and the lines stand one
  // TextHeight apart, as DrawTextArray draws them.
  const double th = static_cast<double>(lines.size()) * mg.TextHeight();
  const double asc = mg.TextAscent();

  fw::Graphics g = picture.Graphics();
  g.SetUseOldRenderer(true);
  int x0, y0;
  detail::TitleOrigin(W, H, maxW, th, asc, x, y, x0, y0);
  setFont(g, font, Y, bold, italic, underline);

  if (shadowSize == 1) {
    g.SetUseOldRenderer(false);
    g.SetForeColor(shadowColour);
    DrawTextArray(g, x0, y0 + 2, lines, widths, align);
  } else if (shadowSize >= 2) {
    const int b = shadowSize - 1;
    const int e = detail::ShadowMargin(shadowSize);
    const std::int64_t sw = maxW + 2 * static_cast<std::int64_t>(e);
    const std::int64_t sh = ToInt(th + 2.0 * e);
    // Black text on white, in the new context's colour and renderer.
    fw::Picture shadow;
    if (sw >= 1 && sh >= 1 && sw <= fw::kMaxPictureSide && sh <= fw::kMaxPictureSide)
      shadow = fw::Picture(static_cast<int>(sw), static_cast<int>(sh));
    if (!shadow.IsNull()) {
      fw::Graphics sg = shadow.Graphics();
      setFont(sg, font, Y, bold, italic, underline);
      const int baseline = ToInt(asc + e);
      DrawTextArray(sg, e, baseline, lines, widths, align);
      fw::Picture mask = shadow.Mask();
      mask.Graphics().SetUseOldRenderer(true);
      // The blurred text becomes the mask: opaque where the text was, clear away from it.
      const fw::Picture blurred = Blur(shadow, b, std::min(b / 2, 1));
      mask.Graphics().DrawPicture(blurred, 0, 0);
      sg.SetUseOldRenderer(true);
      sg.SetForeColor(shadowColour);
      sg.FillRect(0, 0, shadow.Width(), shadow.Height());
      // The block lands where the title's will be, two rows lower: the shadow's baseline row
      // goes to y0 + 2. (With a fractional ascent, truncating y0 - asc - e + 2 on its own
      // would lose a row against the truncated baseline inside the shadow picture.)
      g.DrawPicture(shadow, detail::ClampCoordinate(static_cast<std::int64_t>(x0) - e),
                    detail::ClampCoordinate(static_cast<std::int64_t>(y0) + 2 - baseline));
    }
  }

  g.SetForeColor(colour);
  g.SetUseOldRenderer(false);
  DrawTextArray(g, x0, y0, lines, widths, align);
  g.SetUseOldRenderer(true);
  return picture;
}

}  // namespace ImageEffects
