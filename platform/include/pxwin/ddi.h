// The graphics engine's services to a printer graphics driver, with every
// type of the driver interface: what a graphics driver includes.
#pragma once

#include "pxwin/engine_draw.h"
#include "pxwin/errors.h"
#include "pxwin/surface.h"
#include "pxwin/winddi_entry.h"
#include "pxwin/winddi_fonts.h"
#include "pxwin/winddi_types.h"

// ---- palettes -------------------------------------------------------------------
// A palette: PAL_INDEXED takes cColors (1 ... 65536) colours from pulColors,
// each 0x00BBGGRR with flags in the high byte; PAL_BITFIELDS takes the three
// colour masks, each one run of bits, not overlapping; PAL_RGB (red in the low
// byte) and PAL_BGR (blue in the low byte) take nothing. ERROR_INVALID_PARAMETER
// for any other mode or arguments that do not fit the mode,
// ERROR_NOT_ENOUGH_MEMORY when memory is short.
PXWINAPI HPALETTE EngCreatePalette(ULONG iMode, ULONG cColors, ULONG* pulColors, FLONG flRed, FLONG flGreen,
                                   FLONG flBlue);
// ERROR_INVALID_HANDLE for a palette that does not exist.
PXWINAPI BOOL EngDeletePalette(HPALETTE hpal);

// A palette as it was made: PAL_RGB and PAL_BGR report the masks they stand for.
struct PX_PALETTE_INFO {
  ULONG iMode;
  ULONG cColors;  // 0 except for PAL_INDEXED
  FLONG flRed;
  FLONG flGreen;
  FLONG flBlue;
};
// Host and test access to a palette; ERROR_INVALID_HANDLE for one that does not exist.
PXWINAPI BOOL PxQueryPalette(HPALETTE hpal, PX_PALETTE_INFO* info);
// Copies up to cColors colours from iStart on and answers how many it copied
// (0 past the end or for a palette that does not exist).
PXWINAPI ULONG PxGetPaletteColors(HPALETTE hpal, ULONG iStart, ULONG cColors, ULONG* pulColors);

// ---- glyph sets -----------------------------------------------------------------------
// The glyph set of the cChars single-byte codes from nFirstChar on in code page
// nCodePage (0, the ANSI code page, or 1252): one run per range of consecutive
// Unicode characters, glyph handles equal to the codes (GS_8BIT_HANDLES). One
// block with its runs and handle arrays, cjThis bytes long, that the caller
// frees with GlobalFree. ERROR_INVALID_PARAMETER for another code page or codes
// outside 0 ... 255, ERROR_NOT_ENOUGH_MEMORY when memory is short.
PXWINAPI FD_GLYPHSET* EngComputeGlyphSet(INT nCodePage, INT nFirstChar, INT cChars);

// ---- time -----------------------------------------------------------------------------
PXWINAPI void EngQueryLocalTime(PENG_TIME_FIELDS ptf);

// ---- resources ------------------------------------------------------------------------
// The bytes of resource iName of type iType (numbers) in the module's resource
// table (h is the module handle), and their size in *pulSize; none with the
// errors of FindResourceW, and *pulSize 0, when there is no such resource.
PXWINAPI PVOID EngFindResource(HANDLE h, INT iName, INT iType, PULONG pulSize);
