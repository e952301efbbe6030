#include <algorithm>
#include <optional>
#include <utility>

#include "effects/ImageEffects.h"
#include "framework/core/FolderItem.h"
#include "framework/core/PictureReadAhead.h"
#include "framework/core/Text.h"
#include "render/Render.h"
#include "render/RenderInternal.h"

namespace render {

Size FittedSize(int W, int H, int w, int h) {
  const double r = static_cast<double>(W) / static_cast<double>(H);
  // A very thin picture keeps a side of at least one pixel: 8000 x 4 in 720 x 576 would
  // otherwise be 0 high, no picture at all, and a black slide.
  if (r > 1.0) return {w, std::max(1, fw::ToInt32(w / r))};
  return {std::max(1, fw::ToInt32(h * r)), h};
}

Size NeededSourceSize(int W, int H, int w, int h, double resize, bool turned) {
  if (turned) {
    const Size need = NeededSourceSize(H, W, w, h, resize);
    return {need.height, need.width};
  }
  Size need = FittedSize(W, H, w, h);
  // The zoom makes a new picture only for a percentage other than 100 whose sides both come
  // out above 0; only an enlarging one asks for more pixels than the fit.
  if (resize > 100.0) {
    const int zw = fw::ToInt32(need.width * (resize / 100.0));
    const int zh = fw::ToInt32(need.height * (resize / 100.0));
    if (zw > 0 && zh > 0) need = {zw, zh};
  }
  return need;
}

namespace {

// The reduced size OpenForSlide decodes a W x H file at; false when it reads the file whole.
bool ReducedSize(int W, int H, int w, int h, const Module1::photo& p, Size& need) {
  if (W < 1 || H < 1 || w < 1 || h < 1) return false;
  need = NeededSourceSize(W, H, w, h, p.resize, ImageEffects::QuarterTurn(p.angle) != 0);
  return need.width >= 1 && need.height >= 1;
}

}  // namespace

fw::Picture OpenForSlide(const std::string& path, int w, int h, const Module1::photo& p, int& fullWidth,
                         int& fullHeight, const fw::Picture::RowsToDecode& rows) {
  fullWidth = fullHeight = 0;
  if (!fw::Picture::ImageSize(path, fullWidth, fullHeight) || fullWidth < 1 || fullHeight < 1) {
    // No header we can size by: read it whole (formats without a readable header size).
    fw::Picture pic = fw::Picture::Open(path);
    if (pic) {
      fullWidth = pic.Width();
      fullHeight = pic.Height();
    }
    return pic;
  }
  Size need;
  if (!ReducedSize(fullWidth, fullHeight, w, h, p, need)) return fw::Picture::Open(path);
  return fw::Picture::OpenReduced(path, need.width, need.height, rows);
}

void ReadAheadForSlide(const std::string& path, int w, int h, const Module1::photo& p) {
  // A file read whole is left to the render: only reduced decodes are read ahead.
  fw::ReadAheadReduced(path, [&](int W, int H, int& minWidth, int& minHeight) {
    Size need;
    if (!ReducedSize(W, H, w, h, p, need)) return false;
    minWidth = need.width;
    minHeight = need.height;
    return true;
  });
}

}  // namespace render

namespace Module1 {

namespace {

// 5.3 and 5.4: where a zoomed picture of zW x zH lands on the canvas. It is cut to its centre
// min(canvas, own) part, drawn at (m \ 2 - zW \ 2, n \ 2 - zH \ 2) in it, and that part is
// centred on the canvas, its halves taken in real arithmetic and truncated. The part always lies
// inside the canvas, so drawing the zoomed picture once at the sum of the two offsets, clipped
// by the canvas, gives the same pixels without making the cut picture.
void PlaceOnCanvas(int zW, int zH, int canvasW, int canvasH, int& x, int& y) {
  const int m = std::min(canvasW, zW), n = std::min(canvasH, zH);
  x = ImageEffects::ToInt((canvasW - m) / 2.0) + (m / 2 - zW / 2);
  y = ImageEffects::ToInt((canvasH - n) / 2.0) + (n / 2 - zH / 2);
}

fw::Picture CropFrameEffects(fw::Picture working, const photo& p);

// The zoom keeps the fitted picture (100 %, or 0, which renders like it): FitOntoCanvas applies.
bool KeepsTheFit(const photo& p) { return p.resize == 100.0 || p.resize == 0.0; }

// The rows of a source decoded `decodedHeight` high that FitOntoCanvas reads for a file of
// W x H: those of the fitted picture that land on the canvas. A photo taller than the canvas
// after the fit needs only its middle decoded.
fw::Picture::RowBand RowsOnCanvas(int W, int H, int canvasW, int canvasH, int decodedHeight) {
  const render::Size fit = render::FittedSize(W, H, canvasW, canvasH);
  int x = 0, y = 0;
  PlaceOnCanvas(fit.width, fit.height, canvasW, canvasH, x, y);
  fw::Picture::RowBand band;
  ImageEffects::ScalePictureIntoRows(decodedHeight, fit.height, canvasH, y, band.first, band.count);
  return band;
}

// Stages 5 to 8, shared by both renderers: the zoomed picture centred on a canvas of
// canvasW x canvasH in the background colour, the crop, the border and the effects. `fitted`
// is never drawn into. None when no working picture is left after the border.
fw::Picture ZoomCropFrameEffects(const fw::Picture& fitted, int canvasW, int canvasH, const photo& p) {
  // 5.1 zoom; 5.2 the canvas is made after it.
  fw::Picture zoomed = ImageEffects::Resize(fitted, p.resize, 1, false);
  fw::Picture working = ImageEffects::Generator_Basic(canvasW, canvasH, p.background);
  if (!zoomed) return fw::Picture();
  int x = 0, y = 0;
  PlaceOnCanvas(zoomed.Width(), zoomed.Height(), canvasW, canvasH, x, y);
  ImageEffects::DrawPicture(working, zoomed, x, y, 0.0, 0.0, 0);
  zoomed = fw::Picture();
  return CropFrameEffects(std::move(working), p);
}

// Stages 4 and 5 at once when the zoom keeps the fitted picture (100 %, or 0, which renders
// like it): only the part of the fitted picture that shows is scaled, straight into the canvas,
// and the canvas is filled around it. The pixels are those of fitting, then drawing. `turn`: the
// quarter turn the source is fitted with (0 for none).
fw::Picture FitOntoCanvas(const fw::Picture& source, double turn, const render::Size& fit, int canvasW, int canvasH,
                          const photo& p) {
  if (!fw::WithinPictureLimits(fit.width, fit.height)) return fw::Picture();  // no fitted picture
  int x = 0, y = 0;
  PlaceOnCanvas(fit.width, fit.height, canvasW, canvasH, x, y);
  fw::Picture working =
      ImageEffects::Generator_BasicAround(canvasW, canvasH, p.background, x, y, fit.width, fit.height);
  if (!working) return working;
  ImageEffects::ScalePictureInto(source, fit.width, fit.height, working, x, y, turn);
  return CropFrameEffects(std::move(working), p);
}

// A photo turned by a quarter is rendered as the same photo stored turned: its picture is
// turned first (as it is fitted, or before the canvas at its own size), so that the fit, the
// zoom and the centring see its turned size. (Fitted as it is stored and turned with the slide,
// a portrait would fill the frame's width and lose its top and bottom.) The stages that follow
// run without the turn; the crop margins, which are margins of the canvas before the turn, move
// to the sides of the turned picture where they cut the same part of the photo. Nothing else
// depends on the order: the border is the same on every side, and the tone effects treat each
// pixel alone. This makes `stages` the record those stages read.
void TurnedFirst(photo& stages) {
  const double left = stages.cropleft, top = stages.croptop, right = stages.cropright, bottom = stages.cropbottom;
  if (ImageEffects::QuarterTurn(stages.angle) == 90) {  // the left side goes to the top
    stages.croptop = left;
    stages.cropright = top;
    stages.cropbottom = right;
    stages.cropleft = bottom;
  } else {  // the left side goes to the bottom
    stages.cropbottom = left;
    stages.cropleft = top;
    stages.croptop = right;
    stages.cropright = bottom;
  }
  stages.angle = 0.0;
}

// Stages 6 to 8.
fw::Picture CropFrameEffects(fw::Picture working, const photo& p) {
  // 6 crop, in percent of the canvas.
  if (p.cropleft > 0.0 || p.croptop > 0.0 || p.cropright > 0.0 || p.cropbottom > 0.0) {
    working = ImageEffects::Crop(working, p.cropleft, p.croptop, p.cropright, p.cropbottom);
  }
  // 7 border.
  if (p.frame) working = ImageEffects::Frame(working, p.frameThickness, p.framecolor);
  if (!working) return working;

  // 8 effects, on the whole working picture (bands and border included). Negative exposure,
  // brightness and contrast are left out: only amounts above 0 apply.
  if (p.invert) ImageEffects::Invert(working);
  if (p.greyscale) working = ImageEffects::Greyscale(std::as_const(working));
  if (p.angle != 0.0) working = ImageEffects::Rotate(working, p.angle, p.background, 1);
  if (!working) return working;
  if (p.flip_horizontal && p.flip_vertical) {
    ImageEffects::Flip(working, 1, 1);
  } else {
    if (p.flip_horizontal) ImageEffects::Flip(working, 1, 0);
    if (p.flip_vertical) ImageEffects::Flip(working, 0, 1);
  }
  if (p.exposition > 0) ImageEffects::Exposure(working, p.exposition);
  if (p.brillance > 0) ImageEffects::Brightness(working, p.brillance);
  if (p.contraste > 0) ImageEffects::Contrast(working, static_cast<double>(p.contraste), 112);
  return working;
}

}  // namespace

fw::Picture Make_picture(const std::string& path, int w, int h, photo p, const fw::Picture& picture) {
  render::WaitCursor cursor;  // stages 1 and 11

  // 1 The file item; an empty path, or one whose folders do not exist, gives none.
  std::optional<fw::FolderItem> file;
  if (!path.empty()) file = fw::GetFolderItem(path);

  // 2 Colour slide, at the main window's frame size whatever the caller passed.
  fw::Picture given = picture;
  if (p.slidekind == 1) {
    int Vw = 0, Vh = 0;
    render::MainWindowFrameSize(Vw, Vh);
    given = ImageEffects::Generator_Basic(Vw, Vh, p.background);
  }

  // 3 Source picture. A file is decoded no larger than the slide needs; the fit below uses the
  // size stored in the file, so the geometry is that of a full decode.
  const bool turned = ImageEffects::QuarterTurn(p.angle) != 0;
  fw::Picture source;
  int W = 0, H = 0;
  if (given) {
    source = given;
    W = source.Width();
    H = source.Height();
  } else if (file) {
    fw::Picture::RowsToDecode rows;
    // A picture turned as it is fitted shows its columns across the canvas's rows: it is decoded
    // whole.
    if (KeepsTheFit(p) && !turned) {
      // W and H hold the file's size by the time the decoder asks.
      rows = [&W, &H, w, h](int, int decodedHeight) { return RowsOnCanvas(W, H, w, h, decodedHeight); };
    }
    source = render::OpenForSlide(file->NativePath(), w, h, p, W, H, rows);
  } else {
    int Vw = 0, Vh = 0;
    render::MainWindowFrameSize(Vw, Vh);
    source = ImageEffects::Generator_Basic(Vw, Vh, fw::RGB(0, 0, 0));
    if (source) {
      W = source.Width();
      H = source.Height();
    }
  }
  given = fw::Picture();
  if (!source || W < 1 || H < 1) return fw::Picture();

  // A quarter turn is made as the picture is fitted, by its turned size.
  photo stages = p;
  const double turn = turned ? p.angle : 0.0;
  if (turned) {
    TurnedFirst(stages);
    std::swap(W, H);
  }

  // 4 Fit by orientation: always a new picture, so the caller's is never drawn into.
  const render::Size fit = render::FittedSize(W, H, w, h);
  fw::Picture working;
  if (KeepsTheFit(stages)) {
    working = FitOntoCanvas(source, turn, fit, w, h, stages);  // 4 to 8
    source = fw::Picture();
  } else {
    fw::Picture fitted = ImageEffects::ScalePicture(source, fit.width, fit.height, turn);
    source = fw::Picture();
    if (!fitted) return fitted;
    // 5 to 8.
    working = ZoomCropFrameEffects(fitted, w, h, stages);
  }
  if (!working) return working;

  // 9 Trim to exactly w x h, centred, filled with the background where it falls short. A
  // working picture of exactly that size (no crop, border or turn by a free angle) would come
  // back as a plain copy of itself; it is our own picture, so it is kept as it is.
  if (working.Width() != w || working.Height() != h) {
    working = ImageEffects::CropAlign(working, w, h, 0.0, 0.0, 1, p.background);
    if (!working) return working;
  }

  // 10 Titles.
  return Draw_Titres(working, p);
}

bool ReadAhead_picture(const std::string& path, int w, int h, const photo& p) {
  // Stages 1 to 3 of Make_picture without a given picture: a colour slide reads no file.
  if (p.slidekind == 1 || path.empty()) return false;
  const std::optional<fw::FolderItem> file = fw::GetFolderItem(path);
  if (!file) return false;
  render::ReadAheadForSlide(file->NativePath(), w, h, p);
  return true;
}

fw::Picture Make_picture1(photo p, const fw::Picture& picture) {
  render::WaitCursor cursor;
  if (!picture) return fw::Picture();
  // The canvas keeps the given picture's size (turned first, as for a slide); nothing is fitted
  // or trimmed.
  photo stages = p;
  fw::Picture source = picture;
  if (ImageEffects::QuarterTurn(p.angle) != 0) {
    source = ImageEffects::Rotate(picture, p.angle, p.background, 1);
    if (!source) return source;
    TurnedFirst(stages);
  }
  const int W = source.Width(), H = source.Height();
  fw::Picture working = ZoomCropFrameEffects(source, W, H, stages);
  if (!working) return working;
  return Draw_Titres(working, p);
}

}  // namespace Module1
