#include "encode/EncodeRun.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "app/Module1.h"
#include "encode/FfmpegArguments.h"
#include "encode/Tools.h"
#include "framework/core/RegularFile.h"
#include "framework/core/StandardFolders.h"
#include "framework/core/SystemErrors.h"
#include "framework/core/Text.h"
#include "framework/movie/Movie.h"
#include "framework/ui/Application.h"

namespace encode {

namespace {

std::string LastLinesOf(const std::string& tool, const RunOutcome& outcome) {
  const auto lines = LastLines(outcome.output, 6);
  if (lines.empty()) return "";
  return "\n\nDernières lignes de " + tool + " :\n" + fw::Join(lines, "\n");
}

// "30 minutes", "1 minute", "5 secondes".
std::string Duration(int ms) {
  const int seconds = (ms + 999) / 1000;
  if (seconds >= 60 && seconds % 60 == 0) return std::to_string(seconds / 60) + (seconds == 60 ? " minute" : " minutes");
  return std::to_string(seconds) + (seconds <= 1 ? " seconde" : " secondes");
}

}  // namespace

std::string NotStartedCause(const std::string& error) {
  // The system's words, in English or in the user's language, go to the log only.
  switch (fw::ErrorNamedIn(error, {ENOENT, EACCES, EPERM, ENOEXEC, ENOMEM, EAGAIN})) {
    case ENOENT:
      return "il est introuvable";
    case EACCES:
    case EPERM:
      return "vous n'avez pas le droit de le lancer";
    case ENOEXEC:
      return "ce n'est pas un programme que ce système peut lancer";
    case ENOMEM:
    case EAGAIN:
      return "la mémoire a manqué";
    default:
      return "";
  }
}

std::string StoppedMessage(const std::string& run, bool masculine) {
  return run + (masculine ? " a été interrompu." : " a été interrompue.");
}

std::string FailureMessage(const std::string& run, const std::string& tool, const RunOutcome& outcome) {
  std::string text = run + " a échoué : ";
  if (outcome.status == RunOutcome::Status::NotStarted) {
    text += tool + " n'a pas pu être lancé";
    const std::string cause = NotStartedCause(outcome.error);
    return text + (cause.empty() ? "." : " : " + cause + ".");
  }
  if (outcome.timeLimitMs > 0) {
    text += tool + " a pris trop de temps : il a été arrêté au bout de " + Duration(outcome.timeLimitMs) + ".";
  } else if (outcome.exitCode == -2) {
    text += tool + " s'est arrêté brutalement.";
  } else {
    text += tool + " s'est arrêté avec le code " + std::to_string(outcome.exitCode) + ".";
  }
  return text + LastLinesOf(tool, outcome);
}

int ToolFailureCause(const RunOutcome& outcome, const std::string& folder) {
  if (outcome.status != RunOutcome::Status::Failed) return 0;
  // A disk that went away makes the tool fail in words of its own, often a mere "Input/output
  // error", or none: the disk, asked after the failure, tells it.
  if (const int gone = fw::DiskUnreachable(folder); gone != 0) return fw::IsDiskGone(gone) ? gone : ENODEV;
  if (const int code = fw::FailureCauseNamedIn(outcome.output); code != 0) return code;
  // A tool that names no cause on a disk with no room left ran out of it.
  if (!folder.empty() && fw::DiskFull(folder)) return ENOSPC;
  return 0;
}

std::string ToolFailedMessage(const std::string& run, const std::string& tool, const RunOutcome& outcome,
                              const std::string& folder, const std::string& what, const std::string& path,
                              const std::string& keptNote) {
  const int cause = ToolFailureCause(outcome, folder);
  if (cause == ENOMEM) return movie::MemoryMessage(run, tool);
  if (cause != 0) return movie::NotWrittenMessage(run, what, path, cause, keptNote);
  // A name the disk does not take makes the tool fail in words that blame nothing the user can
  // see ("No such file or directory", "Invalid argument"): the disk, asked for that name, tells.
  if (outcome.status == RunOutcome::Status::Failed && !folder.empty()) {
    const std::string name = fw::FolderItem(path).Name();
    if (movie::SaysNameRefused(fw::NameRefusedIn(folder, name)))
      return movie::NotWrittenBecause(run, what, path, movie::RefusedNameCause(name), keptNote);
  }
  return FailureMessage(run, tool, outcome);
}

std::string NotMadeMessage(const std::string& run, const std::string& tool, const std::string& what,
                           const RunOutcome& outcome) {
  return run + " a échoué : " + tool + " s'est terminé sans erreur, mais " + what + "." + LastLinesOf(tool, outcome);
}

std::optional<int> ProfileStandardRow(const std::string& profile) {
  const std::string standard = fw::NthField(profile, "^", 6);
  if (fw::EqualsNoCase(standard, "NTSC")) return 1;
  if (fw::EqualsNoCase(standard, "PAL")) return 0;
  return std::nullopt;
}

std::optional<fw::FolderItem> PrepareEncoderInput(const RenderSizes& sizes, double fps, int& failure) {
  failure = 0;
  const auto movie = movie::TemporaryMovie("Movietemp");
  const auto flat = movie::TemporaryMovie("Movietemp2");
  if (!movie || !flat) return std::nullopt;
  const std::uint64_t shortages = fw::MemoryShortages();
  bool flattened = false;
  if (Module1::Make_Quicktime(sizes.drawn.width, sizes.drawn.height, fps, sizes.stored.width, sizes.stored.height)) {
    fw::EditableMovie m = fw::OpenEditableMovie(movie->NativePath());
    flattened = m && m.Flatten(flat->NativePath(), false, false, true);
    if (m && !flattened) failure = m.LastErrorCode();
  } else {
    failure = Module1::LastBuildFailure();
  }
  // A build that ran short of memory may have lost a slide on the way.
  if (fw::MemoryShortages() != shortages) {
    flattened = false;
    failure = ENOMEM;
  }
  if (movie->Exists()) movie->Delete();
  if (!flattened) {
    if (flat->Exists()) flat->Delete();
    return std::nullopt;
  }
  return *flat;
}

void EncoderInputCleanup::Now() {
  if (const auto flat = movie::TemporaryMovie("Movietemp2"); flat && flat->Exists()) flat->Delete();
}

fw::ReservedName ReserveEncodeFolder(const std::string& target) {
  const auto parent = fw::FolderItem(target).Parent();
  const std::string folder = parent ? parent->NativePath() : std::string("/");
  fw::SweepLeftovers();
  return fw::ReservedName::Make(folder, fw::ReservedName::Kind::Folder);
}

int CommitPartial(fw::ReservedName& work, const std::string& target) {
  const std::string name = fw::FolderItem(target).Name();
  const int e = work.MoveOut(name, target);
  if (e != 0) Module1::trace("Renommage impossible de " + work.Path() + "/" + name + " en " + target + " : " + std::strerror(e));
  return e;
}

bool TakesFilesOnlyInOrder(const fw::ReservedName& work) {
  const char* const trial = "essai";
  const int fd = ::openat(work.Descriptor(), trial, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool inOrder = fw::TryWriteAnywhere(fd) == ESPIPE;
  ::close(fd);
  ::unlinkat(work.Descriptor(), trial, 0);
  return inOrder;
}

int CopyIntoWork(fw::ReservedName& work, const std::string& source, const std::string& name) {
  const int fd = ::openat(work.Descriptor(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  int e = fw::CopyFileContent(source, fd);
  if (e == 0 && ::fsync(fd) != 0) e = errno;
  if (::close(fd) != 0 && e == 0) e = errno;
  return e;
}

std::string EncodedMovieProblem(const std::string& path) {
  const fw::FolderItem file(path);
  if (!file.Exists() || file.Directory()) return "il n'a écrit aucun fichier";
  if (file.Length() == 0) return "le fichier qu'il a écrit est vide";
  if (!fw::MovieHasVideoFrame(path)) return "le fichier qu'il a écrit n'est pas un film lisible (aucune image)";
  return "";
}

EncodeResult RunEncodePasses(const EncodeJob& job) {
  EncodeResult result;
  fw::ReservedName work;
  // Where ffmpeg writes when the target's disk takes a file only in order (an rclone mount
  // without its cache), since ffmpeg goes back into what it wrote: a folder of the temporary
  // folder, whose movie is copied in order into `work` once finished.
  fw::ReservedName staging;
  std::string partial, passLog;
  const int passes = job.twoPasses ? 2 : 1;
  RunOutcome outcome;
  for (int pass = 1; pass <= passes; ++pass) {
    const std::string ffmpeg = Module1::get_cmd_soft("ffmpeg");
    if (ffmpeg.empty()) {
      result.message = MissingToolMessage("ffmpeg");
      break;
    }
    const FfmpegCommand command = MakeFfmpegCommand(job.input, job.out, job.options);
    if (!work) {
      result.written = command.outputPath;
      work = ReserveEncodeFolder(result.written);
      if (!work) {
        const fw::FolderItem target(result.written);
        result.message = movie::MovieNotWrittenMessage(job.run, result.written, work.ErrorCode(),
                                                       target.Exists() && !target.Directory());
        break;
      }
      if (TakesFilesOnlyInOrder(work)) {
        const std::optional<fw::FolderItem> temporary = fw::RunTemporaryFolder();
        staging = fw::ReservedName::Make(
            temporary ? temporary->NativePath() : fw::TemporaryFolder().NativePath(), fw::ReservedName::Kind::Folder);
        if (!staging) {
          Module1::trace("Dossier temporaire refusé : " + std::string(std::strerror(staging.ErrorCode())));
          const fw::FolderItem target(result.written);
          result.message = movie::MovieNotWrittenMessage(job.run, result.written, ESPIPE,
                                                         target.Exists() && !target.Directory());
          break;
        }
      }
      const std::string folder = (staging ? staging : work).HeldPath();
      partial = folder + "/" + fw::FolderItem(result.written).Name();
      passLog = folder + "/passlog";
    }
    const fw::ReservedName& writer = staging ? staging : work;
    std::vector<std::string> args = command.Arguments(job.twoPasses ? pass : 0, passLog);
    args.back() = partial;
    const std::string title = job.title + (job.twoPasses ? " (pass " + std::to_string(pass) + ")" : "");
    const std::string program = job.quoteProgram ? "\"" + ffmpeg + "\"" : ffmpeg;
    const std::string text = program + (job.twoPasses ? PassText(pass, job.out + ".log") : "") + command.text;
    outcome = RunWithProgress(title, ffmpeg, args, "Create_FFMPEG()=" + text, {writer.HeldDescriptor()});
    if (outcome.status == RunOutcome::Status::Stopped) {
      result.status = EncodeResult::Status::Stopped;
      break;
    }
    if (outcome.status != RunOutcome::Status::Succeeded) {
      // Told before the partial file goes: a disk it filled is full until then.
      const fw::FolderItem target(result.written);
      const bool previousKept = target.Exists() && !target.Directory();
      // A disk cause met in the temporary folder is told as the target's refusal, which is why
      // the movie was written there.
      const int cause = staging ? ToolFailureCause(outcome, writer.HeldPath()) : 0;
      result.message = cause != 0 && cause != ENOMEM
                           ? movie::MovieNotWrittenMessage(job.run, result.written, ESPIPE, previousKept)
                           : ToolFailedMessage(job.run, "ffmpeg", outcome, writer.HeldPath(), "le film",
                                               result.written,
                                               previousKept ? "Le fichier qui portait déjà ce nom est resté tel quel."
                                                            : "");
      break;
    }
  }
  // Whatever the end, the folder goes with what is left in it (the pass logs, an unfinished movie).
  if (!result.message.empty() || result.status == EncodeResult::Status::Stopped) return result;
  // ffmpeg may end with status 0 having written nothing of use: that is no movie to put in the
  // place of the user's file.
  if (const std::string problem = EncodedMovieProblem(partial); !problem.empty()) {
    // ffmpeg ends with status 0 even when it could not finish the file; its words may tell why.
    const fw::FolderItem target(result.written);
    const int cause = fw::FailureCauseNamedIn(outcome.output);
    result.message = cause != 0 && cause != ENOMEM
                         ? movie::NotWrittenMessage(job.run, "le film", result.written, cause,
                                                    target.Exists() && !target.Directory()
                                                        ? "Le fichier qui portait déjà ce nom est resté tel quel."
                                                        : "")
                         : NotMadeMessage(job.run, "ffmpeg", problem, outcome);
    return result;
  }
  int copied = 0;
  if (staging) {
    copied = CopyIntoWork(work, partial, fw::FolderItem(result.written).Name());
    staging.Remove();
  }
  if (const int code = copied != 0 ? copied : CommitPartial(work, result.written); code != 0) {
    const fw::FolderItem target(result.written);
    result.message = movie::MovieNotWrittenMessage(job.run, result.written, code, target.Exists() && !target.Directory());
    return result;
  }
  result.status = EncodeResult::Status::Done;
  return result;
}

bool CancelRequested() {
  const fw::Application* app = fw::Application::Instance();
  return app && app->UserCancelled();
}

void ResetCancelRequest() {
  if (fw::Application* app = fw::Application::Instance()) app->ResetUserCancelled();
}

}  // namespace encode
