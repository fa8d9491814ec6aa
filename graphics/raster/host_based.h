// The raster of the host-based personality (printers without PJL): row
// records in "@G" records of up to 40 rows, blank rows as records of 0xFF
// bytes, rows centred on an 8.5-inch line and moved by the binding offset of
// a duplex job; "@F" ends each page.
#pragma once

#include "core/device.h"

// Sends one band (a 1 bit per pixel bitmap as the engine drew it, a set bit
// meaning white); the band is white again afterwards.
void TransferBandHostBased(DeviceRecord* device, const SURFOBJ* band);

// Ends a host-based page: pads the job's first page to 4096 bytes of raster
// unless the printer needs no padding, then writes the end-of-page records.
void FinishHostBasedPage(DeviceRecord* device);

// How the binding offset moves a band: `horizontal` pixels right (left when
// negative) within every row, `vertical` rows down (up when negative).
struct BindingShift {
  LONG horizontal;
  LONG vertical;
};
// The binding shift of the current page, (0, 0) when none applies.
BindingShift HostBindingShift(const DeviceRecord* device, const SURFOBJ& band);
