// Layer-internal: splitting a picture's rows over the machine's cores for pixel loops whose
// rows are independent. The call returns when every row is done. The workers are made once
// and kept: frames come by the thousand, and a thread per band per frame costs more than the
// pixels.
#pragma once

#include <functional>

namespace fw::moviedetail {

// Runs rows(y0, y1) over bands that cover 0..height; bands start on even rows, so rows that
// share chroma stay together. Bands of the same call may run at once on other threads.
void ParallelRows(int height, const std::function<void(int y0, int y1)>& rows);

}  // namespace fw::moviedetail
