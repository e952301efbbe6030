#include "app/AppPictures.h"

#include <array>
#include <cstdint>

// The pictures live in a resource file compiled into this library. A static library's resource
// object is only linked in when something refers to it, so the loader calls its registration
// function (generated from AppPictures.qrc) once before the first load.
extern int qInitResources_AppPictures();

namespace {

struct Resource {
  int number;
  const char* file;
};

constexpr std::array<Resource, 10> kResources{{
    {168, "rotate_ccwmac"},
    {169, "rotate_cwmac"},
    {170, "quicktime"},
    {171, "cdaudio_mount"},
    {173, "dvd_video"},
    {175, "appleicon128x128"},
    {176, "runmask"},
    {177, "disquecopy"},
    {178, "makefilm64x64"},
    {179, "appleicon128x128masque"},
}};

// One slot per picture, in the order of kResources.
std::array<fw::Picture, kResources.size()> slots;

std::size_t slotOf(int number) {
  for (std::size_t i = 0; i < kResources.size(); ++i)
    if (kResources[i].number == number) return i;
  return kResources.size();
}

// A transparent picture shows the surface behind it wherever it is pure white: its mask is made
// white (transparent) there and black (opaque) everywhere else.
void makeWhiteTransparent(const fw::Picture& pic) {
  fw::Picture mask = pic.Mask(true);
  if (mask.IsNull()) return;
  const int w = pic.Width();
  for (int y = 0; y < pic.Height(); ++y) {
    const std::uint32_t* src = pic.ScanLine(y);
    std::uint32_t* dst = mask.ScanLine(y);
    for (int x = 0; x < w; ++x)
      dst[x] = (src[x] & 0x00FFFFFFu) == 0x00FFFFFFu ? 0xFFFFFFFFu : 0xFF000000u;
  }
}

// Steps shared by the accessors: load into the empty slot, and on that first load make the
// picture transparent when asked to.
fw::Picture cached(int number, bool transparent) {
  fw::Picture& slot = slots[slotOf(number)];
  if (slot.IsNull()) {
    slot = LoadAppPicture(number);
    if (!slot.IsNull() && transparent) makeWhiteTransparent(slot);
  }
  return slot;
}

}  // namespace

fw::Picture LoadAppPicture(int number) {
  static const int registered = qInitResources_AppPictures();
  (void)registered;
  const std::size_t i = slotOf(number);
  if (i == kResources.size()) return fw::Picture();
  return fw::Picture::Open(std::string(":/app/") + kResources[i].file + ".png");
}

fw::Picture rotate_ccwmac() { return cached(168, false); }
fw::Picture rotate_cwmac() { return cached(169, true); }
fw::Picture quicktime() { return cached(170, true); }
fw::Picture cdaudio_mount() { return cached(171, true); }
fw::Picture dvd_video() { return cached(173, true); }
fw::Picture runmask() { return cached(176, true); }
fw::Picture disquecopy() { return cached(177, true); }
fw::Picture makefilm64x64() { return cached(178, true); }
fw::Picture appleicon128x128masque() { return cached(179, false); }

fw::Picture appleicon128x128() {
  fw::Picture& slot = slots[slotOf(175)];
  if (slot.IsNull()) {
    slot = cached(175, true);
    if (!slot.IsNull()) {
      const fw::Picture mask = appleicon128x128masque();
      if (!mask.IsNull()) slot.Mask(true).Graphics().DrawPicture(mask, 0, 0);
    }
  }
  return slot;
}

void ReleaseAppPictures() {
  for (fw::Picture& p : slots) p = fw::Picture();
}
