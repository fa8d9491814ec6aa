#include "core/banding.h"

#include "core/entry_points.h"
#include "core/output.h"
#include "pxwin/surface.h"
#include "raster/band_start.h"
#include "raster/transfer_standard.h"

namespace {

constexpr BYTE FORM_FEED = 0x0C;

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
