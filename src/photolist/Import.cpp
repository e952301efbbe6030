// Photo import: one file, the files of one folder, and the JPEG files of camera cards.
#include <string>
#include <vector>

#include "framework/core/Errors.h"
#include "framework/core/FolderItem.h"
#include "framework/core/StandardFolders.h"
#include "framework/core/Text.h"
#include "framework/ui/Application.h"
#include "framework/ui/Dialogs.h"
#include "framework/ui/ListBox.h"
#include "framework/ui/PopupMenu.h"
#include "framework/ui/ProgressBar.h"
#include "mainwindow/Window1.h"
#include "photolist/PhotoList.h"

namespace {

fw::ListBox& PhotoListBox() { return Window1::instance().Control<fw::ListBox>("Listbox1"); }
fw::ProgressBar& Bar() { return Window1::instance().Control<fw::ProgressBar>("ProgressBar1"); }

fw::Application& App() {
  fw::Application* app = fw::Application::Instance();
  if (!app) throw fw::NilObjectException("no application object");
  return *app;
}

std::string ChildPath(const fw::FolderItem& folder, const std::string& name) {
  return folder.ShellPath() + "/" + name;
}

}  // namespace

namespace PhotoList {

bool AcceptedName(const std::string& name, int mode, const std::string& modeText) {
  if (mode <= 0) {
    const std::string ext = fw::Lowercase(Module1::get_extension(name));
    return ext == "jpg" || ext == "png" || ext == "bmp";
  }
  // The last characters, as many as the caption has, in any letter case; no dot needed.
  return fw::EqualsNoCase(fw::Right(name, static_cast<long>(fw::Len(modeText))), modeText);
}

void ImportCards(const std::function<std::vector<fw::FolderItem>()>& volumes) {
  LongCommand command;
  if (command.Refused()) return;
  fw::Application& app = App();
  app.SetMouseCursor(fw::Cursor::Wait);
  app.ResetUserCancelled();
  for (std::size_t v = 0;; ++v) {
    const std::vector<fw::FolderItem> roots = volumes();  // read again before each volume
    if (v >= roots.size()) break;
    const fw::FolderItem dcim = roots[v].Child("DCIM");
    if (dcim.Exists() || roots[v].Child("PRIVATE").Exists()) {
      const std::int32_t n = Module1::Find_filescount(dcim, "JPG");
      if (n > 0) {
        Bar().SetMaximum(n);
        Bar().SetValue(0);
        Bar().SetVisible(true);
        Module1::Find_files(dcim, "JPG");
        Bar().SetVisible(false);
      }
    }
    // A cancel request ends the whole import, not only the folder it was made in.
    if (app.UserCancelled()) break;
  }
  app.SetMouseCursor(fw::Cursor::Arrow);
}

}  // namespace PhotoList

namespace Module1 {

void import_file() {
  PhotoList::LongCommand command;
  if (command.Refused()) return;
  static const std::vector<fw::FileType> kTypes = {
      {"image/jpeg", "JPEG", {"jpg"}},
      {"image/png", "PNG", {"png"}},
      {"image/tiff", "TIFF", {"tif"}},
      {"image/x-bmp", "BMP", {"bmp"}},
  };
  const std::optional<fw::FolderItem> file = fw::Dialogs::GetOpenFolderItem(kTypes);
  if (!file) return;
  trace("Fichier sélectionné = " + file->ShellPath());
  add_picture(PhotoListBox(), file->ShellPath(), fw::RGB(0, 0, 0));
  trace("Ajout à liste des fichiers");
}

void import_dir() {
  PhotoList::LongCommand command;
  if (command.Refused()) return;
  fw::Application& app = App();
  const std::optional<fw::FolderItem> folder =
      fw::Dialogs::SelectFolder("Sélectionner le dossier contenant les fichiers à importer", "Choisir un emplacement",
                                "Importer", fw::DocumentsFolder().NativePath());
  app.SetMouseCursor(fw::Cursor::Wait);
  if (folder) {
    app.ResetUserCancelled();
    const auto& types = Window1::instance().Control<fw::PopupMenu>("PopupMenu1");
    const int mode = types.ListIndex();
    const std::string modeText = types.Text();

    Bar().SetMaximum(0);
    Bar().SetValue(0);
    int accepted = 0;
    for (const std::string& name : folder->ChildNames())
      if (PhotoList::AcceptedName(name, mode, modeText)) ++accepted;
    Bar().SetMaximum(accepted);
    Bar().SetVisible(true);

    for (const std::string& name : folder->ChildNames()) {
      if (PhotoList::AcceptedName(name, mode, modeText)) {
        add_picture(PhotoListBox(), ChildPath(*folder, name), fw::RGB(0, 0, 0));
        Bar().SetValue(Bar().Value() + 1);
        Window1::instance().Refresh();
      }
      if (app.UserCancelled()) break;
      app.DoEvents();
    }
    Bar().SetVisible(false);
  }
  app.SetMouseCursor(fw::Cursor::Arrow);
}

void import_auto() {
  PhotoList::ImportCards([] { return fw::Volumes(); });
}

void Find_files(const fw::FolderItem& folder, const std::string& ext) {
  fw::Application& app = App();
  const std::vector<std::string> names = folder.ChildNames();  // listed once
  const std::string mark = "." + ext;
  for (std::size_t i = names.size(); i >= 1; --i) {
    app.DoEvents();
    Window1::instance().UpdateNow();
    const std::string& name = names[i - 1];
    const fw::FolderItem entry = folder.Child(name);
    // The entry as it is: a link is tested by its name and never entered.
    if (entry.Exists()) {
      if (entry.Directory()) Find_files(entry, ext);
      if (fw::ContainsNoCase(name, mark)) {
        add_picture(PhotoListBox(), ChildPath(folder, name), fw::RGB(0, 0, 0));
        Bar().SetValue(Bar().Value() + 1);
        Window1::instance().Refresh();
      }
    }
    if (app.UserCancelled()) break;
  }
}

std::int32_t Find_filescount(const fw::FolderItem& folder, const std::string& ext) {
  const std::vector<std::string> names = folder.ChildNames();
  const std::string mark = "." + ext;
  std::int32_t count = 0;
  for (std::size_t i = names.size(); i >= 1; --i) {
    const fw::FolderItem entry = folder.Child(names[i - 1]);
    if (!entry.Exists()) continue;
    if (entry.Directory()) count += Find_filescount(entry, ext);
    if (fw::ContainsNoCase(names[i - 1], mark)) ++count;
  }
  return count;
}

}  // namespace Module1

void Window1::BevelButton1_Action() { Module1::import_file(); }
void Window1::BevelButton2_Action() { Module1::import_dir(); }
void Window1::BevelButton3_Action() { Module1::import_auto(); }
