#include "movie/MusicList.h"

#include <optional>
#include <string>
#include <vector>

#include "app/Module1.h"
#include "framework/core/Errors.h"
#include "framework/ui/Application.h"
#include "framework/ui/Dialogs.h"
#include "mainwindow/Window1.h"
#include "movie/Fitting.h"
#include "movie/MovieInternal.h"

namespace {

// Takes the row out and puts it back at `target`, an index into the list as it stands after
// the removal. Text and path are all a music row holds.
void MoveMusicRow(fw::ListBox& list, int from, int target) {
  const std::string path = movie::MusicPath(list, from);
  const std::string text = list.List(from);
  list.RemoveRow(from);
  list.InsertRow(target, text);
  list.SetCellTag(target, 0, path);
}

fw::MenuItemPtr Item(const std::string& caption, const char* tag = nullptr) {
  fw::MenuItemPtr item = fw::MenuItem::New(caption, caption);
  if (tag) item->SetTag(tag);
  return item;
}

}  // namespace

namespace Module1 {

void Importer_Musique() {
  const std::vector<fw::FileType> types = {
      {"audio/MP3", "MP3", {"mp3"}},
      {"audio/WAV", "WAV", {"wav"}},
  };
  const std::optional<fw::FolderItem> f = fw::GetOpenFolderItem(types);
  if (!f) return;
  trace("Fichier sélectionné = " + f->ShellPath());
  fw::ListBox& list = movie::MusicList();
  list.AddRow(f->DisplayName());
  list.SetCellTag(list.LastIndex(), 0, f->AbsolutePath());
  trace("Ajout à liste des fichiers");
}

}  // namespace Module1

void Window1::BevelButton7_Action() { Module1::Importer_Musique(); }

bool Window1::Listbox3_MouseDown(int /*x*/, int /*y*/) {
  // A press in the empty list imports; the chooser opens once the press is over, not inside
  // the list's own handling of it.
  if (Control<fw::ListBox>("Listbox3").ListCount() == 0) {
    fw::Application::CallLater([] { Module1::Importer_Musique(); });
  }
  return false;
}

void Window1::Listbox3_DoubleClick() {
  const fw::ListBox& list = Control<fw::ListBox>("Listbox3");
  const int i = list.ListIndex();
  if (i < 0) return;
  // A file that has gone since it was listed is not an error: nothing opens.
  const std::optional<fw::FolderItem> f = fw::GetFolderItem(movie::MusicPath(list, i));
  if (f && f->Exists()) movie::LaunchFile(*f);
}

bool Window1::Listbox3_ConstructContextualMenu(fw::MenuItem& base, int /*x*/, int /*y*/) {
  fw::MenuItemPtr removal = Item("Suppression");
  base.Append(removal);
  removal->Append(Item("Sélection", "KILL_SELECT"));
  removal->Append(Item("Tout", "KILL_ALL"));
  fw::MenuItemPtr position = Item("Position");
  base.Append(position);
  position->Append(Item("En premier", "MOVE_FIRST"));
  position->Append(Item("Monter", "MOVE_UP"));
  position->Append(Item("Descendre", "MOVE_DOWN"));
  position->Append(Item("En dernier", "MOVE_LAST"));
  base.Append(fw::MenuItem::Separator("-"));
  base.Append(Item("Ajuster diaporama à la musique", "ADJUST2MUSIC"));
  return false;
}

bool Window1::Listbox3_ContextualMenuAction(fw::MenuItem& item) {
  fw::ListBox& list = Control<fw::ListBox>("Listbox3");
  const fw::Tag& t = item.Tag();
  const std::string* tagText = t.TryAs<std::string>();
  const std::string tag = tagText ? *tagText : std::string();
  const int i = list.ListIndex();
  const int n = list.ListCount();
  try {
    if (tag == "KILL_SELECT") {
      if (i >= 0) list.RemoveRow(i);
    } else if (tag == "KILL_ALL") {
      list.DeleteAllRows();
    } else if (tag == "MOVE_FIRST") {
      if (i >= 0) MoveMusicRow(list, i, 0);
    } else if (tag == "MOVE_LAST") {
      // Behind the last remaining row: the end of the list once the row is out.
      if (i >= 0) MoveMusicRow(list, i, n - 1);
    } else if (tag == "MOVE_UP") {
      if (i > 0) MoveMusicRow(list, i, i - 1);
    } else if (tag == "MOVE_DOWN") {
      if (i >= 0 && i < n - 1) MoveMusicRow(list, i, i + 1);
    } else if (tag == "ADJUST2MUSIC") {
      Module1::Adjust2music();
    }
  } catch (const fw::NilObjectException&) {
    // A music file that cannot be found ends the command where it stands, silently.
  }
  return true;
}
