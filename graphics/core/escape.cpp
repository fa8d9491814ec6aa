// DrvEscape: the library's private device query, and the engine's question
// whether an escape is supported. Every other escape is refused as the
// library does not do it yet.
#include "core/entry_points.h"

#include <cstring>

#include "core/device.h"
#include "pxgrdrv/device_query.h"

namespace {

ULONG QueryDevice(SURFOBJ* pso, ULONG cjOut, PVOID pvOut) {
  const DeviceRecord* device = CheckSurfaceDevice(pso);
  if (device == nullptr) return ESCAPE_FAILED;
  if (pvOut == nullptr || cjOut < sizeof(DeviceQueryRecord)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return ESCAPE_FAILED;
  }
  DeviceQueryRecord query{};
  query.size = sizeof query;
  query.version = DEVICE_QUERY_VERSION;
  query.paperGeometry = device->paperGeometry;
  query.fitGeometry = device->fitGeometry;
  query.fitGeometry2 = device->fitGeometry2;
  query.effectiveDpi = device->effectiveDpi;
  query.copies = device->copies;
  query.deviceFontCount = device->deviceFontCount;
  query.rotateBands = device->rotateBands;
  query.settings = device->settings;
  // The caller's buffer need not be aligned for the record.
  std::memcpy(pvOut, &query, sizeof query);
  return sizeof query;
}

}  // namespace

ULONG DrvEscape(SURFOBJ* pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut) {
  switch (iEsc) {
    case QUERYESCSUPPORT: {
      ULONG asked = 0;
      if (pvIn == nullptr || cjIn < sizeof asked) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return ESCAPE_FAILED;
      }
      std::memcpy(&asked, pvIn, sizeof asked);
      return asked == QUERYESCSUPPORT || asked == DEVICE_QUERY_ESCAPE ? 1 : 0;
    }
    case DEVICE_QUERY_ESCAPE:
      return QueryDevice(pso, cjOut, pvOut);
    default:
      // 0: the escape is not supported.
      SetLastError(ERROR_NOT_SUPPORTED);
      return 0;
  }
}
