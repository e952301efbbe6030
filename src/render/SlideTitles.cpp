#include <algorithm>
#include <cstdint>

#include "app/Module1.h"
#include "effects/ImageEffects.h"
#include "framework/core/Text.h"
#include "render/Render.h"
#include "render/RenderInternal.h"

namespace Module1 {

namespace {

std::string Field(const std::string& titling, long n) { return fw::NthField(titling, "^", n); }

// A field's number held to the range of the title dialog's control that writes it: a titling from
// a file or typed elsewhere can hold anything, and sizes like a shadow of 1000 cost minutes.
double HeldField(const std::string& titling, long n, double lo, double hi) {
  const double v = fw::Val(Field(titling, n));
  return v >= lo ? (v <= hi ? v : hi) : lo;  // NaN goes to lo
}
int HeldIntField(const std::string& titling, long n, int lo, int hi) {
  return static_cast<int>(std::clamp<std::int64_t>(fw::ToInt32(fw::Val(Field(titling, n))), lo, hi));
}

// Positions are percentages; a size is in percent of the picture's width, and one past 100
// would put a single letter wider than the picture.
constexpr double kMaxTitleSize = 100.0;
constexpr int kMaxShadowSize = 20;

// One title: its text expanded for the photo, then drawn bold with its lines centred. The size
// and the position are used as the reals they read as; colours and the shadow are truncated.
void DrawTitle(fw::Picture& picture, const std::string& titling, const photo& p) {
  const std::string text = Make_Titre(Field(titling, 1), p.shellpath.Get(), "", p);
  const fw::Color colour = fw::RGB(HeldIntField(titling, 6, 0, 255), HeldIntField(titling, 7, 0, 255), HeldIntField(titling, 8, 0, 255));
  const fw::Color shadow = fw::RGB(HeldIntField(titling, 9, 0, 255), HeldIntField(titling, 10, 0, 255), HeldIntField(titling, 11, 0, 255));
  const double x = HeldField(titling, 4, 0.0, 100.0);
  const double y = HeldField(titling, 5, 0.0, 100.0);
  const double size = HeldField(titling, 3, 0.0, kMaxTitleSize);
  picture = ImageEffects::Text(picture, text, colour, shadow, x, y, size, HeldIntField(titling, 12, 0, kMaxShadowSize),
                               Field(titling, 2), true, false, false, false, 1);
}

}  // namespace

fw::Picture Draw_Titres(fw::Picture picture, const photo& p) {
  // The photo's own titles; the one open in the title dialog is drawn from Titrage_Temp below.
  // The event loop runs once per slot, drawn or not.
  for (int i = 0; i <= 10; ++i) {
    const std::string s = p.text.Get(i);
    if (i != titrage_edition && !Field(s, 1).empty()) DrawTitle(picture, s, p);
    render::YieldToEvents();
  }
  // The slideshow title, over the photo's; then the title under edit, over everything. Both
  // globals are read when reached: an event handled during the yields may have changed them.
  // Each is held to what a title slot holds, as the photo's own titles are.
  {
    const std::string s = AsTitleSlot(Titrage);
    if (!Field(s, 1).empty()) DrawTitle(picture, s, p);
  }
  {
    const std::string s = AsTitleSlot(Titrage_Temp);
    if (!s.empty() && !Field(s, 1).empty()) DrawTitle(picture, s, p);
  }
  return picture;
}

}  // namespace Module1
