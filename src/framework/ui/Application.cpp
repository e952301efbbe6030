#include "framework/ui/Application.h"

#include <QApplication>
#include <QDialog>
#include <QCursor>
#include <QDesktopServices>
#include <QLibraryInfo>
#include <QEventLoop>
#include <QDeadlineTimer>
#include <QIcon>
#include <QKeyEvent>
#include <QLocale>
#include <QPixmap>
#include <QTimer>
#include <QTranslator>
#include <QUrl>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>

#include "framework/core/FolderItem.h"
#include "framework/core/Picture.h"
#include "framework/core/StandardFolders.h"
#include "framework/core/SystemErrors.h"
#include "framework/ui/DialogScript.h"
#include "framework/ui/KeyText.h"
#include "framework/ui/Dialogs.h"
#include "framework/ui/UiInternal.h"

namespace fw {

namespace {

Application* g_current = nullptr;
std::function<void(const std::string&)> g_reporter;

// The toolkit's application with one addition: nothing thrown while an event is delivered goes
// back into the toolkit. Handlers are already guarded one by one; this is the last net.
class GuardedQApplication : public QApplication {
 public:
  GuardedQApplication(int& argc, char** argv) : QApplication(argc, argv) {}
  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (...) {
      Application::ReportException("event delivery", std::current_exception());
      return false;
    }
  }
};

std::string DescribeException(std::exception_ptr error) {
  try {
    if (error) std::rethrow_exception(error);
    return "unknown error";
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

// Watches the keyboard for the whole program before any widget sees a key: notes Escape as a
// cancel request (a field of a window may use the key as well: it still counts) and keeps the
// keys held down. Escape typed in a standard dialog only answers that dialog: skipping one
// file at an overwrite question must not stop the run that asked it.
class KeyWatch : public QObject {
 public:
  bool cancelled = false;
  std::map<int, std::string> down;  // key code -> its KeyDown text

  bool eventFilter(QObject* watched, QEvent* event) override {
    const bool toWidget = watched->isWidgetType();
    if (event->type() == QEvent::KeyPress && toWidget) {
      const auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() == Qt::Key_Escape && !qobject_cast<QDialog*>(static_cast<QWidget*>(watched)->window()))
        cancelled = true;
      down[key->key()] = KeyText(*key);
    } else if (event->type() == QEvent::KeyRelease && toWidget) {
      const auto* key = static_cast<QKeyEvent*>(event);
      if (!key->isAutoRepeat()) down.erase(key->key());
    } else if (event->type() == QEvent::ApplicationDeactivate || event->type() == QEvent::WindowDeactivate) {
      down.clear();  // a release made elsewhere never arrives
    }
    return false;
  }
};

// The few toolkit texts that its French catalogue leaves in English: the kinds of entries the
// file chooser names in its "Type" column (files are named by their MIME type's comment, which
// follows the default locale).
class FileKindNames : public QTranslator {
 public:
  bool isEmpty() const override { return false; }
  QString translate(const char* context, const char* source, const char* /*disambiguation*/,
                    int /*n*/) const override {
    if (!context || !source || std::strcmp(context, "QAbstractFileIconProvider") != 0) return {};
    static const std::map<std::string, const char*> kNames = {
        {"Drive", "Lecteur"}, {"Folder", "Dossier"},     {"File Folder", "Dossier"}, {"File", "Fichier"},
        {"Shortcut", "Raccourci"}, {"Alias", "Alias"}, {"Unknown", "Inconnu"},        {"%1 File", "Fichier %1"},
    };
    auto it = kNames.find(source);
    return it == kNames.end() ? QString() : QString::fromUtf8(it->second);
  }
};

}  // namespace

struct Application::Platform {
  std::unique_ptr<QApplication> app;  // null when the toolkit was already up
  QTranslator qtTranslator;
  FileKindNames fileKinds;
  KeyWatch keys;
  int exitStatus = 0;
};

Application::Application(int& argc, char** argv) : platform_(std::make_unique<Platform>()) {
  // A file-size limit (ulimit -f) ends a process that writes past it, unsaved work and all;
  // ignored, the signal leaves the write failing with EFBIG, as on a full disk, and every
  // writer says so. The programs started from here inherit it: ffmpeg then fails the same way.
  std::signal(SIGXFSZ, SIG_IGN);
  if (!QCoreApplication::instance()) {
    KeepPictureMemoryMapped();
    platform_->app = std::make_unique<GuardedQApplication>(argc, argv);
    QCoreApplication::setApplicationName("Maravel");
    // The interface is French whatever the session's language: the toolkit's own texts
    // (standard dialogs, edit menus) come from its French catalogue when it is installed, and
    // what the toolkit names through the locale (file type names, dates and sizes in the file
    // chooser) follows a French default locale. The program's own numbers never go through it.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    if (platform_->qtTranslator.load(QLocale(QLocale::French), "qtbase", "_",
                                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
      QCoreApplication::installTranslator(&platform_->qtTranslator);
    QCoreApplication::installTranslator(&platform_->fileKinds);
  }
  if (QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(&platform_->keys);
  previous_ = g_current;
  g_current = this;
}

Application::~Application() {
  if (g_current == this) g_current = previous_;
  if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(&platform_->keys);
  if (platform_->app) {
    detail::DestroyLayerWindows();
    while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
  }
}

Application* Application::Instance() { return g_current; }

void Application::Start() {
  if (started_) return;
  started_ = true;
  detail::GuardedVoid("application open", [this] { Event_Open(); });
  detail::OpenPendingWindows();
}

int Application::Run() {
  Start();
  if (quitting_) return platform_->exitStatus;
  int status = QApplication::exec();
  return quitting_ ? platform_->exitStatus : status;
}

void Application::Quit(int status) {
  quitting_ = true;
  platform_->exitStatus = status;
  QCoreApplication::exit(status);
}

void Application::QuitCommand() {
  // A window's close event may have quit already, with its own status.
  if (detail::CloseAllWindows() && !quitting_) Quit(0);
}

void Application::DoEvents(int ms) {
  if (ms > 0) {
    // Events (and timers) are handled as they come for that long. Not through an event loop of
    // its own: once the application has been asked to quit, a new event loop ends at once.
    QDeadlineTimer deadline(ms, Qt::PreciseTimer);
    QTimer wake;  // ends the last wait at the deadline
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    while (!deadline.hasExpired()) {
      if (!wake.isActive()) wake.start(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
  } else {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
}

void Application::CallLater(std::function<void()> fn) {
  if (!fn || !QCoreApplication::instance()) return;
  QTimer::singleShot(0, QCoreApplication::instance(), [fn = std::move(fn)] {
    try {
      fn();
    } catch (...) {
      ReportException("deferred call", std::current_exception());
    }
  });
}

void Application::SetMouseCursor(Cursor cursor) {
  cursor_ = cursor;
  if (cursor == Cursor::Wait) {
    if (QGuiApplication::overrideCursor())
      QGuiApplication::changeOverrideCursor(Qt::WaitCursor);
    else
      QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    // A plain setting, not a stack: however many wait cursors were set, the arrow shows now.
    while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
  }
}

bool Application::UserCancelled() const { return platform_->keys.cancelled; }

void Application::ResetUserCancelled() { platform_->keys.cancelled = false; }

void Application::RequestUserCancel() { platform_->keys.cancelled = true; }

bool Application::KeyIsDown(const std::string& key) const {
  for (const auto& [code, text] : platform_->keys.down)
    if (text == key) return true;
  return false;
}

std::string Application::ExecutableFile() {
  std::error_code ec;
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) return path.string();
  return detail::FromQ(QCoreApplication::applicationFilePath());
}

std::string Application::ExecutableFolder() {
  return std::filesystem::path(ExecutableFile()).parent_path().string();
}

void Application::SetIcon(const Picture& icon) {
  if (!QCoreApplication::instance()) return;
  const QImage shown = detail::ShownImage(icon);
  QApplication::setWindowIcon(shown.isNull() ? QIcon() : QIcon(QPixmap::fromImage(shown)));
}

bool Application::HasIcon() { return !QApplication::windowIcon().isNull(); }

int Application::MajorVersion() { return MARAVEL_VERSION_MAJOR; }
int Application::MinorVersion() { return MARAVEL_VERSION_MINOR; }
int Application::BugVersion() { return MARAVEL_VERSION_PATCH; }
int Application::NonReleaseVersion() { return MARAVEL_NONRELEASE; }
int Application::StageCode() { return MARAVEL_STAGE; }

void Application::AddMenuHandler(const std::string& itemName, std::function<bool()> handler) {
  menuHandlers_[itemName] = std::move(handler);
}

bool Application::HasMenuHandler(const std::string& itemName) const {
  auto it = menuHandlers_.find(itemName);
  return it != menuHandlers_.end() && it->second;
}

bool Application::HandleMenuCommand(const std::string& itemName) {
  auto it = menuHandlers_.find(itemName);
  if (it == menuHandlers_.end() || !it->second) return false;
  auto handler = it->second;  // the handler may rebind its own entry
  return detail::Guarded(("menu " + itemName).c_str(), false, handler);
}

bool Application::OpenURL(const std::string& url) {
  if (DialogScript::Record("url", url)) return true;
  // A file's path goes as its bytes (see FolderItem::Launch): as text, a name that is not
  // UTF-8 would name another file.
  if (!url.empty() && url[0] == '/') return FolderItem(url).Launch();
  return QDesktopServices::openUrl(QUrl::fromUserInput(detail::ToQ(url)));
}

std::string Application::PreferencesFolderPath() { return PreferencesFolder().AbsolutePath(); }

std::string Application::TemporaryFolderPath() { return TemporaryFolder().AbsolutePath(); }

void Application::SetExceptionReporter(std::function<void(const std::string&)> reporter) {
  g_reporter = std::move(reporter);
}

void Application::ReportException(const std::string& where, std::exception_ptr error) {
  static bool reporting = false;
  // Memory running short is no fault of the program: the user is told what happened, in words.
  std::string message = IsMemoryFailure(error)
                            ? std::string("La mémoire de l'ordinateur a manqué : ce qui était en cours a été abandonné.")
                            : "Erreur inattendue (" + where + ") : " + DescribeException(error);
  std::cerr << "Maravel: " << message << std::endl;
  if (reporting) return;  // a failure inside the report itself goes to standard error only
  reporting = true;
  try {
    if (g_reporter)
      g_reporter(message);
    else if (QCoreApplication::instance())
      Dialogs::MsgBox(message);
  } catch (...) {
  }
  reporting = false;
}

}  // namespace fw
