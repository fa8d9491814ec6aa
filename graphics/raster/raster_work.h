// The raster transfer's work area of a device: made with the surface, sized
// for its printer rows, freed with it. Compressed output comes first, then
// the seed row (the copy of the last row sent), then the eight rows of a
// column group of vertical bands.
#pragma once

#include "core/device.h"

// Makes the work area for printer rows of up to `rowBytes` bytes; `rotated`
// adds the column group of vertical bands. It is never smaller than the
// family's fixed sizes: 52295 bytes, 57395 with vertical bands, 62495 with
// vertical bands at 1200 dpi. False when memory is short.
bool MakeRasterWork(DeviceRecord* device, DWORD rowBytes, bool rotated);
// Frees the work area (none is ignored).
void FreeRasterWork(DeviceRecord* device);

// The parts of the work area; none without one.
inline BYTE* RasterOutput(const DeviceRecord* device) { return device->rasterWork.bytes; }
inline BYTE* SeedRow(const DeviceRecord* device) {
  return device->rasterWork.bytes == nullptr ? nullptr : device->rasterWork.bytes + device->rasterWork.outputSize;
}
inline BYTE* GroupRows(const DeviceRecord* device) {
  return device->rasterWork.bytes == nullptr
             ? nullptr
             : device->rasterWork.bytes + device->rasterWork.outputSize + device->rasterWork.seedSize;
}

// Whether the work area takes printer rows of `rowBytes` bytes (and, with
// `rotated`, a column group of them).
bool RasterWorkFits(const DeviceRecord* device, DWORD rowBytes, bool rotated);
