// The raster of PCL printers at 1200 dpi: compression method 1027. The page
// is cut into blocks of rows that stay inside strips of 128 page rows; every
// block carries its own page position and window, so blank rows between
// blocks cost nothing, and its rows are word-delta coded (word_delta.h).
#pragma once

#include "core/device.h"

// Where the page's rows start, in dots: `x` from the left edge of the
// printer line, `y` from the top of the page.
struct PagePlacement {
  LONG x;
  LONG y;
};
// The page placement of the device's paper.
PagePlacement PagePlacement1200(const DeviceRecord* device);

// Sends one band (a 1 bit per pixel bitmap as the engine drew it, a set bit
// meaning white) after its band start, whose cursor position gives the
// band's place on the page; the band is white again afterwards. The cursor
// position is left as it was.
void TransferBand1200(DeviceRecord* device, const SURFOBJ* band);
