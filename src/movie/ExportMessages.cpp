#include "movie/ExportMessages.h"

#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <string>
#include <string_view>

#include "framework/core/FolderItem.h"
#include "framework/core/Picture.h"
#include "framework/core/StandardFolders.h"
#include "framework/core/SystemErrors.h"

namespace movie {

namespace {

// The system's temporary folder, which holds this run's own folder where the slideshow's movie is
// prepared: the place the user knows (and can make room in), not the run's hidden folder.
std::string PreparationFolder() { return fw::TemporaryFolder().NativePath(); }

const char* const kDiskGone = "le disque n'est plus accessible";
const char* const kMoveRefused = "le disque ne permet pas de le placer dans ce dossier";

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
    // ENOTDIR: something other than a folder now stands at the folder's name.
    case ENOENT:
    case ENOTDIR:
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
    // A union of folders (unionfs-fuse, an overlay) cannot move an entry from one of its
    // folders into another; the program writes beside the name and moves the file onto it.
    case EXDEV:
      return kMoveRefused;
    // A mount that sends each file on as it is written (rclone without its cache) takes the
    // bytes only in order, where a movie's writer goes back to its start.
    case ESPIPE:
      return "le disque n'accepte que les fichiers écrits d'un seul trait (enregistrez-le sur un autre disque, "
             "puis copiez-le)";
    case ETIMEDOUT:
    case ECONNRESET:
    case ECONNABORTED:
    case ECONNREFUSED:
    case EHOSTUNREACH:
    case ENETUNREACH:
    case ENETDOWN:
      return "le partage réseau ne répond pas";
    case EOPNOTSUPP:
    case ENOSYS:
      return "le disque ne permet pas cette opération";
    default:
      return fw::IsDiskGone(code) ? kDiskGone : "";
  }
}

std::string ItemFailureCause(int code, const std::string& path) {
  const fw::FolderItem item(path);
  const std::optional<fw::FolderItem> folder = item.Parent();
  const std::string where = folder ? folder->NativePath() : std::string();
  // A key pulled out makes every call fail, each with an error of its own: the disk is the cause.
  if (fw::IsDiskGone(code) || fw::DiskUnreachable(where) != 0) return kDiskGone;
  if (NameRefused(code, where, item.Name())) return RefusedNameCause(item.Name());
  if (code == EXDEV) return MoveRefusedCause(path);
  return WriteFailureCause(code);
}

std::string MoveRefusedCause(const std::string& path) {
  struct stat st {};
  if (path.empty() || ::lstat(path.c_str(), &st) != 0) return kMoveRefused;
  if (S_ISDIR(st.st_mode)) return "le disque ne permet pas de déplacer ce dossier à cet endroit";
  return "le disque ne permet pas de remplacer le fichier qui porte ce nom (supprimez-le, puis recommencez)";
}

bool NameRefused(int code, const std::string& folder, const std::string& name) {
  if (!SaysNameRefused(code)) return false;
  // A share answers whether a folder is there from what it read a while ago, and a folder gone
  // meanwhile answers ENOENT as a refused name does: only a write, which reaches the disk
  // itself, tells one from the other.
  return code != ENOENT || (!folder.empty() && SaysNameRefused(fw::NameRefusedIn(folder, name)));
}

bool SaysNameRefused(int answer) { return answer == EINVAL || answer == EILSEQ || answer == ENOENT; }

std::string RefusedNameCause(const std::string& name) {
  std::string refused;
  bool control = false;
  for (const char c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
      control = true;
    } else if (std::string_view("\"*:<>?\\|").find(c) != std::string_view::npos &&
               refused.find(c) == std::string::npos) {
      refused += c;
    }
  }
  const std::string said = "le disque refuse ce nom";
  std::string listed;
  for (const char c : refused) listed += (listed.empty() ? "" : " ") + std::string(1, c);
  if (control && refused.empty()) return said + " (il n'accepte pas les caractères de contrôle)";
  if (control) listed += " et les caractères de contrôle";
  if (!listed.empty())
    return said + (refused.size() > 1 || control ? " (caractères" : " (caractère") + " qu'il n'accepte pas : " + listed +
           ")";
  if (!name.empty() && (name.back() == ' ' || name.back() == '.'))
    return said + " (un nom ne peut pas y finir par un espace ou un point)";
  return said;
}

std::string NotWrittenMessage(const std::string& run, const std::string& what, const std::string& path, int code,
                              const std::string& keptNote) {
  return NotWrittenBecause(run, what, path, WriteFailureCause(code), keptNote);
}

std::string NotWrittenBecause(const std::string& run, const std::string& what, const std::string& path,
                              const std::string& cause, const std::string& keptNote) {
  std::string text = run + " a échoué : " + what + " « " + path + " » n'a pas pu être écrit" +
                     (cause.empty() ? "." : " : " + cause + ".");
  if (!keptNote.empty()) text += "\n\n" + keptNote;
  return text;
}

std::string MovieNotWrittenMessage(const std::string& run, const std::string& path, int code, bool previousKept) {
  return NotWrittenBecause(run, "le film", path, ItemFailureCause(code, path),
                           previousKept ? "Le fichier qui portait déjà ce nom est resté tel quel." : "");
}

std::string MemoryMessage(const std::string& run, const std::string& who) {
  return run + " a échoué : la mémoire a manqué" + (who.empty() ? "" : " à " + who) + ".";
}

}  // namespace movie
