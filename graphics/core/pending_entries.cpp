// Entry points of the table whose work the library does not do yet: each
// refuses with ERROR_NOT_SUPPORTED, so that the engine falls back to its own
// drawing or fails the job cleanly. An entry point leaves this file when its
// implementation lands.
#include "core/entry_points.h"

namespace {

template <class Result>
Result NotSupported(Result failure) {
  SetLastError(ERROR_NOT_SUPPORTED);
  return failure;
}

}  // namespace

// Glyphs as the engine has them; no device glyphs are offered yet.
ULONG DrvGetGlyphMode(DHPDEV, FONTOBJ*) { return NotSupported(FO_GLYPHBITS); }
