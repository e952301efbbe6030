// The contextual menu of the title dialog's text field: the placeholders that the renderer
// expands slide by slide, the first photo's metadata, and a reset of the text.
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "editing/TitleFormat.h"
#include "framework/ui/EditField.h"
#include "framework/ui/ListBox.h"
#include "mainwindow/Window1.h"
#include "metadata/ExifCache.h"
#include "photolist/PhotoList.h"

namespace {

struct Placeholder {
  const char* caption;
  const char* code;
};

constexpr Placeholder kDateParts[] = {
    {"Année", "%A"}, {"Mois", "%M"}, {"Jour", "%J"}, {"Heure", "%H"}, {"Minute", "%N"},
};
constexpr Placeholder kGeneral[] = {
    {"Nom du fichier", "%S"}, {"Nom complet", "%F"}, {"Nom complet shell", "%P"},
    {"Evenement", "%E"},      {"Lieu", "%L"},
};

// An entry whose tag is the text it inserts.
fw::MenuItemPtr Entry(const std::string& caption, const std::string& inserted) {
  fw::MenuItemPtr item = fw::MenuItem::New(caption, caption);
  item->SetTag(inserted);
  return item;
}

template <std::size_t N>
void AppendSubmenu(fw::MenuItem& base, const char* caption, const Placeholder (&entries)[N]) {
  fw::MenuItemPtr menu = fw::MenuItem::New(caption, caption);
  for (const Placeholder& e : entries) menu->Append(Entry(e.caption, e.code));
  base.Append(menu);
}

// The metadata of the first photo of the list, read from its file when it is a plain file
// (a pipe in the photo's place would never answer); none otherwise.
std::shared_ptr<const ExifInfo> FirstPhotoMetadata() {
  const fw::ListBox& list = Window1::instance().Control<fw::ListBox>("Listbox1");
  if (list.ListCount() == 0) return nullptr;
  const std::string path = PhotoList::Record(list, 0).shellpath.Get();
  std::error_code ec;
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return nullptr;
  return ExifCache::Get(path);
}

}  // namespace

bool Titre_format::EditField1_ConstructContextualMenu(fw::MenuItem& base, int /*x*/, int /*y*/) {
  AppendSubmenu(base, "Horodatage", kDateParts);
  AppendSubmenu(base, "General", kGeneral);
  if (const auto info = FirstPhotoMetadata(); info && info->ExifDict.Count() > 0) {
    fw::MenuItemPtr names = fw::MenuItem::New("Exif", "Exif");
    fw::MenuItemPtr values = fw::MenuItem::New("Exif (Valeur)", "Exif (Valeur)");
    for (std::size_t i = 0; i < info->ExifDict.Count(); ++i) {
      const std::string& key = info->ExifDict.Key(i);
      names->Append(Entry(key, "{" + key + "}"));
      values->Append(Entry(key, info->ExifDict.ValueAt(i)));
    }
    base.Append(names);
    base.Append(values);
  }
  fw::MenuItemPtr reset = Entry("Ré-initialiser", "REINIT");
  resetItem_ = reset;
  base.Append(reset);
  return false;
}

bool Titre_format::EditField1_ContextualMenuAction(fw::MenuItem& item) {
  auto& field = Control<fw::EditField>("EditField1");
  const std::shared_ptr<fw::MenuItem> reset = resetItem_.lock();
  if (reset.get() == &item) {
    field.SetText("");
    field.SetSelStart(0);
  } else if (item.Tag().Is<std::string>()) {
    field.SetSelText(item.Tag().As<std::string>());
  }
  // The new text reaches the titling and the preview when the field is left.
  return true;
}
