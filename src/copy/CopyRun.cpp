// The copy run: the "Copier" button copies every ticked photo into a chosen folder, under the
// names of the naming mask, asking before it writes over a file, and tells at the end which
// photos it could not copy and which copies could not take their photo's date.
#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "copy/PhotoCopy.h"
#include "framework/core/Errors.h"
#include "framework/core/FolderItem.h"
#include "framework/core/ReservedName.h"
#include "framework/core/SameEntry.h"
#include "framework/core/SystemErrors.h"
#include "framework/ui/Application.h"
#include "framework/ui/Dialogs.h"
#include "framework/ui/GraphicsExporter.h"
#include "mainwindow/Window1.h"
#include "photolist/PhotoList.h"

namespace {

// Photos the run left out, with the reason, and copies that could not take their source's
// date, with the cause when known, told once at the end.
class Omissions {
 public:
  void Add(const std::string& name, const std::string& reason) {
    Module1::trace("Copie non faite : " + name + " : " + reason);
    lines_.push_back(name + " : " + reason);
  }
  // `copy`: the copy's name as the user finds it, under the destination.
  void AddUndated(const std::string& copy, const std::string& cause) {
    const std::string line = cause.empty() ? copy : copy + " : " + cause;
    Module1::trace("Date de création non reportée : " + line);
    undated_.push_back(line);
  }

  // The one message of a run that left photos out or copies undated; a clean run shows nothing.
  void Report() const {
    const std::size_t undated = undated_.size();
    Module1::TellAtEnd(
        {{Module1::CountedTitle(lines_.size(), "1 photo n'a pas été copiée :", " photos n'ont pas été copiées :"),
          lines_},
         {"La date de création n'a pas pu être reportée sur " + std::to_string(undated) +
              (undated == 1 ? " copie :" : " copies :"),
          undated_}});
  }

 private:
  std::vector<std::string> lines_;
  std::vector<std::string> undated_;
};

std::string PhotoName(const Module1::photo& p) {
  const std::string name = p.filename.Get();
  return name.empty() ? Module1::sans_chemin(p.shellpath.Get()) : name;
}

bool IsPlainFile(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

// Why writing over the existing `target` could replace the source itself (the same path, a hard
// link to it, a link that leads to it, another spelling of its name on a disk that takes both
// for one, the same file reached through another road: a FUSE layer over its folder, a share of
// it); "" when it is shown to be another file. A target that cannot be told from the source is
// kept as if it were the source. Telling may need an item of the program's own in the folder
// the target lies in: where none can be made for a cause that stops the copy's own write there
// as well (a read-only disk, no right to write, a full disk, a disk gone), that cause is the
// reason, said as a failed write of `shown`. A target that is a link is replaced itself, in
// its own folder, not in the one it leads to: a cause from there says nothing of the copy.
std::string ReplacesSource(const fw::FolderItem& target, const std::string& source, const std::string& shown) {
  int probeError = 0;
  switch (fw::CompareEntries(target.NativePath(), source, fw::SystemEntries(), &probeError)) {
    case fw::EntryMatch::Same: return "la copie remplacerait l'original";
    case fw::EntryMatch::Unknown: {
      const bool stopsWriting = probeError == EROFS || probeError == EACCES || probeError == EPERM ||
                                probeError == ENOSPC || probeError == EDQUOT || fw::IsDiskGone(probeError) ||
                                (probeError != 0 && fw::DiskUnreachable(target.NativePath()) != 0);
      if (stopsWriting && !target.IsAlias()) return PhotoCopy::NotWrittenReason(shown, target.NativePath(), probeError);
      return "impossible de savoir si la copie remplacerait l'original";
    }
    case fw::EntryMatch::Different: break;
  }
  return {};
}

fw::DialogButton AskOverwrite(const fw::FolderItem& target) {
  fw::MessageDialog d;
  d.Icon = fw::MessageDialog::Caution;
  d.Message = "Le fichier " + target.DisplayName() + " existe déjà.\nVoulez vous l'écraser ?";
  d.ActionCaption = "Ecraser";
  d.CancelCaption = "Annuler";
  d.AlternateCaption = "Tout écraser";
  // Return keeps the file: writing over it takes a deliberate click.
  d.CancelDefault = true;
  return fw::Dialogs::Question(d);
}

// One run: its destination, its exporter, its overwrite answer and what it left out.
class CopyRun {
 public:
  CopyRun(Window1& w, fw::FolderItem destination, std::unique_ptr<fw::QTGraphicsExporter> exporter)
      : w_(w), destination_(std::move(destination)), exporter_(std::move(exporter)) {}

  void Photo(int row);
  const Omissions& Left() const { return left_; }

 private:
  void CopyStep(const fw::FolderItem& source, const fw::FolderItem& target, const Module1::photo& p,
                const std::string& name);
  // A path under the destination as the user knows it from the mask: from the destination on.
  std::string Shown(const std::string& path) const;

  Window1& w_;
  fw::FolderItem destination_;
  std::unique_ptr<fw::QTGraphicsExporter> exporter_;
  bool askOverwrite_ = true;
  Omissions left_;
};

void CopyRun::Photo(int row) {
  auto& list = w_.Control<fw::ListBox>("Listbox1");
  Module1::photo p;
  try {
    p = PhotoList::Record(list, row);
  } catch (const fw::TypeMismatchException&) {
    left_.Add("ligne " + std::to_string(row + 1), "aucune photo");
    return;
  }
  const std::string name = PhotoName(p);
  const std::string shellpath = p.shellpath.Get();
  if (p.slidekind == 1 || shellpath.empty()) {
    left_.Add(name, "fond de couleur, sans fichier à copier");
    return;
  }
  const std::optional<fw::FolderItem> source = fw::GetFolderItem(shellpath, true);
  if (!source || !IsPlainFile(source->NativePath())) {
    left_.Add(name, "fichier introuvable");
    return;
  }

  const auto& format = w_.Control<fw::PopupMenu>("PopupMenu7");
  const std::int32_t formatRow =
      w_.Control<fw::CheckBox>("CheckBox9").Value() || format.ListIndex() > 0 ? format.ListIndex() : 0;
  const std::string path = Module1::Make_filename(shellpath, "", destination_.AbsolutePath(), p, formatRow);
  if (path.empty()) {
    left_.Add(name, source->CreationDate() ? "nom de copie vide" : "date de création illisible");
    return;
  }
  int folderError = 0;
  std::string folder;
  const std::optional<fw::FolderItem> target =
      PhotoCopy::MakeTargetFolders(destination_.AbsolutePath(), path, &folderError, &folder)
          ? fw::GetFolderItem(path, false)
          : std::nullopt;
  if (!target) {
    if (folderError != 0 && !folder.empty())
      left_.Add(name, PhotoCopy::FolderNotMadeReason(Shown(folder), folder, folderError));
    else if (folderError != 0 || fw::DiskUnreachable(destination_.NativePath()) != 0)
      left_.Add(name, PhotoCopy::NotWrittenReason(Shown(path), path, folderError));
    else
      left_.Add(name, "dossier de destination impossible à créer");
    return;
  }

  if (target->Exists()) {
    // A folder (or a pipe, a device...) of that name is never replaced; a link is, itself.
    if (target->Directory() || (!target->IsAlias() && !IsPlainFile(target->NativePath()))) {
      left_.Add(name, target->Name() + " n'est pas un fichier");
      return;
    }
    if (const std::string why = ReplacesSource(*target, source->NativePath(), Shown(target->NativePath()));
        !why.empty()) {
      left_.Add(name, why);
      return;
    }
    if (askOverwrite_) {
      switch (AskOverwrite(*target)) {
        case fw::DialogButton::Action: CopyStep(*source, *target, p, name); return;
        case fw::DialogButton::Alternate:
          CopyStep(*source, *target, p, name);
          askOverwrite_ = false;
          return;
        case fw::DialogButton::Cancel: return;
      }
    }
  }
  CopyStep(*source, *target, p, name);
}

std::string CopyRun::Shown(const std::string& path) const {
  std::string root = destination_.NativePath();
  if (root.empty() || root.back() != '/') root += '/';
  if (path.size() > root.size() && path.compare(0, root.size(), root) == 0) return path.substr(root.size());
  return fw::FolderItem(path).Name();
}

void CopyRun::CopyStep(const fw::FolderItem& source, const fw::FolderItem& target, const Module1::photo& p,
                       const std::string& name) {
  int error = 0;
  std::optional<int> dateError;
  const PhotoCopy::CopyStatus status = w_.Copymode(source, target, p, exporter_.get(), &error, &dateError);
  if (status == PhotoCopy::CopyStatus::WriteFailed)
    left_.Add(name, PhotoCopy::NotWrittenReason(Shown(target.NativePath()), target.NativePath(), error));
  else if (status != PhotoCopy::CopyStatus::Copied)
    left_.Add(name, PhotoCopy::Describe(status));
  else if (dateError)
    left_.AddUndated(Shown(target.NativePath()), PhotoCopy::DateNotCarriedCause(*dateError, target.NativePath()));
  auto& bar = w_.Control<fw::ProgressBar>("ProgressBar1");
  bar.SetValue(bar.Value() + 1);
}

}  // namespace

void Window1::BevelButton12_Action() {
  // One long command at a time: while a run (or an import) goes on, "Copier" does nothing.
  PhotoList::LongCommand command;
  if (command.Refused()) return;
  fw::Application* app = fw::Application::Instance();
  if (!app) throw fw::NilObjectException("no application object");

  const std::optional<fw::FolderItem> destination = fw::Dialogs::SelectFolder();
  auto& list = Control<fw::ListBox>("Listbox1");
  int ticked = 0;
  for (int row = 0; row < list.ListCount(); ++row)
    if (list.CellCheck(row, 0)) ++ticked;
  if (list.ListCount() == 0 || ticked == 0 || !destination) return;
  Module1::trace("Copie vers " + destination->AbsolutePath());

  app->SetMouseCursor(fw::Cursor::Wait);
  auto& bar = Control<fw::ProgressBar>("ProgressBar1");
  bar.SetVisible(true);
  bar.SetMaximum(ticked);
  bar.SetValue(0);

  // One exporter for the whole run, from the options as they stand now.
  std::unique_ptr<fw::QTGraphicsExporter> exporter;
  const int formatRow = Control<fw::PopupMenu>("PopupMenu7").ListIndex();
  if (Control<fw::CheckBox>("CheckBox9").Value() || Control<fw::CheckBox>("CheckBox10").Value() || formatRow > 0) {
    const std::string type = PhotoCopy::ExporterType(formatRow);
    exporter = fw::GetQTGraphicsExporter(type);
    if (exporter) {
      exporter->SetOutputFileType(type);
      exporter->SetCompressionQuality(512);
      exporter->SetOutputFileCreator("Maravel");
      // Its answer changes nothing: after "Annuler" the run goes on with the settings as they are.
      exporter->RequestSettings();
    }
  }

  CopyRun run(*this, *destination, std::move(exporter));
  // The temporary files that killed runs left go, once a run.
  fw::SweepLeftovers();
  app->ResetUserCancelled();
  bool stopped = false;
  for (int row = 0; row < list.ListCount(); ++row) {
    if (!list.CellCheck(row, 0)) continue;
    app->DoEvents(-1);
    // Closing the main window (or Escape) stops the run between two photos.
    if (app->UserCancelled()) {
      stopped = true;
      break;
    }
    if (row >= list.ListCount()) break;
    run.Photo(row);
  }

  bar.SetVisible(false);
  app->SetMouseCursor(fw::Cursor::Arrow);
  if (stopped) Module1::trace("Copie interrompue");
  else run.Left().Report();
}
