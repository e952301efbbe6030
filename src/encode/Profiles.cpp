// Encoding profiles and the category popup of the "Modèles" page.
#include "encode/Profiles.h"

#include <string>
#include <vector>

#include "app/Module1.h"
#include "framework/core/FolderItem.h"
#include "framework/core/Text.h"
#include "framework/core/XmlDocument.h"
#include "framework/ui/Application.h"
#include "mainwindow/Window1.h"

namespace encode {

namespace {

std::string& Override() {
  // A function-local static exists at its first use, whatever the order of static initialization.
  // Empty means no override.
  static std::string path;
  return path;
}

// An element's text: its first child when that is text; "" for an element without one.
std::string TextOf(const fw::XmlNode& element) {
  fw::XmlNode child = element.FirstChild();
  // Only the first child is read, so an element whose first child is a comment gives "" even if
  // text follows it.
  return child && child.IsText() ? child.Value() : std::string();
}

fw::XmlNode FirstElement(fw::XmlNode node) {
  while (node && !node.IsElement()) node = node.NextSibling();
  return node;
}

fw::XmlNode NextElement(const fw::XmlNode& node) { return FirstElement(node.NextSibling()); }

}  // namespace

void SetProfileFileOverride(const std::string& path) { Override() = path; }

std::string ProfileFilePath() {
  // The override is returned without checking that its file exists. The default path is returned
  // only when profile.xml is there.
  if (!Override().empty()) return Override();
  fw::FolderItem file = fw::FolderItem(fw::Application::ExecutableFolder()).Child("profile.xml");
  return file.Exists() ? file.NativePath() : std::string();
}

std::optional<std::vector<ProfileFields>> ReadProfiles(const std::string& path) {
  // An empty path gives no value without logging anything.
  if (path.empty()) return std::nullopt;
  fw::XmlDocument doc;
  if (!doc.LoadXml(fw::FolderItem(path))) {
    Module1::trace(path + " : " + doc.ErrorMessage() + " (profile.xml)");
    return std::nullopt;
  }
  std::vector<ProfileFields> profiles;
  fw::XmlNode root = doc.DocumentElement();
  // Each child element of the root is one profile and each of its child elements is one field, in
  // document order. Deeper levels are not read, and a profile with no fields is still kept as an
  // empty list.
  for (fw::XmlNode profile = FirstElement(root.FirstChild()); profile; profile = NextElement(profile)) {
    ProfileFields fields;
    for (fw::XmlNode field = FirstElement(profile.FirstChild()); field; field = NextElement(field))
      fields.emplace_back(field.Name(), TextOf(field));
    profiles.push_back(std::move(fields));
  }
  return profiles;
}

std::string CategoryKey(int row) {
  // Six keys, so any row outside 0 to 5 gives "".
  static const char* const kKeys[] = {"", "video", "pal", "ntsc", "iMovie", "Internet"};
  return row >= 0 && row < 6 ? kKeys[row] : "";
}

}  // namespace encode

namespace Module1 {

std::string find_profile(const std::string& name) {
  auto profiles = encode::ReadProfiles(encode::ProfileFilePath());
  if (!profiles) return "";
  for (const auto& fields : *profiles) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
      // Only a field named "intitule" is matched. Earlier fields such as type are dropped from the
      // result, and the stored text, not `name`, leads it. For example, type=pal, intitule=DVD,
      // options=-x, extension=MPG gives "DVD^-x^MPG".
      if (fields[i].first != "intitule" || !fw::EqualsNoCase(fields[i].second, name)) continue;
      std::string result = fields[i].second;
      for (std::size_t j = i + 1; j < fields.size(); ++j) result += "^" + fields[j].second;
      return result;
    }
  }
  return "";
}

void Open_Profile(const std::string& key) {
  auto& modele = Window1::instance().Control<fw::PopupMenu>("Modele");
  if (key.empty()) {
    modele.SetEnabled(false);
    modele.DeleteAllRows();
    return;
  }
  modele.DeleteAllRows();
  modele.SetEnabled(true);
  auto profiles = encode::ReadProfiles(encode::ProfileFilePath());
  if (!profiles) return;
  for (const auto& fields : *profiles) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
      // The model name is taken by position, as the field right after a matching "type" field,
      // whatever that field's element is called.
      if (fields[i].first != "type" || !fw::EqualsNoCase(fields[i].second, key)) continue;
      // The name is the field that follows the type; a type with nothing after it names nothing.
      if (i + 1 < fields.size()) {
        modele.AddRow(fields[i + 1].second);
        // Selecting row 0 after each added row keeps the first name chosen.
        modele.SetListIndex(0);
      }
    }
  }
}

}  // namespace Module1

void Window1::Categorie_Change() {
  const int row = Control<fw::PopupMenu>("Categorie").ListIndex();
  if (row == 0) {
    Module1::Open_Profile("");
    return;
  }
  // Rows outside 1 to 5, such as -1 for no selection, change nothing.
  if (row < 1 || row > 5) return;
  Module1::Open_Profile(encode::CategoryKey(row));
  // A category without profiles leaves the model list empty: no profile, so the first extension.
  auto& modele = Control<fw::PopupMenu>("Modele");
  const std::string profile = modele.ListCount() > 0 ? Module1::find_profile(fw::Uppercase(modele.Text())) : "";
  auto& extension = Control<fw::PopupMenu>("Extension");
  // Field 3 of "name^options^extension..." is the profile's extension.
  extension.SetListIndex(Module1::get_index(extension, fw::NthField(profile, "^", 3)));
}
