// The encode with every profile (the invisible "makeall" button of the Exporter tab).
#include "encode/AllProfiles.h"

#include <cerrno>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "app/Module1.h"
#include "encode/EncodeRun.h"
#include "encode/Export.h"
#include "encode/FfmpegArguments.h"
#include "encode/Profiles.h"
#include "encode/SizeCheck.h"
#include "encode/Tools.h"
#include "encode/Wffmpeg.h"
#include "framework/core/StandardFolders.h"
#include "framework/core/Text.h"
#include "framework/ui/Application.h"
#include "framework/ui/Dialogs.h"
#include "mainwindow/Window1.h"
#include "photolist/PhotoList.h"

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
// Each profile's own encode, as its failure is told.
const char* const kProfileRun = "L'encodage";

// How the encode of one profile ended.
enum class ProfileResult { Done, Failed, Stopped };

ProfileResult EncodeProfile(const std::string& name, const std::string& out, std::string& failure) {
  Window1& win = Window1::instance();
  const std::string profile = Module1::find_profile(fw::Uppercase(name));
  encode::OutputSettings own = encode::ReadOutputSettings();
  own.standardRow = encode::ProfileStandardRow(profile) == 1 ? 1 : 0;
  const encode::RenderSizes sizes =
      encode::EncodeRenderSize(own, fw::NthField(profile, "^", 2), profile, fw::NthField(profile, "^", 3));
  if (const std::string refusal = encode::RenderSizeRefusal(sizes); !refusal.empty()) {
    failure = refusal;
    return ProfileResult::Failed;
  }
  if (fw::NameTooLong(fw::FolderItem(out))) {
    failure = movie::MovieNotWrittenMessage(kProfileRun, out, ENAMETOOLONG, false);
    return ProfileResult::Failed;
  }
  // The standard popup keeps its row: a profile that names no standard renders at 25.
  const double fps = encode::ProfileStandardRow(profile) == 1 ? 30000.0 / 1001.0 : 25.0;
  // A size the encoder refuses would be found out only after the render: a frame of the size the
  // movie stores is tried.
  const encode::OutputSettings settings = encode::ReadOutputSettings();
  const std::string chosen = settings.categorieRow > 0 ? Module1::find_profile(fw::Uppercase(settings.modele)) : "";
  failure = encode::EncoderSizeRefusal(settings, fw::NthField(profile, "^", 2), chosen, fw::NthField(profile, "^", 3),
                                       sizes.stored.width, sizes.stored.height, fps);
  if (!failure.empty()) return ProfileResult::Failed;
  if (encode::CancelRequested()) return ProfileResult::Stopped;
  encode::EncoderInputCleanup cleanup;
  int cause = 0;
  const std::optional<fw::FolderItem> input = encode::PrepareEncoderInput(sizes, fps, cause);
  // A stop asked for during the render ends it early: that is no failure of the preparation.
  if (encode::CancelRequested()) return ProfileResult::Stopped;
  if (!input) {
    failure = encode::PreparationFailedMessage(kProfileRun, cause);
    return ProfileResult::Failed;
  }

  encode::EncodeJob job;
  job.run = kProfileRun;
  job.input = input->NativePath();
  job.out = out;
  // Both passes keep the profile's own options.
  job.options = fw::NthField(profile, "^", 2);
  job.title = fw::FolderItem(out).DisplayName();
  job.twoPasses = win.Control<fw::CheckBox>("mode2pass").Value();
  job.quoteProgram = true;
  const encode::EncodeResult result = encode::RunEncodePasses(job);
  if (result.status == encode::EncodeResult::Status::Stopped) return ProfileResult::Stopped;
  if (result.status == encode::EncodeResult::Status::Failed) {
    failure = result.message;
    return ProfileResult::Failed;
  }
  return ProfileResult::Done;
}

// Whether the main window is closing: a run that yields to the event loop then stops at once.
bool WindowGone(const Window1& win) { return Window1::existing() != &win || win.IsClosed(); }

void YieldOnce() {
  if (auto* app = fw::Application::Instance()) app->DoEvents();
}

}  // namespace

namespace Module1 {

void MakeAllProfile() try {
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
  Window1& win = Window1::instance();
  std::set<std::string> taken;
  std::vector<std::string> failures;
  // Escape stops the current profile's encode only; closing the main window (or Quitter) stops
  // the whole run, and the window closes once it is over.
  const auto closing = [] { return PhotoList::LongCommand::ClosePending(); };
  for (const auto& fields : *profiles) {
    if (closing()) break;
    for (const auto& [element, name] : fields) {
      if (closing()) break;
      if (element == "intitule") {
        const std::string profile = find_profile(fw::Uppercase(name));
        const std::string out =
            folder + "/" + encode::ProfileFileName(name, fw::NthField(profile, "^", 3), taken);
        std::string failure;
        const ProfileResult result = EncodeProfile(name, out, failure);
        if (WindowGone(win)) return;
        if (result == ProfileResult::Stopped) {
          failures.push_back("« " + name + " » : " + encode::StoppedMessage(kProfileRun, true));
          encode::ResetCancelRequest();
        }
        if (result == ProfileResult::Failed) failures.push_back("« " + name + " » : " + failure);
      }
      YieldOnce();
    }
    YieldOnce();
  }
  if (WindowGone(win)) return;
  std::string report = closing() ? encode::StoppedMessage(kRun, true) : "";
  if (!failures.empty())
    report += (report.empty() ? "" : "\n\n") + std::string("Ces modèles n'ont pas pu être encodés :\n\n") +
              fw::Join(failures, "\n\n");
  if (!report.empty()) fw::MsgBox(report);
} catch (...) {
  movie::EndedByMemory(kRun);
}

}  // namespace Module1

void Window1::BevelButton18_Action() { Module1::MakeAllProfile(); }
