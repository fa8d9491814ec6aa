// The engine's halftoning: the grey of a colour, the colour adjustment of an
// application, and the ordered screen that turns grey into black and white.
#pragma once

#include <array>

#include "pxwin/devmode.h"

// The grey level (0 black ... 255 white) of a colour 0x00BBGGRR.
inline BYTE GreyOfColor(ULONG rgb) {
  return static_cast<BYTE>((30 * (rgb & 0xFF) + 59 * ((rgb >> 8) & 0xFF) + 11 * ((rgb >> 16) & 0xFF)) / 100);
}

// The screen: 16 × 16 thresholds, row by row.
extern const std::array<BYTE, 256> SCREEN;

// The screen's threshold (1 ... 255) at a pixel, counted from the screen's
// origin: a grey at least the threshold is white, so 0 is always black and
// 255 always white, and a flat grey g comes out white in about g/255 of the
// pixels.
inline BYTE ScreenThreshold(LONG x, LONG y) { return SCREEN[static_cast<size_t>((y & 15) * 16 + (x & 15))]; }

// The grey levels after a colour adjustment (none, or a record whose caSize
// is not its size: no change): negative, reference black and white, contrast,
// brightness and the average of the three gammas.
std::array<BYTE, 256> AdjustedGreys(const COLORADJUSTMENT* adjustment);
