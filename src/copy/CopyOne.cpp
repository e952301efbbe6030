// Copying one photo: its file's bytes as they are, or its picture decoded, resized, rendered with
// its slideshow settings and written in the run's format; then, if asked, the source's date.
#include <cerrno>
#include <optional>
#include <string>
#include <utility>

#include "copy/PhotoCopy.h"
#include "effects/ImageEffects.h"
#include "framework/core/CopyQueue.h"
#include "framework/core/Picture.h"
#include "framework/core/RegularFile.h"
#include "framework/core/SystemErrors.h"
#include "framework/core/Text.h"
#include "framework/ui/GraphicsExporter.h"
#include "mainwindow/Window1.h"
#include "metadata/ExifCache.h"
#include "movie/ExportMessages.h"
#include "photolist/PhotoList.h"
#include "render/Render.h"

namespace PhotoCopy {

std::string ExporterType(std::int32_t row) {
  static const char* const kTypes[] = {"JPEG", "JPEG", "BMPf", "PNTG", "PNGf", "8BPS", "TPIC", ".SGI"};
  if (row < 0 || row >= static_cast<std::int32_t>(std::size(kTypes))) return {};
  return kTypes[row];
}

bool ResizeSize(int width, int height, const std::string& widthText, const std::string& heightText, int& newWidth,
                int& newHeight) {
  if (width < 1 || height < 1) return false;
  const double ratio = static_cast<double>(width) / static_cast<double>(height);
  if (ratio > 1.0) {
    const double v = fw::Val(widthText);
    newWidth = fw::ToInt32(v);
    newHeight = fw::ToInt32(v / ratio);
  } else {
    const double v = fw::Val(heightText);
    newWidth = fw::ToInt32(v * ratio);
    newHeight = fw::ToInt32(v);
  }
  return newWidth >= 1 && newHeight >= 1 && newWidth <= fw::kMaxPictureSide && newHeight <= fw::kMaxPictureSide &&
         static_cast<std::int64_t>(newWidth) * newHeight <= fw::kMaxPicturePixels;
}

std::string Describe(CopyStatus status) {
  switch (status) {
    case CopyStatus::Copied: return "copiée";
    case CopyStatus::Unreadable: return "image illisible";
    case CopyStatus::BadSize: return "taille de redimensionnement impossible";
    case CopyStatus::NotRendered: return "les réglages diaporama ne laissent aucune image";
    case CopyStatus::NoExporter: return "aucun format de conversion";
    case CopyStatus::NotHeld: return "image trop grande pour ce format";
    case CopyStatus::WriteFailed: return "écriture impossible";
  }
  return {};
}

std::string NotWrittenReason(const std::string& shown, const std::string& target, int code) {
  const std::string cause = movie::ItemFailureCause(code, target);
  return "« " + shown + " » n'a pas pu être écrit" + (cause.empty() ? "" : " : " + cause);
}

std::string FolderNotMadeReason(const std::string& shown, const std::string& folder, int code) {
  const std::string cause = movie::ItemFailureCause(code, folder);
  return "le dossier « " + shown + " » n'a pas pu être créé" + (cause.empty() ? "" : " : " + cause);
}

std::string DateNotCarriedCause(int code, const std::string& target) {
  if (code == 0) return "la date de l'original n'a pas pu être lue";
  if (code == fw::kDateNotKept) return "le disque n'a pas conservé la date";
  // Times other than now may be set only by the file's owner, whom such a disk makes another.
  if (code == EPERM || code == EACCES) return "le disque ne permet pas de changer sa date";
  // The copy was written there: its name and its folder are not the cause, its disk may be.
  if (code == EROFS || code == EIO || fw::IsDiskGone(code)) return movie::WriteFailureCause(code);
  const std::optional<fw::FolderItem> folder = fw::FolderItem(target).Parent();
  if (folder && fw::DiskUnreachable(folder->NativePath()) != 0) return movie::ItemFailureCause(code, target);
  return "";
}

}  // namespace PhotoCopy

using PhotoCopy::CopyStatus;

namespace {

// The decoded picture of the source, resized by the rule of the size fields when asked. Only
// the resize's own size is decoded where the decoder can scale down (a JPEG at 1/2, 1/4 or 1/8);
// the rule itself uses the picture's full size, from the file's header. A picture that will be
// shown `turned` by a quarter is judged by its turned size, as the same photo stored turned: a
// camera's portrait takes the height field, as any portrait does.
CopyStatus Decode(Window1& w, const fw::FolderItem& source, bool resize, bool turned, fw::Picture& picture) {
  const std::string& path = source.NativePath();
  if (!resize) {
    picture = fw::Picture::Open(path);
    return picture ? CopyStatus::Copied : CopyStatus::Unreadable;
  }
  int width = 0, height = 0, newWidth = 0, newHeight = 0;
  if (!fw::Picture::ImageSize(path, width, height)) return CopyStatus::Unreadable;
  if (turned) std::swap(width, height);
  if (!PhotoCopy::ResizeSize(width, height, w.Control<fw::EditField>("video_width1").Text(),
                             w.Control<fw::EditField>("video_height1").Text(), newWidth, newHeight))
    return CopyStatus::BadSize;
  if (turned) std::swap(newWidth, newHeight);
  const fw::Picture decoded = fw::Picture::OpenReduced(path, newWidth, newHeight);
  if (!decoded) return CopyStatus::Unreadable;
  picture = ImageEffects::ScalePicture(decoded, newWidth, newHeight);
  return picture ? CopyStatus::Copied : CopyStatus::BadSize;
}

// The file's own orientation. A converted copy keeps none of the file's metadata, so the turn
// or mirror that a viewer would have made from it is made on the picture itself.
PhotoList::Orientation FileOrientation(const fw::FolderItem& source) {
  const auto info = ExifCache::Get(source.NativePath());
  return info ? PhotoList::ExifOrientation(info->ExifDict) : PhotoList::Orientation();
}

void ShowUpright(fw::Picture& picture, const PhotoList::Orientation& o) {
  if (o.angle != 0.0) picture = ImageEffects::Rotate(picture, o.angle, fw::RGB(0, 0, 0), 1);
  ImageEffects::Flip(picture, o.flipHorizontal ? 1 : 0, o.flipVertical ? 1 : 0);
}

}  // namespace

bool Window1::CopiesAsTheyAre(const fw::QTGraphicsExporter* exporter) {
  return !Control<fw::CheckBox>("CheckBox9").Value() && !Control<fw::CheckBox>("CheckBox10").Value() && !exporter;
}

CopyStatus Window1::Copymode(const fw::FolderItem& source, const fw::FolderItem& target, const Module1::photo& p,
                             fw::QTGraphicsExporter* exporter, int* writeError, std::optional<int>* dateError) {
  if (dateError) dateError->reset();
  auto failed = [writeError](int code) {
    if (writeError) *writeError = code;
    return CopyStatus::WriteFailed;
  };
  const bool settings = Control<fw::CheckBox>("CheckBox9").Value();
  const bool resize = Control<fw::CheckBox>("CheckBox10").Value();
  const bool dated = Control<fw::CheckBox>("CheckBox8").Value();
  if (CopiesAsTheyAre(exporter)) {
    // The file's bytes, never decoded, with the source's date given as soon as the copy takes
    // its name (the copy run hands the same copy to the layer's queue).
    fw::FileCopy copy{source.NativePath(), target.NativePath(), true, std::nullopt};
    if (dated) copy.date = source.CreationDate();
    const fw::FileCopyResult done = fw::CopyWhole(copy);
    if (done.error != 0) return failed(done.error);
    if (dated && (!copy.date || done.dateError) && dateError) *dateError = done.dateError.value_or(0);
    return CopyStatus::Copied;
  } else {
    if (!exporter) return CopyStatus::NoExporter;
    // With the slideshow settings the picture is shown turned by the photo's angle; without
    // them, upright as the file's orientation has it.
    const PhotoList::Orientation upright = settings ? PhotoList::Orientation() : FileOrientation(source);
    const bool turned = ImageEffects::QuarterTurn(settings ? p.angle : upright.angle) != 0;
    fw::Picture picture;
    const CopyStatus decoded = Decode(*this, source, resize, turned, picture);
    if (decoded != CopyStatus::Copied) return decoded;
    if (settings) {
      picture = Module1::Make_picture1(p, picture);
      if (!picture) return CopyStatus::NotRendered;
    } else {
      ShowUpright(picture, upright);
    }
    if (!exporter->SavePicture(target, picture))
      return exporter->PictureRefused() ? CopyStatus::NotHeld : failed(exporter->LastErrorCode());
  }
  // Only a file that was written takes the source's date. A disk that gives every file to
  // another owner (a key mounted for everyone) lets the user write a file but not date it.
  if (dated) {
    const std::optional<fw::Date> created = source.CreationDate();
    if (!created || !target.SetCreationDate(*created)) {
      if (dateError) *dateError = created ? target.LastErrorCode() : 0;
    }
  }
  return CopyStatus::Copied;
}
