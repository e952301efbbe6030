/*
 * Turns a key press into the one-character text that KeyDown handlers receive, and turns such a
 * text back into a key code with that text. KeyText gives fixed control characters for the
 * navigation and editing keys and otherwise takes the first typed character. KeyPressFor walks the
 * same pairs in reverse, so the two lists must be changed together for a round trip to hold.
 */
#include "framework/ui/KeyText.h"

#include <QKeyEvent>

namespace fw {

std::string KeyText(const QKeyEvent& event) {
  switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return "\r";
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return "\t";
    case Qt::Key_Escape: return "\x1b";
    case Qt::Key_Backspace: return "\b";
    case Qt::Key_Delete: return "\x7f";
    case Qt::Key_Left: return "\x1c";
    case Qt::Key_Right: return "\x1d";
    case Qt::Key_Up: return "\x1e";
    case Qt::Key_Down: return "\x1f";
    case Qt::Key_Home: return "\x01";
    case Qt::Key_End: return "\x04";
    case Qt::Key_PageUp: return "\x0b";
    case Qt::Key_PageDown: return "\x0c";
    default: break;
  }
  QString text = event.text();
  // A typed control character or DEL gives "", so those codes only ever come from the switch
  // above.
  if (text.isEmpty() || text.at(0).unicode() < 0x20 || text.at(0).unicode() == 0x7f) return {};
  // One character, even when an input method delivers several at once.
  qsizetype len = text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1;
  return text.left(len).toStdString();
}

}  // namespace fw

namespace fw {

// A single printable character maps to its uppercase code when that is below 127, e.g. "a" gives
// 65 with text "a". Other characters, including a surrogate pair, get Qt::Key_unknown.
std::optional<KeyPress> KeyPressFor(const std::string& text) {
  struct Special {
    const char* text;
    int code;
  };
  static const Special kSpecial[] = {
      {"\r", Qt::Key_Return}, {"\t", Qt::Key_Tab},   {"\x1b", Qt::Key_Escape}, {"\b", Qt::Key_Backspace},
      {"\x7f", Qt::Key_Delete}, {"\x1c", Qt::Key_Left}, {"\x1d", Qt::Key_Right}, {"\x1e", Qt::Key_Up},
      {"\x1f", Qt::Key_Down},   {"\x01", Qt::Key_Home}, {"\x04", Qt::Key_End},   {"\x0b", Qt::Key_PageUp},
      {"\x0c", Qt::Key_PageDown},
  };
  for (const Special& s : kSpecial) {
    // The platform sends the control character as the typed text of these keys.
    if (text == s.text) return KeyPress{s.code, text};
  }
  const QString q = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  const qsizetype len = !q.isEmpty() && q.at(0).isHighSurrogate() ? 2 : 1;
  // An empty text, several characters or a leading control character give no press; a surrogate
  // pair counts as one character.
  if (q.isEmpty() || q.size() != len || q.at(0).unicode() < 0x20) return std::nullopt;
  const QChar upper = q.at(0).toUpper();
  const int code = len == 1 && upper.unicode() < 0x7f ? static_cast<int>(upper.unicode()) : static_cast<int>(Qt::Key_unknown);
  return KeyPress{code, text};
}

}  // namespace fw
