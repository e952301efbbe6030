// The "DVD-Vidéo" tab's run: render, encode for the disc, dvdauthor, and the ISO image.
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "app/Module1.h"
#include "encode/Dvd.h"
#include "encode/EncodeRun.h"
#include "encode/FfmpegArguments.h"
#include "encode/ShownPicture.h"
#include "encode/Tools.h"
#include "encode/Wffmpeg.h"
#include "framework/core/AtomicWrite.h"
#include "framework/core/ReservedName.h"
#include "framework/core/Shell.h"
#include "framework/core/StandardFolders.h"
#include "framework/core/Text.h"
#include "framework/ui/Application.h"
#include "framework/ui/Dialogs.h"
#include "mainwindow/Window1.h"
#include "movie/TimeCode.h"

namespace encode {

RenderSizes DvdRenderSize(int aspectRow, bool pal) {
  if (aspectRow != 0 && aspectRow != 1) return {};
  DvdSettings s;
  s.pal = pal;
  s.aspect = aspectRow == 0 ? "4:3" : "16:9";
  const ShownPicture shown = ShownByEncode(BuildDvdCommand(s, "", "").output, {}, "MPG", pal);
  return {DrawSizeFor(shown), shown.frame};
}

std::string DvdAuthorXml(const std::string& vob) {
  std::string escaped;
  for (char c : vob) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      case '\'': escaped += "&apos;"; break;
      default: escaped += c;
    }
  }
  return "<dvdauthor>\n<vmgm />\n<titleset>\n<titles>\n<pgc>\n<vob file=\"" + escaped +
         "\" />\n<post>\njump chapter 1;\n</post>\n</pgc>\n</titles>\n</titleset>\n</dvdauthor>\n";
}

std::string IsoVolumeName(const std::string& name) {
  // genisoimage refuses a volume name of more than 32 bytes.
  const std::string cut = fw::CutUtf8(name, 32);
  return cut.empty() ? "Maravel" : cut;
}

}  // namespace encode

namespace {

const char* const kRun = "La création du DVD";

// The tab's progress: one step per stage, shown through the stages (the render takes the bar
// over and hides it).
class StageBar {
 public:
  StageBar(Window1& win, int stages) : win_(win), stages_(stages) { Show(0); }
  ~StageBar() {
    if (Window1::existing() == &win_) win_.Control<fw::ProgressBar>("ProgressBar1").SetVisible(false);
  }
  StageBar(const StageBar&) = delete;
  StageBar& operator=(const StageBar&) = delete;
  void Show(int value) {
    auto& bar = win_.Control<fw::ProgressBar>("ProgressBar1");
    bar.SetMaximum(stages_ + 1);
    bar.SetValue(value);
    bar.SetVisible(true);
  }
  void Step() {
    auto& bar = win_.Control<fw::ProgressBar>("ProgressBar1");
    bar.SetValue(bar.Value() + 1);
    win_.UpdateNow();
    if (auto* app = fw::Application::Instance()) app->DoEvents();
  }

 private:
  Window1& win_;
  int stages_;
};

// The names a run gives its work beside the DVD folder: "dvd_video (en cours)", then
// "dvd_video (en cours 2)"... up to 99.
std::vector<std::string> WorkNames(const std::string& label) { return fw::VisibleWorkNames("dvd_video", label); }

const char* const kWorkLabel = "en cours";
const char* const kImageLabel = "image en cours";

// Far longer than authoring or imaging a full DVD takes: a tool still running then has hung.
constexpr int kToolTimeLimitMs = 30 * 60 * 1000;
int g_toolTimeLimitMs = kToolTimeLimitMs;

// A synchronous tool run; its output goes to the debug log when it fails.
encode::RunOutcome RunTool(const std::string& program, const std::vector<std::string>& args,
                           const std::vector<int>& keep, const std::string& videoFormat = "") {
  fw::Shell shell;
  shell.SetTimeLimit(g_toolTimeLimitMs);
  for (const int fd : keep) shell.KeepDescriptor(fd);
  if (!videoFormat.empty()) shell.SetEnvironmentVariable("VIDEO_FORMAT", videoFormat);
  encode::RunOutcome outcome;
  if (!shell.Execute(program, args)) {
    outcome.status = encode::RunOutcome::Status::NotStarted;
    outcome.error = shell.ErrorText();
    return outcome;
  }
  outcome.output = shell.Result();
  outcome.exitCode = shell.ErrorCode();
  if (shell.TimedOut()) outcome.timeLimitMs = g_toolTimeLimitMs;
  const bool succeeded = outcome.exitCode == 0 && !shell.TimedOut();
  outcome.status = succeeded ? encode::RunOutcome::Status::Succeeded : encode::RunOutcome::Status::Failed;
  if (!succeeded) Module1::trace(program + " : " + outcome.output);
  return outcome;
}

// A regular file that holds something.
bool NonEmptyFile(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(std::filesystem::symlink_status(path, ec)) &&
         std::filesystem::file_size(path, ec) > 0 && !ec;
}

// The question before a DVD folder of that name is replaced.
bool AskToReplace() {
  fw::MessageDialog ask;
  ask.Icon = fw::MessageDialog::Question;
  ask.Title = "Info";
  ask.Message = "Le dossier de destination existe !\nIl va être supprimé.\nVoulez-vous continuer ?";
  ask.ActionCaption = "OK";
  ask.CancelCaption = "Annuler";
  ask.CancelDefault = true;
  return fw::Dialogs::Question(ask) == fw::DialogButton::Action;
}

enum class Replaced { Done, Declined, Failed };

// Puts the new DVD folder in the place of `target`. What is there goes only if it is the very
// item the user agreed to lose (`agreed`; none when there was nothing): one that appeared since
// (another run's new DVD) or that took its place is asked about again first. Where the file
// system can (and can tell the old one from any other for good), the two change places in one
// step, so that there is always a DVD folder; else the old one moves first into a holder of the
// run's own, whatever it is (a folder, a file, a link), with its way back recorded: a run killed
// before the new one stands in its place gets it put back at the next start. Either way it is
// removed from there, out of anyone else's reach. On failure, `error` says why
// and what was at `target` is there again, or, should its place have been taken meanwhile, in
// `oldKept`.
Replaced ReplaceWith(fw::ReservedName& made, const fw::FolderItem& target, const fw::FolderItem& parent,
                     std::optional<fw::ItemIdentity> agreed, int& error, std::string& oldKept) {
  const std::string path = target.NativePath();
  for (int attempt = 0; attempt < 3; ++attempt) {
    const std::optional<fw::ItemIdentity> there = fw::ItemIdentity::At(path);
    if (there && !(agreed && *agreed == *there)) {
      if (!AskToReplace()) return Replaced::Declined;
      agreed = there;
    }
    if (!there) {
      const int e = made.RenameTo(path, false);
      if (e == 0) return Replaced::Done;
      if (e == EEXIST) continue;
      error = e;
      return Replaced::Failed;
    }
    int e = made.SwapWith(path);
    if (e == 0) {
      if (const auto old = made.Held(); old && *old == *agreed) {
        made.Remove();
        return Replaced::Done;
      }
      // Another item took its place between the look and the swap: it goes back.
      if (made.SwapWith(path) != 0) {
        error = EBUSY;
        return Replaced::Failed;
      }
      continue;
    }
    if (e != EINVAL && e != EOPNOTSUPP && e != ENOSYS) {
      error = e;
      return Replaced::Failed;
    }
    fw::ReservedName old = fw::ReservedName::Make(parent.NativePath(), fw::ReservedName::Kind::Folder);
    if (!old) {
      error = old.ErrorCode();
      return Replaced::Failed;
    }
    // Should the run be killed before the new one stands in its place, the next start puts the
    // old one back.
    e = old.TakeIn(path, &made);
    if (e == ENOENT) continue;
    if (e != 0) {
      error = e;
      return Replaced::Failed;
    }
    const auto taken = old.Held();
    // What it took in goes back to its place; kept where it is, and said, should that fail.
    auto putBack = [&] {
      if (old.RenameTo(path, false) == 0) return true;
      oldKept = old.Path();
      old.Release();
      return false;
    };
    if (!taken || !(*taken == *agreed)) {
      if (putBack()) continue;
      error = EBUSY;
      return Replaced::Failed;
    }
    e = made.RenameTo(path, false);
    if (e == 0) {
      old.Remove();
      return Replaced::Done;
    }
    putBack();
    error = e;
    return Replaced::Failed;
  }
  error = EBUSY;
  return Replaced::Failed;
}

// A work folder of the run that could not be made in `chosen`, named as it was asked for, with
// why.
std::string FolderNotMadeMessage(const fw::ReservedName& failed, const fw::FolderItem& chosen, const char* label) {
  const std::string path = chosen.Child(WorkNames(label).front()).NativePath();
  const std::string cause = movie::ItemFailureCause(failed.ErrorCode(), path);
  return std::string(kRun) + " a échoué : le dossier « " + path + " » n'a pas pu être créé" +
         (cause.empty() ? "." : " : " + cause + ".");
}

// Why the DVD folder at `path` could not be replaced, in French: the system's number is no
// cause a person can act on, and is left to the log.
std::string ReplaceCause(int error, const std::string& path) {
  if (error == EBUSY) return "un autre programme l'a changé pendant le remplacement";
  if (error == EXDEV) return movie::MoveRefusedCause(path);
  const std::string cause = movie::WriteFailureCause(error);
  return cause.empty() ? "le système l'a refusé" : cause;
}

}  // namespace

namespace encode {

void SetToolTimeLimit(int milliseconds) { g_toolTimeLimitMs = milliseconds > 0 ? milliseconds : kToolTimeLimitMs; }

bool DvdVideoComplete(const std::string& folder) {
  const std::filesystem::path videoTs = std::filesystem::path(folder) / "VIDEO_TS";
  if (!NonEmptyFile(videoTs / "VIDEO_TS.IFO")) return false;
  // A title set is VTS_nn_0.IFO with its first video object VTS_nn_1.VOB; a disc has 99 at most.
  for (int n = 1; n <= 99; ++n) {
    const std::string set = std::string("VTS_") + (n < 10 ? "0" : "") + std::to_string(n);
    if (NonEmptyFile(videoTs / (set + "_0.IFO")) && NonEmptyFile(videoTs / (set + "_1.VOB"))) return true;
  }
  return false;
}

}  // namespace encode

namespace Module1 {

void create_dvd() try {
  encode::ExportGuard guard;
  if (guard.Refused()) return;
  Window1& win = Window1::instance();
  const auto& list = win.Control<fw::ListBox>("Listbox1");
  if (list.ListCount() == 0) return;
  if (movie::TickedCount(list) == 0) {
    fw::MsgBox(movie::kNoTickedPhoto);
    return;
  }
  const std::optional<fw::FolderItem> chosen = fw::Dialogs::SelectFolder(
      "", "Choisir un emplacement pour le DVD", "Choisir", fw::DocumentsFolder().NativePath());
  if (!chosen) return;
  trace("Dossier sélectionné = " + chosen->ShellPath());
  const fw::FolderItem target = chosen->Child("dvd_video");
  // The very item the user agrees to lose: another in its place at the end is asked about again.
  std::optional<fw::ItemIdentity> agreed;
  if (target.Exists()) {
    agreed = fw::ItemIdentity::At(target.NativePath());
    if (!AskToReplace()) return;
  }

  const encode::DvdSettings settings = encode::ReadDvdSettings();
  const encode::RenderSizes sizes =
      encode::DvdRenderSize(win.Control<fw::PopupMenu>("ARDVD").ListIndex(), settings.pal);
  // The size comes from the tab's aspect ratio and the standard: without an aspect ratio there
  // is none, and the tab has no size fields to blame.
  if (sizes.drawn.width < 1) {
    fw::MsgBox(std::string(kRun) +
               " est impossible : aucun format d'image n'est choisi. Choisissez 4:3 ou 16:9 dans « Aspect Ratio » "
               "de l'onglet DVD-Vidéo.");
    return;
  }
  // Every tool is looked for before the long render.
  const bool iso = win.Control<fw::CheckBox>("Make_ISO").Value();
  const std::string ffmpeg = get_cmd_soft("ffmpeg");
  const std::string dvdauthor = get_cmd_soft("dvdauthor");
  const std::string mkisofs = iso ? get_cmd_soft("mkisofs") : std::string();
  for (const auto& [path, name] : {std::pair{ffmpeg, "ffmpeg"}, std::pair{dvdauthor, "dvdauthor"}}) {
    if (path.empty()) return fw::MsgBox(encode::MissingToolMessage(name));
  }
  if (iso && mkisofs.empty()) return fw::MsgBox(encode::MissingToolMessage("mkisofs"));
  // What killed runs left goes; what a run still going holds stays.
  fw::SweepLeftovers();
  // Whatever ends the run, nothing of an unfinished DVD stays: the work folders are removed with
  // their reservations. Every tool reaches them through the descriptors the run holds.
  fw::ReservedName workFolder = fw::ReservedName::MakeNamed(chosen->NativePath(), fw::ReservedName::Kind::Folder,
                                                            WorkNames(kWorkLabel), "dvd_video");
  if (!workFolder) return fw::MsgBox(FolderNotMadeMessage(workFolder, *chosen, kWorkLabel));
  const fw::FolderItem work(workFolder.HeldPath());
  fw::ReservedName isoFolder;
  std::vector<int> keep = {workFolder.HeldDescriptor()};

  fw::Application* app = fw::Application::Instance();
  if (app) app->SetMouseCursor(fw::Cursor::Wait);
  StageBar bar(win, iso ? 4 : 3);
  struct ArrowAtEnd {
    ~ArrowAtEnd() {
      if (auto* a = fw::Application::Instance()) a->SetMouseCursor(fw::Cursor::Arrow);
    }
  } arrow;
  encode::EncoderInputCleanup inputCleanup;
  // The message comes once nothing of the run is left to see.
  auto fail = [&](const std::string& message) {
    workFolder.Remove();
    isoFolder.Remove();
    inputCleanup.Now();
    if (!message.empty()) fw::MsgBox(message);
  };
  // A tool that failed, with why when its words or its disk tell.
  auto toolFailed = [&](const std::string& tool, const encode::RunOutcome& outcome, const std::string& folder) {
    return fail(encode::ToolFailedMessage(kRun, tool, outcome, folder, "le DVD", target.NativePath(),
                                          target.Exists() ? "Le dossier qui portait déjà ce nom est resté tel quel." : ""));
  };

  encode::ResetCancelRequest();
  int cause = 0;
  const std::optional<fw::FolderItem> input =
      encode::PrepareEncoderInput(sizes, settings.pal ? 25.0 : 30000.0 / 1001.0, cause);
  // A stop asked for during the render ends it early: that is no failure of the preparation.
  if (encode::CancelRequested()) return fail(encode::StoppedMessage(kRun));
  if (!input) return fail(encode::PreparationFailedMessage(kRun, cause));
  bar.Show(0);
  bar.Step();

  const fw::FolderItem temp = work.Child("temp");
  temp.CreateAsFolder();
  const fw::FolderItem vob = temp.Child("movietemp.mpg");
  const encode::FfmpegCommand command = encode::BuildDvdCommand(settings, input->NativePath(), vob.NativePath());
  const encode::RunOutcome encoded = encode::RunWithProgress("DVD-Vidéo", ffmpeg, command.Arguments(),
                                                            "Create_dvd()=" + ffmpeg + command.text, keep);
  if (encoded.status == encode::RunOutcome::Status::Stopped) return fail(encode::StoppedMessage(kRun));
  if (encoded.status != encode::RunOutcome::Status::Succeeded) return toolFailed("ffmpeg", encoded, work.NativePath());
  if (const std::string problem = encode::EncodedMovieProblem(vob.NativePath()); !problem.empty())
    return fail(encode::NotMadeMessage(kRun, "ffmpeg", problem, encoded));
  bar.Step();

  const fw::FolderItem xml = work.Child("dvd.xml");
  if (!fw::WriteFileAtomically(xml, encode::DvdAuthorXml(vob.NativePath()))) {
    // The write tells no error number: the disk, asked now, may tell why.
    const std::string cause = movie::ItemFailureCause(0, xml.NativePath());
    return fail(std::string(kRun) + " a échoué : « " + workFolder.Path() + "/dvd.xml » n'a pas pu être écrit" +
                (cause.empty() ? "." : " : " + cause + "."));
  }
  const encode::RunOutcome authored =
      RunTool(dvdauthor, {"-o", work.NativePath(), "-x", xml.NativePath()}, keep, settings.pal ? "PAL" : "NTSC");
  if (authored.status != encode::RunOutcome::Status::Succeeded) return toolFailed("dvdauthor", authored, work.NativePath());
  // A status of 0 is not enough: the old disc goes only for a new one that has its titles.
  if (!encode::DvdVideoComplete(work.NativePath()))
    return fail(encode::NotMadeMessage(
        kRun, "dvdauthor", "le dossier VIDEO_TS qu'il a écrit n'est pas complet (VIDEO_TS.IFO ou titre manquant)",
        authored));
  bar.Step();
  xml.Delete();
  fw::RemoveTree(temp.NativePath());

  if (iso) {
    // Written beside the folder it images, in a folder of its own, and moved in once complete.
    isoFolder = fw::ReservedName::MakeNamed(chosen->NativePath(), fw::ReservedName::Kind::Folder, WorkNames(kImageLabel));
    if (!isoFolder) return fail(FolderNotMadeMessage(isoFolder, *chosen, kImageLabel));
    const std::string isoFile = isoFolder.HeldPath() + "/image.iso";
    const std::string volume = encode::IsoVolumeName(win.Control<fw::EditField>("ISO_Name").Text());
    keep.push_back(isoFolder.HeldDescriptor());
    const encode::RunOutcome imaged = RunTool(
        mkisofs, {"-dvd-video", "-publisher", "Maravel", "-V", volume, "-o", isoFile, work.NativePath()}, keep);
    const std::string tool = fw::FolderItem(mkisofs).Name();
    if (imaged.status != encode::RunOutcome::Status::Succeeded) return toolFailed(tool, imaged, chosen->NativePath());
    const fw::FolderItem image(isoFile);
    if (!image.Exists() || image.Directory() || image.Length() == 0)
      return fail(encode::NotMadeMessage(kRun, tool, image.Exists() ? "l'image ISO qu'il a écrite est vide"
                                                                      : "il n'a pas écrit d'image ISO", imaged));
    std::error_code ec;
    std::filesystem::rename(isoFile, work.Child("image.iso").NativePath(), ec);
    if (ec) return fail(std::string(kRun) + " a échoué : l'image ISO n'a pas pu être rangée dans le dossier du DVD.");
    isoFolder.Remove();
    bar.Step();
  }

  int error = 0;
  std::string oldKept;
  switch (ReplaceWith(workFolder, target, *chosen, agreed, error, oldKept)) {
    case Replaced::Done:
      return;
    case Replaced::Declined:
      return fail("");
    case Replaced::Failed: {
      // The finished disc is the user's: it stays where it was made, and is said.
      const std::string kept = workFolder.Path();
      workFolder.Release();
      Module1::trace("Remplacement impossible de " + target.NativePath() + " : " + std::strerror(error));
      // Where the disk cannot move the old folder aside, the user can still remove it.
      const bool mayRemoveOld = error == EXDEV && oldKept.empty() && target.Directory();
      return fail(std::string(kRun) + " a échoué : « " + target.NativePath() + " » n'a pas pu être remplacé : " +
                  ReplaceCause(error, target.NativePath()) + ".\n\nLe nouveau DVD est resté dans « " + kept + " »." +
                  (oldKept.empty() ? "" : "\nL'ancien est dans « " + oldKept + " ».") +
                  (mayRemoveOld ? " Vous pouvez supprimer l'ancien, puis mettre le nouveau à sa place." : ""));
    }
  }
} catch (...) {
  movie::EndedByMemory(kRun);
}

}  // namespace Module1

void Window1::BevelButton10_Action() { Module1::create_dvd(); }
