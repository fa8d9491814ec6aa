// Compression method 1028: every printer row is one row record, sent in
// escape sequences of up to 40 rows (Esc*b#w ... #W); blank rows are one-byte
// records. Printers with the advanced raster that report compression modes
// take it.
#pragma once

#include "core/device.h"

// Sends one band (a 1 bit per pixel bitmap as the engine drew it, a set bit
// meaning white) after its band start; the band is white again afterwards.
// The first band of a page announces the method.
void TransferBand1028(DeviceRecord* device, const SURFOBJ* band);
