// The drawing surface of a device: the band bitmap the engine draws into (and
// with the grey surface the 1-bit bitmap it is dithered into), sized for the
// page and cut into as few bands as the engine can allocate.
#include "pxwin/surface.h"

#include <algorithm>
#include <cstring>

#include "core/entry_points.h"
#include "core/output.h"
#include "core/units.h"
#include "job/banding.h"
#include "job/capture.h"
#include "job/job_control.h"
#include "raster/raster_work.h"

namespace {

constexpr FLONG RASTER_HOOKS = HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_TEXTOUT | HOOK_COPYBITS;
constexpr FLONG VECTOR_HOOKS = RASTER_HOOKS | HOOK_STROKEPATH | HOOK_FILLPATH | HOOK_STROKEANDFILLPATH;
static_assert(RASTER_HOOKS == 0x40B && VECTOR_HOOKS == 0x4EB);
constexpr LONG MAXIMUM_BANDS = 8;
// Band origins are 16-bit signed numbers.
constexpr LONG MAXIMUM_EXTENT = 0x7FFF;
constexpr SIZE_T HALFTONE_WORK_SIZE = 1024;
constexpr BYTE HALFTONE_MODE_WORK = 2;
constexpr DWORD CAPTURE_CAPACITY = 2048;
constexpr SHORT DPI_1200 = 1200;

LONG RoundUp(LONG value, LONG multiple) { return (value + multiple - 1) / multiple * multiple; }
LONG CeilDivide(LONG value, LONG divisor) { return (value + divisor - 1) / divisor; }

bool UsesGreySurface(const DeviceRecord* device) {
  return (device->settings.priv.grayFlags & GRAY_FLAG_GRAY_SURFACE) != 0;
}

// The standard transfer gets a mirrored page from a bottom-up surface (the
// page setup turns the page with it); every other transfer mirrors when the
// print processor turns the page.
bool BottomUp(const DeviceRecord* device) {
  const BYTE flags = device->settings.priv.pageFlags;
  if (IsPjlPrinter(device) && device->settings.dm.dmPrintQuality < DPI_1200 && !AutomaticPageProtection(device)) {
    return (flags & PAGE_FLAG_TURN) != 0;
  }
  return (flags & PAGE_FLAG_PROCESSOR_TURN) != 0;
}

// The halftone work area exists exactly while the halftone record asks for it.
bool PrepareHalftoneWork(DeviceRecord* device) {
  HalftoneRecord* record = device->halftone;
  if (record == nullptr) return false;
  if (record->mode == HALFTONE_MODE_WORK) {
    if (record->workArea == nullptr) record->workArea = static_cast<BYTE*>(PoolAlloc(device->pool, HALFTONE_WORK_SIZE));
    if (record->workArea == nullptr) return false;
  } else if (record->workArea != nullptr) {
    PoolFree(device->pool, record->workArea);
    record->workArea = nullptr;
  }
  record->flags = 0;
  record->reserved4 = 0;
  record->limit = 255;
  return true;
}

void DeleteBitmaps(DeviceRecord* device) {
  if (device->bandSurface != nullptr) EngDeleteSurface(device->bandSurface);
  if (device->ditherSurface != nullptr) EngDeleteSurface(device->ditherSurface);
  device->bandSurface = device->ditherSurface = nullptr;
}

HSURF MakeBitmap(SIZEL size, ULONG format, bool bottomUp) {
  return reinterpret_cast<HSURF>(EngCreateBitmap(size, 0, format, bottomUp ? 0 : BMF_TOPDOWN, nullptr));
}

// The bitmaps of one band of `size` pixels; false, with nothing left made,
// when the engine refuses either.
bool MakeBandBitmaps(DeviceRecord* device, SIZEL size, bool bottomUp) {
  if (UsesGreySurface(device)) {
    device->bandSurface = MakeBitmap(size, BMF_8BPP, bottomUp);
    device->ditherSurface = device->bandSurface == nullptr ? nullptr : MakeBitmap(size, BMF_1BPP, bottomUp);
  } else {
    device->bandSurface = MakeBitmap(size, BMF_1BPP, bottomUp);
  }
  const bool made = device->bandSurface != nullptr && (!UsesGreySurface(device) || device->ditherSurface != nullptr);
  if (!made) DeleteBitmaps(device);
  return made;
}

// The band's bitmap size for a band of `bandSize` rows (columns when vertical).
SIZEL BandBitmapSize(const DeviceRecord* device, SIZEL page, LONG bandSize) {
  if (device->rotateBands) return {RoundUp(bandSize, 32), RoundUp(page.cy, 8)};
  return {UsesGreySurface(device) ? RoundUp(page.cx, 8) : page.cx, bandSize};
}

// Cuts the page into bands, one more each time the engine cannot allocate
// the band, up to eight. False when even eight bands are too large.
bool MakeBands(DeviceRecord* device, SIZEL page, bool bottomUp) {
  const LONG extent = device->rotateBands ? page.cx : page.cy;
  const LONG divisions = device->settings.priv.bandDivisions;
  for (LONG bands = divisions == 0 ? 1 : divisions;; ++bands) {
    const SIZEL size = BandBitmapSize(device, page, CeilDivide(extent, bands));
    if (MakeBandBitmaps(device, size, bottomUp)) {
      const LONG bandSize = device->rotateBands ? size.cx : size.cy;
      // Only as many bands as the page needs: rounded-up bands may cover it in fewer.
      const LONG count = CeilDivide(extent, bandSize);
      device->bandSize = static_cast<WORD>(bandSize);
      device->bandCount = static_cast<WORD>(count);
      device->lastBandSize = static_cast<WORD>(extent - (count - 1) * bandSize);
      device->pageExtent = extent;
      if (count > 1 || divisions != 0) EngMarkBandingSurface(device->bandSurface);
      return true;
    }
    if (bands + 1 > MAXIMUM_BANDS) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return false;
    }
  }
}

// Fills a bitmap with white, 0xFF in every byte; answers its row stride.
DWORD FillWhite(HSURF surface) {
  SURFOBJ* so = EngLockSurface(surface);
  if (so == nullptr) return 0;
  std::memset(so->pvBits, 0xFF, so->cjBits);
  const DWORD stride = static_cast<DWORD>(std::abs(so->lDelta));
  EngUnlockSurface(so);
  return stride;
}

// The printable area at the job's resolution, in pixels.
SIZEL PrintablePixels(const DeviceRecord* device) {
  const PaperArea& area = device->paperGeometry.imageableArea;
  const LONG dpi = device->settings.dm.dmPrintQuality;
  return {ModelUnitsToPixels(area.upperRightX - area.lowerLeftX, dpi),
          ModelUnitsToPixels(area.upperRightY - area.lowerLeftY, dpi)};
}

// Everything the surface holds goes back to the engine and the pool.
void ReleaseSurface(DeviceRecord* device) {
  if (device->halftone != nullptr && device->halftone->workArea != nullptr) {
    PoolFree(device->pool, device->halftone->workArea);
    device->halftone->workArea = nullptr;
  }
  DeleteBitmaps(device);
  FreeRasterWork(device);
  if (device->captureBuffer != nullptr) PoolFree(device->pool, device->captureBuffer);
  device->captureBuffer = nullptr;
  device->captureOn = 0;
}

}  // namespace

// The band bitmap, or none with the last error set.
HSURF DrvEnableSurface(DHPDEV dhpdev) {
  DeviceRecord* device = CheckDevice(dhpdev);
  if (device == nullptr) return nullptr;
  ReleaseSurface(device);
  PrivateSettings& priv = device->settings.priv;
  priv.privFlags &= ~PRIV_FLAG_BOTTOM_UP;
  const bool bottomUp = BottomUp(device);
  if (bottomUp) priv.privFlags |= PRIV_FLAG_BOTTOM_UP;
  if (!PrepareHalftoneWork(device)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  const SIZEL page = PrintablePixels(device);
  if (page.cx <= 0 || page.cy <= 0 || page.cx > MAXIMUM_EXTENT || page.cy > MAXIMUM_EXTENT) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  if (!MakeBands(device, page, bottomUp)) return nullptr;

  const DWORD stride = FillWhite(UsesGreySurface(device) ? device->ditherSurface : device->bandSurface);
  if (UsesGreySurface(device)) FillWhite(device->bandSurface);
  const FLONG hooks = priv.graphicsMode != 0 ? VECTOR_HOOKS : RASTER_HOOKS;
  if (!EngAssociateSurface(device->bandSurface, device->engineDevice, hooks)) {
    ReleaseSurface(device);
    return nullptr;
  }
  // Printer rows: the band's rows, or for vertical bands its byte columns of the page height.
  const bool rotated = device->rotateBands != 0;
  const DWORD rowBytes = rotated ? static_cast<DWORD>(RoundUp(page.cy, 8) / 8) : stride;
  if (!MakeRasterWork(device, rowBytes, rotated)) {
    ReleaseSurface(device);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (IsPjlPrinter(device) && (priv.printerCaps & CAPS_300DPI_ONLY) == 0) {
    device->captureBuffer = NewCaptureBuffer(device, CAPTURE_CAPACITY);
  }
  return device->bandSurface;
}

// Releases the surface; a bad device is ignored.
void DrvDisableSurface(DHPDEV dhpdev) {
  DeviceRecord* device = CheckDevice(dhpdev);
  if (device != nullptr) ReleaseSurface(device);
}
