// Photo import: one file, the files of one folder, and the JPEG files of camera cards.
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/Errors.h"
#include "framework/core/FolderItem.h"
#include "framework/core/Parallel.h"
#include "framework/core/StandardFolders.h"
#include "framework/core/Text.h"
#include "framework/ui/Application.h"
#include "framework/ui/Dialogs.h"
#include "framework/ui/ListBox.h"
#include "framework/ui/PopupMenu.h"
#include "framework/ui/ProgressBar.h"
#include "mainwindow/Window1.h"
#include "photolist/PhotoList.h"
#include "photolist/PhotoPrepare.h"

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

// The files of a folder import, read ahead of their rows: the next few are decoded together on
// the layer's workers, and the rows are then made one at a time, in order, on this thread, as
// they would be without it. A batch holds no more files than there are threads and at most
// kBatchBytes of them (one file at least), so memory stays flat however large the folder.
class ReadAhead {
 public:
  explicit ReadAhead(std::vector<std::string> paths) : paths_(std::move(paths)), photos_(paths_.size()) {}

  // The file at paths[i] read, its batch read first when it is not yet.
  PhotoList::PreparedPhoto* At(std::size_t i) {
    if (i >= paths_.size()) return nullptr;
    if (i < begin_ || i >= end_) Read(i);
    return &photos_[i];
  }

 private:
  static constexpr std::int64_t kBatchBytes = 128LL * 1024 * 1024;

  void Read(std::size_t first) {
    for (std::size_t k = begin_; k < end_; ++k) photos_[k] = PhotoList::PreparedPhoto();
    const std::size_t most = static_cast<std::size_t>(std::max(1, fw::ParallelThreads()));
    std::vector<std::string> absolute;
    std::int64_t bytes = 0;
    for (std::size_t k = first; k < paths_.size() && absolute.size() < most; ++k) {
      const fw::FolderItem file(paths_[k]);
      const std::int64_t size = std::max<std::int64_t>(0, file.Length());
      if (!absolute.empty() && bytes + size > kBatchBytes) break;
      bytes += size;
      absolute.push_back(file.AbsolutePath());
    }
    fw::ParallelBands(static_cast<int>(absolute.size()), [&](int k) {
      photos_[first + static_cast<std::size_t>(k)] = PhotoList::PreparePhoto(absolute[static_cast<std::size_t>(k)]);
    });
    begin_ = first;
    end_ = first + absolute.size();
  }

  std::vector<std::string> paths_;
  std::vector<PhotoList::PreparedPhoto> photos_;
  std::size_t begin_ = 0, end_ = 0;
};

// The files an import could make no row of, each with why, told in one message at its end.
class LeftOut {
 public:
  // Makes the row of the picture file at `path` (read already, or read now when `prepared` is
  // null); a file that gives none is noted.
  void Add(const std::string& path, PhotoList::PreparedPhoto* prepared) {
    const fw::FolderItem file(path);
    PhotoList::PreparedPhoto own;
    const bool tooLong = file.AbsolutePath().size() > PhotoList::kMaxPathBytes;
    if (!prepared && !tooLong) {
      own = PhotoList::PreparePhoto(file.AbsolutePath());
      prepared = &own;
    }
    const std::string refusal = prepared ? prepared->refusal : std::string();
    if (PhotoList::AddPicture(PhotoListBox(), path, fw::RGB(0, 0, 0), prepared) >= 0) return;
    const std::string reason = tooLong            ? "chemin de plus de " + std::to_string(PhotoList::kMaxPathBytes) + " octets"
                               : refusal.empty() ? "image illisible"
                                                 : refusal;
    lines_.push_back(file.Name() + " : " + reason);
  }

  // A clean import says nothing.
  void Report() const {
    Module1::TellLeftOut(lines_, "1 fichier n'a pas été importé :", " fichiers n'ont pas été importés :");
  }

 private:
  std::vector<std::string> lines_;
};

// The card walk of Find_files, noting the files that give no row.
void WalkCard(const fw::FolderItem& folder, const std::string& ext, LeftOut& leftOut) {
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
      if (entry.Directory()) WalkCard(entry, ext, leftOut);
      if (fw::ContainsNoCase(name, mark)) {
        leftOut.Add(ChildPath(folder, name), nullptr);
        Bar().SetValue(Bar().Value() + 1);
        Window1::instance().Refresh();
      }
    }
    if (app.UserCancelled()) break;
  }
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
  bool card = false;
  std::int32_t found = 0;
  LeftOut leftOut;
  for (std::size_t v = 0;; ++v) {
    const std::vector<fw::FolderItem> roots = volumes();  // read again before each volume
    if (v >= roots.size()) break;
    const fw::FolderItem dcim = roots[v].Child("DCIM");
    if (dcim.Exists() || roots[v].Child("PRIVATE").Exists()) {
      card = true;
      const std::int32_t n = Module1::Find_filescount(dcim, "JPG");
      found += n;
      if (n > 0) {
        Bar().SetMaximum(n);
        Bar().SetValue(0);
        Bar().SetVisible(true);
        WalkCard(dcim, "JPG", leftOut);
        Bar().SetVisible(false);
      }
    }
    // A cancel request ends the whole import, not only the folder it was made in.
    if (app.UserCancelled()) break;
  }
  app.SetMouseCursor(fw::Cursor::Arrow);
  // Without a word the command would seem not to have run at all.
  if (!card)
    fw::MsgBox("Aucune carte d'appareil photo n'a été trouvée.\n\n"
               "Une carte se reconnaît à son dossier DCIM : branchez-la ou montez-la, puis recommencez.");
  else if (found == 0)
    fw::MsgBox("Aucune photo JPG n'a été trouvée sur la carte (dossier DCIM).");
  leftOut.Report();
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
  LeftOut leftOut;
  leftOut.Add(file->ShellPath(), nullptr);
  trace("Ajout à liste des fichiers");
  leftOut.Report();
}

void import_dir() {
  PhotoList::LongCommand command;
  if (command.Refused()) return;
  fw::Application& app = App();
  const std::optional<fw::FolderItem> folder =
      fw::Dialogs::SelectFolder("Sélectionner le dossier contenant les fichiers à importer", "Choisir un emplacement",
                                "Importer", fw::DocumentsFolder().NativePath());
  app.SetMouseCursor(fw::Cursor::Wait);
  LeftOut leftOut;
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

    const std::vector<std::string> names = folder->ChildNames();
    std::vector<std::string> paths;
    for (const std::string& name : names)
      if (PhotoList::AcceptedName(name, mode, modeText)) paths.push_back(ChildPath(*folder, name));
    ReadAhead files(paths);
    std::size_t next = 0;
    for (const std::string& name : names) {
      if (PhotoList::AcceptedName(name, mode, modeText)) {
        leftOut.Add(paths[next], files.At(next));
        ++next;
        Bar().SetValue(Bar().Value() + 1);
        Window1::instance().Refresh();
      }
      if (app.UserCancelled()) break;
      app.DoEvents();
    }
    Bar().SetVisible(false);
  }
  app.SetMouseCursor(fw::Cursor::Arrow);
  leftOut.Report();
}

void import_auto() {
  PhotoList::ImportCards([] { return fw::Volumes(); });
}

void Find_files(const fw::FolderItem& folder, const std::string& ext) {
  LeftOut leftOut;  // told by the card import, which walks the cards itself
  WalkCard(folder, ext, leftOut);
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
