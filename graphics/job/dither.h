// Grey bands to one bit per pixel by ordered dithering: a 16 x 16 threshold
// matrix, a pixel white where its grey is at least the threshold.
#pragma once

#include <array>

#include "core/device.h"

using DitherMatrix = std::array<BYTE, 256>;  // row-major, (y mod 16) x 16 + (x mod 16)

// The clustered-dot screen of 1200 dpi, the standard clustered-dot screen
// (600 dpi, the host-based personality, the advanced raster methods), and
// the ordered matrix of the other resolutions.
const DitherMatrix& FineScreen();
const DitherMatrix& StandardScreen();
const DitherMatrix& OrderedMatrix();

// Dithers the 8-bit grey band `source8` into the 1-bit band `target1` of the
// same size, a byte of eight pixels at a time, most significant bit first
// (a set bit white). x is the column in the band, y the page row (the band
// row plus bandIndex x bandSize). False, with nothing written, for bitmaps
// that do not fit each other.
bool DitherGrey(const DeviceRecord* device, const SURFOBJ& source8, const SURFOBJ& target1, const DitherMatrix& matrix);
