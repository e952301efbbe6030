// The photo row and the new photo record: add_picture, the only maker of rows.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "effects/ImageEffects.h"
#include "framework/core/Date.h"
#include "framework/core/Errors.h"
#include "framework/core/FolderItem.h"
#include "framework/core/RegularFile.h"
#include "framework/core/Text.h"
#include "framework/ui/EditField.h"
#include "framework/ui/ListBox.h"
#include "framework/ui/Window.h"
#include "mainwindow/Window1.h"
#include "metadata/ExifInfo.h"
#include "metadata/TagDict.h"
#include "photolist/PhotoList.h"
#include "photolist/PhotoPrepare.h"

namespace {

constexpr int kThumbnailSide = 360;
// A file this large is decoded from disk and its metadata read separately rather than held in
// memory whole.
constexpr std::size_t kMaxBytesInMemory = 256u * 1024 * 1024;

// The default title of a new photo: no text, Arial 10 at the centre, white, red shadow of size 0.
const char* const kDefaultTitle = "^Arial^10^50^50^255^255^255^255^0^0^0";

std::string TwoDigits(int v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

void SetDates(Module1::photo& p, const fw::Date& d) {
  p.creationdate.Set(TwoDigits(d.Day()) + "/" + TwoDigits(d.Month()) + "/" + fw::Format(d.Year(), "0000") + " " +
                     d.ShortTime());
  p.sortdate.Set(fw::Format(d.Year(), "0000") + TwoDigits(d.Month()) + TwoDigits(d.Day()) + TwoDigits(d.Hour()) +
                 TwoDigits(d.Minute()) + TwoDigits(d.Second()));
}

// The fields every new record starts with (the record is all zero before).
void SetDefaults(Module1::photo& p) {
  p.duration = 100;
  p.transition = 0;
  p.duration_transition = 30;
  p.depth = 32;  // every picture is held as 32-bit RGB, whatever the file's own depth
  p.framecolor = fw::RGB(0, 0, 0);
  p.frameThickness = 0;
  p.cropleft = p.croptop = p.cropbottom = p.cropright = 0.0;
  p.resize = 100.0;
  p.evenement.Set("");
  p.lieu.Set("");
  p.text.Set(0, kDefaultTitle);
}

using PhotoFile = PhotoList::PreparedPhoto;

// Touches nothing but the file and its own values: it runs on the layer's workers during a
// folder import.
PhotoFile OpenPhoto(const std::string& path) {
  PhotoFile out;
  // Pipes, devices and folders are never opened: a read could wait forever or mean nothing.
  // The layer checks the opened file itself.
  std::optional<std::string> bytes;
  {
    fw::RegularFile file(path);
    if (file.IsOpen() && file.Size() <= static_cast<std::int64_t>(kMaxBytesInMemory))
      bytes = file.ReadAtMost(kMaxBytesInMemory);
    if (!file.IsOpen() || (file.Size() <= static_cast<std::int64_t>(kMaxBytesInMemory) && !bytes)) {
      out.refusal = "fichier illisible, ou qui n'est pas un fichier ordinaire";
      return out;
    }
  }
  if (bytes && bytes->empty()) {
    out.refusal = "fichier vide";
    return out;
  }
  const bool inMemory = bytes.has_value();
  const bool sized = inMemory ? fw::Picture::ImageSize(bytes->data(), bytes->size(), out.width, out.height)
                              : fw::Picture::ImageSize(path, out.width, out.height);
  if (!sized || out.width < 1 || out.height < 1) {
    out.refusal = "ce n'est pas une image lisible";
    return out;
  }
  if (!fw::WithinPictureLimits(out.width, out.height)) {
    out.refusal = "image de " + std::to_string(out.width) + " x " + std::to_string(out.height) +
                  " pixels, au-delà des limites (côté de plus de " + std::to_string(fw::kMaxPictureSide) +
                  " pixels ou plus de " + std::to_string(fw::kMaxPicturePixels / 1000000) + " mégapixels)";
    return out;
  }
  int tw = 0, th = 0;
  PhotoList::ThumbnailSize(out.width, out.height, tw, th);
  out.picture = inMemory ? fw::Picture::OpenReducedData(bytes->data(), bytes->size(), tw, th)
                         : fw::Picture::OpenReduced(path, tw, th);
  if (!out.picture) {
    out.refusal = "image illisible";
    return out;
  }
  ExifInfo info;
  if (inMemory)
    info.ProcessBytes(bytes->data(), bytes->size(), path);
  else
    info.ProcessFile(path);
  out.angle = PhotoList::ExifAngle(info.ExifDict);
  return out;
}

// One scaled draw of the whole picture into a new picture of the thumbnail size.
fw::Picture MakeThumbnail(const fw::Picture& picture, int width, int height) {
  int tw = 0, th = 0;
  PhotoList::ThumbnailSize(width, height, tw, th);
  fw::Picture thumb(tw, th);
  if (!thumb) return thumb;
  fw::Graphics g = thumb.Graphics();
  g.SetUseOldRenderer(true);
  g.DrawPicture(picture, 0, 0, tw, th, 0, 0, picture.Width(), picture.Height());
  return thumb;
}

// The file's picture, size and angle, and its thumbnail, packed as the row keeps it (here, so
// that the folder import packs on its workers); the decoded picture is not kept.
PhotoFile ReadPhoto(const std::string& absolutePath) {
  PhotoFile photo = OpenPhoto(absolutePath);
  if (photo.picture) {
    photo.thumbnail = fw::PackedPicture(MakeThumbnail(photo.picture, photo.width, photo.height));
    photo.picture = fw::Picture();
    photo.readable = true;
  }
  return photo;
}

void FrameSize(int& width, int& height) {
  const Window1& w = Window1::instance();
  width = fw::ToInt32(fw::Val(w.Control<fw::EditField>("video_width").Text()));
  height = fw::ToInt32(fw::Val(w.Control<fw::EditField>("video_height").Text()));
}

}  // namespace

namespace PhotoList {

Module1::photo Record(const fw::ListBox& list, int row) { return list.CellTag(row, 1).As<Module1::photo>(); }

void StoreRecord(fw::ListBox& list, int row, const Module1::photo& p) { list.SetCellTag(row, 1, p); }

fw::Picture Thumbnail(const fw::ListBox& list, int row) {
  const fw::PackedPicture* packed = list.CellTag(row, 0).TryAs<fw::PackedPicture>();
  return packed ? packed->Unpack() : fw::Picture();
}

void SetThumbnail(fw::ListBox& list, int row, const fw::Picture& thumbnail) {
  list.SetCellTag(row, 0, fw::PackedPicture(thumbnail));
}

void ThumbnailSize(int width, int height, int& thumbWidth, int& thumbHeight) {
  const double r = static_cast<double>(width) / static_cast<double>(height);
  if (height < width) {
    thumbWidth = kThumbnailSide;
    thumbHeight = fw::ToInt32(kThumbnailSide / r);
  } else {
    thumbWidth = fw::ToInt32(kThumbnailSide * r);
    thumbHeight = kThumbnailSide;
  }
  // A very thin picture would give a side of 0, which no picture can have.
  if (thumbWidth < 1) thumbWidth = 1;
  if (thumbHeight < 1) thumbHeight = 1;
}

Orientation ExifOrientation(const TagDict& dict) {
  Orientation upright;
  for (std::size_t i = 0; i < dict.Count(); ++i) {
    if (dict.Key(i) != "Orientation") continue;
    if (const auto o = OrientationOf(dict.ValueAt(i))) upright = *o;
  }
  return upright;
}

double ExifAngle(const TagDict& dict) { return ExifOrientation(dict).angle; }

PreparedPhoto PreparePhoto(const std::string& absolutePath) { return ReadPhoto(absolutePath); }

int AddPicture(fw::ListBox& list, const std::string& path, fw::Color colour) {
  return AddPicture(list, path, colour, nullptr);
}

int AddPicture(fw::ListBox& list, const std::string& path, fw::Color colour, PreparedPhoto* prepared) {
  Module1::trace("Importation de l'image = " + path);
  fw::Picture picture;  // a colour slide's picture at the frame size
  fw::PackedPicture thumb;
  bool readable = false;
  Module1::photo p;
  std::string name;
  int width = 0, height = 0;

  if (path.empty()) {
    FrameSize(width, height);
    picture = ImageEffects::Generator_Basic(width, height, colour);
    readable = static_cast<bool>(picture);
    Module1::trace("Matte créée");
    name = "Fond de couleur";
    p.filename.Set(name);
    p.shellpath.Set("");
    SetDates(p, fw::Date::Now());
    SetDefaults(p);
    p.slidekind = 1;
    p.background = colour;
    p.type.Set("");
  } else {
    const fw::FolderItem file(path);
    if (file.AbsolutePath().size() > kMaxPathBytes) {
      // The record could only hold the path cut short, and the slide would never render.
      Module1::trace("Chemin trop long (plus de " + std::to_string(kMaxPathBytes) + " octets), image ignorée = " +
                     path);
      list.Owner().UpdateNow();
      return -1;
    }
    PhotoFile photo = prepared ? std::move(*prepared) : ReadPhoto(file.AbsolutePath());
    Module1::trace("Vignette creee dans " + file.AbsolutePath() + "(" + fw::Format(static_cast<double>(file.Length()), "0") +
                   ")");
    thumb = std::move(photo.thumbnail);
    readable = photo.readable;
    width = photo.width;
    height = photo.height;
    if (!readable) Module1::trace("Image refusée (" + photo.refusal + ") = " + path);
    if (readable) {
      name = file.DisplayName();
      p.filename.Set(name);
      p.shellpath.Set(file.AbsolutePath());
      SetDates(p, file.CreationDate().value_or(fw::Date::Now()));
      p.angle = photo.angle;
      SetDefaults(p);
      p.type.Set(file.Type());
      p.slidekind = 0;
      p.background = fw::RGB(0, 0, 0);
    }
  }

  int row = -1;
  if (readable) {
    p.width = width;
    p.height = height;
    if (path.empty()) thumb = fw::PackedPicture(MakeThumbnail(picture, width, height));
    picture = fw::Picture();  // the full picture is not kept
    if (thumb) {
      const int selected = list.ListIndex();
      if (selected != -1)
        list.InsertRow(selected, "");
      else
        list.AddRow("");
      row = list.LastIndex();
      list.SetCellType(row, 0, fw::ListBox::TypeCheckbox);
      list.SetCellTag(row, 0, thumb);
      list.SetCellCheck(row, 0, true);
      list.SetCellAlignment(row, 0, 1);
      StoreRecord(list, row, p);
      Module1::trace("add_picture::" + name + "*" + path + "*" + std::to_string(width) + "*" +
                     std::to_string(height) + "*0");
    }
  }
  list.Owner().UpdateNow();
  return row;
}

std::optional<Orientation> OrientationOf(const std::string& orientation) {
  struct Row {
    const char* text;
    Orientation upright;
  };
  // The texts name how the picture is stored; the turn and mirror undo it (EXIF codes 1 to 8).
  static const Row kTable[] = {
      {"Normal (0 deg)", {0.0, false, false}},      {"Mirrored", {0.0, true, false}},
      {"Upsidedown", {180.0, false, false}},        {"Upsidedown Mirrored", {180.0, true, false}},
      {"90 deg CW Mirrored", {270.0, false, true}}, {"90 deg CCW", {90.0, false, false}},
      {"90 deg CCW Mirrored", {90.0, false, true}}, {"90 deg CW", {270.0, false, false}},
  };
  for (const Row& row : kTable) {
    if (orientation == row.text) return row.upright;
  }
  return std::nullopt;
}

std::optional<double> OrientationAngle(const std::string& orientation) {
  if (const auto o = OrientationOf(orientation)) return o->angle;
  return std::nullopt;
}

}  // namespace PhotoList

namespace Module1 {

std::int32_t add_picture(fw::ListBox& list, const std::string& path, fw::Color colour) {
  PhotoList::AddPicture(list, path, colour);
  return 0;
}

}  // namespace Module1
