// Dialogs go through the script in tests: queued answers are given in order, and a dialog
// nobody expected is reported.

#include <gtest/gtest.h>

#include <new>
#include <system_error>

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <string>
#include <vector>

#include "framework/ui/Application.h"
#include "framework/ui/DialogScript.h"
#include "framework/ui/Dialogs.h"

using namespace fw;

namespace {

// Captures reports of unexpected dialogs instead of failing the running test.
class CaptureFailures {
 public:
  // Installs a handler that collects messages, and keeps the handler it replaces.
  CaptureFailures() {
    previous_ = DialogScript::SetFailureHandler([this](const std::string& m) { messages.push_back(m); });
  }
  // Puts back the previous handler so that reports made after this object is gone are no longer
  // collected here.
  ~CaptureFailures() { DialogScript::SetFailureHandler(previous_); }
  std::vector<std::string> messages;

 private:
  DialogScript::FailureHandler previous_;
};

}  // namespace

// Each dialog takes the answer at the front of the queue, so the dialogs below must open in the
// same order as the answers were queued: seven answers for seven dialogs.
TEST(UiDialogs, QueuedAnswersAreGivenInOrder) {
  DialogScript::Queue(DialogAnswer::Ok());
  DialogScript::Queue(DialogAnswer::Press(DialogButton::Alternate));
  DialogScript::Queue(DialogAnswer::ChooseColor(RGB(255, 128, 0)));
  DialogScript::Queue(DialogAnswer::ChoosePath("/tmp/photos/a.jpg"));
  DialogScript::Queue(DialogAnswer::ChoosePath("/tmp/out/mon film.xml"));
  DialogScript::Queue(DialogAnswer::Cancel());
  DialogScript::Queue(DialogAnswer::Cancel());

  MsgBox("Copie terminée");
  MessageDialog question;
  question.Icon = MessageDialog::Caution;
  question.Message = "Le fichier existe déjà.";
  question.ActionCaption = "Remplacer";
  question.CancelCaption = "Annuler";
  question.AlternateCaption = "Tout remplacer";
  // Alternate can be pressed only because an AlternateCaption is set (compare the test at 509).
  EXPECT_EQ(question.ShowModal(), DialogButton::Alternate);
  Color c = 0;
  // The Color answer makes SelectColor return true and write the chosen colour into c.
  EXPECT_TRUE(SelectColor(c, "Couleur de fond"));
  EXPECT_EQ(c, RGB(255, 128, 0));
  EXPECT_EQ(Dialogs::OpenFilePath({{"JPEG", "JPEG", {"jpg", "jpeg"}}}), "/tmp/photos/a.jpg");
  EXPECT_EQ(Dialogs::SaveFilePath({{"XML", "TEXT", {"xml"}}}, "mon film.xml"), "/tmp/out/mon film.xml");
  // The first Cancel makes the folder chooser return an empty path.
  EXPECT_EQ(Dialogs::FolderPath(), "");
  Color keep = RGB(1, 2, 3);
  // The second Cancel makes SelectColor return false and leave the colour untouched.
  EXPECT_FALSE(SelectColor(keep, "Couleur du cadre"));
  EXPECT_EQ(keep, RGB(1, 2, 3));

  // History keeps one entry for each dialog shown, with its kind and its text: the message, the
  // colour chooser's title, or the name suggested for saving.
  const auto& h = DialogScript::History();
  ASSERT_EQ(h.size(), 7u);
  EXPECT_EQ(h[0].kind, "message");
  EXPECT_EQ(h[0].text, "Copie terminée");
  EXPECT_EQ(h[1].kind, "question");
  EXPECT_EQ(h[2].kind, "color");
  EXPECT_EQ(h[2].text, "Couleur de fond");
  EXPECT_EQ(h[3].kind, "open");
  EXPECT_EQ(h[4].kind, "save");
  EXPECT_EQ(h[4].text, "mon film.xml");
  EXPECT_EQ(h[5].kind, "folder");
}

TEST(UiDialogs, ChoosersGiveFileItemsOrNone) {
  DialogScript::Queue(DialogAnswer::ChoosePath("/tmp/photos"));
  DialogScript::Queue(DialogAnswer::Cancel());
  // A chosen path becomes a folder item; a cancelled chooser gives an empty optional.
  auto folder = SelectFolder("Dossier à importer");
  ASSERT_TRUE(folder.has_value());
  EXPECT_EQ(folder->AbsolutePath(), "/tmp/photos");
  EXPECT_FALSE(GetSaveFolderItem({{"XML", "TEXT", {"xml"}}}, "mon film.xml").has_value());
}

TEST(UiDialogs, ButtonThatTheDialogDoesNotShowCannotBePressed) {
  DialogScript::Queue(DialogAnswer::Press(DialogButton::Alternate));
  MessageDialog d;
  d.Message = "Dossier DVD existant";
  d.CancelCaption = "Annuler";
  // Pressing a button the dialog does not show falls back to Cancel.
  EXPECT_EQ(d.ShowModal(), DialogButton::Cancel);
}

TEST(UiDialogs, ReturnPressesTheDefaultButton) {
  struct Case {
    bool cancelDefault;
    const char* cancelCaption;
    DialogButton pressed;
  };
  // Return presses Action unless CancelDefault is set and a cancel button exists; an empty cancel
  // caption means there is no cancel button.
  const Case cases[] = {
      {false, "Annuler", DialogButton::Action},
      {true, "Annuler", DialogButton::Cancel},
      {true, "", DialogButton::Action},  // no cancel button to be the default
  };
  for (const Case& c : cases) {
    MessageDialog d;
    d.Message = "Le fichier existe déjà.";
    d.ActionCaption = "Ecraser";
    d.CancelCaption = c.cancelCaption;
    d.AlternateCaption = "Tout écraser";
    d.CancelDefault = c.cancelDefault;
    DialogScript::Queue(DialogAnswer::PressReturn());
    // Streaming the case into the failure message shows which case failed.
    EXPECT_EQ(d.ShowModal(), c.pressed) << c.cancelDefault << " " << c.cancelCaption;
  }
}

TEST(UiDialogs, UnexpectedDialogIsReportedAndAnsweredAsCancelled) {
  CaptureFailures failures;
  MessageDialog d;
  d.Message = "Ecraser ?";
  d.CancelCaption = "Non";
  // With no answer queued, the dialog is reported to the failure handler, and the report includes
  // the dialog's message; the dialog returns Cancel.
  EXPECT_EQ(d.ShowModal(), DialogButton::Cancel);
  ASSERT_EQ(failures.messages.size(), 1u);
  EXPECT_NE(failures.messages[0].find("Ecraser ?"), std::string::npos);

  // An answer of the wrong kind is not used: it stays queued for the dialog it was meant for.
  DialogScript::Queue(DialogAnswer::ChoosePath("/tmp/x"));
  Color c = 0;
  // A path answer does not fit a colour chooser, so that chooser is reported and cancelled, while
  // the answer stays pending for the next dialog that can use it.
  EXPECT_FALSE(SelectColor(c, "Couleur"));
  EXPECT_EQ(failures.messages.size(), 2u);
  EXPECT_EQ(DialogScript::Pending(), 1u);
  // The folder chooser takes the path that was left in the queue.
  EXPECT_EQ(Dialogs::FolderPath("Dossier"), "/tmp/x");
}

TEST(UiDialogs, UncaughtExceptionReportShowsAMessage) {
  DialogScript::Queue(DialogAnswer::Ok());
  // ReportException shows a message whose text includes the exception's message; the queued Ok
  // answers it.
  Application::ReportException("test", std::make_exception_ptr(std::runtime_error("disque plein")));
  ASSERT_EQ(DialogScript::History().size(), 1u);
  EXPECT_EQ(DialogScript::History()[0].kind, "message");
  EXPECT_NE(DialogScript::History()[0].text.find("disque plein"), std::string::npos);
}

// Memory that ran short is said in words, not as the system's English text.
TEST(UiDialogs, MemoryThatRanShortIsSaidInFrench) {
  // An allocation failure and two system error codes must all produce the same French sentence
  // instead of the system's text.
  const std::exception_ptr failures[] = {
      std::make_exception_ptr(std::bad_alloc()),
      std::make_exception_ptr(std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again))),
      std::make_exception_ptr(std::system_error(std::make_error_code(std::errc::not_enough_memory))),
  };
  for (const auto& failure : failures) {
    // Reset runs for each case so that History holds only that case's dialog.
    DialogScript::Reset();
    DialogScript::Queue(DialogAnswer::Ok());
    Application::ReportException("event delivery", failure);
    ASSERT_EQ(DialogScript::History().size(), 1u);
    EXPECT_EQ(DialogScript::History()[0].text,
              "La mémoire de l'ordinateur a manqué : ce qui était en cours a été abandonné.");
  }
}

TEST(UiDialogs, WebAddressIsRecordedNotOpenedUnderTheScript) {
  // While the script is active, OpenURL returns true and records a url entry in History without
  // opening anything.
  EXPECT_TRUE(Application::OpenURL("https://example.org/maravel"));
  ASSERT_EQ(DialogScript::History().size(), 1u);
  EXPECT_EQ(DialogScript::History()[0].kind, "url");
  EXPECT_EQ(DialogScript::History()[0].text, "https://example.org/maravel");
}

// The real choosers instead of the script while it lives; the script comes back afterwards.
struct RealDialogs {
  // This member is initialized before the constructor body runs, so the failure handler is taken
  // out before Deactivate and passed back to Activate in the destructor.
  DialogScript::FailureHandler handler = DialogScript::SetFailureHandler(nullptr);
  RealDialogs() { DialogScript::Deactivate(); }
  ~RealDialogs() { DialogScript::Activate(handler); }
};

// A name typed without an extension gets the first file type's extension; an extension that is
// typed, in any case and of any type, is kept as typed.
TEST(UiDialogs, ASavedNameWithoutExtensionGetsTheFileTypes) {
  const RealDialogs real;
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  struct Case {
    const char* typed;
    const char* saved;
  };
  for (const Case c : {Case{"film", "film.mov"}, Case{"film.MOV", "film.MOV"}, Case{"film.avi", "film.avi"}}) {
    SCOPED_TRACE(c.typed);
    // SaveFilePath blocks in the chooser's own modal loop, so a timer that fires inside that loop
    // finds the dialog and answers it.
    QTimer watch;
    int looks = 0;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) {
          watch.stop();
          d->setDirectory(folder.path());
          // The name field is looked up by its object name; if it is not found, the suggested name
          // stays in place.
          if (auto* name = d->findChild<QLineEdit*>("fileNameEdit")) name->setText(QString::fromUtf8(c.typed));
          // Accepting the dialog stands for a click on its save button.
          static_cast<QDialog*>(d)->accept();  // the save button, as a click would
          return;
        }
      // After 200 looks at 10 ms each, about two seconds, polling stops so the timer cannot run
      // forever; the expectation below then fails.
      if (++looks > 200) watch.stop();
    });
    watch.start(10);
    const std::string saved = Dialogs::SaveFilePath({{"video/MOV", "", {"mov"}}}, "mon film");
    EXPECT_EQ(saved, (folder.path() + "/" + QString::fromUtf8(c.saved)).toStdString());
  }
}

// The toolkit's own texts in a standard dialog come from its French catalogue: the file
// chooser's column headings are never set by the layer.
TEST(UiDialogs, StandardFileChooserShowsTheToolkitsFrenchTexts) {
  // The toolkit reports where its translation catalogues are installed; without the French
  // catalogue the test cannot expect French texts.
  const QString catalogues = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  if (!QFileInfo::exists(catalogues + "/qtbase_fr.qm"))
    GTEST_SKIP() << "Qt's French catalogue qtbase_fr.qm is not in " << catalogues.toStdString()
                 << " (Debian package qt6-translations-l10n)";
  // The real chooser this time: read once it shows, then dismissed.
  const RealDialogs real;
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString photo = folder.filePath("photo.jpg");
  {
    QFile file(photo);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Only the .jpg name matters for the kind that is looked up; a few bytes are enough to create
    // the file.
    file.write("\xFF\xD8\xFF\xE0");
  }
  QStringList headings;
  QString folderKind, photoKind;
  int looks = 0;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    QFileDialog* dialog = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) dialog = d;
    if (!dialog) {
      if (++looks > 200) watch.stop();  // never shown: the test fails below
      return;
    }
    watch.stop();
    // Reads each column heading of the chooser's tree view from its model.
    if (auto* tree = dialog->findChild<QTreeView*>())
      for (int c = 0; c < tree->model()->columnCount(tree->rootIndex()); ++c)
        headings << tree->model()->headerData(c, Qt::Horizontal).toString();
    // The icon provider's type() gives the text that the Type column shows for a file or folder.
    if (const QAbstractFileIconProvider* kinds = dialog->iconProvider()) {
      folderKind = kinds->type(QFileInfo(folder.path()));
      photoKind = kinds->type(QFileInfo(photo));
    }
    // Rejecting the chooser makes OpenFilePath return an empty path, which is checked below.
    dialog->reject();
  });
  watch.start(10);
  EXPECT_EQ(Dialogs::OpenFilePath({{"Images JPEG", "", {"jpg"}}}), "");
  EXPECT_TRUE(headings.contains("Taille")) << headings.join(", ").toStdString();
  EXPECT_TRUE(headings.contains(QString::fromUtf8("Dernière modification"))) << headings.join(", ").toStdString();
  EXPECT_FALSE(headings.contains("Size"));
  // The "Type" column: folders, and files by their kind in French.
  EXPECT_EQ(folderKind.toStdString(), "Dossier");
  EXPECT_EQ(photoKind.toStdString(), "image JPEG");
}
