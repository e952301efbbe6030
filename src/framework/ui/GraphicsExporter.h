#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "framework/core/FolderItem.h"
#include "framework/core/Picture.h"

namespace fw {

// A graphics exporter: writes pictures as files of one type, named by its four-character type
// code (see framework/core/PictureWriters.h for the types and their encodings). Made for a
// type, set up (output type, quality, creator), offered to the user through its own settings
// dialog, then used for any number of pictures.
class QTGraphicsExporter {
 public:
  explicit QTGraphicsExporter(std::string type);

  // The type the exporter was made for.
  const std::string& Type() const { return type_; }
  // The type code of the files written; the exporter's own type until set.
  const std::string& OutputFileType() const { return outputType_; }
  void SetOutputFileType(const std::string& type) { outputType_ = type; }
  // 0..1024, 512 normal (see PictureFileOptions); only JPEG files use it.
  int CompressionQuality() const { return quality_; }
  void SetCompressionQuality(int quality) { quality_ = quality; }
  const std::string& OutputFileCreator() const { return creator_; }
  void SetOutputFileCreator(const std::string& creator) { creator_ = creator; }

  // Shows the exporter's settings dialog ("Réglages d'exportation": the quality of JPEG files;
  // the other types have no setting). True when the user confirmed it with "OK"; "Annuler"
  // leaves the settings as they were.
  bool RequestSettings();

  // Writes `picture` into `file` as OutputFileType. The file is replaced whole or left as it
  // was (a link at the path is replaced, never written through; a folder is never replaced).
  // False when nothing was written.
  bool SavePicture(const FolderItem& file, const Picture& picture);
  // The errno of the last failed save (EINVAL for a picture the type cannot hold).
  int LastErrorCode() const { return error_; }
  // Whether the last save failed for the picture itself (one the type cannot hold), the disk
  // having refused nothing: an EINVAL that does not come from the disk.
  bool PictureRefused() const { return pictureRefused_; }

 private:
  std::string type_;
  std::string outputType_;
  int quality_ = 512;
  std::string creator_;
  int error_ = 0;
  bool pictureRefused_ = false;
};

// The exporter for a type code, or none for a type the layer does not write.
std::unique_ptr<QTGraphicsExporter> GetQTGraphicsExporter(std::string_view type);

// The name a type code shows to users ("PNTG" -> "MacPaint"); the code itself when unknown.
std::string PictureTypeName(std::string_view type);

}  // namespace fw
