#include "effects/ImageEffects.h"
#include "framework/core/Text.h"
#include "render/Render.h"
#include "render/RenderInternal.h"

namespace Module1 {

namespace {

std::string Field(const std::string& spec, long n) { return fw::NthField(spec, "^", n); }

int IntField(const std::string& spec, long n) { return fw::ToInt32(fw::Val(Field(spec, n))); }

// One title: its text expanded for the photo, then drawn bold with its lines centred. The size
// and the position are used as the reals they read as; colours and the shadow are truncated.
void DrawTitle(fw::Picture& picture, const std::string& spec, const photo& p) {
  const std::string text = Make_Titre(Field(spec, 1), p.shellpath.Get(), "", p);
  const fw::Color colour = fw::RGB(IntField(spec, 6), IntField(spec, 7), IntField(spec, 8));
  const fw::Color shadow = fw::RGB(IntField(spec, 9), IntField(spec, 10), IntField(spec, 11));
  const double x = fw::Val(Field(spec, 4));
  const double y = fw::Val(Field(spec, 5));
  const double size = fw::Val(Field(spec, 3));
  picture = ImageEffects::Text(picture, text, colour, shadow, x, y, size, IntField(spec, 12),
                               Field(spec, 2), true, false, false, false, 1);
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
  {
    const std::string s = Titrage;
    if (!Field(s, 1).empty()) DrawTitle(picture, s, p);
  }
  {
    const std::string s = Titrage_Temp;
    if (!s.empty() && !Field(s, 1).empty()) DrawTitle(picture, s, p);
  }
  return picture;
}

}  // namespace Module1
