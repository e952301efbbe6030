#pragma once

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace fw {

class MenuBar;
class MenuItem;
class Picture;

enum class Cursor { Arrow, Wait };

// The single application object. Program code derives its own application class from it,
// binds its menu handlers by item name, and reaches it again through Application::Instance().
//
// Start-up: construct the object (it brings up the platform), give it its menu bar, bind the
// menu handlers, create the main window, then Run(). Run() raises the application's open event
// (Event_Open), then the open events of the windows created so far, in creation order, and then
// runs the event loop until Quit(). Windows created after that open at once.
class Application {
 public:
  // argc/argv must outlive the application (the platform keeps references to them).
  Application(int& argc, char** argv);
  virtual ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // The application object that exists (the most recently constructed one still alive).
  static Application* Instance();

  // Open events, then the event loop until Quit(); returns the exit status.
  int Run();
  // Open events only, without entering the loop (tests use this).
  void Start();
  bool Started() const { return started_; }
  // Ends the event loop with the given status.
  void Quit(int status = 0);
  // The quit command: closes every open window (each runs its close event), then quits.
  void QuitCommand();
  bool Quitting() const { return quitting_; }

  // One pass of the event loop; a positive ms runs the loop for that many milliseconds.
  void DoEvents(int ms = -1);
  // Runs `fn` on a later pass of the event loop, once the event being handled is over (a
  // handler that must not open a modal dialog inside a mouse press, for instance). An
  // exception that leaves `fn` is reported like one that leaves any handler.
  static void CallLater(std::function<void()> fn);

  // The mouse cursor as a plain setting: the last value set is what shows, however many times
  // the wait cursor was set before.
  void SetMouseCursor(Cursor cursor);
  void SetCursor(Cursor cursor) { SetMouseCursor(cursor); }
  Cursor MouseCursor() const { return cursor_; }

  // The user's request to stop a long command: Escape pressed in any window of the program
  // since the last ResetUserCancelled. A long loop resets it as it starts and asks after each
  // step, giving the event loop its turns in between (DoEvents) so that the key arrives.
  bool UserCancelled() const;
  void ResetUserCancelled();
  // The same request made by the program (a window closing under a long command).
  void RequestUserCancel();
  // Whether a key is held down now, named by the text KeyDown handlers receive for it
  // ("\x7f" Delete, " " Space, "a"...).
  bool KeyIsDown(const std::string& key) const;

  // The icon every window of the program shows (title bar, task bar); a null picture removes it.
  static void SetIcon(const Picture& icon);
  // Whether an icon is set.
  static bool HasIcon();

  // The executable's absolute path and the folder that holds it.
  static std::string ExecutableFile();
  static std::string ExecutableFolder();

  // Version of this build.
  static int MajorVersion();
  static int MinorVersion();
  static int BugVersion();
  static int NonReleaseVersion();
  // 0 development, 1 alpha, 2 beta, 3 final.
  static int StageCode();

  // The menu bar shown by windows that do not name one of their own. Not owned.
  void SetMenuBar(MenuBar* bar) { menuBar_ = bar; }
  MenuBar* GetMenuBar() const { return menuBar_; }

  // Menu commands: one handler per item name. A handler returns true when it handled the command.
  void AddMenuHandler(const std::string& itemName, std::function<bool()> handler);
  bool HasMenuHandler(const std::string& itemName) const;
  // Runs the handler bound to the item name; false when none is bound or it did not handle it.
  bool HandleMenuCommand(const std::string& itemName);

  // Opens a web address in the user's browser, or a file (an absolute path, taken as its
  // bytes) in the program that shows it; false when the platform refused.
  static bool OpenURL(const std::string& url);

  // The user's preferences folder and the system's temporary folder as absolute paths (the
  // same folders as fw::PreferencesFolder() and fw::TemporaryFolder()).
  static std::string PreferencesFolderPath();
  static std::string TemporaryFolderPath();

  // Report of an exception that no handler caught: standard error, then a message box.
  // Program code never needs to call it: the layer catches every exception that would otherwise
  // leave a handler and reports it here.
  static void ReportException(const std::string& where, std::exception_ptr error);
  // Replaces the report (tests); an empty function restores the default.
  static void SetExceptionReporter(std::function<void(const std::string& message)> reporter);

  // The application's open event, raised by Run()/Start() before any window opens.
  virtual void Event_Open() {}

  struct Platform;  // layer-internal

 private:
  std::unique_ptr<Platform> platform_;
  Application* previous_ = nullptr;
  MenuBar* menuBar_ = nullptr;
  std::map<std::string, std::function<bool()>> menuHandlers_;
  Cursor cursor_ = Cursor::Arrow;
  bool started_ = false;
  bool quitting_ = false;
};

}  // namespace fw
