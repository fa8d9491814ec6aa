/*
 * Sends a one-band 1200 dpi page moved by its binding offset. ShiftForBinding asks ShiftApplies
 * whether the job qualifies, takes the distance from BindingMove, blits the band into a temporary
 * bitmap and transfers that copy. The band itself is reset only after the transfer, so a false
 * return leaves its pixels as they were.
 */
#include "job/binding_shift.h"

#include <algorithm>
#include <cstring>

#include "pxwin/engine_draw.h"
#include "pxwin/surface.h"
#include "raster/band_prep.h"
#include "raster/method1200.h"
#include "raster/page_offsets.h"
#include "raster/registration.h"

namespace {

constexpr LONG DPI_1200 = 1200;
constexpr WORD PRINTER_DUPLEX = DUPLEX_FLAG_REQUESTED | DUPLEX_FLAG_PRINTER_DUPLEXES;

struct Shift {
  LONG dx;
  LONG dy;
};

// Whether the job asks for a binding shift the 1200 dpi transfer makes.
bool ShiftApplies(const DeviceRecord* device) {
  const PrivateSettings& priv = device->settings.priv;
  const SHORT duplex = device->settings.dm.dmDuplex;
  // Both PRINTER_DUPLEX bits must be set. The page must be a single band because pixels moved past
  // the bitmap's edge are dropped, not carried into a neighbouring band.
  return (duplex == DMDUPLEX_VERTICAL || duplex == DMDUPLEX_HORIZONTAL) && priv.bindingOffset != 0 &&
         (priv.duplexFlags & PRINTER_DUPLEX) == PRINTER_DUPLEX && (priv.bindingOptions & BINDING_OFFSET_ENABLED) &&
         DeviceResolution(device) == DPI_1200 && device->bandCount < 2;
}

// The move of the page by its binding edge and orientation; back sides of
// the sheet move the other way along the axis the sheet turns over.
Shift BindingMove(const DeviceRecord* device) {
  const PrivateSettings& priv = device->settings.priv;
  // Integer division drops the fraction: an offset of 50 gives 60000 / 254 = 236 pixels.
  const LONG a = DPI_1200 * priv.bindingOffset / 254;
  const bool landscape = device->rotateBands != 0;
  Shift shift{0, 0};
  switch (priv.duplexFlags & 0xFF) {
    case 0:
      shift = landscape ? Shift{0, -a} : Shift{a, 0};
      break;
    case 1:
      shift = landscape ? Shift{0, a} : Shift{-a, 0};
      break;
    case 2:
      shift = landscape ? Shift{-a, 0} : Shift{0, -a};
      break;
    case 3:
      shift = landscape ? Shift{a, 0} : Shift{0, a};
      break;
    case 4:
      shift = Shift{0, -a};
      break;
    case 5:
      shift = Shift{0, a};
      break;
    default:
      break;
  }
  if (device->pageCount >= 1 && IsBackSide(device, device->pageCount - 1)) {
    const bool longEdge = device->settings.dm.dmDuplex == DMDUPLEX_VERTICAL;
    // In portrait a long-edge job flips dx, so 236 becomes -236 on the back; in landscape it flips
    // dy. Short-edge jobs do the opposite.
    if (longEdge != landscape) {
      shift.dx = -shift.dx;
    } else {
      shift.dy = -shift.dy;
    }
  }
  return shift;
}

}  // namespace

bool ShiftForBinding(DeviceRecord* device, SURFOBJ* band) {
  if (device == nullptr || band == nullptr || !ShiftApplies(device)) return false;
  const SIZEL size = band->sizlBitmap;
  HBITMAP bitmap = EngCreateBitmap(size, 0, band->iBitmapFormat, band->lDelta < 0 ? 0 : BMF_TOPDOWN, nullptr);
  if (bitmap == nullptr) return false;
  const auto surface = reinterpret_cast<HSURF>(bitmap);
  SURFOBJ* shifted = EngLockSurface(surface);
  bool copied = false;
  if (shifted != nullptr) {
    // The blit does not write the strip the move uncovers, so that strip keeps this fill.
    std::memset(shifted->pvBits, 0xFF, shifted->cjBits);
    const Shift shift = BindingMove(device);
    // The part of the band that stays on the bitmap once moved.
    RECTL target{std::max<LONG>(0, shift.dx), std::max<LONG>(0, shift.dy), std::min<LONG>(size.cx, size.cx + shift.dx),
                 std::min<LONG>(size.cy, size.cy + shift.dy)};
    // With dx = -236 and a width of 10000, target columns 0 to 9763 are read from source column
    // 236 onwards.
    POINTL source{target.left - shift.dx, target.top - shift.dy};
    // A move larger than the bitmap leaves an empty target; this counts as copied, and the bare
    // fill is sent.
    copied =
        target.left >= target.right || target.top >= target.bottom ||
        EngBitBlt(shifted, band, nullptr, nullptr, nullptr, &target, &source, nullptr, nullptr, nullptr, ROP4_SRCCOPY);
    if (copied) {
      TransferBand1200(device, shifted);
      ResetBand(*band);
    }
    EngUnlockSurface(shifted);
  }
  EngDeleteSurface(surface);
  return copied;
}
