// The bit-block transfer hooks. The engine does the drawing; the driver only
// refuses it once output has failed, and makes every copy of an image into
// the band a HALFTONE stretch with the settings' colour adjustment, so that
// colour and grey pictures reach the monochrome band screened, never cut to
// black and white.
#include "core/entry_points.h"

#include "pxwin/engine_draw.h"

#include "core/device.h"

namespace {

// The device behind a target surface that may still be drawn on; none when
// the device is bad (ERROR_INVALID_PARAMETER) or its output has failed.
DeviceRecord* DrawingDevice(SURFOBJ* target) {
  DeviceRecord* device = CheckSurfaceDevice(target);
  if (device == nullptr || (device->stateFlags & STATE_WRITE_FAILED)) return nullptr;
  return device;
}

// A source rectangle at `from` the size of `dest`.
RECTL SourceOfSize(const POINTL* from, const RECTL& dest) {
  const POINTL at = from == nullptr ? POINTL{0, 0} : *from;
  return {at.x, at.y, at.x + (dest.right - dest.left), at.y + (dest.bottom - dest.top)};
}

}  // namespace

BOOL DrvBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclTrg,
               POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush, ROP4 rop4) {
  DeviceRecord* device = DrawingDevice(psoTrg);
  if (device == nullptr) return FALSE;
  if ((rop4 != ROP4_SRCCOPY && rop4 != ROP4_SRCCOPY_MASKED) || prclTrg == nullptr) {
    return EngBitBlt(psoTrg, psoSrc, psoMask, pco, pxlo, prclTrg, pptlSrc, pptlMask, pbo, pptlBrush, rop4);
  }
  POINTL origin = pptlBrush == nullptr ? POINTL{0, 0} : *pptlBrush;
  RECTL source = SourceOfSize(pptlSrc, *prclTrg);
  return EngStretchBlt(psoTrg, psoSrc, psoMask, pco, pxlo, &device->settings.priv.colorAdjustment, &origin, prclTrg,
                       &source, pptlMask, HALFTONE);
}

BOOL DrvStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                   COLORADJUSTMENT*, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc, POINTL* pptlMask,
                   ULONG) {
  DeviceRecord* device = DrawingDevice(psoDest);
  if (device == nullptr) return FALSE;
  return EngStretchBlt(psoDest, psoSrc, psoMask, pco, pxlo, &device->settings.priv.colorAdjustment, pptlHTOrg,
                       prclDest, prclSrc, pptlMask, HALFTONE);
}

BOOL DrvCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                 POINTL* pptlSrc) {
  DeviceRecord* device = DrawingDevice(psoDest);
  if (device == nullptr) return FALSE;
  if (psoDest->iBitmapFormat != BMF_1BPP || (device->settings.priv.privFlags & PRIV_FLAG_BOTTOM_UP) ||
      prclDest == nullptr) {
    return EngCopyBits(psoDest, psoSrc, pco, pxlo, prclDest, pptlSrc);
  }
  POINTL origin = {0, 0};
  RECTL source = SourceOfSize(pptlSrc, *prclDest);
  return EngStretchBlt(psoDest, psoSrc, nullptr, pco, pxlo, &device->settings.priv.colorAdjustment, &origin,
                       prclDest, &source, nullptr, HALFTONE);
}
