/*
 * Integer conversions of page lengths; the decipoint result is built on the micrometre one, so it
 * starts from a length already cut to tenths of a millimetre.
 */
#include "core/units.h"

#include "pxwin/kernel.h"

// Products are taken in 64 bits: a page length times a resolution passes 32.
LONG ModelUnitsToPixels(LONG units, LONG dpi) {
  // 100 units make 1 dot at 300 dpi and so 2 at 600, where the direct quotient would give 3.
  const LONGLONG p300 = LONGLONG{units} * 300 / MODEL_UNITS_PER_INCH;
  switch (dpi) {
    case 75:
      return static_cast<LONG>(p300 >> 2);
    case 150:
      return static_cast<LONG>(p300 >> 1);
    case 300:
      return static_cast<LONG>(p300);
    case 600:
      return static_cast<LONG>(p300 * 2);
    case 1200:
      return static_cast<LONG>(p300 * 4);
    default:
      return static_cast<LONG>(LONGLONG{units} * dpi / MODEL_UNITS_PER_INCH);
  }
}

LONG ModelUnitsToMicrometres(LONG units) {
  return static_cast<LONG>(LONGLONG{units} * 25400 / MODEL_UNITS_PER_INCH);
}

LONG ModelUnitsToDecipoints(LONG units) { return MulDiv(ModelUnitsToMicrometres(units) / 100, 720, 254); }
