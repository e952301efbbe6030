#include "encode/EncodeRun.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "app/Module1.h"
#include "framework/core/Text.h"
#include "framework/movie/Movie.h"
#include "framework/ui/Application.h"

namespace encode {

std::string BadFrameSizeMessage(const std::string& width, const std::string& height) {
  return "La taille d'image « " + width + " x " + height +
         " » ne convient pas : indiquez une largeur et une hauteur d'au moins 1 pixel.";
}

std::string StoppedMessage(const std::string& run, bool masculine) {
  return run + (masculine ? " a été interrompu." : " a été interrompue.");
}

std::string FailureMessage(const std::string& run, const std::string& tool, const RunOutcome& outcome) {
  std::string text = run + " a échoué : ";
  if (outcome.status == RunOutcome::Status::NotStarted) {
    text += tool + " n'a pas pu être lancé";
    if (!outcome.error.empty()) text += " (" + outcome.error + ")";
    return text + ".";
  }
  if (outcome.exitCode == -2) {
    text += tool + " s'est arrêté brutalement.";
  } else {
    text += tool + " s'est arrêté avec le code " + std::to_string(outcome.exitCode) + ".";
  }
  const auto lines = LastLines(outcome.output, 6);
  if (!lines.empty()) text += "\n\nDernières lignes de " + tool + " :\n" + fw::Join(lines, "\n");
  return text;
}

std::string PreparationFailedMessage(const std::string& run) {
  return run + " a échoué : le film du diaporama n'a pas pu être préparé (dossier temporaire plein ou "
               "inaccessible ?).";
}

std::optional<fw::FolderItem> PrepareEncoderInput(int w, int h, double fps) {
  const auto movie = movie::TemporaryMovie("Movietemp");
  const auto flat = movie::TemporaryMovie("Movietemp2");
  if (!movie || !flat) return std::nullopt;
  bool flattened = false;
  if (Module1::Make_Quicktime(w, h, fps)) {
    fw::EditableMovie m = fw::OpenEditableMovie(movie->NativePath());
    flattened = m && m.Flatten(flat->NativePath(), false, false, true);
  }
  if (movie->Exists()) movie->Delete();
  if (!flattened) {
    if (flat->Exists()) flat->Delete();
    return std::nullopt;
  }
  return *flat;
}

EncoderInputCleanup::~EncoderInputCleanup() {
  if (const auto flat = movie::TemporaryMovie("Movietemp2"); flat && flat->Exists()) flat->Delete();
}

void RemovePassLogs(const std::string& prefix) {
  for (const char* suffix : {"-0.log", "-0.log.mbtree", "-0.log.temp", "-0.log.mbtree.temp"}) {
    const fw::FolderItem file(prefix + suffix);
    if (file.Exists()) file.Delete();
  }
}

void RemoveAll(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
}

std::string PartialPath(const std::string& target) {
  const fw::FolderItem file(target);
  const std::string name = file.Name();
  const auto parent = file.Parent();
  const std::string folder = parent ? parent->NativePath() : std::string();
  const std::string extension = Module1::get_extension(name);
  return (folder == "/" ? "" : folder) + "/." + name + ".partiel" + (extension.empty() ? "" : "." + extension);
}

bool CommitPartial(const std::string& partial, const std::string& target) {
  std::error_code ec;
  std::filesystem::rename(partial, target, ec);
  if (!ec) return true;
  Module1::trace("Renommage impossible de " + partial + " en " + target + " : " + ec.message());
  RemoveAll(partial);
  return false;
}

bool CancelRequested() {
  const fw::Application* app = fw::Application::Instance();
  return app && app->UserCancelled();
}

void ResetCancelRequest() {
  if (fw::Application* app = fw::Application::Instance()) app->ResetUserCancelled();
}

}  // namespace encode
