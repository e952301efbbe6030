#pragma once

#include "app/Module1Photo.h"

#include <array>
#include <cstdint>
#include <string>

// The variables that the subsystems share, read and assigned directly by name. They hold their
// start values from program start (and again after InitModuleState).
namespace Module1 {

// Row of the photo list whose settings the per-photo panel shows; -1 when none.
extern std::int32_t photo_active;
// The photo clipboard and whether it holds a copied record. Never emptied once set.
extern photo clipboard_photo;
extern bool clipboard_ok;
// The transition table (entries "code*family*name") and the frame-size table
// ("name*width*height"); full size from the start, filled when the application opens. Use at()
// for checked access: index 140 (or 15) is out of bounds.
extern std::array<std::string, 140> smpte;
extern std::array<std::string, 15> resolution;
// The slideshow's default title and the title being composed in the title format dialog.
extern std::string Titrage;
extern std::string Titrage_Temp;
// Title slot under edit; -1 when none.
extern std::int32_t titrage_edition;
// Preview gate: while false, refreshing the preview does nothing.
extern bool wrefresh;
// Encoder thread count.
extern std::int32_t nbrthread;

// Give every variable its start value.
void InitModuleState();
// After the event loop: empty the two tables and the two title texts.
void ReleaseModuleState();

}  // namespace Module1
