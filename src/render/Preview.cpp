#include <optional>

#include "app/Module1.h"
#include "effects/ImageEffects.h"
#include "framework/core/Errors.h"
#include "framework/core/FolderItem.h"
#include "framework/core/Text.h"
#include "framework/ui/Canvas.h"
#include "framework/ui/EditField.h"
#include "framework/ui/ListBox.h"
#include "mainwindow/Window1.h"
#include "photolist/PhotoList.h"
#include "render/Render.h"
#include "render/RenderInternal.h"

namespace render {

void MainWindowFrameSize(int& Vw, int& Vh) {
  const Window1& win = Window1::instance();
  Vw = fw::ToInt32(fw::Val(win.Control<fw::EditField>("video_width").Text()));
  Vh = fw::ToInt32(fw::Val(win.Control<fw::EditField>("video_height").Text()));
}

}  // namespace render

namespace Module1 {

namespace {

// The slide shrunk to fit cw x ch (never enlarged) and centred on black at exactly that size.
fw::Picture FitInCanvas(const fw::Picture& pic, int cw, int ch) {
  const fw::Picture fitted = ImageEffects::Resize(pic, cw, ch, 2);
  return ImageEffects::CropAlign(fitted, cw, ch, 0.0, 0.0, 1, fw::RGB(0, 0, 0));
}

}  // namespace

void refresh_preview(int row, fw::Canvas* c) {
  if (!wrefresh) return;
  if (row == -1) row = photo_active;
  try {
    Window1& win = Window1::instance();
    const bool mainPreview = c == nullptr;
    if (c == nullptr) c = &win.Control<fw::Canvas>("Canvas1");
    const int cw = c->Width(), ch = c->Height();

    // Without an active photo and without a title to show, the main window's preview is empty,
    // in the colour it has at start-up, not a black frame with nothing on it.
    if (row == -1 && mainPreview) {
      const auto hasText = [](const std::string& titling) { return !fw::NthField(AsTitleSlot(titling), "^", 1).empty(); };
      if (!hasText(Titrage) && !hasText(Titrage_Temp)) {
        fw::Graphics g = c->Graphics();
        if (!g.IsNull()) g.ClearRect(0, 0, cw, ch);
        c->SetBackdrop(fw::Picture());
        return;
      }
    }

    // No active photo: an all-zero record without path or thumbnail, which renders a black
    // frame carrying only the slideshow title and the title under edit.
    photo record;
    std::string path;
    fw::Picture thumbnail;
    std::optional<fw::FolderItem> file;
    if (row > -1) {
      const fw::ListBox& list = win.Control<fw::ListBox>("Listbox1");
      if (row >= list.ListCount()) return;
      const photo* stored = list.CellTag(row, 1).TryAs<photo>();
      if (stored == nullptr) return;
      record = *stored;
      path = record.shellpath.Get();  // stored paths are already in the system's encoding
      file = fw::GetFolderItem(path);
      thumbnail = PhotoList::Thumbnail(list, row);
    }
    // A row whose path gives no file item leaves the canvas as it is, except a colour slide,
    // which has no file by nature and renders from its record.
    if (!file && record.slidekind != 1 && row != -1) return;

    int w = 0, h = 0;
    render::MainWindowFrameSize(w, h);
    const fw::Picture slide = Make_picture(path, w, h, record, thumbnail);
    const fw::Picture pic = FitInCanvas(slide, cw, ch);

    // The frames the movie build drew straight on the canvas go; the new backdrop shows.
    fw::Graphics g = c->Graphics();
    if (!g.IsNull()) g.ClearRect(0, 0, cw, ch);
    c->SetBackdrop(pic);
  } catch (const fw::NilObjectException&) {
    // A control or an object that is missing ends the refresh silently.
  }
}

fw::Picture Progress_Fitted(const fw::Picture& pic) {
  const fw::Canvas& canvas = Window1::instance().Control<fw::Canvas>("Canvas1");
  return pic ? FitInCanvas(pic, canvas.Width(), canvas.Height()) : pic;
}

void Progress_Picture(const fw::Picture& pic) {
  fw::Canvas& canvas = Window1::instance().Control<fw::Canvas>("Canvas1");
  if (pic) {
    const fw::Picture p = FitInCanvas(pic, canvas.Width(), canvas.Height());
    fw::Graphics g = canvas.Graphics();
    if (p && !g.IsNull()) g.DrawPicture(p, 0, 0);
  }
  render::YieldToEvents();
}

}  // namespace Module1
