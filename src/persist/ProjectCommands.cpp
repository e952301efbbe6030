// The menu commands of the project files and the preferences.
#include <optional>
#include <vector>

#include "app/App.h"
#include "framework/ui/Dialogs.h"
#include "persist/Project.h"
#include "persist/Setup.h"

namespace {

const std::vector<fw::FileType>& ProjectTypes() {
  static const std::vector<fw::FileType> types = {{"text/xml", "XML", {"xml"}}};
  return types;
}

}  // namespace

bool App::FichierSauver_Action() {
  if (persist::ProjectCommandsWait()) return true;
  // Nothing remembers the last file: every save asks, with the same proposed name.
  const std::optional<fw::FolderItem> file = fw::GetSaveFolderItem(ProjectTypes(), "mon film.xml");
  if (!file) return true;
  if (!persist::SaveProject(*file))
    fw::MsgBox("Impossible d'enregistrer le projet dans « " + file->AbsolutePath() +
               " ».\n\nVérifiez que le dossier existe, que vous pouvez y écrire et que le disque n'est pas "
               "plein. Un fichier qui portait déjà ce nom n'a pas été modifié.");
  return true;
}

bool App::FichierOuvrir_Action() {
  if (persist::ProjectCommandsWait()) return true;
  const std::optional<fw::FolderItem> file = fw::GetOpenFolderItem(ProjectTypes());
  if (file) persist::OpenProject(*file);
  return true;
}

bool App::FichierNouveau_Action() {
  if (!persist::ProjectCommandsWait()) persist::NewProject();
  return true;
}

bool App::FichierPreferences_Action() {
  Setup::instance().ShowModal();
  return true;
}
