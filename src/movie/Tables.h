// The transition table and the frame-size table.
#pragma once

namespace Module1 {

// Fills Module1::smpte (140 transitions: "code*family*name") and Module1::resolution
// (15 frame sizes: "name*width*height"), each entry by index. Calling it again writes the same
// texts.
void smpte_init();

}  // namespace Module1
