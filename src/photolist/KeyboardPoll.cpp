// The keyboard poll of the main window's timer: Delete and Space on the photo list, Delete on
// the music list. (The timer is off at design time.)
#include "framework/ui/Application.h"
#include "framework/ui/ListBox.h"
#include "mainwindow/Window1.h"

void Window1::Timer1_Action() {
  fw::Application* app = fw::Application::Instance();
  if (!app) return;
  auto& photos = Control<fw::ListBox>("Listbox1");
  if (photos.HasFocus()) {
    const int r = photos.ListIndex();
    if (r >= 0 && app->KeyIsDown("\x7f")) {
      photos.RemoveRow(r);
    } else if (r >= 0 && app->KeyIsDown(" ")) {
      photos.SetCellCheck(r, 0, !photos.CellCheck(r, 0));
    }
  }
  auto& music = Control<fw::ListBox>("Listbox3");
  if (music.HasFocus()) {
    const int r = music.ListIndex();
    if (r >= 0 && app->KeyIsDown("\x7f")) music.RemoveRow(r);
  }
}
