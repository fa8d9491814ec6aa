// Windows painted as the user sees them, compared with pictures we keep in
// tests/fixtures. PXDRV_UPDATE_PICTURES=1 writes the pictures anew after a
// deliberate change.
#pragma once

#include <string>

#include "pxwin/user.h"

struct PictureComparison {
  bool read = false;    // both pictures could be had
  bool sameSize = false;
  size_t differing = 0;  // bytes of the RGB pixels that differ
};

// Paints `window` and compares it with tests/fixtures/`fixture` (a PNG).
PictureComparison CompareWithStoredPicture(HWND window, const std::string& fixture);
