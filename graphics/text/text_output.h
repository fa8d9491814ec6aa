// Text with the printer's resident fonts: how a string is printed (a run),
// the font selection, and the character codes with their positions.
#pragma once

#include <string>
#include <vector>

#include "core/device.h"

struct TextRun {
  FLONG placementFlags;  // the string's acceleration flags
  ULONG face;            // the device font number printed with
  bool substituted;      // a resident font stands in for a TrueType font
  bool textFont;  // not a symbol or decorative face
  bool white;     // written into the white-text stream
  bool downloaded;  // printed with soft fonts the download sent
};

// The code of a Unicode character in code page 1252, or -1 when the printer's
// resident symbol set does not hold it.
int AnsiCode(WCHAR character);

// Selects the run's font in the stream written to, unless it is the one in
// force there. False when the write failed.
bool SelectTextFont(DeviceRecord* device, FONTOBJ* font, const TextRun& run);
// The font's selection command from the model, with its height or pitch.
bool WriteResidentFontSelect(DeviceRecord* device, const TextRun& run);
// The number in hundredths as "12.00", "10.25", "16.67".
std::string Hundredths(LONG value);
// The em of the font object in hundredths of a point, to a quarter point.
LONG QuarterPointSize(const DeviceRecord* device, FONTOBJ* font);

// One glyph as the printer gets it: its code and its place in the band.
struct PrinterGlyph {
  BYTE code;
  POINTL position;
  WORD softFont;  // the downloaded font that holds the code; 0: the run's resident font
  LONG advance;   // a downloaded glyph's, in hundredths of a device pixel
};
// Writes the glyphs whose origin lies in the clip `inside` (band pixels,
// right and bottom exclusive; several rectangles for a complex clip). False
// when a write failed.
bool WriteGlyphRun(DeviceRecord* device, const std::vector<PrinterGlyph>& glyphs, const TextRun& run,
                   const std::vector<RECTL>& inside);
// The advance of a code of the run's font in hundredths of a device pixel.
LONG AdvanceOf(const DeviceRecord* device, const TextRun& run, BYTE code);

// After the white-text stream was replayed, the printer's font and cursor
// are the replayed stream's.
void ForgetTextState(DeviceRecord* device);
