#pragma once

// The shared module: the photo record, the module-wide state, the debug log and the path and
// text helpers. Other subsystems add their own Module1 functions in their own headers.
#include "app/Module1Photo.h"
#include "app/Module1State.h"
#include "app/Module1Trace.h"
#include "app/Module1Utils.h"
