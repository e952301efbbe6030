/*
 * Gives the movie code the main window's photo and music lists, reads and writes the records and
 * paths kept in their cell tags, runs one event-loop pass that tells whether the window survived
 * it, and opens files in their desktop application.
 */
#include "movie/MovieInternal.h"

#include "framework/ui/Application.h"
#include "mainwindow/Window1.h"

namespace movie {

fw::ListBox& PhotoList() { return Window1::instance().Control<fw::ListBox>("Listbox1"); }

fw::ListBox& MusicList() { return Window1::instance().Control<fw::ListBox>("Listbox3"); }

bool ReadPhoto(const fw::ListBox& list, int row, Module1::photo& p) {
  // TryAs gives null when the tag holds anything but a photo record; `p` is then left untouched.
  const Module1::photo* stored = list.CellTag(row, 1).TryAs<Module1::photo>();
  if (!stored) return false;
  p = *stored;
  return true;
}

void WritePhoto(fw::ListBox& list, int row, const Module1::photo& p) { list.SetCellTag(row, 1, p); }

std::string MusicPath(const fw::ListBox& list, int row) {
  const fw::Tag& tag = list.CellTag(row, 0);
  if (const std::string* s = tag.TryAs<std::string>()) return *s;
  // A tag that is neither text nor null still gives its string form, not "".
  return tag.IsNull() ? std::string() : tag.StringValue();
}

bool YieldToEvents() {
  Window1* before = Window1::existing();
  if (fw::Application* app = fw::Application::Instance()) app->DoEvents(-1);
  // False when there was no window before the pass, or when a different window (or none) exists
  // after it.
  return before != nullptr && Window1::existing() == before;
}

bool LaunchFile(const fw::FolderItem& file) {
  if (file.IsNull() || !file.Exists()) return false;
  return fw::Application::OpenURL(file.NativePath());
}

}  // namespace movie
