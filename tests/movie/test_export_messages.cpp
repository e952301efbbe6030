// The causes every run says of a write that failed: from the system's error number alone, and
// for an item of a given name, judged with what its disk says at the time.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "framework/movie_testing.h"
#include "movie/ExportMessages.h"
#include "support/UserDisks.h"

namespace {

const std::string kInOrderOnly =
    "le disque n'accepte que les fichiers écrits d'un seul trait (enregistrez-le sur un autre disque, puis "
    "copiez-le)";

TEST(ExportMessages, EachErrorNumberHasItsCause) {
  const struct {
    int code;
    std::string cause;
  } cases[] = {
      {ENOSPC, "le disque est plein"},
      {EDQUOT, "le disque est plein"},
      {EFBIG, "le fichier dépasse la taille permise sur ce disque"},
      {EACCES, "vous n'avez pas le droit d'écrire dans ce dossier"},
      {EPERM, "vous n'avez pas le droit d'écrire dans ce dossier"},
      {EROFS, "le disque est en lecture seule"},
      {ENOENT, "le dossier n'existe plus"},
      {ENOTDIR, "le dossier n'existe plus"},
      {EEXIST, "un dossier porte ce nom"},
      {EIO, "le disque a signalé une erreur d'écriture"},
      {ENAMETOOLONG, "son nom est trop long pour ce disque"},
      {ENOMEM, "la mémoire a manqué"},
      {ENOTCONN, "le disque n'est plus accessible"},
      {ENODEV, "le disque n'est plus accessible"},
      {ENXIO, "le disque n'est plus accessible"},
      {ESTALE, "le disque n'est plus accessible"},
      // What layers over a disk refuse: a move between the folders of a union, a write out of
      // order on a mount that sends each file on as it comes.
      {EXDEV, "le disque ne permet pas de le placer dans ce dossier"},
      {ESPIPE, kInOrderOnly},
      {ETIMEDOUT, "le partage réseau ne répond pas"},
      {ECONNRESET, "le partage réseau ne répond pas"},
      {EHOSTUNREACH, "le partage réseau ne répond pas"},
      {EOPNOTSUPP, "le disque ne permet pas cette opération"},
      {ENOSYS, "le disque ne permet pas cette opération"},
      // Numbers that tell the user nothing give no cause, and the caller its generic words.
      {0, ""},
      {EINTR, ""},
      {EBADF, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(movie::WriteFailureCause(c.code), c.cause) << c.code;
}

// What FAT, exFAT and NTFS disks do not take in a name is said, each character once, in the
// order the name has them.
TEST(ExportMessages, ARefusedNameSaysWhatTheDiskDoesNotTake) {
  const std::string refused = "le disque refuse ce nom";
  const struct {
    std::string name;
    std::string cause;
  } cases[] = {
      {"soirée 21h30?.jpg", refused + " (caractère qu'il n'accepte pas : ?)"},
      {"repas <famille> \"été\"?.jpg", refused + " (caractères qu'il n'accepte pas : < > \" ?)"},
      {"a*b|c\\d:e??.png", refused + " (caractères qu'il n'accepte pas : * | \\ : ?)"},
      {"ligne\tdeux.jpg", refused + " (il n'accepte pas les caractères de contrôle)"},
      {"ligne\tdeux?.jpg", refused + " (caractères qu'il n'accepte pas : ? et les caractères de contrôle)"},
      {"fin.", refused + " (un nom ne peut pas y finir par un espace ou un point)"},
      {"fin ", refused + " (un nom ne peut pas y finir par un espace ou un point)"},
      {"IMG_1.JPG", refused},
  };
  for (const auto& c : cases) EXPECT_EQ(movie::RefusedNameCause(c.name), c.cause) << c.name;
}

// The same error number says another thing of an item whose disk refuses its name: an exFAT disk
// served through FUSE answers ENOENT to a name it refuses, in a folder that exists (the project
// saved on a real key shows it). A disk that takes the name, asked now, shows that ENOENT was the
// folder's, though it stands there again.
TEST(ExportMessages, AnItemsCauseIsJudgedWithItsFolder) {
  movietest::ScratchDir dir;
  const std::string here = dir / "soirée 21h30?.jpg";
  const std::string gone = dir / "parti/soirée 21h30?.jpg";
  const std::string refused = "le disque refuse ce nom (caractère qu'il n'accepte pas : ?)";
  const struct {
    int code;
    std::string path;
    std::string cause;
  } cases[] = {
      {ENOENT, here, "le dossier n'existe plus"},
      {EINVAL, here, refused},
      {EILSEQ, here, refused},
      {ENOENT, gone, "le dossier n'existe plus"},
      {EROFS, here, "le disque est en lecture seule"},
      {ENOSPC, here, "le disque est plein"},
      {ENOTCONN, here, "le disque n'est plus accessible"},
      {EIO, here, "le disque a signalé une erreur d'écriture"},
      {0, here, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(movie::ItemFailureCause(c.code, c.path), c.cause) << c.code << " " << c.path;
}

// A folder removed on the server of a share (by another of its clients), which the share still
// shows from what it read a moment ago: a write there fails with ENOENT, which is said of the
// folder, whatever the name, and the try leaves nothing on the server.
TEST(ExportMessages, AFolderGoneFromAShareThatStillShowsItIsSaidGone) {
  movietest::ScratchDir dir;
  std::filesystem::create_directories(dir / "servi/photos");
  const testdisk::SshfsView share(dir / "servi", dir / "partage", dir / "ssh");
  if (!share.Mounted()) GTEST_SKIP() << "no share here: " << share.Why();
  const std::string folder = share / "photos";
  ASSERT_TRUE(std::filesystem::is_directory(folder));
  std::filesystem::remove(dir / "servi/photos");
  ASSERT_TRUE(std::filesystem::is_directory(folder)) << "the share no longer shows the folder: nothing of it cached";
  for (const std::string name : {"IMG_1.JPG", "soirée 21h30?.jpg"}) {
    const std::string path = folder + "/" + name;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    const int code = fd < 0 ? errno : 0;
    if (fd >= 0) ::close(fd);
    EXPECT_EQ(code, ENOENT) << name;
    EXPECT_EQ(movie::ItemFailureCause(code, path), "le dossier n'existe plus") << name;
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir / "servi"));
}

// A move the disk refuses (EXDEV: unionfs-fuse, fuse-overlayfs) is said of what stands at the
// name: the file the user may remove before trying again, the folder that could not be moved
// aside, or the place itself.
TEST(ExportMessages, AMoveTheDiskRefusesIsSaidOfWhatStandsThere) {
  movietest::ScratchDir dir;
  std::filesystem::create_directories(dir / "dvd_video");
  { std::ofstream(dir / "film.mov") << "ancien"; }
  std::filesystem::create_symlink("film.mov", dir / "lien.mov");
  const struct {
    std::string path;
    std::string cause;
  } cases[] = {
      {dir / "film.mov",
       "le disque ne permet pas de remplacer le fichier qui porte ce nom (supprimez-le, puis recommencez)"},
      {dir / "lien.mov",
       "le disque ne permet pas de remplacer le fichier qui porte ce nom (supprimez-le, puis recommencez)"},
      {dir / "dvd_video", "le disque ne permet pas de déplacer ce dossier à cet endroit"},
      {dir / "nouveau.mov", "le disque ne permet pas de le placer dans ce dossier"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(movie::ItemFailureCause(EXDEV, c.path), c.cause) << c.path;
    EXPECT_EQ(movie::MovieNotWrittenMessage("L'exportation", c.path, EXDEV, true),
              "L'exportation a échoué : le film « " + c.path + " » n'a pas pu être écrit : " + c.cause +
                  ".\n\nLe fichier qui portait déjà ce nom est resté tel quel.");
  }
}

// A cause named with the item it concerns, as every export says it.
TEST(ExportMessages, ANotWrittenMessageNamesItsItem) {
  EXPECT_EQ(movie::NotWrittenMessage("L'exportation", "le film", "/media/cle/film.mp4", ENOTCONN, ""),
            "L'exportation a échoué : le film « /media/cle/film.mp4 » n'a pas pu être écrit : le disque n'est plus "
            "accessible.");
  EXPECT_EQ(movie::NotWrittenBecause("La création du DVD", "le DVD", "/media/cle/dvd_video", "", "Note."),
            "La création du DVD a échoué : le DVD « /media/cle/dvd_video » n'a pas pu être écrit.\n\nNote.");
}

}  // namespace
