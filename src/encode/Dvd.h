// DVD-Video authoring: the slideshow encoded for the disc, turned into a DVD-Video folder by
// dvdauthor, and packed into an ISO image on request.
#pragma once

#include <string>

#include "encode/Export.h"

namespace Module1 {

// The whole run of the "DVD-Vidéo" tab. The new DVD is made beside the chosen folder's
// "dvd_video" and takes its place only once every step succeeded: a failed or stopped run
// leaves an existing "dvd_video" as it was.
void create_dvd();

}  // namespace Module1

namespace encode {

// The sizes of the DVD's render: drawn for the shape the disc is shown in (ShownByEncode),
// 768 x 576 (PAL) or 640 x 480 (NTSC) at 4:3, 1024 x 576 or 854 x 480 at 16:9, and stored at
// the DVD's frame, 720 x 576 or 720 x 480, which the encoder then writes as it gets it; 0 x 0
// for an aspect row other than 0 and 1.
RenderSizes DvdRenderSize(int aspectRow, bool pal);

// dvdauthor's control file for one title that plays `vob` and starts again at its end; the
// path is written as it is, escaped for XML.
std::string DvdAuthorXml(const std::string& vob);

// Whether dvdauthor made a DVD-Video in `folder`: its VIDEO_TS holds a non-empty VIDEO_TS.IFO
// and at least one title set whose VTS_nn_0.IFO and VTS_nn_1.VOB are non-empty.
bool DvdVideoComplete(const std::string& folder);

// The longest dvdauthor and mkisofs may run before they are stopped as hung: 30 minutes, or
// `milliseconds` when above 0 (tests shorten it; 0 restores it).
void SetToolTimeLimit(int milliseconds);

// The ISO volume name: at most 32 bytes (never cut inside a character), "Maravel" when empty.
std::string IsoVolumeName(const std::string& name);

}  // namespace encode
