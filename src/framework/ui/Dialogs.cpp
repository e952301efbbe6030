/*
 * Shows the layer's modal dialogs: message boxes, questions with up to three buttons, a colour
 * chooser, open and save file choosers and folder choosers, plus wrappers that return a
 * FolderItem. Each first asks DialogScript::Take. When a script is active, the scripted answer is
 * turned into the dialog's result and nothing appears on screen. Otherwise a Qt dialog is built on
 * the active window, given French labels and run with exec. Qt's non-native dialogs are requested,
 * which is what lets the custom labels and name filters apply; an empty path or a false result
 * means the user cancelled.
 */
#include "framework/ui/Dialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <map>

#include "framework/ui/UiInternal.h"

namespace fw {

using detail::FromQ;
using detail::ToQ;

namespace {

// The active window may be null, and the dialog then has no parent window.
QWidget* DialogParent() { return QApplication::activeWindow(); }

QString AppTitle() { return QStringLiteral("Maravel"); }

// The colour chooser is Qt's own; without Qt's French catalogue its labels would be English.
void FrenchColorLabels(QColorDialog& dialog) {
  // Labels are matched by their exact Qt text, mnemonic ampersands included; a text not in the
  // table is left as it is.
  static const std::map<QString, QString> kLabels = {
      {"&Basic colors", "Couleurs de &base"},
      {"&Custom colors", "Couleurs &personnalisées"},
      {"&Add to Custom Colors", "&Ajouter aux couleurs personnalisées"},
      {"&Pick Screen Color", "&Prélever une couleur à l'écran"},
      {"Hu&e:", "&Teinte :"},
      {"&Sat:", "&Saturation :"},
      {"&Val:", "&Valeur :"},
      {"&Red:", "&Rouge :"},
      {"&Green:", "&Vert :"},
      {"Bl&ue:", "Ble&u :"},
      {"A&lpha channel:", "Canal a&lpha :"},
      {"&HTML:", "&HTML :"},
  };
  for (QLabel* label : dialog.findChildren<QLabel*>()) {
    auto it = kLabels.find(label->text());
    if (it != kLabels.end()) label->setText(it->second);
  }
  for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
    auto it = kLabels.find(button->text());
    if (it != kLabels.end()) button->setText(it->second);
  }
  // The OK and Cancel buttons of the button box are renamed through the box itself, not by
  // matching their text.
  if (auto* box = dialog.findChild<QDialogButtonBox*>()) {
    if (auto* ok = box->button(QDialogButtonBox::Ok)) ok->setText("OK");
    if (auto* cancel = box->button(QDialogButtonBox::Cancel)) cancel->setText("Annuler");
  }
}

void FrenchFileLabels(QFileDialog& dialog, const QString& accept) {
  dialog.setLabelText(QFileDialog::LookIn, "Regarder dans :");
  dialog.setLabelText(QFileDialog::FileName, "Nom :");
  dialog.setLabelText(QFileDialog::FileType, "Type :");
  dialog.setLabelText(QFileDialog::Accept, accept);
  dialog.setLabelText(QFileDialog::Reject, "Annuler");
}

// A file type's extension without its leading dot.
QString BareExtension(const std::string& e) {
  QString ext = ToQ(e);
  if (ext.startsWith('.')) ext.remove(0, 1);
  return ext;
}

// Builds one filter per type with at least one usable extension; for example, "Image" with ".png"
// and "JPG" gives "Image (*.png *.PNG *.jpg *.JPG)". With two or more such filters, a combined one
// comes first, and the all-files filter always comes last, so an empty list of types yields only
// that one.
QStringList NameFilters(const std::vector<FileType>& types) {
  QStringList filters;
  QStringList all;
  for (const FileType& t : types) {
    QStringList patterns;
    for (const std::string& e : t.Extensions) {
      const QString ext = BareExtension(e);
      if (ext.isEmpty()) continue;
      // Name filters match case-sensitively on Linux: offer both spellings.
      for (const QString& v : {ext.toLower(), ext.toUpper()}) {
        QString p = "*." + v;
        if (!patterns.contains(p)) patterns << p;
      }
    }
    if (patterns.isEmpty()) continue;
    all << patterns;
    filters << ToQ(t.Name) + " (" + patterns.join(' ') + ")";
  }
  if (filters.size() > 1) filters.prepend("Tous les fichiers acceptés (" + all.join(' ') + ")");
  filters << "Tous les fichiers (*)";
  return filters;
}

// Joins the type names with ", "; this is the recorded text of an open dialog that has no title.
std::string TypeNames(const std::vector<FileType>& types) {
  std::string out;
  for (const FileType& t : types) {
    if (!out.empty()) out += ", ";
    out += t.Name;
  }
  return out;
}

}  // namespace

// A scripted message needs no result, so any answer returns at once.
void Dialogs::MsgBox(const std::string& text) {
  DialogAnswer scripted;
  if (DialogScript::Take("message", text, scripted)) return;
  QMessageBox box(QMessageBox::NoIcon, AppTitle(), ToQ(text), QMessageBox::NoButton, DialogParent());
  box.addButton("OK", QMessageBox::AcceptRole);
  box.exec();
}

DialogButton MessageDialog::ShowModal() const { return Dialogs::Question(*this); }

// Scripted answers give the button the real box would. A non-button answer is a cancellation.
// PressReturn gives Cancel only when the cancel button exists and is the default, as
// setDefaultButton does below. Alternate with no alternate caption becomes Cancel.
DialogButton Dialogs::Question(const MessageDialog& d) {
  DialogAnswer scripted;
  if (DialogScript::Take("question", d.Message, scripted)) {
    if (scripted.kind != DialogAnswer::Kind::Button) return DialogButton::Cancel;
    if (scripted.returnKey) return d.CancelDefault && !d.CancelCaption.empty() ? DialogButton::Cancel : DialogButton::Action;
    // A button that the dialog does not show cannot be pressed.
    if (scripted.button == DialogButton::Alternate && d.AlternateCaption.empty()) return DialogButton::Cancel;
    return scripted.button;
  }
  QMessageBox::Icon icon = QMessageBox::Information;
  switch (d.Icon) {
    case MessageDialog::Caution: icon = QMessageBox::Warning; break;
    case MessageDialog::Stop: icon = QMessageBox::Critical; break;
    case MessageDialog::Question: icon = QMessageBox::Question; break;
    default: break;
  }
  QMessageBox box(icon, d.Title.empty() ? AppTitle() : ToQ(d.Title), ToQ(d.Message), QMessageBox::NoButton,
                  DialogParent());
  if (!d.Explanation.empty()) box.setInformativeText(ToQ(d.Explanation));
  // The action button is always added, captioned "OK" when no caption is given; cancel and
  // alternate are added only with a caption.
  QPushButton* action = box.addButton(ToQ(d.ActionCaption.empty() ? "OK" : d.ActionCaption), QMessageBox::AcceptRole);
  QPushButton* cancel = nullptr;
  QPushButton* alternate = nullptr;
  if (!d.CancelCaption.empty()) cancel = box.addButton(ToQ(d.CancelCaption), QMessageBox::RejectRole);
  if (!d.AlternateCaption.empty()) alternate = box.addButton(ToQ(d.AlternateCaption), QMessageBox::DestructiveRole);
  box.setDefaultButton(d.CancelDefault && cancel ? cancel : action);
  if (cancel) box.setEscapeButton(cancel);
  box.exec();
  // Anything other than the action or alternate button, including closing the box, gives Cancel.
  QAbstractButton* clicked = box.clickedButton();
  if (clicked == action) return DialogButton::Action;
  if (alternate && clicked == alternate) return DialogButton::Alternate;
  return DialogButton::Cancel;
}

// A scripted colour keeps only its low 24 bits (0x12345678 gives 0x345678). `color` changes only
// when true is returned, so a cancel leaves the caller's value untouched.
bool Dialogs::SelectColor(Color& color, const std::string& prompt) {
  DialogAnswer scripted;
  if (DialogScript::Take("color", prompt, scripted)) {
    if (scripted.kind != DialogAnswer::Kind::Color) return false;
    color = scripted.color & 0xFFFFFFu;
    return true;
  }
  QColorDialog dialog(QColor(Red(color), Green(color), Blue(color)), DialogParent());
  dialog.setOption(QColorDialog::DontUseNativeDialog, true);
  dialog.setWindowTitle(prompt.empty() ? AppTitle() : ToQ(prompt));
  FrenchColorLabels(dialog);
  if (dialog.exec() != QDialog::Accepted) return false;
  QColor c = dialog.selectedColor();
  if (!c.isValid()) return false;
  color = RGB(c.red(), c.green(), c.blue());
  return true;
}

// Records the title, or the type names when there is no title; returns an absolute path, or an
// empty one when cancelled.
std::string Dialogs::OpenFilePath(const std::vector<FileType>& types, const std::string& title) {
  DialogAnswer scripted;
  if (DialogScript::Take("open", title.empty() ? TypeNames(types) : title, scripted))
    return scripted.kind == DialogAnswer::Kind::Path ? scripted.path : std::string();
  QFileDialog dialog(DialogParent(), title.empty() ? "Ouvrir" : ToQ(title), QDir::homePath());
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters(NameFilters(types));
  FrenchFileLabels(dialog, "Ouvrir");
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return FromQ(QFileInfo(dialog.selectedFiles().first()).absoluteFilePath());
}

// Recorded under the default name, not the title. Qt's overwrite confirmation is turned off and
// replaced by the French prompt in the loop below.
std::string Dialogs::SaveFilePath(const std::vector<FileType>& types, const std::string& defaultName,
                                  const std::string& title) {
  DialogAnswer scripted;
  if (DialogScript::Take("save", defaultName, scripted))
    return scripted.kind == DialogAnswer::Kind::Path ? scripted.path : std::string();
  QFileDialog dialog(DialogParent(), title.empty() ? "Enregistrer" : ToQ(title), QDir::homePath());
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters(NameFilters(types));
  // A name typed without an extension gets the file type's, as on every desktop: a movie saved
  // as "mon film" would not open in a player.
  for (const FileType& t : types)
    for (const std::string& e : t.Extensions)
      if (dialog.defaultSuffix().isEmpty()) dialog.setDefaultSuffix(BareExtension(e));
  // The default suffix is now the first non-empty extension among the types, since it is set only
  // while still empty; the default name is then preselected.
  dialog.selectFile(ToQ(defaultName));
  FrenchFileLabels(dialog, "Enregistrer");
  // Each pass runs the chooser once. A name that does not exist returns at once. An existing file
  // needs an explicit "Remplacer", with "Annuler" as the default, and declining reopens the
  // chooser. Cancelling the chooser ends with an empty path.
  while (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
    QFileInfo chosen(dialog.selectedFiles().first());
    if (!chosen.exists()) return FromQ(chosen.absoluteFilePath());
    QMessageBox ask(QMessageBox::Warning, AppTitle(),
                    QString("« %1 » existe déjà. Voulez-vous le remplacer ?").arg(chosen.fileName()),
                    QMessageBox::NoButton, DialogParent());
    QPushButton* replace = ask.addButton("Remplacer", QMessageBox::AcceptRole);
    QPushButton* keep = ask.addButton("Annuler", QMessageBox::RejectRole);
    ask.setDefaultButton(keep);
    ask.exec();
    if (ask.clickedButton() == replace) return FromQ(chosen.absoluteFilePath());
  }
  return {};
}

// Starts in the home folder, shows folders only, and uses the prompt as the window title.
std::string Dialogs::FolderPath(const std::string& prompt) {
  DialogAnswer scripted;
  if (DialogScript::Take("folder", prompt, scripted))
    return scripted.kind == DialogAnswer::Kind::Path ? scripted.path : std::string();
  QFileDialog dialog(DialogParent(), prompt.empty() ? "Choisir un dossier" : ToQ(prompt), QDir::homePath());
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly, true);
  FrenchFileLabels(dialog, "Choisir");
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return FromQ(QFileInfo(dialog.selectedFiles().first()).absoluteFilePath());
}

// Falls back to the home folder when initialFolder is empty or not an existing directory. For
// example, title "Export" with prompt "Pick a target" gives a window titled "Export — Pick a
// target".
std::string Dialogs::FolderPath(const std::string& prompt, const std::string& title,
                                const std::string& actionCaption, const std::string& initialFolder) {
  DialogAnswer scripted;
  if (DialogScript::Take("folder", prompt, scripted))
    return scripted.kind == DialogAnswer::Kind::Path ? scripted.path : std::string();
  const QString start = !initialFolder.empty() && QFileInfo(ToQ(initialFolder)).isDir() ? ToQ(initialFolder)
                                                                                        : QDir::homePath();
  // The chooser has no message line of its own, and a long prompt put before the name field
  // squeezes that field to nothing: the prompt goes into the title bar, after the title.
  QString caption = title.empty() ? QStringLiteral("Choisir un dossier") : ToQ(title);
  if (!prompt.empty()) caption += QStringLiteral(" — ") + ToQ(prompt);
  QFileDialog dialog(DialogParent(), caption, start);
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly, true);
  FrenchFileLabels(dialog, actionCaption.empty() ? "Choisir" : ToQ(actionCaption));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return FromQ(QFileInfo(dialog.selectedFiles().first()).absoluteFilePath());
}

namespace {
// An empty path from a cancelled chooser maps to no item.
std::optional<FolderItem> ItemFor(const std::string& path) {
  if (path.empty()) return std::nullopt;
  return FolderItem(path);
}
}  // namespace

std::optional<FolderItem> Dialogs::GetOpenFolderItem(const std::vector<FileType>& types) {
  return ItemFor(OpenFilePath(types));
}

std::optional<FolderItem> Dialogs::GetSaveFolderItem(const std::vector<FileType>& types,
                                                     const std::string& defaultName) {
  return ItemFor(SaveFilePath(types, defaultName));
}

std::optional<FolderItem> Dialogs::SelectFolder(const std::string& prompt) { return ItemFor(FolderPath(prompt)); }

std::optional<FolderItem> Dialogs::SelectFolder(const std::string& prompt, const std::string& title,
                                                const std::string& actionCaption,
                                                const std::string& initialFolder) {
  return ItemFor(FolderPath(prompt, title, actionCaption, initialFolder));
}

}  // namespace fw
