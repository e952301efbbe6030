// The music list Listbox3: one row per music file (the file's name as text, its absolute path
// as the tag of cell (row, 0)), in sound-track order.
#pragma once

namespace Module1 {

// Asks for one MP3 or WAV file and appends its row. A cancelled choice changes nothing.
void Importer_Musique();

}  // namespace Module1
