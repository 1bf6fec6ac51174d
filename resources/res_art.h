// Our own images, drawn as 16 x 16 pixel art, and their PNG encoding (inside the resource
// library only).
#pragma once

#include <string>
#include <vector>

// Sixteen rows of sixteen palette letters each (see res_art.cpp); '.' is transparent.
using Art = const char* const[16];

extern const Art kArtOpen, kArtSave, kArtQuickSave, kArtPrint, kArtPreview, kArtAlign, kArtZoom,
    kArtPropagation, kArtPointing, kArtSecondMoments, kArtUserSetup, kArtRun, kArtHold, kArtFocusRun,
    kArtMultiFocus, kArtCursorPrev, kArtCursorNext, kArtWavelength, kArtClipLevels, kArtOptions, kArtHelp,
    kArtAppIcon, kArtBeamOut;

// The images side by side, as the bytes of a PNG file (8-bit RGBA, uncompressed deflate).
std::vector<unsigned char> EncodeArtStrip(const std::vector<const Art*>& images);
