// Text in a document's own fonts sent as PCL soft fonts: TrueType outlines
// (a format 15 header and class 15 characters) or glyphs drawn by the engine
// (a bitmap header and class 1 characters). Glyphs go to the printer the
// first time a string uses them; the fonts of a job are kept in one table of
// records, and when the printer's font memory runs short, the fonts no glyph
// of the current page uses are deleted from it.
#pragma once

#include <optional>

#include "core/device.h"

enum class DownloadForm { NONE, OUTLINE, BITMAP };

// How a font that no resident font prints reaches the printer: as outlines,
// as bitmaps, or not at all (the engine draws it).
DownloadForm DownloadFormOf(const DeviceRecord* device, FONTOBJ* font);

struct DownloadRun {
  DownloadForm form;
  bool segmentMode;  // glyphs in fonts of 224 codes each, by glyph handle
  bool white;        // selections go to the white-text stream
};

// Whether a string's glyphs go in segments: decided from its first glyph
// handle and character, as the printer's 8-bit codes can hold them.
bool SegmentModeOf(STROBJ* string, bool hpglMode);

// Makes every glyph of the string exist in the printer: finds or creates its
// font's record and header, and sends the glyphs not yet sent. False when
// the font or a glyph cannot be sent (a bad font file, a header or a glyph
// too large for a command, no room in the printer's memory, no font ID left);
// the string is then drawn by the engine.
bool DownloadGlyphRun(DeviceRecord* device, FONTOBJ* font, const DownloadRun& run, const GLYPHPOS* glyphs, ULONG count);

// A glyph's place in the printer: the soft font and its code, and its
// advance in hundredths of a device pixel.
struct DownloadedGlyph {
  WORD fontId;
  BYTE code;
  LONG advance;
};
// None when the glyph has no code in a downloaded font.
std::optional<DownloadedGlyph> DownloadedCode(DeviceRecord* device, FONTOBJ* font, const DownloadRun& run, HGLYPH glyph);

// Selects the soft font in the stream written to (the white-text stream's
// own or the main one), with the text's height for outlines, unless it is
// the one in force there. False when the write failed.
bool SelectDownloadedFont(DeviceRecord* device, WORD fontId, bool white);

// The main stream's soft font selection is no longer known.
void ForgetDownloadedSelection(DeviceRecord* device);
// Releases the records: at a new document, whose job reset leaves the
// printer without the fonts, and when the device is disabled.
void FreeDownloads(DeviceRecord* device);
