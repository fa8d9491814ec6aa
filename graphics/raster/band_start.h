// Where the raster of a band starts on the page, and the band start of the
// PCL personality that every transfer of it follows.
#pragma once

#include "core/device.h"

struct BandStart {
  WORD index;  // the band index, clamped to the bands of the page
  LONG x;      // in dots: the right edge of a vertical band, else 0
  LONG y;      // in dots: the top row of a horizontal band, else 0
};
// The current band's place: vertical bands run from the page's right edge to
// the left, horizontal ones from the top down.
BandStart BandStartPosition(const DeviceRecord* device);

// Forgets the cursor and the raster state, then moves the cursor to the band:
// to its column for vertical bands, else to its row, counted from the bottom
// of the page for a bottom-up band (which is sent upside down). False when
// the write failed.
bool StartBandRaster(DeviceRecord* device, const SURFOBJ& band);
