#pragma once

#include <optional>
#include <string>
#include <vector>

#include "framework/core/FolderItem.h"
#include "framework/core/Picture.h"
#include "framework/ui/DialogScript.h"

namespace fw {

// A kind of file offered by the open and save choosers: a display name and its extensions
// (without the dot, any letter case matches). The Mac type is kept for reference only.
struct FileType {
  std::string Name;
  std::string MacType;
  std::vector<std::string> Extensions;
};

// A question with up to three buttons. Empty captions hide the cancel and alternate buttons.
struct MessageDialog {
  enum IconKind { Note = 0, Caution = 1, Stop = 2, Question = 3 };
  int Icon = Note;
  std::string Title;
  std::string Message;
  std::string Explanation;
  std::string ActionCaption = "OK";
  std::string CancelCaption;
  std::string AlternateCaption;
  // Return presses the cancel button instead of the action button (a question whose safe
  // answer is no).
  bool CancelDefault = false;

  // Shows the dialog modally and returns the button pressed; closing it counts as Cancel.
  DialogButton ShowModal() const;
};

// Every modal dialog of the layer. Each goes through DialogScript first, so tests answer them.
struct Dialogs {
  // A message with an "OK" button.
  static void MsgBox(const std::string& text);
  static DialogButton Question(const MessageDialog& dialog);
  // The colour chooser, starting from `color`; true and `color` changed when the user chose one.
  static bool SelectColor(Color& color, const std::string& prompt);
  // Absolute path of the chosen file or folder; "" when cancelled.
  static std::string OpenFilePath(const std::vector<FileType>& types, const std::string& title = "");
  static std::string SaveFilePath(const std::vector<FileType>& types, const std::string& defaultName,
                                  const std::string& title = "");
  static std::string FolderPath(const std::string& prompt = "");
  // The folder chooser with its own window title, prompt, action button caption and start
  // folder (a start folder that does not exist opens the home folder); the prompt shows in the
  // title bar after the title. Scripts see the prompt.
  static std::string FolderPath(const std::string& prompt, const std::string& title,
                                const std::string& actionCaption, const std::string& initialFolder);

  // The same choosers giving a file item; none when cancelled.
  static std::optional<FolderItem> GetOpenFolderItem(const std::vector<FileType>& types);
  static std::optional<FolderItem> GetSaveFolderItem(const std::vector<FileType>& types,
                                                     const std::string& defaultName);
  static std::optional<FolderItem> SelectFolder(const std::string& prompt = "");
  static std::optional<FolderItem> SelectFolder(const std::string& prompt, const std::string& title,
                                                const std::string& actionCaption,
                                                const std::string& initialFolder);
};

inline void MsgBox(const std::string& text) { Dialogs::MsgBox(text); }
inline bool SelectColor(Color& color, const std::string& prompt) { return Dialogs::SelectColor(color, prompt); }
inline std::optional<FolderItem> GetOpenFolderItem(const std::vector<FileType>& types) {
  return Dialogs::GetOpenFolderItem(types);
}
inline std::optional<FolderItem> GetSaveFolderItem(const std::vector<FileType>& types, const std::string& defaultName) {
  return Dialogs::GetSaveFolderItem(types, defaultName);
}
inline std::optional<FolderItem> SelectFolder(const std::string& prompt = "") { return Dialogs::SelectFolder(prompt); }

}  // namespace fw
