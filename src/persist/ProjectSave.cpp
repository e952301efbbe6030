// Writing the project file.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>

#include "app/Module1.h"
#include "framework/core/Text.h"
#include "mainwindow/Window1.h"
#include "movie/MovieInternal.h"
#include "persist/Project.h"

namespace {

class Writer {
 public:
  explicit Writer(fw::XmlDocument& doc) : doc_(doc) {}

  fw::XmlNode Element(fw::XmlNode parent, const char* name) { return parent.AppendChild(doc_.CreateElement(name)); }

  // An element holding one text; an empty text still gives its element.
  fw::XmlNode Text(fw::XmlNode parent, const char* name, const std::string& text) {
    fw::XmlNode e = Element(parent, name);
    e.AppendChild(doc_.CreateTextNode(text));
    return e;
  }
  void Integer(fw::XmlNode parent, const char* name, std::int32_t v) { Text(parent, name, std::to_string(v)); }
  void Real(fw::XmlNode parent, const char* name, double v) { Text(parent, name, fw::Str(v)); }
  void Flag(fw::XmlNode parent, const char* name, bool v) { Text(parent, name, fw::Str(v)); }
  void Colour(fw::XmlNode parent, const char* name, fw::Color c) {
    fw::XmlNode e = Element(parent, name);
    Integer(e, "red", fw::Red(c));
    Integer(e, "green", fw::Green(c));
    Integer(e, "blue", fw::Blue(c));
  }

  // One slide: the record's fields in the file's order (not the record's: the crop margins go
  // left, right, top, bottom, and height comes before width).
  void Image(fw::XmlNode images, const Module1::photo& p, int row) {
    fw::XmlNode e = Element(images, "image");
    e.SetAttribute("index", std::to_string(row));
    Text(e, "filename", p.filename.Get());
    Text(e, "shellpath", p.shellpath.Get());
    Text(e, "destination", p.destination.Get());
    Text(e, "evenement", p.evenement.Get());
    Text(e, "lieu", p.lieu.Get());
    Text(e, "creationdate", p.creationdate.Get());
    Integer(e, "height", p.height);
    Integer(e, "width", p.width);
    Integer(e, "depth", p.depth);
    Real(e, "angle", p.angle);
    Colour(e, "background", p.background);
    Integer(e, "brillance", p.brillance);
    Integer(e, "contraste", p.contraste);
    Integer(e, "duration", p.duration);
    Integer(e, "transition", p.transition);
    Integer(e, "duration_transition", p.duration_transition);
    Integer(e, "exposition", p.exposition);
    Real(e, "cropleft", p.cropleft);
    Real(e, "cropright", p.cropright);
    Real(e, "croptop", p.croptop);
    Real(e, "cropbottom", p.cropbottom);
    Real(e, "resize", p.resize);
    Flag(e, "flip_horizontal", p.flip_horizontal);
    Flag(e, "flip_vertical", p.flip_vertical);
    Flag(e, "frame", p.frame);
    Colour(e, "framecolor", p.framecolor);
    Integer(e, "frameThickness", p.frameThickness);
    Flag(e, "greyscale", p.greyscale);
    Flag(e, "invert", p.invert);
    // The slide kind, not the record's text field of the same name (the file's type code).
    Integer(e, "type", p.slidekind);
    fw::XmlNode titles = Element(e, "texte");
    for (int slot = 0; slot <= 10; ++slot) {
      const std::string title = p.text.Get(slot);
      if (title.empty()) continue;
      Text(titles, "libelle", title).SetAttribute("index", std::to_string(slot));
    }
  }

 private:
  fw::XmlDocument& doc_;
};

}  // namespace

namespace persist {

namespace {

void AppendMusic(Writer& out, fw::XmlNode root) {
  const fw::ListBox& music = Window1::instance().Control<fw::ListBox>("Listbox3");
  fw::XmlNode musiques = out.Element(root, "musiques");
  musiques.SetAttribute("index", std::to_string(music.ListCount()));  // a count, under this name
  for (int i = 0; i < music.ListCount(); ++i)
    out.Text(musiques, "musique", movie::MusicPath(music, i)).SetAttribute("index", std::to_string(i));
}

void AppendPhoto(Writer& out, fw::XmlNode images, const fw::ListBox& photos, int j) {
  Module1::photo p;
  if (movie::ReadPhoto(photos, j, p)) {
    out.Image(images, p, j);
  } else {
    // A row without a record (the program makes none) still counts, with no settings.
    out.Element(images, "image").SetAttribute("index", std::to_string(j));
  }
}

const fw::ListBox& Photos() { return Window1::instance().Control<fw::ListBox>("Listbox1"); }

// The music rows and every photo row, ticked or not, as the file holds them.
void AppendLists(Writer& out, fw::XmlNode root) {
  AppendMusic(out, root);
  const fw::ListBox& photos = Photos();
  fw::XmlNode images = out.Element(root, "images");
  images.SetAttribute("nombre", std::to_string(photos.ListCount()));
  for (int j = 0; j < photos.ListCount(); ++j) AppendPhoto(out, images, photos, j);
}

// What the file would hold of the lists, told by the length and a hash of its text. The text is
// made one row at a time and never kept: as one document, a list of thousands of photos took
// more memory than their thumbnails at every open and save.
struct ListsDigest {
  std::size_t length = 0;
  std::size_t hash = 0;
  bool operator==(const ListsDigest&) const = default;

  void Add(const std::string& text) {
    length += text.size();
    hash ^= std::hash<std::string>{}(text) + 0x9e3779b97f4a7c15u + (hash << 6) + (hash >> 2);
  }
  template <typename Append>
  void AddPart(const char* rootName, Append append) {
    fw::XmlDocument doc;
    Writer out(doc);
    append(out, doc.AppendChild(doc.CreateElement(rootName)));
    Add(doc.ToString());
  }
};

ListsDigest ListsNow() {
  ListsDigest d;
  d.AddPart("root", [](Writer& out, fw::XmlNode root) { AppendMusic(out, root); });
  const fw::ListBox& photos = Photos();
  d.Add(std::to_string(photos.ListCount()));
  for (int j = 0; j < photos.ListCount(); ++j)
    d.AddPart("images", [&photos, j](Writer& out, fw::XmlNode images) { AppendPhoto(out, images, photos, j); });
  return d;
}

// The lists as the last open, save or Nouveau left them; none until the main window opens.
std::optional<ListsDigest> g_kept;

}  // namespace

fw::XmlDocument ProjectDocument() {
  Window1& w = Window1::instance();
  fw::XmlDocument doc;
  Writer out(doc);
  fw::XmlNode root = doc.AppendChild(doc.CreateElement("root"));

  fw::XmlNode general = out.Element(root, "general");
  out.Text(general, "width", w.Control<fw::EditField>("video_width").Text());
  out.Text(general, "height", w.Control<fw::EditField>("video_height").Text());
  out.Integer(general, "framerate", w.Control<fw::PopupMenu>("PopupMenu6").ListIndex());
  out.Text(general, "titrage", Module1::Titrage);
  AppendLists(out, root);
  return doc;
}

bool ProjectChanged() { return !g_kept || ListsNow() != *g_kept; }

void ProjectKept() { g_kept = ListsNow(); }

bool SaveProject(const fw::FolderItem& file, int* error) {
  int code = 0;
  if (ProjectDocument().SaveXml(file, &code)) {
    if (error) *error = 0;
    ProjectKept();
    return true;
  }
  if (error) *error = code;
  Module1::trace("Echec de l'enregistrement du projet = " + file.AbsolutePath() + " : " + std::strerror(code));
  return false;
}

}  // namespace persist
