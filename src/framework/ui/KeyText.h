#pragma once

// Layer-internal: the text that KeyDown handlers receive for a key press.

#include <optional>
#include <string>

class QKeyEvent;

namespace fw {

// One character: the typed character, or a control character for the keys that type none
// (Return and Enter 13, Tab 9, Escape 27, Backspace 8, Delete 127, arrows 28-31, Home 1,
// End 4, Page Up 11, Page Down 12). "" for keys that give neither (a lone modifier).
std::string KeyText(const QKeyEvent& event);

// The key code and typed text of a press that gives `text` back through KeyText; none for a
// text that no single key gives ("" or several characters).
struct KeyPress {
  int code = 0;
  std::string text;
};
std::optional<KeyPress> KeyPressFor(const std::string& text);

}  // namespace fw
