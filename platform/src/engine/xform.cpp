// XFORMOBJ: the transforms of pens and fonts.
#include "engine/xform.h"

#include <cmath>
#include <new>

namespace {

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
LONG Round(double v) { return static_cast<LONG>(std::lround(v)); }

}  // namespace

// The square root of the area scale, so rotation and mirroring do not change it: scales of 2 and 8
// give 4. No transform counts as the identity.
double LengthScale(XFORMOBJ* pxo) {
  if (pxo == nullptr) return 1;
  const XFORML& m = XformOf(pxo)->m;
  return std::sqrt(std::fabs(double(m.eM11) * m.eM22 - double(m.eM12) * m.eM21));
}

PXWINAPI XFORMOBJ* PxCreateXformObj(const XFORML* pxform) {
  if (pxform == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* xform = new (std::nothrow) XformObject{};
  if (xform != nullptr) xform->m = *pxform;
  if (xform == nullptr) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return xform;
}

PXWINAPI void PxDeleteXformObj(XFORMOBJ* pxo) { delete XformOf(pxo); }

PXWINAPI ULONG XFORMOBJ_iGetXform(XFORMOBJ* pxo, XFORML* pxform) {
  if (pxo == nullptr) return GX_IDENTITY;
  const XFORML& m = XformOf(pxo)->m;
  // Copied before the tests, so the caller gets the matrix whatever the class. The tests run from
  // general to simple; GX_SCALE may therefore still carry an offset.
  if (pxform != nullptr) *pxform = m;
  if (m.eM12 != 0 || m.eM21 != 0) return GX_GENERAL;
  if (m.eM11 != 1 || m.eM22 != 1) return GX_SCALE;
  return m.eDx != 0 || m.eDy != 0 ? GX_OFFSET : GX_IDENTITY;
}

PXWINAPI BOOL XFORMOBJ_bApplyXform(XFORMOBJ* pxo, ULONG iMode, ULONG cPoints, PVOID pvIn, PVOID pvOut) {
  if (pxo == nullptr || (cPoints != 0 && (pvIn == nullptr || pvOut == nullptr)) || iMode > XF_INV_FXTOL) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const XFORML& m = XformOf(pxo)->m;
  const bool inverse = iMode == XF_INV_LTOL || iMode == XF_INV_FXTOL;
  const double det = double(m.eM11) * m.eM22 - double(m.eM12) * m.eM21;
  // A zero determinant flattens the plane, so no inverse exists; forward modes still work with
  // such a matrix.
  if (inverse && det == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Fixed-point coordinates count 1/16 pixels: XF_INV_FXTOL reads 40 as 2.5, and XF_LTOFX writes
  // 2.5 as 40.
  const double inScale = iMode == XF_INV_FXTOL ? 1.0 / 16 : 1;
  const double outScale = iMode == XF_LTOFX ? 16 : 1;
  const auto* in = static_cast<const POINTL*>(pvIn);
  auto* out = static_cast<POINTL*>(pvOut);
  for (ULONG i = 0; i < cPoints; ++i) {
    // Both coordinates are read before out[i] is written, so pvIn and pvOut may be the same array.
    const double x = in[i].x * inScale;
    const double y = in[i].y * inScale;
    double tx, ty;
    if (inverse) {
      // The offset comes off first, then the inverse matrix applies. With eM11 = 2, eM22 = 4, eDx
      // = 10 and the rest 0, (16, 8) gives dx = 6, det = 8 and the result (3, 2).
      const double dx = x - m.eDx;
      const double dy = y - m.eDy;
      tx = (dx * m.eM22 - dy * m.eM21) / det;
      ty = (dy * m.eM11 - dx * m.eM12) / det;
    } else {
      tx = x * m.eM11 + y * m.eM21 + m.eDx;
      ty = x * m.eM12 + y * m.eM22 + m.eDy;
    }
    out[i] = {Round(tx * outScale), Round(ty * outScale)};
  }
  return TRUE;
}
