// What every export of the slideshow (QuickTime, ffmpeg, DVD, every profile) says when it
// cannot be carried out, in one wording: a run names itself as a sentence starts
// ("L'exportation", "La création du DVD"), then says what failed and, where it can tell, why.
#pragma once

#include <cstdint>
#include <string>

namespace movie {

// A frame size typed or computed that is no size at all (below 1 pixel a side); the texts are
// shown as they stand.
std::string BadFrameSizeMessage(const std::string& width, const std::string& height);

// Why the slideshow cannot be rendered at w x h, or "" when it can: below 1 pixel a side, or
// beyond the largest picture the program makes.
std::string FrameSizeRefusal(std::int64_t width, std::int64_t height);

// The slideshow's temporary movie could not be made or flattened: why, when the system's error
// number `code` says it (memory that ran short; a full disk, a file-size limit... told as the
// temporary folder's, by its path), else a guess (that folder full or closed to writing).
std::string PreparationFailedMessage(const std::string& run, int code = 0);

// The likely cause of a write that failed with the system's error number `code` ("le disque
// est plein", "le disque n'est plus accessible", "le dossier n'existe plus" for ENOENT and
// ENOTDIR...); "" when the number says nothing the user can act on.
std::string WriteFailureCause(int code);

// Why the item at `path` (a file or a folder, its name as the program asked for it) could not be
// made or written, the system having said `code`, judged with what its disk says now: a disk
// that can no longer be reached, whatever `code` was; a name the disk refuses (NameRefused:
// RefusedNameCause); a move the disk refuses (EXDEV: MoveRefusedCause); else
// WriteFailureCause(code), so that ENOENT from a folder that is gone says so, though a share
// may still show that folder from what it read.
std::string ItemFailureCause(int code, const std::string& path);

// The disk refused to move an item onto `path` (EXDEV: a union of folders, which cannot move an
// entry from one of its folders into another): said of what stands at `path` now, the folder
// that could not be moved aside, the file that could not be replaced (the user may remove it),
// else the place itself.
std::string MoveRefusedCause(const std::string& path);

// A disk refused the name `name`: "le disque refuse ce nom", with the characters of it that
// FAT, exFAT and NTFS disks do not accept (" * : < > ? \ | and control characters), or else the
// space or dot it ends with, which they do not accept either.
std::string RefusedNameCause(const std::string& name);

// Whether the error number `code` of an item named `name` to be made in the folder `folder` says
// that the disk refused that name: EINVAL or EILSEQ; ENOENT only where the disk, asked now by a
// real write in that folder (fw::NameRefusedIn), refuses that very name (SaysNameRefused), as
// a FUSE exFAT disk answers ENOENT for a name it refuses. A folder that is gone takes no such
// write, whatever a share's cache still shows of it: its ENOENT is not the name's.
bool NameRefused(int code, const std::string& folder, const std::string& name);

// Whether `answer`, the disk's answer to a name tried in a holder of the program's own
// (fw::NameRefusedIn), says that the disk refuses that name: EINVAL or EILSEQ, or ENOENT, which
// in a holder just made there cannot be the folder's. For a caller that has asked the disk
// already.
bool SaysNameRefused(int answer);

// `what` (with its article: "le film", "le DVD") could not be written into `path`, with the
// cause when `code` gives one; `keptNote`, when not empty, follows as its own paragraph (what
// stayed as it was).
std::string NotWrittenMessage(const std::string& run, const std::string& what, const std::string& path, int code,
                              const std::string& keptNote);
// The same with the cause told in words ("" for none).
std::string NotWrittenBecause(const std::string& run, const std::string& what, const std::string& path,
                              const std::string& cause, const std::string& keptNote);
// The finished movie could not be written into `path`, with the cause when `code` gives one,
// as ItemFailureCause judges it; `previousKept` adds that the file already there is as it was.
std::string MovieNotWrittenMessage(const std::string& run, const std::string& path, int code, bool previousKept);

// Memory ran short during the run, which was given up (`who`: the outside program that ran
// short, "" for this one).
std::string MemoryMessage(const std::string& run, const std::string& who = "");

}  // namespace movie
