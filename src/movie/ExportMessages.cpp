#include "movie/ExportMessages.h"

#include <cerrno>
#include <string>

#include "framework/core/Picture.h"
#include "framework/core/StandardFolders.h"

namespace movie {

namespace {

// The system's temporary folder, which holds this run's own folder where the slideshow's movie is
// prepared: the place the user knows (and can make room in), not the run's hidden folder.
std::string PreparationFolder() { return fw::TemporaryFolder().NativePath(); }

}  // namespace

std::string BadFrameSizeMessage(const std::string& width, const std::string& height) {
  return "La taille d'image « " + width + " x " + height +
         " » ne convient pas : indiquez une largeur et une hauteur d'au moins 1 pixel.";
}

std::string FrameSizeRefusal(std::int64_t width, std::int64_t height) {
  if (width < 1 || height < 1) return BadFrameSizeMessage(std::to_string(width), std::to_string(height));
  if (fw::WithinPictureLimits(width, height)) return "";
  return "La taille d'image « " + std::to_string(width) + " x " + std::to_string(height) +
         " » est trop grande : une image du diaporama a au plus " + std::to_string(fw::kMaxPictureSide) +
         " pixels de côté et " + std::to_string(fw::kMaxPicturePixels / 1000000) + " millions de pixels en tout.";
}

std::string PreparationFailedMessage(const std::string& run, int code) {
  const std::string failed = run + " a échoué : le film du diaporama n'a pas pu être préparé";
  if (code == ENOMEM) return failed + " : " + WriteFailureCause(code) + ".";
  // The movie is prepared away from the file the user chose: a cause told without its place
  // would send the user to look at the wrong disk.
  const std::string folder = "dossier temporaire « " + PreparationFolder() + " »";
  if (code == ENOSPC || code == EDQUOT) return failed + " : le " + folder + " est plein.";
  if (const std::string cause = WriteFailureCause(code); !cause.empty())
    return failed + " dans le " + folder + " : " + cause + ".";
  return failed + " (" + folder + " plein ou inaccessible ?).";
}

std::string WriteFailureCause(int code) {
  switch (code) {
    case ENOSPC:
    case EDQUOT:
      return "le disque est plein";
    case EFBIG:
      return "le fichier dépasse la taille permise sur ce disque";
    case EACCES:
    case EPERM:
      return "vous n'avez pas le droit d'écrire dans ce dossier";
    case EROFS:
      return "le disque est en lecture seule";
    case ENOENT:
      return "le dossier n'existe plus";
    case EISDIR:
    case ENOTEMPTY:
    case EEXIST:
      return "un dossier porte ce nom";
    case EIO:
      return "le disque a signalé une erreur d'écriture";
    case ENAMETOOLONG:
      return "son nom est trop long pour ce disque";
    case ENOMEM:
      return "la mémoire a manqué";
    default:
      return "";
  }
}

std::string NotWrittenMessage(const std::string& run, const std::string& what, const std::string& path, int code,
                              const std::string& keptNote) {
  const std::string cause = WriteFailureCause(code);
  std::string text = run + " a échoué : " + what + " « " + path + " » n'a pas pu être écrit" +
                     (cause.empty() ? "." : " : " + cause + ".");
  if (!keptNote.empty()) text += "\n\n" + keptNote;
  return text;
}

std::string MovieNotWrittenMessage(const std::string& run, const std::string& path, int code, bool previousKept) {
  return NotWrittenMessage(run, "le film", path, code,
                           previousKept ? "Le fichier qui portait déjà ce nom est resté tel quel." : "");
}

std::string MemoryMessage(const std::string& run, const std::string& who) {
  return run + " a échoué : la mémoire a manqué" + (who.empty() ? "" : " à " + who) + ".";
}

}  // namespace movie
