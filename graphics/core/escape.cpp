// DrvEscape: what applications ask the driver directly (whether an escape is
// supported, the copy count, raw printer data, the technology, the printable
// area), the library's private device query, and the private escapes that
// hold page output back.
#include "core/entry_points.h"

#include <algorithm>
#include <cstring>

#include "core/device.h"
#include "core/escape_input.h"
#include "core/output.h"
#include "core/units.h"
#include "pxgrdrv/device_query.h"

namespace {

constexpr LONG COPIES_PJL = 999;
constexpr LONG COPIES_PJL_300DPI = 99;
constexpr LONG COPIES_MONITOR = 999;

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

// The most copies the printer makes of a page by itself; a printer without
// PJL and without the print monitor makes one.
LONG MaximumCopies(const DeviceRecord* device) {
  const PrivateSettings& priv = device->settings.priv;
  if (priv.printerCaps & CAPS_PJL) return (priv.printerCaps & CAPS_300DPI_ONLY) ? COPIES_PJL_300DPI : COPIES_PJL;
  return priv.ticket.monitorProgram[0] != 0 ? COPIES_MONITOR : 1;
}

ULONG Supported(SURFOBJ* pso, ULONG asked) {
  switch (asked) {
    case QUERYESCSUPPORT:
    case PASSTHROUGH:
    case GETTECHNOLOGY:
    case GETPRINTABLEAREA:
    case DEVICE_QUERY_ESCAPE:
      return 1;
    case SETCOPYCOUNT: {
      const DeviceRecord* device = CheckSurfaceDevice(pso);
      return device == nullptr ? 0 : static_cast<ULONG>(MaximumCopies(device));
    }
    default:
      return 0;
  }
}

ULONG SetCopyCount(DeviceRecord* device, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut) {
  LONG requested = 0;
  if (!ReadEscapeInput(cjIn, pvIn, requested)) return ESCAPE_FAILED;
  device->copies = std::clamp<LONG>(requested, 1, MaximumCopies(device));
  if (pvOut != nullptr && cjOut >= sizeof device->copies) std::memcpy(pvOut, &device->copies, sizeof device->copies);
  return 1;
}

ULONG PassThrough(DeviceRecord* device, ULONG cjIn, PVOID pvIn) {
  WORD count = 0;
  if (!ReadEscapeInput(cjIn, pvIn, count)) return ESCAPE_FAILED;
  if (cjIn - sizeof count < count) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return ESCAPE_FAILED;
  }
  if (count == 0) return 0;
  const auto* data = static_cast<const BYTE*>(pvIn) + sizeof count;
  if (!WriteThrough(device, {std::span(data, count)})) {
    SetLastError(ERROR_WRITE_FAULT);
    return ESCAPE_FAILED;
  }
  return count;
}

ULONG Technology(ULONG cjOut, PVOID pvOut) {
  static constexpr char TECHNOLOGY[] = "PCL";
  if (pvOut != nullptr && cjOut >= sizeof TECHNOLOGY) std::memcpy(pvOut, TECHNOLOGY, sizeof TECHNOLOGY);
  return 1;
}

// Width and height of the printable area in dots, then its left and top
// margins once the job's first page has started (0 before).
ULONG PrintableArea(const DeviceRecord* device, ULONG cjOut, PVOID pvOut) {
  FLOATL area[4] = {};
  if (pvOut == nullptr || cjOut < sizeof area) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return ESCAPE_FAILED;
  }
  const PaperGeometry& paper = device->paperGeometry;
  const PaperArea& imageable = paper.imageableArea;
  const LONG dpi = device->settings.dm.dmPrintQuality;
  area[0] = static_cast<FLOATL>(ModelUnitsToPixels(imageable.upperRightX - imageable.lowerLeftX, dpi));
  area[1] = static_cast<FLOATL>(ModelUnitsToPixels(imageable.upperRightY - imageable.lowerLeftY, dpi));
  if (device->stateFlags & STATE_PAGE_OPEN) {
    area[2] = static_cast<FLOATL>(ModelUnitsToPixels(imageable.lowerLeftX, dpi));
    area[3] = static_cast<FLOATL>(ModelUnitsToPixels(paper.paperHeight - imageable.upperRightY, dpi));
  }
  std::memcpy(pvOut, area, sizeof area);
  return 1;
}

}  // namespace

ULONG DrvEscape(SURFOBJ* pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut) {
  switch (iEsc) {
    case QUERYESCSUPPORT: {
      ULONG asked = 0;
      return ReadEscapeNumber(cjIn, pvIn, asked) ? Supported(pso, asked) : ESCAPE_FAILED;
    }
    case DEVICE_QUERY_ESCAPE:
      return QueryDevice(pso, cjOut, pvOut);
    case SETCOPYCOUNT:
    case PASSTHROUGH:
    case GETTECHNOLOGY:
    case GETPRINTABLEAREA:
    case ESCAPE_PRIVATE_FD:
    case ESCAPE_PRIVATE_FE:
    case ESCAPE_HOLD_PAGES:
      break;
    default:
      SetLastError(ERROR_NOT_SUPPORTED);
      return 0;
  }
  DeviceRecord* device = CheckSurfaceDevice(pso);
  if (device == nullptr) return 0;
  switch (iEsc) {
    case SETCOPYCOUNT: return SetCopyCount(device, cjIn, pvIn, cjOut, pvOut);
    case PASSTHROUGH: return PassThrough(device, cjIn, pvIn);
    case GETTECHNOLOGY: return Technology(cjOut, pvOut);
    case GETPRINTABLEAREA: return PrintableArea(device, cjOut, pvOut);
    case ESCAPE_HOLD_PAGES:
      device->stateFlags |= STATE_PAGES_HELD;
      return 1;
    default:
      return 1;  // the other private escapes ask nothing of the library
  }
}
