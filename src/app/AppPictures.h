// The program's own pictures: button icons and the application icon with its mask.
//
// Each accessor loads its picture from the resources compiled into the program on first use and
// hands the same picture to every later caller. A picture that cannot be loaded comes back null
// (the button simply shows no icon) and the next call tries again.
#pragma once

#include "framework/core/Picture.h"

fw::Picture rotate_ccwmac();           // 168, rotate counter-clockwise button
fw::Picture rotate_cwmac();            // 169, rotate clockwise button
fw::Picture quicktime();               // 170, movie export button
fw::Picture cdaudio_mount();           // 171, music import button
fw::Picture dvd_video();               // 173, DVD authoring button
fw::Picture appleicon128x128();        // 175, application icon, with its mask
fw::Picture runmask();                 // 176, title format button
fw::Picture disquecopy();              // 177, photo copy button
fw::Picture makefilm64x64();           // 178, encoded video export button
fw::Picture appleicon128x128masque();  // 179, mask of the application icon

// Loads the resource picture with this number, or null when there is none. Every call reads
// the resource anew: the accessors above are the cached way in.
fw::Picture LoadAppPicture(int number);

// Drops every cached picture (program shutdown).
void ReleaseAppPictures();
