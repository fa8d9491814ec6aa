// Model units (1/18432 inch, 1/256 point) in the units the device works in.
#pragma once

#include "pxwin/types.h"

constexpr LONG MODEL_UNITS_PER_INCH = 18432;

// Pixels at `dpi`, taken from the 300 dpi count for the family's resolutions
// so that counts at 600 and 1200 dpi are always even (75: p300 / 4, 150:
// p300 / 2, 600: p300 × 2, 1200: p300 × 4); any other resolution directly.
LONG ModelUnitsToPixels(LONG units, LONG dpi);
// Whole micrometres, truncated toward zero.
LONG ModelUnitsToMicrometres(LONG units);
// Decipoints (1/720 inch) from whole tenths of a millimetre, rounded.
LONG ModelUnitsToDecipoints(LONG units);
