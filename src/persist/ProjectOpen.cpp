// Opening a project file, and starting a new project.
//
// The file is read and checked whole before anything changes; then the lists are emptied and
// rebuilt section by section, in the file's order. Each photo row is made again by the photo
// list from its picture file (thumbnail, size, date, defaults), and the file's slideshow
// settings are then written over the new record.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/Module1.h"
#include "encode/OutputControls.h"
#include "framework/core/Text.h"
#include "framework/ui/Dialogs.h"
#include "mainwindow/Window1.h"
#include "movie/TimeCode.h"
#include "persist/Project.h"
#include "persist/Settings.h"
#include "photolist/PhotoList.h"

namespace {

void Log(const std::string& message) { Module1::trace("Projet : " + message); }

// An element's text: its first child's, when that is a text; "" otherwise.
std::string TextOf(const fw::XmlNode& e) {
  const fw::XmlNode child = e.FirstChild();
  return child.IsText() ? child.Value() : std::string();
}

// The number the text begins with, 0 when none; a fraction is dropped.
std::int32_t IntegerOf(const fw::XmlNode& e) { return fw::ToInt32(fw::Val(TextOf(e))); }
double RealOf(const fw::XmlNode& e) { return fw::Val(TextOf(e)); }
bool FlagOf(const fw::XmlNode& e) { return TextOf(e) == "True"; }

// A duration in frames, held to the longest one a time code shows: a photo of 2^31 frames would
// make a movie that never ends.
std::int32_t DurationOf(const fw::XmlNode& e) {
  const double v = RealOf(e);
  const std::int32_t held = movie::HeldDuration(v);
  if (held != fw::ToInt32(v))
    Log(e.Name() + " = " + fw::CutUtf8(TextOf(e), 40) + " ramené à " + std::to_string(held));
  return held;
}

// A colour from its red, green and blue children; a missing one is 0, and one outside 0..255
// is held to it (it would otherwise spill into the other channels).
fw::Color ColourOf(const fw::XmlNode& e, bool logClamps) {
  int rgb[3] = {0, 0, 0};
  const char* names[3] = {"red", "green", "blue"};
  for (fw::XmlNode c = e.FirstChild(); c; c = c.NextSibling()) {
    for (int k = 0; k < 3; ++k) {
      if (c.Name() != names[k]) continue;
      const std::int32_t v = IntegerOf(c);
      rgb[k] = v < 0 ? 0 : v > 255 ? 255 : v;
      if (logClamps && rgb[k] != v)
        Log(e.Name() + "/" + names[k] + " = " + std::to_string(v) + " ramené à " + std::to_string(rgb[k]));
    }
  }
  return fw::RGB(rgb[0], rgb[1], rgb[2]);
}

// Appends text to a combo box's rows unless it is empty or already there.
void Offer(fw::ComboBox& combo, const std::string& text) {
  if (text.empty()) return;
  for (int i = 0; i < combo.ListCount(); ++i)
    if (combo.List(i) == text) return;
  combo.AddRow(text);
}

// The French reason why a file is no project, for the message the user sees.
std::string Reason(const fw::XmlDocument& doc) {
  switch (doc.LastError()) {
    case fw::XmlError::CannotRead: return "le fichier ne peut pas être lu";
    case fw::XmlError::TooLarge: return "le fichier est bien trop volumineux pour être un projet";
    case fw::XmlError::TooDeep: return "ses éléments sont imbriqués bien plus profondément que dans un projet";
    case fw::XmlError::TooManyNodes: return "il contient bien plus d'éléments qu'un projet ne peut en avoir";
    case fw::XmlError::TextTooLong: return "il contient un texte bien trop long pour un projet";
    case fw::XmlError::DocumentType: return "il contient une déclaration de type de document (DOCTYPE), ce qu'un projet n'a jamais";
    case fw::XmlError::NotWellFormed:
    case fw::XmlError::None: break;
  }
  const std::int64_t line = doc.ErrorLine();
  return line > 0 ? "ce n'est pas un document XML valide (erreur à la ligne " + std::to_string(line) + ")"
                  : "ce n'est pas un document XML valide";
}

void RefuseFile(const fw::FolderItem& file, const std::string& reason, const std::string& detail) {
  Log("fichier refusé = " + file.AbsolutePath() + " : " + detail);
  fw::MsgBox("Impossible d'ouvrir le projet « " + file.DisplayName() + " » : " + reason +
             ".\n\nLe projet en cours n'a pas été modifié.");
}

// Empties what a project file fills: the photo rows, the music rows and the active photo.
void ClearLists(Window1& w) {
  w.Control<fw::ListBox>("Listbox1").DeleteAllRows();
  w.Control<fw::ListBox>("Listbox3").DeleteAllRows();
  Module1::photo_active = -1;
}

// Rebuilds the project from a document whose root has been checked.
class Reader {
 public:
  explicit Reader(Window1& w)
      : w_(w),
        photos_(w.Control<fw::ListBox>("Listbox1")),
        music_(w.Control<fw::ListBox>("Listbox3")),
        events_(w.Control<fw::ComboBox>("ComboBox1")),
        places_(w.Control<fw::ComboBox>("ComboBox2")) {}

  void Root(const fw::XmlNode& root) {
    for (fw::XmlNode section = root.FirstChild(); section; section = section.NextSibling()) {
      const std::string name = section.Name();
      for (fw::XmlNode n = section.FirstChild(); n; n = n.NextSibling()) {
        if (name == "general") General(n);
        else if (name == "musiques" && n.Name() == "musique") Music(n);
        else if (name == "images" && n.Name() == "image") Image(n);
      }
    }
  }

  // Pictures that got no row: their paths, or what stood in the way.
  const std::vector<std::string>& Missing() const { return missing_; }

 private:
  void General(const fw::XmlNode& n) {
    const std::string name = n.Name();
    if (name == "width" || name == "height") {
      if (!persist::SetFrameSizeField(w_.Control<fw::EditField>(name == "width" ? "video_width" : "video_height"), TextOf(n)))
        Log(name + " = \"" + TextOf(n) + "\" n'est pas une taille, ignoré");
    } else if (name == "framerate") {
      const std::int32_t row = IntegerOf(n);
      if (row == 0 || row == 1) w_.Control<fw::PopupMenu>("PopupMenu6").SetListIndex(row);
      else Log("framerate = \"" + TextOf(n) + "\" n'est ni 0 ni 1, standard vidéo gardé");
    } else if (name == "titrage") {
      persist::TakeTitling(w_, TextOf(n), "Projet");
    }
  }

  void Music(const fw::XmlNode& n) {
    const std::string path = TextOf(n);
    if (path.empty()) {
      Log("musique sans chemin ignorée");
      return;
    }
    // The row is made whether or not the file is still there: its name comes from the path.
    music_.AddRow(fw::FolderItem(path).DisplayName());
    music_.SetCellTag(music_.LastIndex(), 0, path);
  }

  void Image(const fw::XmlNode& image) {
    // First the kind of slide and its colour (a later element counts over an earlier one).
    std::int16_t kind = 0;
    fw::Color colour = fw::RGB(0, 0, 0);
    for (fw::XmlNode n = image.FirstChild(); n; n = n.NextSibling()) {
      if (n.Name() == "type") kind = static_cast<std::int16_t>(IntegerOf(n));
      else if (n.Name() == "background") colour = ColourOf(n, false);
    }

    // Then its row: a colour slide at the present video size, or one row per picture path.
    const int before = photos_.ListCount();
    if (kind == 1) {
      if (PhotoList::AddPicture(photos_, "", colour) < 0)
        missing_.push_back("Fond de couleur (taille de la vidéo incorrecte : " +
                           w_.Control<fw::EditField>("video_width").Text() + " x " +
                           w_.Control<fw::EditField>("video_height").Text() + ")");
    } else {
      for (fw::XmlNode n = image.FirstChild(); n; n = n.NextSibling()) {
        if (n.Name() != "shellpath") continue;
        const std::string path = TextOf(n);
        // An empty path would make the photo list draw a colour slide instead.
        if (path.empty()) missing_.push_back("(image sans chemin)");
        else if (PhotoList::AddPicture(photos_, fw::FolderItem(path).ShellPath(), fw::RGB(0, 0, 0)) < 0)
          missing_.push_back(path);
      }
    }
    if (photos_.ListCount() == before) return;  // no row: its settings go with it

    // Last, the file's settings over the new record of the last row.
    const int row = photos_.LastIndex();
    Module1::photo p = PhotoList::Record(photos_, row);
    for (fw::XmlNode n = image.FirstChild(); n; n = n.NextSibling()) Setting(p, n);
    PhotoList::StoreRecord(photos_, row, p);
  }

  void Setting(Module1::photo& p, const fw::XmlNode& n) {
    const std::string name = n.Name();
    if (name == "evenement") {
      p.evenement.Set(TextOf(n));
      Offer(events_, TextOf(n));
    } else if (name == "lieu") {
      p.lieu.Set(TextOf(n));
      Offer(places_, TextOf(n));
    } else if (name == "angle") {
      p.angle = RealOf(n);
    } else if (name == "background") {
      p.background = ColourOf(n, true);
    } else if (name == "brillance") {
      p.brillance = IntegerOf(n);
    } else if (name == "contraste") {
      p.contraste = IntegerOf(n);
    } else if (name == "duration") {
      p.duration = DurationOf(n);
    } else if (name == "transition") {
      p.transition = IntegerOf(n);
    } else if (name == "duration_transition") {
      p.duration_transition = DurationOf(n);
    } else if (name == "exposition") {
      p.exposition = IntegerOf(n);
    } else if (name == "cropleft") {
      p.cropleft = RealOf(n);
    } else if (name == "cropright") {
      p.cropright = RealOf(n);
    } else if (name == "croptop") {
      p.croptop = RealOf(n);
    } else if (name == "cropbottom") {
      p.cropbottom = RealOf(n);
    } else if (name == "resize") {
      p.resize = RealOf(n);
    } else if (name == "flip_horizontal") {
      p.flip_horizontal = FlagOf(n);
    } else if (name == "flip_vertical") {
      p.flip_vertical = FlagOf(n);
    } else if (name == "frame") {
      p.frame = FlagOf(n);
    } else if (name == "framecolor") {
      p.framecolor = ColourOf(n, true);
    } else if (name == "frameThickness") {
      p.frameThickness = IntegerOf(n);
    } else if (name == "greyscale") {
      p.greyscale = FlagOf(n);
    } else if (name == "invert") {
      p.invert = FlagOf(n);
    } else if (name == "type") {
      const std::int32_t kind = IntegerOf(n);
      if (kind == 0 || kind == 1) p.slidekind = static_cast<std::int16_t>(kind);
    } else if (name == "texte") {
      for (fw::XmlNode title = n.FirstChild(); title; title = title.NextSibling()) {
        if (title.Name() != "libelle") continue;
        // No index reads as slot 0.
        const std::int32_t slot = fw::ToInt32(fw::Val(title.GetAttribute("index")));
        if (slot < 0 || slot > 10) Log("libelle d'index \"" + title.GetAttribute("index") + "\" ignoré");
        else p.text.Set(slot, TextOf(title));
      }
    }
  }

  Window1& w_;
  fw::ListBox& photos_;
  fw::ListBox& music_;
  fw::ComboBox& events_;
  fw::ComboBox& places_;
  std::vector<std::string> missing_;
};

// One message for all the pictures that got no row, so that the user knows before saving over
// the project; every path goes to the debug log.
void ReportMissing(const std::vector<std::string>& missing) {
  if (missing.empty()) return;
  constexpr std::size_t kShown = 5;
  for (const std::string& m : missing) Log("image introuvable ou illisible = " + m);
  const std::size_t n = missing.size();
  std::string text = n == 1 ? "Une photo du projet est introuvable ou illisible ; elle n'a pas été ajoutée :\n"
                            : std::to_string(n) +
                                  " photos du projet sont introuvables ou illisibles ; elles n'ont pas été ajoutées :\n";
  for (std::size_t i = 0; i < n && i < kShown; ++i) text += "\n" + missing[i];
  if (n > kShown) text += "\n… et " + std::to_string(n - kShown) + (n - kShown == 1 ? " autre." : " autres.");
  text += n == 1 ? "\n\nSi vous enregistrez le projet maintenant, cette photo et ses réglages n'y figureront plus."
                 : "\n\nSi vous enregistrez le projet maintenant, ces photos et leurs réglages n'y figureront plus.";
  fw::MsgBox(text);
}

}  // namespace

namespace persist {

bool OpenProject(const fw::FolderItem& file) {
  fw::XmlDocument doc;
  if (!doc.LoadXml(file)) {
    RefuseFile(file, Reason(doc), doc.ErrorMessage());
    return false;
  }
  // With or without a declaration or comments before it, the root is the document element.
  const fw::XmlNode root = doc.DocumentElement();
  if (root.Name() != "root") {
    RefuseFile(file, "ce n'est pas un projet Maravel (son élément principal est « " + root.Name() +
                         " » et non « root »)",
               "document element " + root.Name());
    return false;
  }

  Window1& w = Window1::instance();
  ClearLists(w);
  // The event choices are the project's: emptied only now that a project replaces the old one.
  w.Control<fw::ComboBox>("ComboBox1").DeleteAllRows();
  Reader reader(w);
  reader.Root(root);
  encode::ShowFrameSizePreset();
  // What could be opened is the project now; photos that got no row are named just below.
  ProjectKept();
  ReportMissing(reader.Missing());
  return true;
}

void NewProject() {
  Window1& w = Window1::instance();
  ClearLists(w);
  // Empty, not the start-up default.
  Module1::Titrage = "";
  w.Control<fw::EditField>("EditField8").SetText("");
  ProjectKept();
}

// Builds and exports hold a long command too.
bool ProjectCommandsWait() { return PhotoList::LongCommand::Running(); }

}  // namespace persist
