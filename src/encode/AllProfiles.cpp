// The encode with every profile (the invisible "makeall" button of the Exporter tab).
#include "encode/AllProfiles.h"

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "app/Module1.h"
#include "encode/EncodeRun.h"
#include "encode/FfmpegArguments.h"
#include "encode/Profiles.h"
#include "encode/Tools.h"
#include "encode/Wffmpeg.h"
#include "framework/core/StandardFolders.h"
#include "framework/core/Text.h"
#include "framework/ui/Application.h"
#include "framework/ui/Dialogs.h"
#include "mainwindow/Window1.h"

namespace encode {

std::string ProfileFileName(const std::string& name, const std::string& extension, std::set<std::string>& taken) {
  std::string base = fw::ReplaceAll(fw::ReplaceAll(name, ":", "_"), "/", "_");
  auto fileName = [&](int n) { return base + (n > 1 ? " (" + std::to_string(n) + ")" : "") + "." + extension; };
  int n = 1;
  while (taken.count(fw::Lowercase(fileName(n))) > 0) ++n;
  taken.insert(fw::Lowercase(fileName(n)));
  return fileName(n);
}

std::string ProfilesOutputFolder() { return fw::MoviesFolder().Child("Maravel profils").NativePath(); }

}  // namespace encode

namespace {

const char* const kRun = "L'encodage avec tous les modèles";

// How the encode of one profile ended.
enum class ProfileResult { Done, Failed, Stopped };

ProfileResult EncodeProfile(const std::string& name, const std::string& out, std::string& failure) {
  Window1& win = Window1::instance();
  const std::string profile = Module1::find_profile(fw::Uppercase(name));
  int w = fw::ToInt32(fw::Val(fw::NthField(profile, "^", 4)));
  int h = fw::ToInt32(fw::Val(fw::NthField(profile, "^", 5)));
  if (w <= 0) {
    w = fw::ToInt32(fw::Val(win.Control<fw::EditField>("video_width").Text()));
    h = fw::ToInt32(fw::Val(win.Control<fw::EditField>("video_height").Text()));
  }
  if (w < 1 || h < 1) {
    failure = encode::BadFrameSizeMessage(std::to_string(w), std::to_string(h));
    return ProfileResult::Failed;
  }
  const double fps = fw::EqualsNoCase(fw::NthField(profile, "^", 6), "NTSC") ? 30000.0 / 1001.0 : 25.0;
  encode::EncoderInputCleanup cleanup;
  const std::optional<fw::FolderItem> input = encode::PrepareEncoderInput(w, h, fps);
  // A stop asked for during the render ends it early: that is no failure of the preparation.
  if (encode::CancelRequested()) return ProfileResult::Stopped;
  if (!input) {
    failure = encode::PreparationFailedMessage(kRun);
    return ProfileResult::Failed;
  }

  const std::string options = fw::NthField(profile, "^", 2);
  const bool twoPasses = win.Control<fw::CheckBox>("mode2pass").Value();
  const std::string passLog = out + ".log";
  const std::string partial = encode::PartialPath(out);
  const std::string display = fw::FolderItem(out).DisplayName();
  for (int pass = 1; pass <= (twoPasses ? 2 : 1); ++pass) {
    const std::string ffmpeg = Module1::get_cmd_soft("ffmpeg");
    if (ffmpeg.empty()) {
      failure = encode::MissingToolMessage("ffmpeg");
      return ProfileResult::Failed;
    }
    // Both passes keep the profile's own options.
    const encode::FfmpegCommand command = encode::MakeFfmpegCommand(input->NativePath(), out, options);
    std::vector<std::string> args = command.Arguments(twoPasses ? pass : 0, passLog);
    args.back() = partial;
    const std::string title = display + (twoPasses ? " (pass " + std::to_string(pass) + ")" : "");
    const std::string text = "\"" + ffmpeg + "\"" + (twoPasses ? encode::PassText(pass, passLog) : "") + command.text;
    const encode::RunOutcome outcome = encode::RunWithProgress(title, ffmpeg, args, "Create_FFMPEG()=" + text);
    if (outcome.status != encode::RunOutcome::Status::Succeeded) {
      encode::RemoveAll(partial);
      encode::RemovePassLogs(passLog);
      if (outcome.status == encode::RunOutcome::Status::Stopped) return ProfileResult::Stopped;
      failure = encode::FailureMessage("L'encodage", "ffmpeg", outcome);
      return ProfileResult::Failed;
    }
  }
  encode::RemovePassLogs(passLog);
  if (!encode::CommitPartial(partial, out)) {
    failure = "le fichier « " + out + " » n'a pas pu être écrit.";
    return ProfileResult::Failed;
  }
  return ProfileResult::Done;
}

void YieldOnce() {
  if (auto* app = fw::Application::Instance()) app->DoEvents();
}

}  // namespace

namespace Module1 {

void MakeAllProfile() {
  encode::ExportGuard guard;
  if (guard.Refused()) return;
  const auto& list = Window1::instance().Control<fw::ListBox>("Listbox1");
  if (list.ListCount() == 0) return;
  if (movie::TickedCount(list) == 0) {
    fw::MsgBox(movie::kNoTickedPhoto);
    return;
  }
  fw::Application* app = fw::Application::Instance();
  if (app) app->SetMouseCursor(fw::Cursor::Wait);
  struct ArrowAtEnd {
    ~ArrowAtEnd() {
      if (auto* a = fw::Application::Instance()) a->SetMouseCursor(fw::Cursor::Arrow);
    }
  } arrow;

  const auto profiles = encode::ReadProfiles(encode::ProfileFilePath());
  if (!profiles) return;
  const std::string folder = encode::ProfilesOutputFolder();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (!std::filesystem::is_directory(folder, ec)) {
    fw::MsgBox(std::string(kRun) + " a échoué : le dossier « " + folder + " » n'a pas pu être créé.");
    return;
  }

  encode::ResetCancelRequest();
  std::set<std::string> taken;
  std::vector<std::string> failures;
  for (const auto& fields : *profiles) {
    for (const auto& [element, name] : fields) {
      if (element == "intitule") {
        const std::string profile = find_profile(fw::Uppercase(name));
        const std::string out =
            folder + "/" + encode::ProfileFileName(name, fw::NthField(profile, "^", 3), taken);
        std::string failure;
        const ProfileResult result = EncodeProfile(name, out, failure);
        if (result == ProfileResult::Stopped) {
          fw::MsgBox(encode::StoppedMessage(kRun, true));
          return;
        }
        if (result == ProfileResult::Failed) failures.push_back("« " + name + " » : " + failure);
      }
      YieldOnce();
    }
    YieldOnce();
  }
  if (!failures.empty())
    fw::MsgBox("Ces modèles n'ont pas pu être encodés :\n\n" + fw::Join(failures, "\n\n"));
}

}  // namespace Module1

void Window1::BevelButton18_Action() { Module1::MakeAllProfile(); }
