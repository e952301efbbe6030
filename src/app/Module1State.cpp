/*
 * Defines the variables the subsystems share, with their start values, and two routines:
 * InitModuleState restores every start value, while ReleaseModuleState frees the tables' and
 * titles' text at shutdown.
 */
#include "app/Module1State.h"

namespace Module1 {

std::int32_t photo_active = -1;
photo clipboard_photo;
bool clipboard_ok = false;
std::array<std::string, 140> smpte;
std::array<std::string, 15> resolution;
std::string Titrage;
std::string Titrage_Temp;
std::int32_t titrage_edition = -1;
bool wrefresh = true;
std::int32_t nbrthread = 2;

void InitModuleState() {
  photo_active = -1;
  // A freshly built record replaces every field, texts included.
  clipboard_photo = photo();
  clipboard_ok = false;
  smpte.fill(std::string());
  resolution.fill(std::string());
  Titrage.clear();
  Titrage_Temp.clear();
  titrage_edition = -1;
  wrefresh = true;
  nbrthread = 2;
}

// Unlike InitModuleState, this leaves photo_active, the clipboard and the flags as they are;
// shrink_to_fit returns the titles' storage, not just their length.
void ReleaseModuleState() {
  smpte.fill(std::string());
  resolution.fill(std::string());
  Titrage.clear();
  Titrage.shrink_to_fit();
  Titrage_Temp.clear();
  Titrage_Temp.shrink_to_fit();
}

}  // namespace Module1
