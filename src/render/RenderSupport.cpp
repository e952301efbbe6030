/*
 * Sets the wait cursor while a WaitCursor lives, sets the arrow when it dies, and runs one
 * event-loop pass, each only when an application object exists.
 */
#include "framework/ui/Application.h"
#include "render/RenderInternal.h"

namespace render {

WaitCursor::WaitCursor() {
  if (fw::Application* app = fw::Application::Instance()) app->SetMouseCursor(fw::Cursor::Wait);
}

WaitCursor::~WaitCursor() {
  if (fw::Application* app = fw::Application::Instance()) app->SetMouseCursor(fw::Cursor::Arrow);
}

void YieldToEvents() {
  if (fw::Application* app = fw::Application::Instance()) app->DoEvents(-1);
}

}  // namespace render
