// Printing TrueType text with a resident font: the table of application face
// names the printer holds a counterpart of, and the lookup of a string's font
// in it.
#pragma once

#include "core/device.h"

struct FaceSubstitution {
  const char* faceName;     // as applications name the face, style included
  const char* printerFont;  // the model's name of the resident font
};

// The resident font (1-based device font number) that stands in for a
// TrueType font, 0 when none does: the font's full face name (its family with
// its style, so that a bold face finds the bold resident font) is looked up
// in the table without regard to case, and the printer font found among the
// model's fonts. Strings of glyph indices are never substituted.
ULONG FindSubstituteFont(const DeviceRecord* device, FONTOBJ* font, STROBJ* string);

// The printer font a face name maps to, none when the table has no such face.
const char* SubstitutePrinterFont(const char* faceName);
