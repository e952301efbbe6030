// Commands that give the event loop turns while they work: one at a time, and the main window
// closes only once the running one has stopped.
#include "framework/ui/Application.h"
#include "mainwindow/Window1.h"
#include "photolist/PhotoList.h"

namespace {

int g_running = 0;
bool g_closePending = false;

}  // namespace

namespace PhotoList {

LongCommand::LongCommand() {
  if (g_running > 0) {
    refused_ = true;
    return;
  }
  ++g_running;
}

LongCommand::~LongCommand() {
  if (refused_) return;
  --g_running;
  if (g_running == 0 && g_closePending) {
    g_closePending = false;
    if (Window1* w = Window1::existing(); w && !w->IsClosed()) w->Close();
  }
}

bool LongCommand::Running() { return g_running > 0; }

void LongCommand::DeferClose() {
  g_closePending = true;
  if (fw::Application* app = fw::Application::Instance()) app->RequestUserCancel();
}

}  // namespace PhotoList

bool Window1::CancelClose() {
  if (!PhotoList::LongCommand::Running()) return false;
  PhotoList::LongCommand::DeferClose();
  return true;
}
