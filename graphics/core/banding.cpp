#include "core/banding.h"

#include "core/entry_points.h"
#include "core/output.h"
#include "pxwin/surface.h"
#include "raster/band_start.h"
#include "raster/commands.h"
#include "raster/transfer_standard.h"

namespace {

constexpr BYTE FORM_FEED = 0x0C;

DeviceRecord* DeviceOfSurface(SURFOBJ* pso) {
  if (pso == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return CheckDevice(pso->dhpdev);
}

// The band bitmap through the PCL transfer.
void SendBand(DeviceRecord* device) {
  SURFOBJ* band = EngLockSurface(device->bandSurface);
  if (band == nullptr) return;
  StartBandRaster(device, *band);
  TransferBandStandard(device, band);
  EngUnlockSurface(band);
}

// Writes `length` bytes with the device sending, then stops sending.
void SendNow(DeviceRecord* device, const void* bytes, DWORD length) {
  FlushOutput(device);
  device->sending = 1;
  WriteBytes(device, bytes, length);
  FlushOutput(device);
  device->sending = 0;
}

}  // namespace

bool NextBandOrigin(DeviceRecord* device, POINTL* origin) {
  if (device->bandIndex >= device->bandCount) {
    *origin = {-1, -1};
    return false;
  }
  if (!device->rotateBands) {
    const LONG row = LONG{device->bandSize} * device->bandIndex;
    device->bandOriginY = static_cast<SHORT>(row);
    *origin = {0, row};
    return true;
  }
  const bool last = device->bandIndex + 1 == device->bandCount;
  const LONG column = last ? LONG{device->lastBandSize} - device->bandSize
                           : device->pageExtent - LONG{device->bandSize} * (device->bandIndex + 1);
  device->bandOriginX = static_cast<SHORT>(column);
  *origin = {column, 0};
  return true;
}

bool ShipBand(SURFOBJ* pso, POINTL* origin) {
  DeviceRecord* device = DeviceOfSurface(pso);
  if (device == nullptr || origin == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  if (device->bandIndex < device->bandCount) {
    FlushOutput(device);
    device->sending = 1;
    SendBand(device);
    FlushOutput(device);
    device->sending = 0;
    ++device->bandIndex;
  }
  if (!NextBandOrigin(device, origin) && IsPjlPrinter(device)) SendNow(device, &FORM_FEED, 1);
  device->stateFlags &= ~STATE_PAGE_OPEN;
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
  // Both are cleared because NextBandOrigin writes only the one that matches rotateBands.
  device->bandOriginX = device->bandOriginY = 0;
  NextBandOrigin(device, pptl);
  return TRUE;
}

// Sends the band just drawn; the next band's origin, or (-1, -1) after the last.
BOOL DrvNextBand(SURFOBJ* pso, POINTL* pptl) { return ShipBand(pso, pptl) ? TRUE : FALSE; }

// Sends a page that was drawn whole, as one band at the page's origin.
BOOL DrvSendPage(SURFOBJ* pso) {
  DeviceRecord* device = DeviceOfSurface(pso);
  if (device == nullptr) return FALSE;
  POINTL origin;
  NextBandOrigin(device, &origin);
  origin = {0, 0};
  return ShipBand(pso, &origin) ? TRUE : FALSE;
}
