// The public printing settings (DEVMODEW) and the structures a driver's private
// settings embed: colour adjustment, logical font, device halftone description.
// These are exchanged and stored byte for byte, so every offset is fixed here.
#pragma once

#include <cstddef>

#include "pxwin/types.h"

// Counted in characters, including the terminating zero. As a WCHAR takes two bytes, each name
// fills 64 bytes, which is why dmSpecVersion lies at offset 64.
constexpr int CCHDEVICENAME = 32;
constexpr int CCHFORMNAME = 32;
constexpr int LF_FACESIZE = 32;

using COLORREF = DWORD;

// ---- DEVMODEW ---------------------------------------------------------------
constexpr WORD DM_SPECVERSION = 0x0401;

// dmFields bits
constexpr DWORD DM_ORIENTATION = 0x00000001;
// Each bit vouches for one setting, and a member whose bit is clear is to be ignored whatever it
// holds. Orientation and paper size together give 0x00000003.
constexpr DWORD DM_PAPERSIZE = 0x00000002;
constexpr DWORD DM_PAPERLENGTH = 0x00000004;
constexpr DWORD DM_PAPERWIDTH = 0x00000008;
constexpr DWORD DM_SCALE = 0x00000010;
// Covers dmNup, which shares its storage with dmDisplayFlags. The bit, not the value, tells which
// of the two is meant.
constexpr DWORD DM_NUP = 0x00000040;
constexpr DWORD DM_COPIES = 0x00000100;
constexpr DWORD DM_DEFAULTSOURCE = 0x00000200;
constexpr DWORD DM_PRINTQUALITY = 0x00000400;
constexpr DWORD DM_COLOR = 0x00000800;
constexpr DWORD DM_DUPLEX = 0x00001000;
constexpr DWORD DM_YRESOLUTION = 0x00002000;
constexpr DWORD DM_TTOPTION = 0x00004000;
constexpr DWORD DM_COLLATE = 0x00008000;
constexpr DWORD DM_FORMNAME = 0x00010000;
constexpr DWORD DM_LOGPIXELS = 0x00020000;
constexpr DWORD DM_BITSPERPEL = 0x00040000;
constexpr DWORD DM_PELSWIDTH = 0x00080000;
constexpr DWORD DM_PELSHEIGHT = 0x00100000;
constexpr DWORD DM_DISPLAYFLAGS = 0x00200000;
constexpr DWORD DM_DISPLAYFREQUENCY = 0x00400000;
constexpr DWORD DM_ICMMETHOD = 0x00800000;
constexpr DWORD DM_ICMINTENT = 0x01000000;
constexpr DWORD DM_MEDIATYPE = 0x02000000;
constexpr DWORD DM_DITHERTYPE = 0x04000000;

constexpr SHORT DMORIENT_PORTRAIT = 1;
constexpr SHORT DMORIENT_LANDSCAPE = 2;

constexpr SHORT DMPAPER_LETTER = 1;
constexpr SHORT DMPAPER_LEGAL = 5;
constexpr SHORT DMPAPER_EXECUTIVE = 7;
constexpr SHORT DMPAPER_A4 = 9;
// Driver-defined paper sizes start at this number, so a value of 256 or more has a meaning only
// together with its driver. DMBIN_USER does the same for paper sources.
constexpr SHORT DMPAPER_USER = 256;

constexpr SHORT DMBIN_UPPER = 1;
constexpr SHORT DMBIN_LOWER = 2;
constexpr SHORT DMBIN_MANUAL = 4;
constexpr SHORT DMBIN_AUTO = 7;
constexpr SHORT DMBIN_USER = 256;

constexpr SHORT DMCOLOR_MONOCHROME = 1;
constexpr SHORT DMCOLOR_COLOR = 2;

constexpr SHORT DMDUPLEX_SIMPLEX = 1;
constexpr SHORT DMDUPLEX_VERTICAL = 2;
constexpr SHORT DMDUPLEX_HORIZONTAL = 3;

constexpr SHORT DMTT_BITMAP = 1;
constexpr SHORT DMTT_DOWNLOAD = 2;
constexpr SHORT DMTT_SUBDEV = 3;
constexpr SHORT DMTT_DOWNLOAD_OUTLINE = 4;

// Zero is a real choice here, while the orientation, colour and duplex values start at 1. A zeroed
// dmCollate thus looks like a choice, and DM_COLLATE has to tell whether it was made.
constexpr SHORT DMCOLLATE_FALSE = 0;
constexpr SHORT DMCOLLATE_TRUE = 1;

// The printer form of the public settings; display-only members keep their
// place and their printer-side names.
struct DEVMODEW {
  WCHAR dmDeviceName[CCHDEVICENAME];
  WORD dmSpecVersion;
  WORD dmDriverVersion;
  // Size of the public part, without the driver's private data. The private data begins dmSize
  // bytes from the start and is dmDriverExtra bytes long: with 220 and 100 the whole block is 320
  // bytes. Find it through dmSize rather than sizeof, since a stored block may have another public
  // size.
  WORD dmSize;
  WORD dmDriverExtra;
  DWORD dmFields;
  SHORT dmOrientation;
  SHORT dmPaperSize;
  // Length and width are in tenths of a millimetre: A4 is 2970 by 2100. A SHORT limits either side
  // to 32767, about 3.27 metres.
  SHORT dmPaperLength;
  SHORT dmPaperWidth;
  SHORT dmScale;
  SHORT dmCopies;
  SHORT dmDefaultSource;
  // A positive value is a resolution in dots per inch, a negative one a quality level, so check
  // the sign before calculating with it.
  SHORT dmPrintQuality;
  SHORT dmColor;
  SHORT dmDuplex;
  SHORT dmYResolution;
  SHORT dmTTOption;
  SHORT dmCollate;
  // Thirteen SHORT members from offset 76 end at 102, where this name starts. It ends at 166, and
  // dmLogPixels fills the two bytes up to 168, so the DWORD members follow without padding.
  WCHAR dmFormName[CCHFORMNAME];
  WORD dmLogPixels;
  DWORD dmBitsPerPel;
  DWORD dmPelsWidth;
  DWORD dmPelsHeight;
  union {
    DWORD dmDisplayFlags;
    DWORD dmNup;
  };
  DWORD dmDisplayFrequency;
  DWORD dmICMMethod;
  DWORD dmICMIntent;
  DWORD dmMediaType;
  DWORD dmDitherType;
  DWORD dmReserved1;
  DWORD dmReserved2;
  DWORD dmPanningWidth;
  DWORD dmPanningHeight;
};
using PDEVMODEW = DEVMODEW*;
using LPDEVMODEW = DEVMODEW*;

// The checks stop the build when a member is added, moved or resized, or when a basic type has
// another width. A WCHAR of four bytes, for instance, would already move dmSpecVersion from 64 to
// 128.
static_assert(sizeof(DEVMODEW) == 220);
static_assert(offsetof(DEVMODEW, dmSpecVersion) == 64);
static_assert(offsetof(DEVMODEW, dmDriverVersion) == 66);
static_assert(offsetof(DEVMODEW, dmSize) == 68);
static_assert(offsetof(DEVMODEW, dmDriverExtra) == 70);
static_assert(offsetof(DEVMODEW, dmFields) == 72);
static_assert(offsetof(DEVMODEW, dmOrientation) == 76);
static_assert(offsetof(DEVMODEW, dmPaperSize) == 78);
static_assert(offsetof(DEVMODEW, dmPaperLength) == 80);
static_assert(offsetof(DEVMODEW, dmPaperWidth) == 82);
static_assert(offsetof(DEVMODEW, dmScale) == 84);
static_assert(offsetof(DEVMODEW, dmCopies) == 86);
static_assert(offsetof(DEVMODEW, dmDefaultSource) == 88);
static_assert(offsetof(DEVMODEW, dmPrintQuality) == 90);
static_assert(offsetof(DEVMODEW, dmColor) == 92);
static_assert(offsetof(DEVMODEW, dmDuplex) == 94);
static_assert(offsetof(DEVMODEW, dmYResolution) == 96);
static_assert(offsetof(DEVMODEW, dmTTOption) == 98);
static_assert(offsetof(DEVMODEW, dmCollate) == 100);
static_assert(offsetof(DEVMODEW, dmFormName) == 102);
static_assert(offsetof(DEVMODEW, dmLogPixels) == 166);
static_assert(offsetof(DEVMODEW, dmBitsPerPel) == 168);
static_assert(offsetof(DEVMODEW, dmPelsWidth) == 172);
static_assert(offsetof(DEVMODEW, dmPelsHeight) == 176);
static_assert(offsetof(DEVMODEW, dmNup) == 180);
static_assert(offsetof(DEVMODEW, dmDisplayFrequency) == 184);
static_assert(offsetof(DEVMODEW, dmICMMethod) == 188);
static_assert(offsetof(DEVMODEW, dmICMIntent) == 192);
static_assert(offsetof(DEVMODEW, dmMediaType) == 196);
static_assert(offsetof(DEVMODEW, dmDitherType) == 200);
static_assert(offsetof(DEVMODEW, dmReserved1) == 204);
static_assert(offsetof(DEVMODEW, dmReserved2) == 208);
static_assert(offsetof(DEVMODEW, dmPanningWidth) == 212);
static_assert(offsetof(DEVMODEW, dmPanningHeight) == 216);

// ---- COLORADJUSTMENT ----------------------------------------------------------
constexpr WORD ILLUMINANT_DEVICE_DEFAULT = 0;
constexpr WORD REFERENCE_BLACK_MIN = 0;
// Reference values run from 0 to 10000, which fits a WORD but not a signed count in hundredths of
// a BYTE-sized scale.
constexpr WORD REFERENCE_WHITE_MAX = 10000;

// Twelve 16-bit members make 24 bytes without padding. The last four are signed because they
// adjust in both directions around 0.
struct COLORADJUSTMENT {
  WORD caSize;
  WORD caFlags;
  WORD caIlluminantIndex;
  WORD caRedGamma;
  WORD caGreenGamma;
  WORD caBlueGamma;
  WORD caReferenceBlack;
  WORD caReferenceWhite;
  SHORT caContrast;
  SHORT caBrightness;
  SHORT caColorfulness;
  SHORT caRedGreenTint;
};
static_assert(sizeof(COLORADJUSTMENT) == 24);
static_assert(offsetof(COLORADJUSTMENT, caRedGamma) == 6);
static_assert(offsetof(COLORADJUSTMENT, caReferenceWhite) == 14);
static_assert(offsetof(COLORADJUSTMENT, caContrast) == 16);
static_assert(offsetof(COLORADJUSTMENT, caRedGreenTint) == 22);

// ---- LOGFONTW -------------------------------------------------------------------
constexpr BYTE ANSI_CHARSET = 0;
// The default is 1 and not 0, so a zero-filled LOGFONTW asks for ANSI_CHARSET.
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE SYMBOL_CHARSET = 2;
constexpr BYTE SHIFTJIS_CHARSET = 128;
constexpr BYTE HANGUL_CHARSET = 129;
constexpr BYTE GB2312_CHARSET = 134;
constexpr BYTE CHINESEBIG5_CHARSET = 136;
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_BOLD = 700;

// Five LONG members take 20 bytes and eight BYTE members another 8, so the face name starts at 28
// and ends at 92. A negative lfHeight asks for a character height, a positive one for a cell
// height.
struct LOGFONTW {
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  WCHAR lfFaceName[LF_FACESIZE];
};
using PLOGFONTW = LOGFONTW*;
static_assert(sizeof(LOGFONTW) == 92);
static_assert(offsetof(LOGFONTW, lfWeight) == 16);
static_assert(offsetof(LOGFONTW, lfItalic) == 20);
static_assert(offsetof(LOGFONTW, lfCharSet) == 23);
static_assert(offsetof(LOGFONTW, lfPitchAndFamily) == 27);
static_assert(offsetof(LOGFONTW, lfFaceName) == 28);

// ---- DEVHTINFO / COLORINFO --------------------------------------------------------
// Fixed-point decimal with four places: 10000 is 1.0.
using LDECI4 = LONG;

// x and y are chromaticity coordinates and Y is the luminance, all in LDECI4: an x of 0.3127 is
// stored as 3127. The names x, y and Y differ by case alone.
struct CIECHROMA {
  LDECI4 x;
  LDECI4 y;
  LDECI4 Y;
};

// Seven CIECHROMA of 12 bytes put RedGamma at 84, three gammas of 4 bytes put MagentaInCyanDye at
// 96, and the six dye values end at 120.
struct COLORINFO {
  CIECHROMA Red;
  CIECHROMA Green;
  CIECHROMA Blue;
  CIECHROMA Cyan;
  CIECHROMA Magenta;
  CIECHROMA Yellow;
  CIECHROMA AlignmentWhite;
  LDECI4 RedGamma;
  LDECI4 GreenGamma;
  LDECI4 BlueGamma;
  LDECI4 MagentaInCyanDye;
  LDECI4 YellowInCyanDye;
  LDECI4 CyanInMagentaDye;
  LDECI4 YellowInMagentaDye;
  LDECI4 CyanInYellowDye;
  LDECI4 MagentaInYellowDye;
};

constexpr DWORD HT_FLAG_HAS_BLACK_DYE = 0x00000002;
constexpr DWORD HT_PATSIZE_8x8_M = 7;

// Three DWORD members put ColorInfo at 12, and its 120 bytes bring the whole to 132. A change to
// COLORINFO therefore changes this record too.
struct DEVHTINFO {
  DWORD HTFlags;
  DWORD HTPatternSize;
  DWORD DevPelsDPI;
  COLORINFO ColorInfo;
};
// These sizes hold because LONG and DWORD are four bytes wide. With an eight-byte LONG a CIECHROMA
// would take 24 bytes and the build would stop here.
static_assert(sizeof(CIECHROMA) == 12);
static_assert(sizeof(COLORINFO) == 120);
static_assert(offsetof(COLORINFO, AlignmentWhite) == 72);
static_assert(offsetof(COLORINFO, RedGamma) == 84);
static_assert(offsetof(COLORINFO, MagentaInCyanDye) == 96);
static_assert(offsetof(COLORINFO, MagentaInYellowDye) == 116);
static_assert(sizeof(DEVHTINFO) == 132);
static_assert(offsetof(DEVHTINFO, ColorInfo) == 12);
