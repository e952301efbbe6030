// The "Exporter" tab's button: choose the file, render and flatten the slideshow, encode it in
// one or two passes under the progress window, clean up.
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "app/Module1.h"
#include "encode/EncodeRun.h"
#include "encode/Export.h"
#include "encode/FfmpegArguments.h"
#include "encode/Profiles.h"
#include "encode/ShownPicture.h"
#include "encode/SizeCheck.h"
#include "encode/Tools.h"
#include "encode/Wffmpeg.h"
#include "framework/core/Text.h"
#include "framework/ui/Application.h"
#include "framework/ui/Dialogs.h"
#include "mainwindow/Window1.h"
#include "movie/TimeCode.h"

namespace encode {

FrameSize ProfileRenderSize(const OutputSettings& s, const std::string& profile) {
  auto number = [](const std::string& text) { return fw::ToInt32(fw::Val(text)); };
  const int pw = number(fw::NthField(profile, "^", 4));
  if (pw >= 1) return {pw, number(fw::NthField(profile, "^", 5))};
  return {number(s.width), number(s.height)};
}

RenderSizes EncodeRenderSize(const OutputSettings& s, const std::string& options, const std::string& profile,
                             const std::string& extension) {
  OutputSettings forced = s;
  // The output's name only carries the extension: the builder gives a profile's its own.
  const FfmpegCommand c = BuildFfmpegCommand(forced, "", "." + extension, options, profile, std::nullopt);
  const std::string& written = c.outputPath;
  const auto dot = written.rfind('.');
  const std::string type = dot == std::string::npos ? extension : written.substr(dot + 1);
  const ShownPicture shown = ShownByEncode(c.output, ProfileRenderSize(s, profile), type, s.standardRow != 1);
  return {DrawSizeFor(shown), shown.frame};
}

RenderSizes ExportRenderSize(const OutputSettings& s, const std::string& profile, const std::string& extension) {
  return EncodeRenderSize(s, "", profile, extension);
}

std::string RenderSizeRefusal(const RenderSizes& sizes) {
  const std::string drawn = movie::FrameSizeRefusal(sizes.drawn.width, sizes.drawn.height);
  return drawn.empty() ? movie::FrameSizeRefusal(sizes.stored.width, sizes.stored.height) : drawn;
}

std::string OutputPathFor(const std::string& chosen, const std::string& extension) {
  const std::string suffix = "." + extension;
  const std::string name = fw::FolderItem(chosen).Name();
  if (fw::Len(name) > fw::Len(suffix) && fw::EqualsNoCase(fw::Right(name, static_cast<long>(fw::Len(suffix))), suffix))
    return chosen;
  return chosen + suffix;
}

}  // namespace encode

namespace {

const char* const kRun = "L'exportation";

// Asks before a run replaces a file the save dialog did not ask about.
bool MayReplace(const std::string& path) {
  fw::MessageDialog ask;
  ask.Icon = fw::MessageDialog::Caution;
  ask.Message = "« " + fw::FolderItem(path).Name() + " » existe déjà. Voulez-vous le remplacer ?";
  ask.ActionCaption = "Remplacer";
  ask.CancelCaption = "Annuler";
  ask.CancelDefault = true;
  return fw::Dialogs::Question(ask) == fw::DialogButton::Action;
}

class ArrowAtEnd {
 public:
  ~ArrowAtEnd() {
    if (auto* app = fw::Application::Instance()) app->SetMouseCursor(fw::Cursor::Arrow);
  }
};

}  // namespace

void Window1::BevelButton11_Action() try {
  encode::ExportGuard guard;
  if (guard.Refused()) return;
  const auto& list = Control<fw::ListBox>("Listbox1");
  if (list.ListCount() == 0) return;
  if (movie::TickedCount(list) == 0) {
    fw::MsgBox(movie::kNoTickedPhoto);
    return;
  }

  // Everything that can refuse the export is checked before the user chooses a file.
  const encode::OutputSettings settings = encode::ReadOutputSettings();
  const std::string profile = Module1::find_profile(fw::Uppercase(settings.modele));
  if (settings.categorieRow > 0 && profile.empty()) {
    fw::MsgBox("Aucun modèle n'est choisi, ou le modèle « " + settings.modele +
               " » est introuvable dans profile.xml : choisissez un modèle, ou « Manuel ».");
    return;
  }
  const std::optional<int> standard = encode::ProfileStandardRow(profile);
  const int standardRow = standard ? *standard : settings.standardRow;
  encode::OutputSettings forced = settings;
  forced.standardRow = standardRow;
  const std::string extension = Control<fw::PopupMenu>("Extension").Text();
  const encode::RenderSizes sizes = encode::ExportRenderSize(forced, profile, extension);
  const encode::FrameSize& size = sizes.drawn;
  encode::BuildFfmpegCommand(forced, "", "", "", profile, std::nullopt);
  const bool manual = settings.categorieRow == 0;
  // The size fields as the user left them tell what is wrong better than the size drawn.
  if (manual && (!encode::ValidFrameSide(forced.width) || !encode::ValidFrameSide(forced.height))) {
    fw::MsgBox(encode::BadFrameSizeMessage(forced.width, forced.height));
    return;
  }
  if (size.width < 1 || size.height < 1) {
    fw::MsgBox(encode::BadFrameSizeMessage(std::to_string(size.width), std::to_string(size.height)));
    return;
  }
  if (const std::string refusal = encode::RenderSizeRefusal(sizes); !refusal.empty()) {
    fw::MsgBox(manual ? refusal : refusal + "\n\nCette taille est celle du modèle « " + settings.modele + " ».");
    return;
  }

  if (Module1::get_cmd_soft("ffmpeg").empty()) {
    fw::MsgBox(encode::MissingToolMessage("ffmpeg"));
    return;
  }

  // A size the encoder refuses would be found out only after the whole render. The check lets
  // the event loop turn: Escape, or the main window closing, then stops the export. It tries a
  // frame of the size the movie stores, the one the encode will get.
  encode::ResetCancelRequest();
  if (const std::string refusal =
          encode::EncoderSizeRefusal(forced, "", profile, extension, sizes.stored.width, sizes.stored.height,
                                     standardRow == 1 ? 30000.0 / 1001.0 : 25.0);
      !refusal.empty()) {
    fw::MsgBox(manual ? refusal : refusal + "\n\nCette taille est celle du modèle « " + settings.modele + " ».");
    return;
  }
  if (encode::CancelRequested()) {
    fw::MsgBox(encode::StoppedMessage(kRun));
    return;
  }
  const std::string upper = fw::Uppercase(extension);
  const std::optional<fw::FolderItem> chosen =
      fw::GetSaveFolderItem({fw::FileType{"video/" + upper, upper, {extension}}}, "mon film");
  if (!chosen) return;
  Module1::trace("Fichier sélectionné = " + chosen->ShellPath());
  const std::string out = encode::OutputPathFor(chosen->NativePath(), extension);
  {
    // The file really written: with a profile, its own extension.
    encode::OutputSettings probe = forced;
    const std::string target = encode::BuildFfmpegCommand(probe, "", out, "", profile, std::nullopt).outputPath;
    // A name that no file can bear is told before the long render, not after it.
    if (fw::NameTooLong(fw::FolderItem(target))) {
      fw::MsgBox(movie::MovieNotWrittenMessage(kRun, target, ENAMETOOLONG, false));
      return;
    }
    if (target != chosen->NativePath() && fw::FolderItem(target).Exists() && !MayReplace(target)) return;
  }

  fw::Application* app = fw::Application::Instance();
  if (app) app->SetMouseCursor(fw::Cursor::Wait);
  ArrowAtEnd arrow;
  if (standard) Control<fw::PopupMenu>("PopupMenu6").SetListIndex(*standard);

  encode::ResetCancelRequest();
  encode::EncoderInputCleanup cleanup;
  int cause = 0;
  const std::optional<fw::FolderItem> input =
      encode::PrepareEncoderInput(sizes, Module1::Frame_rate(), cause);
  // A stop asked for during the render ends it early: that is no failure of the preparation.
  if (encode::CancelRequested()) {
    fw::MsgBox(encode::StoppedMessage(kRun));
    return;
  }
  if (!input) {
    fw::MsgBox(encode::PreparationFailedMessage(kRun, cause));
    return;
  }

  encode::EncodeJob job;
  job.run = kRun;
  job.input = input->NativePath();
  job.out = out;
  job.title = chosen->DisplayName();
  job.twoPasses = Control<fw::CheckBox>("mode2pass").Value();
  const encode::EncodeResult result = encode::RunEncodePasses(job);
  cleanup.Now();
  if (result.status == encode::EncodeResult::Status::Stopped) fw::MsgBox(encode::StoppedMessage(kRun));
  if (result.status == encode::EncodeResult::Status::Failed) fw::MsgBox(result.message);
} catch (...) {
  movie::EndedByMemory(kRun);
}
