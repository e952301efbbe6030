// Saving and restoring the settings file.
#include "persist/Settings.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/Module1.h"
#include "encode/OutputControls.h"
#include "framework/core/FolderItem.h"
#include "framework/core/RegularFile.h"
#include "framework/core/StandardFolders.h"
#include "framework/core/Text.h"
#include "framework/core/XmlDocument.h"
#include "mainwindow/Window1.h"
#include "persist/Setup.h"

namespace persist {

namespace {

// Where a key's value lives: a global of Module1, or a control of the main window of the given
// kind; ReadValue and Apply both switch on it.
enum class Source { Global, Popup, CheckBox, EditField, Slider };

// One settings entry: the element name in the file, the form its value must have to be taken,
// where the value lives, and the window control's name (empty for a global).
struct Key {
  const char* element;
  ValueForm form;
  Source source;
  const char* control;
};

// The file's order is part of its format: a codec and a profile category come before the file
// extension and the model they set, the copy format before the copy options that hold it.
const Key kKeys[] = {
    {"nbrthread", ValueForm::Integer, Source::Global, ""},
    {"width", ValueForm::Text, Source::EditField, "video_width"},
    {"height", ValueForm::Text, Source::EditField, "video_height"},
    {"framerate", ValueForm::Integer, Source::Popup, "PopupMenu6"},
    {"titrage", ValueForm::Text, Source::Global, ""},
    {"default_ext", ValueForm::Integer, Source::Popup, "PopupMenu1"},
    {"change_name", ValueForm::Text, Source::EditField, "Change_name"},
    {"format_image", ValueForm::Integer, Source::Popup, "PopupMenu7"},
    {"migratedate_copy", ValueForm::Boolean, Source::CheckBox, "CheckBox8"},
    {"usereg_copy", ValueForm::Boolean, Source::CheckBox, "CheckBox9"},
    {"resize_copy", ValueForm::Boolean, Source::CheckBox, "CheckBox10"},
    {"width_copy", ValueForm::Text, Source::EditField, "video_width1"},
    {"height_copy", ValueForm::Text, Source::EditField, "video_height1"},
    {"setting_quicktime", ValueForm::Boolean, Source::CheckBox, "CheckBox7"},
    {"preview_quicktime", ValueForm::Boolean, Source::CheckBox, "CheckBox6"},
    {"codec_quicktime", ValueForm::Integer, Source::Popup, "PopupMenu5"},
    {"quality_quicktime", ValueForm::Integer, Source::Slider, "Slider1"},
    {"codec_video_ffmpeg", ValueForm::Integer, Source::Popup, "Codec_video"},
    {"bitrate_video_ffmpeg", ValueForm::Integer, Source::Popup, "Bitrate_video"},
    {"aspect_ratio_ffmpeg", ValueForm::Integer, Source::Popup, "Aspect_ratio"},
    {"codec_audio_ffmpeg", ValueForm::Integer, Source::Popup, "Codec_audio"},
    {"sample_rate_ffmpeg", ValueForm::Integer, Source::Popup, "Sample_rate"},
    {"bitrate_audio_ffmpeg", ValueForm::Integer, Source::Popup, "Bitrate_audio"},
    {"categorie_ffmpeg", ValueForm::Integer, Source::Popup, "Categorie"},
    {"modele_ffmpeg", ValueForm::Integer, Source::Popup, "Modele"},
    {"extension_ffmpeg", ValueForm::Integer, Source::Popup, "Extension"},
    {"resizemethod_ffmpeg", ValueForm::Integer, Source::Popup, "ResizeMethod"},
    {"mode2pass_ffmpeg", ValueForm::Boolean, Source::CheckBox, "mode2pass"},
    {"deinterlace_ffmpeg", ValueForm::Boolean, Source::CheckBox, "Deinterlace"},
    {"otherparam_ffmpeg", ValueForm::Text, Source::EditField, "otherparam"},
    {"ardvd_DVD", ValueForm::Integer, Source::Popup, "ARDVD"},
    {"bitratvideo_DVD", ValueForm::Integer, Source::Popup, "BitrateVideoDVD"},
    {"codecaudio_DVD", ValueForm::Integer, Source::Popup, "CodecaudioDVD"},
    {"bitrateaudio_DVD", ValueForm::Integer, Source::Popup, "BitrateaudioDVD"},
    {"make_ISO_DVD", ValueForm::Boolean, Source::CheckBox, "Make_ISO"},
    {"iso_name_DVD", ValueForm::Text, Source::EditField, "ISO_Name"},
};

// A linear search through the table by element name; an element the table does not hold gives
// nullptr, which ApplyGuarded then skips without a log line.
const Key* FindKey(const std::string& element) {
  for (const auto& key : kKeys)
    if (element == key.element) return &key;
  return nullptr;
}

// Every line is prefixed with the settings file's name, so settings messages can be told from
// project ones in the trace.
void Log(const std::string& message) { Module1::trace("Maravel.setting : " + message); }

// Far above any settings file the program writes (a few kilobytes).
constexpr std::size_t kMaxSettingsBytes = std::size_t{4} << 20;

// The value of a key as the file writes it.
std::string ReadValue(Window1& w, const Key& key) {
  const std::string element = key.element;
  switch (key.source) {
    case Source::Global:
      // Only two keys are globals, nbrthread and titrage; any other Global element would read as
      // the titling.
      return element == "nbrthread" ? std::to_string(Module1::nbrthread) : Module1::Titrage;
    case Source::Popup:
      return std::to_string(w.Control<fw::PopupMenu>(key.control).ListIndex());
    case Source::CheckBox:
      // The same two spellings Apply accepts back for a Boolean key.
      return w.Control<fw::CheckBox>(key.control).Value() ? "True" : "False";
    case Source::EditField:
      return w.Control<fw::EditField>(key.control).Text();
    case Source::Slider:
      return std::to_string(w.Control<fw::Slider>(key.control).Value());
  }
  // Reached only when the source holds a value outside the enum.
  return "";
}

// A whole number as the file holds it: an optional minus sign and digits, a fraction being
// dropped. Anything else is not a value of this form.
std::optional<int> ParseInteger(const std::string& raw) {
  // Trimmed first, so spaces around the number are accepted. Examples: " -12.5 " passes (sign,
  // digits, point, digits, then the end), "5." passes, while "-", ".5" and "12abc" give nullopt.
  const std::string text = fw::Trim(raw);
  // On an empty text the comparison is nonzero, so i stays 0 and the digit check below rejects it.
  std::size_t i = text.compare(0, 1, "-") == 0 ? 1 : 0;
  const std::size_t firstDigit = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  if (i == firstDigit) return std::nullopt;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  }
  if (i != text.size()) return std::nullopt;
  return fw::ToInt32(fw::Val(text));
}

}  // namespace

// Shared by the settings file and a project's general section; the prefix only names the source in
// the trace. AsTitleSlot may shorten the text, and a change in byte count is logged. The field
// shows field 1 of the ^-separated titling.
void TakeTitling(Window1& w, const std::string& titling, const std::string& logPrefix) {
  Module1::Titrage = Module1::AsTitleSlot(titling);
  if (Module1::Titrage.size() != titling.size())
    Module1::trace(logPrefix + " : titrage de " + std::to_string(titling.size()) + " octets ramené à " +
                   std::to_string(Module1::Titrage.size()));
  w.Control<fw::EditField>("EditField8").SetText(fw::NthField(Module1::Titrage, "^", 1));
}

namespace {

// Applies one key. `hasValue` is false for an element without content.
void Apply(Window1& w, const Key& key, bool hasValue, const std::string& value) {
  const std::string element = key.element;

  // Titrage is handled before the emptiness check: an empty value keeps the current
  // Module1::Titrage but still refreshes EditField8 from it.
  if (element == "titrage") {
    if (hasValue && !value.empty()) {
      TakeTitling(w, value, "Maravel.setting");
    } else {
      Log("titrage vide, titre par défaut gardé");
      w.Control<fw::EditField>("EditField8").SetText(fw::NthField(Module1::Titrage, "^", 1));
    }
    return;
  }
  // For every other key, an element with no content or an empty text leaves its control as it was.
  if (!hasValue || value.empty()) {
    Log(element + " vide, ignoré");
    return;
  }

  switch (key.form) {
    case ValueForm::Text:
      // SetFrameSizeField writes the normalized text itself, so width and height return here
      // either way and never reach the plain SetText below.
      if ((element == "width" || element == "height") && !SetFrameSizeField(w.Control<fw::EditField>(key.control), value)) {
        Log(element + " = \"" + value + "\" n'est pas une taille, ignoré");
        return;
      }
      if (element == "width" || element == "height") return;
      w.Control<fw::EditField>(key.control).SetText(value);
      return;
    case ValueForm::Boolean: {
      // Only these exact spellings count; "true" or "1" is logged and ignored.
      if (value != "True" && value != "False") {
        Log(element + " = \"" + value + "\" n'est ni True ni False, ignoré");
        return;
      }
      w.Control<fw::CheckBox>(key.control).SetValue(value == "True");
      return;
    }
    case ValueForm::Integer: {
      auto number = ParseInteger(value);
      if (!number) {
        Log(element + " = \"" + value + "\" n'est pas un nombre, ignoré");
        return;
      }
      // Nbrthread is the only Global integer key. Example: "-3" is clamped to 0, logged, and then
      // stored as 2.
      if (key.source == Source::Global) {
        // Held to what the preferences dialog stores; a thread count of 0 comes back as the
        // default of 2.
        const std::int32_t count = std::clamp(*number, 0, Setup::kMaxThreads);
        if (count != *number) Log(element + " = " + value + " ramené à " + std::to_string(count));
        Module1::nbrthread = count == 0 ? 2 : count;
        return;
      }
      if (key.source == Source::Slider) {
        auto& slider = w.Control<fw::Slider>(key.control);
        // A slider value out of range is dropped, not clamped, so the slider keeps its current
        // position.
        if (*number < slider.Minimum() || *number > slider.Maximum()) {
          Log(element + " = " + value + " hors limites, ignoré");
          return;
        }
        slider.SetValue(*number);
        return;
      }
      // Any other integer key is a popup row index. Example: "3" on a popup of three rows is
      // refused, since its rows are 0 to 2.
      auto& popup = w.Control<fw::PopupMenu>(key.control);
      if (*number < 0 || *number >= popup.ListCount()) {
        // A row that this run's list does not have (fewer encoders, fewer profiles, no row).
        Log(element + " = " + value + " hors de la liste (" + std::to_string(popup.ListCount()) + " lignes), ignoré");
        return;
      }
      popup.SetListIndex(*number);
      return;
    }
  }
}

// An exception thrown while one key is applied is logged under that element's name, and the caller
// goes on with the remaining keys.
void ApplyGuarded(Window1& w, const std::string& element, bool hasValue, const std::string& value) {
  const Key* key = FindKey(element);
  if (!key) return;
  try {
    Apply(w, *key, hasValue, value);
  } catch (const std::exception& e) {
    Log(element + " : " + e.what());
  }
}

// Used only on salvaged values, which never went through the XML parser. The five named entities
// and numeric references are decoded; an unknown name is copied verbatim with its & and ;, and an
// & with no later ; copies the rest of the text as is.
std::string DecodeEntities(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      out += text[i];
      continue;
    }
    auto end = text.find(';', i);
    if (end == std::string::npos) {
      out += text.substr(i);
      break;
    }
    const std::string name = text.substr(i + 1, end - i - 1);
    if (name == "lt") out += '<';
    else if (name == "gt") out += '>';
    else if (name == "amp") out += '&';
    else if (name == "quot") out += '"';
    else if (name == "apos") out += '\'';
    else if (!name.empty() && name[0] == '#') {
      // "&#x41;" reads hex digits after the x, "&#65;" reads decimal digits.
      const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
      const std::string digits = name.substr(hex ? 2 : 1);
      char* stop = nullptr;
      const unsigned long code = std::strtoul(digits.c_str(), &stop, hex ? 16 : 10);
      // A numeric reference with no digits, trailing junk, code 0 or a code above 0x10FFFF is
      // dropped entirely rather than kept as text.
      if (!digits.empty() && stop && *stop == '\0' && code > 0 && code <= 0x10FFFF) out += fw::Chr(code);
    } else {
      out += text.substr(i, end - i + 1);
    }
    // The loop's ++i then steps past the semicolon.
    i = end;
  }
  return out;
}

// A file that is not well-formed (cut short by a crash, edited by hand): the complete
// <key>value</key> elements it still holds, in order.
std::vector<std::pair<std::string, std::string>> SalvageElements(const std::string& text) {
  // Names are ASCII letters, digits and underscore, enough for every table key; tags with
  // attributes, a slash or a question mark are passed over because the next character is not '>'.
  auto isNameChar = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  };
  std::vector<std::pair<std::string, std::string>> found;
  std::size_t pos = 0;
  while ((pos = text.find('<', pos)) != std::string::npos) {
    std::size_t end = pos + 1;
    while (end < text.size() && isNameChar(text[end])) ++end;
    // end reaching the text's end means a tag cut short.
    if (end == pos + 1 || end >= text.size() || text[end] != '>') {
      ++pos;
      continue;
    }
    const std::string name = text.substr(pos + 1, end - pos - 1);
    const std::size_t valueStart = end + 1;
    // The value runs to the next '<', which must begin exactly the matching closing tag. Example:
    // "<width>720</width>" gives ("width", "720") and resumes after "</width>".
    const std::size_t valueEnd = text.find('<', valueStart);
    const std::string closing = "</" + name + ">";
    if (valueEnd != std::string::npos && text.compare(valueEnd, closing.size(), closing) == 0) {
      found.emplace_back(name, DecodeEntities(text.substr(valueStart, valueEnd - valueStart)));
      pos = valueEnd + closing.size();
    } else {
      // Resuming just after the opening tag lets elements nested inside it still be found, as with
      // the keys inside "<root>".
      pos = valueStart;
    }
  }
  return found;
}

}  // namespace

// Built once, from the table in its order, keeping only each key's element name and value form.
const std::vector<SettingKey>& SettingKeys() {
  static const std::vector<SettingKey> keys = [] {
    std::vector<SettingKey> v;
    for (const auto& key : kKeys) v.push_back({key.element, key.form});
    return v;
  }();
  return keys;
}

// On text that is not numeric the field is left unchanged and the caller logs.
bool SetFrameSizeField(fw::EditField& field, const std::string& value) {
  if (!encode::IsNumericText(value)) return false;
  field.SetText(encode::NormalizeSizeText(value));
  return true;
}

// The same file savepreferences writes and OpenPreferences reads.
std::string SettingsFilePath() { return fw::PreferencesFolder().Child("Maravel.setting").NativePath(); }

}  // namespace persist

namespace Module1 {

// Nothing is written until the main window exists. Every table key is written in table order as an
// element with one text child, even an empty one.
void savepreferences() {
  Window1* w = Window1::existing();
  if (!w) return;
  fw::FolderItem folder = fw::PreferencesFolder();
  if (!folder.Exists()) {
    persist::Log("dossier des préférences introuvable, rien n'est enregistré");
    return;
  }
  fw::XmlDocument doc;
  fw::XmlNode root = doc.AppendChild(doc.CreateElement("root"));
  for (const auto& key : persist::kKeys) {
    fw::XmlNode element = root.AppendChild(doc.CreateElement(key.element));
    element.AppendChild(doc.CreateTextNode(persist::ReadValue(*w, key)));
  }
  // A failed write is only logged; no error code is read here.
  if (!doc.SaveXml(folder.Child("Maravel.setting"))) persist::Log("échec de l'enregistrement");
}

// A missing settings file is silent: the controls keep their current values.
void OpenPreferences() {
  Window1& w = Window1::instance();
  fw::FolderItem file = fw::PreferencesFolder().Child("Maravel.setting");
  if (!file.Exists()) return;

  // Read once, and only a regular file of a settings file's size: a pipe or a device in its
  // place counts as no file, as an unreadable one does.
  bool tooLarge = false;
  // tooLarge tells the two refusals apart for the log message.
  const std::optional<std::string> text = fw::ReadRegularFile(file.NativePath(), persist::kMaxSettingsBytes, &tooLarge);
  if (!text) {
    persist::Log(tooLarge ? "fichier de plus de " + std::to_string(persist::kMaxSettingsBytes) + " octets, ignoré"
                          : "fichier illisible ou qui n'est pas un fichier ordinaire, ignoré");
    return;
  }
  fw::XmlDocument doc;
  // Salvaged keys are applied with hasValue true; an empty salvaged value is still turned away by
  // the checks in Apply.
  if (!doc.LoadXmlString(*text)) {
    persist::Log("fichier illisible (" + doc.ErrorMessage() + "), seules ses clés complètes sont reprises");
    for (const auto& [element, value] : persist::SalvageElements(*text))
      persist::ApplyGuarded(w, element, true, value);
    return;
  }

  // The root is the document element whatever its name; only its own children are keys.
  for (fw::XmlNode node = doc.DocumentElement().FirstChild(); node; node = node.NextSibling()) {
    // Comments and text between the keys are skipped.
    if (!node.IsElement()) continue;
    fw::XmlNode child = node.FirstChild();
    // An element whose first child is not a text, such as a nested element, counts as having a
    // value but passes an empty string, which Apply treats as empty.
    const bool hasValue = static_cast<bool>(child);
    persist::ApplyGuarded(w, node.Name(), hasValue, hasValue && child.IsText() ? child.Value() : std::string());
  }
}

}  // namespace Module1
