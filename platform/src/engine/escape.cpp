// ExtEscape and DrawEscape as the engine passes them on: to the driver of the
// surface's device, the application's buffers untouched.
#include "engine/surface.h"

namespace {

// The escapes of the surface's device; `device` false (ERROR_INVALID_HANDLE)
// when it has none.
DriverEscapes EscapesOfSurface(const SURFOBJ* pso) {
  if (pso == nullptr || pso->hdev == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return {};
  }
  const DriverEscapes escapes = EscapesOf(pso->hdev);
  if (!escapes.device) SetLastError(ERROR_INVALID_HANDLE);
  return escapes;
}

}  // namespace

PXWINAPI INT PxExtEscape(SURFOBJ* pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut) {
  const DriverEscapes escapes = EscapesOfSurface(pso);
  if (!escapes.device) return 0;
  if (escapes.escape == nullptr) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return 0;
  }
  return static_cast<INT>(escapes.escape(pso, iEsc, cjIn, pvIn, cjOut, pvOut));
}

PXWINAPI ULONG PxDrawEscape(SURFOBJ* pso, ULONG iEsc, CLIPOBJ* pco, RECTL* prcl, ULONG cjIn, PVOID pvIn) {
  const DriverEscapes escapes = EscapesOfSurface(pso);
  if (!escapes.device) return 0;
  if (escapes.drawEscape == nullptr) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return 0;
  }
  return escapes.drawEscape(pso, iEsc, pco, prcl, cjIn, pvIn);
}
