/*
 * Turns paper geometry and print quality into the dot offsets where a page's rows start, and tells
 * whether rows go out mirrored. Margins are converted to dots first; the part the printer leaves
 * itself is then subtracted and the result held at zero or above, so callers can cast it to
 * unsigned. The device record is only read, and its rotateBands picks the paper edges that count.
 */
#include "raster/page_offsets.h"

#include <algorithm>

#include "core/units.h"
#include "pxwin/kernel.h"

namespace {

constexpr LONG LETTER_WIDTH_MICROMETRES = 215900;
constexpr SHORT PAPER_DL_YOKO = 263;

// The top margin of the page in dots: above the imageable area, or left of
// it for a landscape page.
LONG TopMarginDots(const DeviceRecord* device, LONG resolution) {
  const PaperGeometry& paper = device->paperGeometry;
  const LONG units =
      device->rotateBands ? paper.imageableArea.lowerLeftX : paper.paperHeight - paper.imageableArea.upperRightY;
  return GeometryDots(units, resolution);
}

}  // namespace

LONG GeometryDots(LONG units, LONG resolution) {
  // The product is formed in 64 bits because units times resolution can exceed a LONG.
  return static_cast<LONG>(LONGLONG{units} * resolution / MODEL_UNITS_PER_INCH);
}

bool MirrorsRows(const DeviceRecord* device) {
  // Both flags together cancel out, giving false just as neither does.
  const BYTE flags = device->settings.priv.pageFlags & (PAGE_FLAG_TURN | PAGE_FLAG_PROCESSOR_TURN);
  return flags == PAGE_FLAG_TURN || flags == PAGE_FLAG_PROCESSOR_TURN;
}

DWORD TopOffsetRows(const DeviceRecord* device, LONG resolution) {
  if (device->bandIndex != 0) return 0;
  const LONG margin = TopMarginDots(device, resolution);
  if (device->settings.priv.printerCaps & CAPS_ADVANCED_RASTER) return static_cast<DWORD>(std::max<LONG>(0, margin));
  const LONG printerMargin = resolution >= 600 ? 100 : resolution / 6;
  return static_cast<DWORD>(std::max<LONG>(0, margin - printerMargin));
}

LONG AdvancedLeftOffset(const DeviceRecord* device, AdvancedMethod method) {
  const PaperGeometry& paper = device->paperGeometry;
  const LONG resolution = DeviceResolution(device);
  const LONG width = ModelUnitsToMicrometres(device->rotateBands ? paper.paperHeight : paper.paperWidth);
  LONG centre;
  if (width < LETTER_WIDTH_MICROMETRES + 1 ||
      (method == ADVANCED_1030 && device->settings.dm.dmPaperSize == PAPER_DL_YOKO)) {
    centre = GeometryDots(paper.rasterOffsetX, resolution) / 2;
  } else {
    // Half of what the paper is wider than Letter, in dots (negative).
    centre = MulDiv((LETTER_WIDTH_MICROMETRES - width) / 200, resolution, 254);
  }
  const LONG margin = GeometryDots(
      device->rotateBands ? paper.paperHeight - paper.imageableArea.upperRightY : paper.imageableArea.lowerLeftX,
      resolution);
  const LONG printerMargin = resolution >= 600 ? 80 : 40;
  const LONG scale = LONG{1} << device->unitShift;
  // The printer margin counts in dots finer by unitShift, so the sum is scaled up and back: 150
  // dots, shift 1, margin 80 give (300 - 80) / 2 = 110.
  return std::max<LONG>(0, (margin + centre) * scale - printerMargin) / scale;
}

DWORD AdvancedTopBlankRows(const DeviceRecord* device) {
  const LONG resolution = DeviceResolution(device);
  const LONG printerMargin = resolution >= 600 ? 100 : 50;
  const LONG scale = LONG{1} << device->unitShift;
  const LONG rows = static_cast<LONG>(TopOffsetRows(device, resolution)) * scale;
  return static_cast<DWORD>(std::max<LONG>(0, rows - printerMargin) / scale);
}
