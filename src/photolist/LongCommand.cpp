// Commands that give the event loop turns while they work: one at a time, the lists out of the
// user's reach meanwhile, and the main window closes only once the running one has stopped.
#include "framework/ui/Application.h"
#include "mainwindow/Window1.h"
#include "persist/Project.h"
#include "photolist/PhotoList.h"

namespace {

int g_running = 0;
bool g_closePending = false;

// The rows a long command works on (the photos, the music) stay as they are until it ends.
void LockLists(bool locked) {
  Window1* w = Window1::existing();
  if (!w || w->IsClosed()) return;
  for (const char* name : {"Listbox1", "Listbox3"}) w->Control<fw::ListBox>(name).SetRowsLocked(locked);
}

}  // namespace

namespace PhotoList {

LongCommand::LongCommand() {
  if (g_running > 0) {
    refused_ = true;
    return;
  }
  ++g_running;
  LockLists(true);
}

LongCommand::~LongCommand() {
  if (refused_) return;
  // Input that came while the command gave the event loop no turn (a tool running, a picture
  // being decoded) is handled now, while the command still holds: it does nothing, as at any
  // other moment of the command, rather than acting once the command is over.
  if (fw::Application* app = fw::Application::Instance()) app->DoEvents();
  --g_running;
  if (g_running > 0) return;
  LockLists(false);
  if (g_closePending) {
    g_closePending = false;
    if (Window1* w = Window1::existing(); w && !w->IsClosed()) w->Close();
  }
}

bool LongCommand::Running() { return g_running > 0; }

bool LongCommand::ClosePending() { return g_closePending; }

void LongCommand::DeferClose() {
  g_closePending = true;
  if (fw::Application* app = fw::Application::Instance()) app->RequestUserCancel();
}

}  // namespace PhotoList

bool Window1::CancelClose() {
  if (PhotoList::LongCommand::Running()) {
    PhotoList::LongCommand::DeferClose();
    return true;
  }
  // Closing the main window ends the run: a changed project is offered for saving first.
  return !persist::MayDiscardProject(persist::Discard::Quit);
}
