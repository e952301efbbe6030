// The copy run: the "Copier" button copies every ticked photo into a chosen folder, under the
// names of the naming mask, asking before it writes over a file, and tells at the end which
// photos it could not copy and which copies could not take their photo's date.
//
// Photos copied as they are (their bytes, nothing converted) are written by the layer's copy
// queue, a few at once, while the run goes on to the next photos: on a share every step of a
// copy waits for the server, and copies side by side wait together. The run itself keeps, in
// photo order, everything that must keep it: the names, the folders, what stands at a name and
// whether it may be replaced, the questions, the progress bar and the end message. A name that a
// copy still being written may take (or still reads) is looked at only once that copy is done.
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "copy/PhotoCopy.h"
#include "framework/core/CopyQueue.h"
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
// date, with the cause when known, told once at the end in the order of the photos (`row`):
// a copy written meanwhile may be told after the photos that follow it.
class Omissions {
 public:
  void Add(int row, const std::string& name, const std::string& reason) {
    Module1::trace("Copie non faite : " + name + " : " + reason);
    lines_.push_back({row, name + " : " + reason});
  }
  // `copy`: the copy's name as the user finds it, under the destination.
  void AddUndated(int row, const std::string& copy, const std::string& cause) {
    const std::string line = cause.empty() ? copy : copy + " : " + cause;
    Module1::trace("Date de création non reportée : " + line);
    undated_.push_back({row, line});
  }

  // The one message of a run that left photos out or copies undated; a clean run shows nothing.
  void Report() const {
    const std::vector<std::string> lines = InOrder(lines_), undated = InOrder(undated_);
    Module1::TellAtEnd(
        {{Module1::CountedTitle(lines.size(), "1 photo n'a pas été copiée :", " photos n'ont pas été copiées :"),
          lines},
         {"La date de création n'a pas pu être reportée sur " + std::to_string(undated.size()) +
              (undated.size() == 1 ? " copie :" : " copies :"),
          undated}});
  }

 private:
  using Line = std::pair<int, std::string>;
  static std::vector<std::string> InOrder(std::vector<Line> lines) {
    std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.first < b.first; });
    std::vector<std::string> out;
    for (Line& l : lines) out.push_back(std::move(l.second));
    return out;
  }

  std::vector<Line> lines_;
  std::vector<Line> undated_;
};

std::string PhotoName(const Module1::photo& p) {
  const std::string name = p.filename.Get();
  return name.empty() ? Module1::sans_chemin(p.shellpath.Get()) : name;
}

bool IsPlainFile(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

// Where the disk cannot show whether a copy would reach its photo, the photo is left out; in a
// folder where nothing bears the copy's name, it is written without such a question.
const char* const kUntold =
    "impossible de savoir si la copie remplacerait l'original (pour la copier, choisissez un dossier où aucun "
    "fichier ne porte ce nom)";

// Why writing over the existing `target` could replace the source itself (the same path, a hard
// link to it, a link that leads to it, another spelling of its name on a disk that takes both
// for one, the same file reached through another road: a FUSE layer over its folder, a share of
// it); "" when it is shown to be another file. A target that cannot be told from the source is
// kept as if it were the source. Telling may need an item of the program's own in the folder
// the target lies in: where none can be made for a cause that stops the copy's own write there
// as well (a read-only disk, no right to write, a full disk, a folder or a disk gone), that
// cause is the reason, said as a failed write of `shown`. A target that is a link is replaced
// itself, in its own folder, not in the one it leads to: a cause from there says nothing of the
// copy.
std::string ReplacesSource(const fw::FolderItem& target, const std::string& source, const std::string& shown) {
  int probeError = 0;
  switch (fw::CompareEntries(target.NativePath(), source, fw::SystemEntries(), &probeError)) {
    case fw::EntryMatch::Same: return "la copie remplacerait l'original";
    case fw::EntryMatch::Unknown: {
      const bool stopsWriting = probeError == EROFS || probeError == EACCES || probeError == EPERM ||
                                probeError == ENOSPC || probeError == EDQUOT || probeError == ENOENT ||
                                probeError == ENOTDIR || fw::IsDiskGone(probeError) ||
                                (probeError != 0 && fw::DiskUnreachable(target.NativePath()) != 0);
      if (stopsWriting && !target.IsAlias()) return PhotoCopy::NotWrittenReason(shown, target.NativePath(), probeError);
      return kUntold;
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

// How many copies as they are are written at once, and how many the run hands over ahead.
constexpr int kCopiesAtOnce = 4;
constexpr int kCopiesAhead = 2 * kCopiesAtOnce;
// How many times a photo's name may be found taken by something else once its copy is written
// (the photo then looked at again) before the photo is left out.
constexpr int kLooksAtATakenName = 3;

// One run: its destination, its exporter, its overwrite answer, the copies being written and
// what it left out.
class CopyRun {
 public:
  CopyRun(Window1& w, fw::FolderItem destination, std::unique_ptr<fw::QTGraphicsExporter> exporter)
      : w_(w), destination_(std::move(destination)), exporter_(std::move(exporter)) {}

  void Photo(int row);
  // Tells how the copies written meanwhile went, without waiting for the others.
  void TakeFinished();
  // Waits for every copy and tells how each went.
  void Finish();
  // The run stops: the copies not begun are dropped, those being written end whole (before the
  // run object goes), and nothing more is told.
  void Stop();
  const Omissions& Left() const { return left_; }

 private:
  // A photo to copy to `target`.
  struct Planned {
    int row = 0;
    std::string name;
    fw::FolderItem source;
    fw::FolderItem target;
    Module1::photo p;
    // Times its name was found taken once its copy was written.
    int taken = 0;
    // The copy was to take the source's date, which could not be read.
    bool dateUnread = false;
  };
  // Looks at what stands at the photo's name (once no copy being written may take it) and
  // copies it there, or asks, or leaves it out.
  void Look(Planned planned);
  void Place(Planned planned, bool exists);
  void CopyStep(Planned planned, bool replace);
  void Take(const fw::CopyQueue::Finished& done);
  void LookAgainAtTakenNames();
  void Advance();
  // A path under the destination as the user knows it from the mask: from the destination on.
  std::string Shown(const std::string& path) const;

  Window1& w_;
  fw::FolderItem destination_;
  std::unique_ptr<fw::QTGraphicsExporter> exporter_;
  bool askOverwrite_ = true;
  bool stopped_ = false;
  Omissions left_;
  // Declared last: goes first, waiting for the copies being written while the rest still stands.
  std::deque<Planned> writing_;  // in the order of the queue
  std::vector<Planned> takenNames_;
  fw::CopyQueue copies_{kCopiesAtOnce, kCopiesAhead};
};

void CopyRun::Photo(int row) {
  auto& list = w_.Control<fw::ListBox>("Listbox1");
  Module1::photo p;
  try {
    p = PhotoList::Record(list, row);
  } catch (const fw::TypeMismatchException&) {
    left_.Add(row, "ligne " + std::to_string(row + 1), "aucune photo");
    return;
  }
  const std::string name = PhotoName(p);
  const std::string shellpath = p.shellpath.Get();
  if (p.slidekind == 1 || shellpath.empty()) {
    left_.Add(row, name, "fond de couleur, sans fichier à copier");
    return;
  }
  const std::optional<fw::FolderItem> source = fw::GetFolderItem(shellpath, true);
  if (!source || !IsPlainFile(source->NativePath())) {
    left_.Add(row, name, "fichier introuvable");
    return;
  }

  const auto& format = w_.Control<fw::PopupMenu>("PopupMenu7");
  const std::int32_t formatRow =
      w_.Control<fw::CheckBox>("CheckBox9").Value() || format.ListIndex() > 0 ? format.ListIndex() : 0;
  const std::string path = Module1::Make_filename(shellpath, "", destination_.AbsolutePath(), p, formatRow);
  if (path.empty()) {
    left_.Add(row, name, source->CreationDate() ? "nom de copie vide" : "date de création illisible");
    return;
  }
  Look(Planned{row, name, *source, fw::FolderItem(path), std::move(p)});
}

void CopyRun::Look(Planned planned) {
  const std::string path = planned.target.NativePath();
  // The photos' order holds as if each were copied in turn: a copy being written to that name
  // (or to one the disk may take for it) is in place first, one reading from it has read it,
  // and the photo's own file is read once a copy written there is in place.
  while (copies_.Writes(path) || copies_.Reads(path) || copies_.Writes(planned.source.NativePath()))
    if (const auto done = copies_.Next(true)) Take(*done);
  int folderError = 0;
  std::string folder;
  bool exists = false;
  if (!PhotoCopy::MakeTargetFolders(destination_.AbsolutePath(), path, &folderError, &folder, &exists)) {
    if (folderError != 0 && !folder.empty())
      left_.Add(planned.row, planned.name, PhotoCopy::FolderNotMadeReason(Shown(folder), folder, folderError));
    else if (folderError != 0 || fw::DiskUnreachable(destination_.NativePath()) != 0)
      left_.Add(planned.row, planned.name, PhotoCopy::NotWrittenReason(Shown(path), path, folderError));
    else
      left_.Add(planned.row, planned.name, "dossier de destination impossible à créer");
    return;
  }
  Place(std::move(planned), exists);
}

void CopyRun::Place(Planned planned, bool exists) {
  const fw::FolderItem& target = planned.target;
  if (exists) {
    // A folder (or a pipe, a device...) of that name is never replaced; a link is, itself.
    if (target.Directory() || (!target.IsAlias() && !IsPlainFile(target.NativePath()))) {
      left_.Add(planned.row, planned.name, target.Name() + " n'est pas un fichier");
      return;
    }
    if (const std::string why = ReplacesSource(target, planned.source.NativePath(), Shown(target.NativePath()));
        !why.empty()) {
      left_.Add(planned.row, planned.name, why);
      return;
    }
    if (askOverwrite_) {
      switch (AskOverwrite(target)) {
        case fw::DialogButton::Action: break;
        case fw::DialogButton::Alternate: askOverwrite_ = false; break;
        case fw::DialogButton::Cancel: return;
      }
    }
  }
  // Where nothing stood, the copy takes the name only if nothing has taken it meanwhile.
  CopyStep(std::move(planned), exists);
}

std::string CopyRun::Shown(const std::string& path) const {
  std::string root = destination_.NativePath();
  if (root.empty() || root.back() != '/') root += '/';
  if (path.size() > root.size() && path.compare(0, root.size(), root) == 0) return path.substr(root.size());
  return fw::FolderItem(path).Name();
}

void CopyRun::CopyStep(Planned planned, bool replace) {
  const fw::FolderItem& target = planned.target;
  // The options as Copymode reads them: a photo copied as it is goes to the queue, with what it
  // needs read now (no other thread reads a control).
  if (w_.CopiesAsTheyAre(exporter_.get())) {
    fw::FileCopy copy{planned.source.NativePath(), target.NativePath(), replace, std::nullopt};
    if (w_.Control<fw::CheckBox>("CheckBox8").Value()) {
      copy.date = planned.source.CreationDate();
      planned.dateUnread = !copy.date;
    }
    while (copies_.Full())
      if (const auto done = copies_.Next(true)) Take(*done);
    copies_.Add(std::move(copy));
    writing_.push_back(std::move(planned));
    return;
  }
  int error = 0;
  std::optional<int> dateError;
  const PhotoCopy::CopyStatus status =
      w_.Copymode(planned.source, target, planned.p, exporter_.get(), &error, &dateError);
  if (status == PhotoCopy::CopyStatus::WriteFailed)
    left_.Add(planned.row, planned.name,
              PhotoCopy::NotWrittenReason(Shown(target.NativePath()), target.NativePath(), error));
  else if (status != PhotoCopy::CopyStatus::Copied)
    left_.Add(planned.row, planned.name, PhotoCopy::Describe(status));
  else if (dateError)
    left_.AddUndated(planned.row, Shown(target.NativePath()),
                     PhotoCopy::DateNotCarriedCause(*dateError, target.NativePath()));
  Advance();
}

void CopyRun::Take(const fw::CopyQueue::Finished& done) {
  Planned planned = std::move(writing_.front());
  writing_.pop_front();
  if (stopped_) return;
  const fw::FileCopyResult& r = done.result;
  const std::string& target = planned.target.NativePath();
  if (r.nameTaken) {
    // Something else took the name while the copy was written: it is looked at, judged and
    // asked about as any file found there.
    if (++planned.taken < kLooksAtATakenName) {
      takenNames_.push_back(std::move(planned));
      return;
    }
    left_.Add(planned.row, planned.name,
              "« " + Shown(target) + " » n'a pas pu être écrit : un autre fichier a pris ce nom pendant la copie");
  } else if (r.error != 0) {
    left_.Add(planned.row, planned.name, PhotoCopy::NotWrittenReason(Shown(target), target, r.error));
  } else if (planned.dateUnread || r.dateError) {
    left_.AddUndated(planned.row, Shown(target), PhotoCopy::DateNotCarriedCause(r.dateError.value_or(0), target));
  }
  Advance();
}

void CopyRun::LookAgainAtTakenNames() {
  while (!takenNames_.empty()) {
    Planned planned = std::move(takenNames_.front());
    takenNames_.erase(takenNames_.begin());
    Look(std::move(planned));
  }
}

void CopyRun::TakeFinished() {
  while (const auto done = copies_.Next(false)) Take(*done);
  LookAgainAtTakenNames();
}

void CopyRun::Finish() {
  for (;;) {
    while (const auto done = copies_.Next(true)) Take(*done);
    if (takenNames_.empty()) return;
    LookAgainAtTakenNames();
  }
}

void CopyRun::Stop() {
  stopped_ = true;
  takenNames_.clear();
  copies_.Cancel();
}

void CopyRun::Advance() {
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
    run.TakeFinished();
    run.Photo(row);
  }
  if (stopped) run.Stop();
  else run.Finish();

  bar.SetVisible(false);
  app->SetMouseCursor(fw::Cursor::Arrow);
  if (stopped) Module1::trace("Copie interrompue");
  else run.Left().Report();
}
