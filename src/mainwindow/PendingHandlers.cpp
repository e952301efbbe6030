// Handlers whose behaviour belongs to parts of the program that are not written yet. Each is
// bound to its control already; its body moves to the part that owns it when that part is
// written, and its line here goes.
#include <string>

#include "mainwindow/Window1.h"

// Encoding runs.
void Window1::BevelButton10_Action() {}
void Window1::BevelButton11_Action() {}
void Window1::BevelButton18_Action() {}
