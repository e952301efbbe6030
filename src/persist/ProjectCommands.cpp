// The menu commands of the project files and the preferences.
#include <optional>
#include <string>
#include <vector>

#include "app/App.h"
#include "framework/ui/Dialogs.h"
#include "mainwindow/Window1.h"
#include "movie/ExportMessages.h"
#include "persist/Project.h"
#include "persist/Setup.h"

namespace {

const std::vector<fw::FileType>& ProjectTypes() {
  static const std::vector<fw::FileType> types = {{"text/xml", "XML", {"xml"}}};
  return types;
}

// A value typed into a field of the settings panel is stored when the field loses the focus;
// a menu shortcut takes no focus away, so the window takes it here first.
void StoreFieldBeingTyped() {
  if (Window1* w = Window1::existing(); w && !w->IsClosed()) w->SetFocus();
}

}  // namespace

namespace persist {

bool SaveProjectAs() {
  StoreFieldBeingTyped();
  // Nothing remembers the last file: every save asks, with the same proposed name.
  const std::optional<fw::FolderItem> file = fw::GetSaveFolderItem(ProjectTypes(), "mon film.xml");
  if (!file) return false;
  // Asked before the write: a disk that goes away during it can no longer tell.
  const bool previous = file->Exists() && !file->Directory();
  int error = 0;
  if (SaveProject(*file, &error)) return true;
  fw::MsgBox(SaveFailedMessage(file->AbsolutePath(), error, previous));
  return false;
}

std::string SaveFailedMessage(const std::string& path, int code, bool previousKept) {
  const std::string kept = previousKept ? "Un fichier qui portait déjà ce nom n'a pas été modifié." : "";
  const std::string failed = "Impossible d'enregistrer le projet dans « " + path + " »";
  if (const std::string cause = movie::ItemFailureCause(code, path); !cause.empty())
    return failed + " : " + cause + "." + (kept.empty() ? "" : "\n\n" + kept);
  return failed + ".\n\nVérifiez que le dossier existe, que vous pouvez y écrire et que le disque n'est pas plein." +
         (kept.empty() ? "" : " " + kept);
}

bool MayDiscardProject(Discard command) {
  StoreFieldBeingTyped();
  if (!ProjectChanged()) return true;
  fw::MessageDialog ask;
  ask.Icon = fw::MessageDialog::Caution;
  const char* before = command == Discard::New    ? "de commencer un nouveau projet"
                       : command == Discard::Open ? "d'ouvrir un autre projet"
                                                  : "de quitter";
  ask.Message = std::string("Le projet a été modifié. Voulez-vous l'enregistrer avant ") + before + " ?";
  ask.Explanation = "Si vous ne l'enregistrez pas, les modifications apportées aux photos, à leurs réglages et "
                    "aux musiques depuis la dernière ouverture ou le dernier enregistrement seront perdues.";
  ask.ActionCaption = "Enregistrer…";
  ask.CancelCaption = "Annuler";
  ask.AlternateCaption = "Ne pas enregistrer";
  switch (fw::Dialogs::Question(ask)) {
    case fw::DialogButton::Action: return SaveProjectAs();
    case fw::DialogButton::Alternate: return true;
    case fw::DialogButton::Cancel: break;
  }
  return false;
}

}  // namespace persist

bool App::FichierSauver_Action() {
  if (!persist::ProjectCommandsWait()) persist::SaveProjectAs();
  return true;
}

bool App::FichierOuvrir_Action() {
  if (persist::ProjectCommandsWait()) return true;
  if (!persist::MayDiscardProject(persist::Discard::Open)) return true;
  const std::optional<fw::FolderItem> file = fw::GetOpenFolderItem(ProjectTypes());
  if (file) persist::OpenProject(*file);
  return true;
}

bool App::FichierNouveau_Action() {
  if (persist::ProjectCommandsWait()) return true;
  if (persist::MayDiscardProject(persist::Discard::New)) persist::NewProject();
  return true;
}

bool App::FichierPreferences_Action() {
  Setup::instance().ShowModal();
  return true;
}
