/*
 * Turns the device's band counter into a place on the page: DrvStartBanding rewinds the counter,
 * and NextBandOrigin reads it without advancing it.
 */
#include "job/banding.h"

#include "core/entry_points.h"
#include "raster/band_start.h"
#include "raster/commands.h"

DeviceRecord* DeviceOfSurface(SURFOBJ* pso) {
  if (pso == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return CheckDevice(pso->dhpdev);
}

bool NextBandOrigin(DeviceRecord* device, POINTL* origin) {
  if (device->bandIndex >= device->bandCount) {
    *origin = {-1, -1};
    return false;
  }
  const WORD band = PageBandIndex(device);
  if (!device->rotateBands) {
    const LONG row = LONG{device->bandSize} * band;
    device->bandOriginY = static_cast<SHORT>(row);
    *origin = {0, row};
    return true;
  }
  // The last column is placed so that its right edge falls at lastBandSize. With pageExtent 5000,
  // bandSize 1024, lastBandSize 904 and five bands, band 0 starts at 3976 and band 4 at -120.
  const bool last = band + 1 == device->bandCount;
  const LONG column = last ? LONG{device->lastBandSize} - device->bandSize
                           : device->pageExtent - LONG{device->bandSize} * (band + 1);
  device->bandOriginX = static_cast<SHORT>(column);
  *origin = {column, 0};
  return true;
}

// Starts the bands of a page at the first band.
BOOL DrvStartBanding(SURFOBJ* pso, POINTL* pptl) {
  DeviceRecord* device = DeviceOfSurface(pso);
  if (device == nullptr || pptl == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  device->bandIndex = 0;
  ForgetRasterPosition(device);
  // NextBandOrigin sets only one of the two, so the other would keep its old value.
  device->bandOriginX = device->bandOriginY = 0;
  NextBandOrigin(device, pptl);
  return TRUE;
}
