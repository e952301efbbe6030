#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "framework/core/Picture.h"

namespace fw {

class Window;

// Which button closed a message dialog.
enum class DialogButton { Action, Cancel, Alternate };

// A prepared answer to the next dialog. Every modal dialog of the layer (message boxes,
// questions, colour, file and folder choosers, modal windows, contextual menus) asks the script
// first; while a script is active no dialog is ever shown on screen.
struct DialogAnswer {
  enum class Kind { Button, Color, Path, Cancel, Window, Menu };
  Kind kind = Kind::Cancel;
  DialogButton button = DialogButton::Action;
  // The Return key rather than a button named: the dialog's default button answers.
  bool returnKey = false;
  Color color = 0;
  std::string path;
  std::string menuChoice;
  std::function<void(Window&)> window;

  // The action (default) button of a message box or question; "OK" of a simple message.
  static DialogAnswer Ok() { return Press(DialogButton::Action); }
  static DialogAnswer Press(DialogButton b) {
    DialogAnswer a;
    a.kind = Kind::Button;
    a.button = b;
    return a;
  }
  // Return pressed in a message box or question: whichever button is its default.
  static DialogAnswer PressReturn() {
    DialogAnswer a = Press(DialogButton::Action);
    a.returnKey = true;
    return a;
  }
  // Any dialog dismissed by the user (cancel button, Escape, close box).
  static DialogAnswer Cancel() { return DialogAnswer{}; }
  static DialogAnswer ChooseColor(Color c) {
    DialogAnswer a;
    a.kind = Kind::Color;
    a.color = c;
    return a;
  }
  // A file (open or save chooser) or a folder (folder chooser), as an absolute path.
  static DialogAnswer ChoosePath(std::string path) {
    DialogAnswer a;
    a.kind = Kind::Path;
    a.path = std::move(path);
    return a;
  }
  // A modal window: `act` runs while the window is shown modally (it may set controls and
  // press buttons); the window is closed afterwards if `act` left it open.
  static DialogAnswer InWindow(std::function<void(Window&)> act) {
    DialogAnswer a;
    a.kind = Kind::Window;
    a.window = std::move(act);
    return a;
  }
  // A contextual menu: the entry whose caption path matches, submenus joined by "/"
  // (for example "Modifier sélection/Lieu"), or an item name.
  static DialogAnswer ChooseMenu(std::string captionPathOrName) {
    DialogAnswer a;
    a.kind = Kind::Menu;
    a.menuChoice = std::move(captionPathOrName);
    return a;
  }
};

// What was shown, in order: kind ("message", "question", "color", "open", "save", "folder",
// "window", "menu", "url") and its main text (message, prompt, window title, address).
struct DialogRecord {
  std::string kind;
  std::string text;
};

// The one place where dialogs are answered in tests. A test queues answers, runs a command and
// checks the history; a dialog that appears while the script is active and no answer of its
// kind is next in the queue is reported as unexpected (the test main fails the running test)
// and is answered as if cancelled, so the program goes on.
class DialogScript {
 public:
  using FailureHandler = std::function<void(const std::string& message)>;

  static void Activate(FailureHandler onUnexpected);
  static void Deactivate();
  static bool Active();
  // Replaces the failure handler and returns the previous one (tests of the mechanism itself).
  static FailureHandler SetFailureHandler(FailureHandler onUnexpected);

  static void Queue(DialogAnswer answer);
  static std::size_t Pending();
  // Drops queued answers and history.
  static void Reset();
  static const std::vector<DialogRecord>& History();

  // Layer-internal: the answer for a dialog of `kind` that is about to appear. Returns false
  // when no script is active (the dialog is then really shown). When active, records the dialog
  // and fills `answer`: the queued answer when the next one suits the dialog, otherwise a
  // cancellation after reporting the unexpected dialog.
  static bool Take(const std::string& kind, const std::string& text, DialogAnswer& answer);
  // Layer-internal: records an event that needs no answer (an address opened).
  static bool Record(const std::string& kind, const std::string& text);
};

}  // namespace fw
