// Character codes at their places: a glyph whose origin is where the
// printer's cursor already stands (within a pixel, after the widths of the
// glyphs before it) follows without a move, and so does every glyph of a
// string placed by the device's widths.
#include <algorithm>
#include <cstdlib>

#include "core/output.h"
#include "pxwin/kernel.h"
#include "text/device_fonts.h"
#include "text/download.h"
#include "text/text_output.h"

namespace {

// Characters the resident symbol set places at 0x80 ... 0x9F.
constexpr WCHAR HIGH_CODES[32] = {0x0080, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x008E, 0x008F,
                                  0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x009E, 0x0178};

// Widths the variable-pitch text faces give the typographic quotes and
// dashes, in 8782ths of an em.
constexpr LONG SPECIAL_EM = 8782;
LONG SpecialWidth(BYTE code) {
  switch (code) {
    case 147:
    case 148: return 4554;
    case 149:
    case 150: return 4391;
    case 151: return 7806;
    default: return 0;
  }
}

bool Inside(const std::vector<RECTL>& rects, POINTL p) {
  for (const RECTL& r : rects) {
    if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) return true;
  }
  return false;
}

// The cursor to a place on the page in PCL units, as much of it as the
// printer does not know yet; a place left of or above the page is clamped
// to its edge.
bool MoveCursor(DeviceRecord* device, LONG x, LONG y) {
  x = std::max<LONG>(x, 0);
  y = std::max<LONG>(y, 0);
  const bool sameY = y == device->curY;
  if (x == device->curX && sameY) return true;
  const int written = x == device->curX ? WriteFormatted(device, "\x1B*p%dY", y)
                      : sameY           ? WriteFormatted(device, "\x1B*p%dX", x)
                                        : WriteFormatted(device, "\x1B*p%dx%dY", x, y);
  device->curX = x;
  device->curY = y;
  return written >= 0;
}

}  // namespace

int AnsiCode(WCHAR character) {
  if (character < 0x80 || (character >= 0xA0 && character <= 0xFF)) return character;
  for (int i = 0; i < 32; ++i) {
    if (HIGH_CODES[i] == character) return 0x80 + i;
  }
  return -1;
}

LONG AdvanceOf(const DeviceRecord* device, const TextRun& run, BYTE code) {
  const BYTE* resource = LoadResidentFont(device, run.face);
  if (resource == nullptr) return 0;
  const IFIMETRICS& ifi = *MetricsOf(resource);
  LONG units = ifi.fwdUnitsPerEm;
  LONG width = code < ifi.chFirstChar || code > ifi.chLastChar ? WidthOf(resource, ifi.chDefaultChar) : WidthOf(resource, code);
  if (width == 0 && (code == 160 || (code >= 128 && code <= 159))) width = WidthOf(resource, ' ');
  const bool variable = (ifi.jWinPitchAndFamily & 0x0F) != 1;
  if (variable && ifi.jWinCharSet == 0 && SpecialWidth(code) != 0) {
    width = SpecialWidth(code);
    units = SPECIAL_EM;
  }
  if (units <= 0) return 0;
  // The em in hundredths of a pixel, then the width's share of it.
  const LONGLONG em = LONGLONG{device->quarterPointSize} * device->settings.dm.dmPrintQuality / 72;
  return static_cast<LONG>((LONGLONG{width} * em + units / 2) / units);
}

bool WriteGlyphRun(DeviceRecord* device, const std::vector<PrinterGlyph>& glyphs, const TextRun& run,
                   const std::vector<RECTL>& inside) {
  const BYTE shift = device->unitShift;
  // A string laid out with the device's own widths goes in one piece when
  // the clip keeps all of it: the printer advances as the engine did.
  bool whole = (run.placementFlags & SO_FLAG_DEFAULT_PLACEMENT) != 0;
  for (const PrinterGlyph& glyph : glyphs) whole = whole && Inside(inside, glyph.position);
  // Where the printer's cursor stands after the last code, in hundredths of
  // a band pixel; valid while `following`.
  LONGLONG cursorX = 0;
  LONG cursorY = 0;
  bool following = false;
  for (const PrinterGlyph& glyph : glyphs) {
    if (!Inside(inside, glyph.position)) continue;
    const LONG x = glyph.position.x;
    const LONG y = glyph.position.y;
    if (!following || (!whole && (cursorY != y || std::llabs(cursorX - LONGLONG{x} * 100) > 100))) {
      if (!MoveCursor(device, (x + device->bandOriginX) << shift, (y + device->bandOriginY) << shift)) return false;
      cursorX = LONGLONG{x} * 100;
      cursorY = y;
      following = true;
    }
    if (glyph.softFont != 0 && !SelectDownloadedFont(device, glyph.softFont, run.white)) return false;
    if (!WriteBytes(device, &glyph.code, 1)) return false;
    cursorX += run.downloaded ? glyph.advance : AdvanceOf(device, run, glyph.code);
    // The printer's cursor moved by a width the position cache does not follow.
    device->curX = POSITION_UNKNOWN;
  }
  return true;
}
