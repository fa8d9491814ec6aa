// Compression method 1030: the page is cut into strips of 128 rows counted
// from its top; rows go in blocks (0x00, row count, row records) that never
// cross a strip boundary, and the first row of a strip is coded without the
// seed row, which the printer forgets there. Printers with the advanced
// raster that report no compression modes take it.
#pragma once

#include "core/device.h"

// Sends one band (a 1 bit per pixel bitmap as the engine drew it, a set bit
// meaning white) after its band start; the band is white again afterwards.
// The first band of a page announces the method and starts the row count.
void TransferBand1030(DeviceRecord* device, const SURFOBJ* band);
