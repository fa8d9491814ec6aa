// Where the raster of a band starts on the page, and the band start of the
// PCL personality that every transfer of it follows.
#pragma once

#include "core/device.h"

// True when the page's bands are drawn and sent against their page order.
// The family's own methods send rows one after another with no position per
// band, so the band whose rows print first must be sent first: the last band
// of a bottom-up surface (whose rows go last first), and of vertical bands
// the leftmost when rows are mirrored (they then go left to right).
bool ReversedBandOrder(const DeviceRecord* device);
// The current band's place on the page, clamped to the page's bands: 0 is
// the top band, or the rightmost of vertical bands; the last one, which may
// be shorter, lies at the page's bottom or left edge.
WORD PageBandIndex(const DeviceRecord* device);

struct BandStart {
  WORD index;  // the band's place on the page (PageBandIndex)
  LONG x;      // in dots: the right edge of a vertical band, else 0
  LONG y;      // in dots: the top row of a horizontal band, else 0
};
// Where the current band lies: vertical bands run from the page's right edge
// to the left, horizontal ones from the top down, whatever order they are
// sent in.
BandStart BandStartPosition(const DeviceRecord* device);

// Forgets the cursor and the raster state, then moves the cursor to the band:
// to its column for vertical bands, else to its row, counted from the bottom
// of the page for a bottom-up band (which is sent upside down). False when
// the write failed.
bool StartBandRaster(DeviceRecord* device, const SURFOBJ& band);
