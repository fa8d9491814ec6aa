// The types of the graphics engine's driver interface: handles, fixed-point
// numbers, surfaces, the engine objects handed to drawing calls, the device's
// capability records and the entry point table. The layouts are those of the
// 64-bit engine; every offset a driver relies on is fixed by a static_assert.
#pragma once

#include <cstddef>

#include "pxwin/devmode.h"
#include "pxwin/types.h"

// ---- handles and scalars ----------------------------------------------------
using HSURF = struct HSURF__*;          // an engine surface
using HBITMAP = struct HBITMAP__*;      // an engine bitmap; a surface handle once cast to HSURF
using HPALETTE = struct HPALETTE__*;    // an engine palette
using HDEV = struct HDEV__*;            // the engine's side of a device
using DHPDEV = struct DHPDEV__*;        // the driver's device record
using DHSURF = struct DHSURF__*;        // a driver's own surface record
using HGLYPH = ULONG;                   // a glyph of a font
constexpr HGLYPH HGLYPH_INVALID = 0xFFFFFFFFu;

using FLONG = ULONG;  // a word of flags
using FIX = LONG;     // 28.4 fixed point
using FWORD = SHORT;  // a font design unit
using PTRDIFF = LONG;
using ROP4 = ULONG;
using MIX = ULONG;
using PFN = LONG_PTR (*)();

// A 32-bit value read as a float or as a long, as the line attributes give it.
union FLOAT_LONG {
  FLOATL e;
  LONG l;
};

struct POINTFIX {
  FIX x;
  FIX y;
};
struct RECTFX {
  FIX xLeft;
  FIX yTop;
  FIX xRight;
  FIX yBottom;
};
struct POINTE {
  FLOATL x;
  FLOATL y;
};
struct POINTQF {
  LARGE_INTEGER x;
  LARGE_INTEGER y;
};
static_assert(sizeof(POINTFIX) == 8 && sizeof(RECTFX) == 16 && sizeof(POINTE) == 8 && sizeof(POINTQF) == 16);

// ---- surfaces -----------------------------------------------------------------
// Bitmap formats (SURFOBJ.iBitmapFormat).
constexpr ULONG BMF_1BPP = 1;
constexpr ULONG BMF_4BPP = 2;
constexpr ULONG BMF_8BPP = 3;
constexpr ULONG BMF_16BPP = 4;
constexpr ULONG BMF_24BPP = 5;
constexpr ULONG BMF_32BPP = 6;
constexpr ULONG BMF_4RLE = 7;
constexpr ULONG BMF_8RLE = 8;
constexpr ULONG BMF_JPEG = 9;
constexpr ULONG BMF_PNG = 10;

// Bitmap flags (EngCreateBitmap's fl, SURFOBJ.fjBitmap).
constexpr FLONG BMF_TOPDOWN = 0x0001;
constexpr FLONG BMF_NOZEROINIT = 0x0002;
constexpr FLONG BMF_DONTCACHE = 0x0004;
constexpr FLONG BMF_USERMEM = 0x0008;
constexpr FLONG BMF_KMSECTION = 0x0010;
constexpr FLONG BMF_NOTSYSMEM = 0x0020;
constexpr FLONG BMF_WINDOW_BLT = 0x0040;

// Surface types (SURFOBJ.iType).
constexpr USHORT STYPE_BITMAP = 0;
constexpr USHORT STYPE_DEVICE = 1;
constexpr USHORT STYPE_DEVBITMAP = 3;

// A surface as the engine shows it to the driver. Row y of a bitmap starts at
// pvScan0 + y * lDelta: lDelta is negative for a bottom-up bitmap, whose
// pvScan0 is the last row in memory; pvBits is always the lowest address.
struct SURFOBJ {
  DHSURF dhsurf;
  HSURF hsurf;
  DHPDEV dhpdev;
  HDEV hdev;
  SIZEL sizlBitmap;
  ULONG cjBits;
  PVOID pvBits;
  PVOID pvScan0;
  LONG lDelta;
  ULONG iUniq;
  ULONG iBitmapFormat;
  USHORT iType;
  USHORT fjBitmap;
};
using PSURFOBJ = SURFOBJ*;
static_assert(sizeof(SURFOBJ) == 80);
static_assert(offsetof(SURFOBJ, hdev) == 24 && offsetof(SURFOBJ, sizlBitmap) == 32 && offsetof(SURFOBJ, cjBits) == 40);
static_assert(offsetof(SURFOBJ, pvBits) == 48 && offsetof(SURFOBJ, pvScan0) == 56 && offsetof(SURFOBJ, lDelta) == 64);
static_assert(offsetof(SURFOBJ, iBitmapFormat) == 72 && offsetof(SURFOBJ, iType) == 76 && offsetof(SURFOBJ, fjBitmap) == 78);

// Drawing calls the driver hooks (EngAssociateSurface's flHooks).
constexpr FLONG HOOK_BITBLT = 0x00000001;
constexpr FLONG HOOK_STRETCHBLT = 0x00000002;
constexpr FLONG HOOK_PLGBLT = 0x00000004;
constexpr FLONG HOOK_TEXTOUT = 0x00000008;
constexpr FLONG HOOK_PAINT = 0x00000010;
constexpr FLONG HOOK_STROKEPATH = 0x00000020;
constexpr FLONG HOOK_FILLPATH = 0x00000040;
constexpr FLONG HOOK_STROKEANDFILLPATH = 0x00000080;
constexpr FLONG HOOK_LINETO = 0x00000100;
constexpr FLONG HOOK_COPYBITS = 0x00000400;
constexpr FLONG HOOK_MOVEPANNING = 0x00000800;
constexpr FLONG HOOK_SYNCHRONIZE = 0x00001000;
constexpr FLONG HOOK_STRETCHBLTROP = 0x00002000;
constexpr FLONG HOOK_SYNCHRONIZEACCESS = 0x00004000;
constexpr FLONG HOOK_TRANSPARENTBLT = 0x00008000;
constexpr FLONG HOOK_ALPHABLEND = 0x00010000;
constexpr FLONG HOOK_GRADIENTFILL = 0x00020000;

// ---- palettes -------------------------------------------------------------------
constexpr ULONG PAL_INDEXED = 0x00000001;
constexpr ULONG PAL_BITFIELDS = 0x00000002;
constexpr ULONG PAL_RGB = 0x00000004;
constexpr ULONG PAL_BGR = 0x00000008;
constexpr ULONG PAL_CMYK = 0x00000010;

// ---- engine objects of the drawing calls ---------------------------------------
// Clip regions.
constexpr BYTE DC_TRIVIAL = 0;
constexpr BYTE DC_RECT = 1;
constexpr BYTE DC_COMPLEX = 3;
constexpr BYTE FC_RECT = 1;
constexpr BYTE FC_RECT4 = 2;
constexpr BYTE FC_COMPLEX = 3;
constexpr BYTE TC_RECTANGLES = 0;
constexpr BYTE TC_PATHOBJ = 2;
constexpr BYTE OC_BANK_CLIP = 1;
constexpr ULONG CT_RECTANGLES = 0;
constexpr ULONG CD_RIGHTDOWN = 0;
constexpr ULONG CD_LEFTDOWN = 1;
constexpr ULONG CD_RIGHTUP = 2;
constexpr ULONG CD_LEFTUP = 3;
constexpr ULONG CD_ANY = 4;

struct CLIPOBJ {
  ULONG iUniq;
  RECTL rclBounds;
  BYTE iDComplexity;
  BYTE iFComplexity;
  BYTE iMode;
  BYTE fjOptions;
};
static_assert(sizeof(CLIPOBJ) == 24 && offsetof(CLIPOBJ, iDComplexity) == 20);

// A batch of clip rectangles (the array is as long as c).
struct ENUMRECTS {
  ULONG c;
  RECTL arcl[1];
};

// Brushes.
constexpr ULONG HS_HORIZONTAL = 0;
constexpr ULONG HS_VERTICAL = 1;
constexpr ULONG HS_FDIAGONAL = 2;
constexpr ULONG HS_BDIAGONAL = 3;
constexpr ULONG HS_CROSS = 4;
constexpr ULONG HS_DIAGCROSS = 5;
constexpr ULONG HS_DDI_MAX = 6;
// The hatch index the engine hands DrvRealizeBrush for a solid colour the
// device palette lacks: the translation's second entry is the colour.
constexpr ULONG HS_SOLID_COLOR = HS_DDI_MAX;
// The hatch index of a pattern brush; every index above HS_SOLID_COLOR is one.
constexpr ULONG HS_PATTERN = HS_SOLID_COLOR + 1;
constexpr FLONG BR_DEVICE_ICM = 0x01;
constexpr FLONG BR_HOST_ICM = 0x02;
constexpr FLONG BR_CMYKCOLOR = 0x04;

struct BRUSHOBJ {
  ULONG iSolidColor;  // 0xFFFFFFFF for a brush that is not solid
  PVOID pvRbrush;
  FLONG flColorType;
};
static_assert(sizeof(BRUSHOBJ) == 24 && offsetof(BRUSHOBJ, pvRbrush) == 8);

// Colour translation.
constexpr FLONG XO_TRIVIAL = 0x01;
constexpr FLONG XO_TABLE = 0x02;
constexpr FLONG XO_TO_MONO = 0x04;
constexpr FLONG XO_FROM_CMYK = 0x08;
constexpr FLONG XO_DEVICE_ICM = 0x10;
constexpr FLONG XO_HOST_ICM = 0x20;
constexpr ULONG XO_SRCPALETTE = 1;
constexpr ULONG XO_DESTPALETTE = 2;
constexpr ULONG XO_DESTDCPALETTE = 3;
constexpr ULONG XO_SRCBITFIELDS = 4;
constexpr ULONG XO_DESTBITFIELDS = 5;

struct XLATEOBJ {
  ULONG iUniq;
  FLONG flXlate;
  USHORT iSrcType;
  USHORT iDstType;
  ULONG cEntries;
  ULONG* pulXlate;
};
static_assert(sizeof(XLATEOBJ) == 24 && offsetof(XLATEOBJ, cEntries) == 12 && offsetof(XLATEOBJ, pulXlate) == 16);

// Paths: points are 28.4 fixed point.
constexpr FLONG PO_BEZIERS = 0x01;
constexpr FLONG PO_ELLIPSE = 0x02;
constexpr FLONG PO_ALL_INTEGERS = 0x04;
constexpr FLONG PO_ENUM_AS_INTEGERS = 0x08;
constexpr FLONG PD_BEGINSUBPATH = 0x01;
constexpr FLONG PD_ENDSUBPATH = 0x02;
constexpr FLONG PD_RESETSTYLE = 0x04;
constexpr FLONG PD_CLOSEFIGURE = 0x08;
constexpr FLONG PD_BEZIERS = 0x10;
constexpr FLONG PD_ALL = 0x1F;
constexpr FLONG FP_ALTERNATEMODE = 1;
constexpr FLONG FP_WINDINGMODE = 2;

struct PATHOBJ {
  FLONG fl;
  ULONG cCurves;
};
// One chunk of a path's points.
struct PATHDATA {
  FLONG flags;
  ULONG count;
  POINTFIX* pptfx;
};
static_assert(sizeof(PATHOBJ) == 8 && sizeof(PATHDATA) == 16 && offsetof(PATHDATA, pptfx) == 8);

// Transforms.
constexpr ULONG XF_LTOL = 0;
constexpr ULONG XF_INV_LTOL = 1;
constexpr ULONG XF_LTOFX = 2;
constexpr ULONG XF_INV_FXTOL = 3;
constexpr ULONG GX_IDENTITY = 0;
constexpr ULONG GX_OFFSET = 1;
constexpr ULONG GX_SCALE = 2;
constexpr ULONG GX_GENERAL = 3;

struct XFORMOBJ {
  ULONG ulReserved;
};
struct XFORML {
  FLOATL eM11;
  FLOATL eM12;
  FLOATL eM21;
  FLOATL eM22;
  FLOATL eDx;
  FLOATL eDy;
};
static_assert(sizeof(XFORML) == 24);

// Pens.
constexpr FLONG LA_GEOMETRIC = 0x01;
constexpr FLONG LA_ALTERNATE = 0x02;
constexpr FLONG LA_STARTGAP = 0x04;
constexpr FLONG LA_STYLED = 0x08;
constexpr ULONG JOIN_ROUND = 0;
constexpr ULONG JOIN_BEVEL = 1;
constexpr ULONG JOIN_MITER = 2;
constexpr ULONG ENDCAP_ROUND = 0;
constexpr ULONG ENDCAP_SQUARE = 1;
constexpr ULONG ENDCAP_BUTT = 2;

struct LINEATTRS {
  FLONG fl;
  ULONG iJoin;
  ULONG iEndCap;
  FLOAT_LONG elWidth;
  FLOATL eMiterLimit;
  ULONG cstyle;
  FLOAT_LONG* pstyle;
  FLOAT_LONG elStyleState;
};
static_assert(sizeof(LINEATTRS) == 40 && offsetof(LINEATTRS, pstyle) == 24 && offsetof(LINEATTRS, elStyleState) == 32);

// Foreground and background mixes (MIX): the binary raster operations.
constexpr MIX R2_BLACK = 1;
constexpr MIX R2_NOTMERGEPEN = 2;
constexpr MIX R2_MASKNOTPEN = 3;
constexpr MIX R2_NOTCOPYPEN = 4;
constexpr MIX R2_MASKPENNOT = 5;
constexpr MIX R2_NOT = 6;
constexpr MIX R2_XORPEN = 7;
constexpr MIX R2_NOTMASKPEN = 8;
constexpr MIX R2_MASKPEN = 9;
constexpr MIX R2_NOTXORPEN = 10;
constexpr MIX R2_NOP = 11;
constexpr MIX R2_MERGENOTPEN = 12;
constexpr MIX R2_COPYPEN = 13;
constexpr MIX R2_MERGEPENNOT = 14;
constexpr MIX R2_MERGEPEN = 15;
constexpr MIX R2_WHITE = 16;

// Stretching modes (EngStretchBlt's iMode).
constexpr ULONG BLACKONWHITE = 1;
constexpr ULONG WHITEONBLACK = 2;
constexpr ULONG COLORONCOLOR = 3;
constexpr ULONG HALFTONE = 4;

// ---- the device's description ----------------------------------------------------
constexpr ULONG DT_PLOTTER = 0;
constexpr ULONG DT_RASDISPLAY = 1;
constexpr ULONG DT_RASPRINTER = 2;
constexpr ULONG DT_RASCAMERA = 3;
constexpr ULONG DT_CHARSTREAM = 4;

// Text capabilities (GDIINFO.flTextCaps).
constexpr FLONG TC_OP_CHARACTER = 0x00000001;
constexpr FLONG TC_OP_STROKE = 0x00000002;
constexpr FLONG TC_CP_STROKE = 0x00000004;
constexpr FLONG TC_CR_90 = 0x00000008;
constexpr FLONG TC_CR_ANY = 0x00000010;
constexpr FLONG TC_SF_X_YINDEP = 0x00000020;
constexpr FLONG TC_SA_DOUBLE = 0x00000040;
constexpr FLONG TC_SA_INTEGER = 0x00000080;
constexpr FLONG TC_SA_CONTIN = 0x00000100;
constexpr FLONG TC_EA_DOUBLE = 0x00000200;
constexpr FLONG TC_IA_ABLE = 0x00000400;
constexpr FLONG TC_UA_ABLE = 0x00000800;
constexpr FLONG TC_SO_ABLE = 0x00001000;
constexpr FLONG TC_RA_ABLE = 0x00002000;
constexpr FLONG TC_VA_ABLE = 0x00004000;

// Halftoning (GDIINFO.ulHTPatternSize, ulHTOutputFormat, flHTFlags); the
// black dye flag and the 8 x 8 pattern size come with the halftone settings.
constexpr ULONG HT_PATSIZE_2x2 = 0;
constexpr ULONG HT_PATSIZE_2x2_M = 1;
constexpr ULONG HT_PATSIZE_4x4 = 2;
constexpr ULONG HT_PATSIZE_4x4_M = 3;
constexpr ULONG HT_PATSIZE_6x6 = 4;
constexpr ULONG HT_PATSIZE_6x6_M = 5;
constexpr ULONG HT_PATSIZE_8x8 = 6;
constexpr ULONG HT_PATSIZE_10x10 = 8;
constexpr ULONG HT_PATSIZE_10x10_M = 9;
constexpr ULONG HT_PATSIZE_12x12 = 10;
constexpr ULONG HT_PATSIZE_12x12_M = 11;
constexpr ULONG HT_PATSIZE_14x14 = 12;
constexpr ULONG HT_PATSIZE_14x14_M = 13;
constexpr ULONG HT_PATSIZE_16x16 = 14;
constexpr ULONG HT_PATSIZE_16x16_M = 15;
constexpr ULONG HT_PATSIZE_SUPERCELL = 16;
constexpr ULONG HT_PATSIZE_SUPERCELL_M = 17;
constexpr ULONG HT_PATSIZE_USER = 18;
constexpr ULONG HT_PATSIZE_MAX_INDEX = HT_PATSIZE_USER;
constexpr ULONG HT_FORMAT_1BPP = 0;
constexpr ULONG HT_FORMAT_4BPP = 2;
constexpr ULONG HT_FORMAT_4BPP_IRGB = 3;
constexpr ULONG HT_FORMAT_8BPP = 4;
constexpr ULONG HT_FORMAT_16BPP = 5;
constexpr ULONG HT_FORMAT_24BPP = 6;
constexpr ULONG HT_FORMAT_32BPP = 7;
constexpr FLONG HT_FLAG_SQUARE_DEVICE_PEL = 0x00000001;
constexpr FLONG HT_FLAG_ADDITIVE_PRIMS = 0x00000004;
constexpr FLONG HT_FLAG_OUTPUT_CMY = 0x00000100;
constexpr ULONG PRIMARY_ORDER_ABC = 0;

// What the device is, as DrvEnablePDEV answers it. A driver copies at most the
// size the engine gives, and the whole record is 320 bytes.
struct GDIINFO {
  ULONG ulVersion;
  ULONG ulTechnology;
  ULONG ulHorzSize;  // millimetres, or micrometres as a negative number
  ULONG ulVertSize;
  ULONG ulHorzRes;
  ULONG ulVertRes;
  ULONG cBitsPixel;
  ULONG cPlanes;
  ULONG ulNumColors;
  ULONG flRaster;
  ULONG ulLogPixelsX;
  ULONG ulLogPixelsY;
  ULONG flTextCaps;
  ULONG ulDACRed;
  ULONG ulDACGreen;
  ULONG ulDACBlue;
  ULONG ulAspectX;
  ULONG ulAspectY;
  ULONG ulAspectXY;
  LONG xStyleStep;
  LONG yStyleStep;
  LONG denStyleStep;
  POINTL ptlPhysOffset;
  SIZEL szlPhysSize;
  ULONG ulNumPalReg;
  COLORINFO ciDevice;
  ULONG ulDevicePelsDPI;
  ULONG ulPrimaryOrder;
  ULONG ulHTPatternSize;
  ULONG ulHTOutputFormat;
  FLONG flHTFlags;
  ULONG ulVRefresh;
  ULONG ulBltAlignment;
  ULONG ulPanningHorzRes;
  ULONG ulPanningVertRes;
  ULONG xPanningAlignment;
  ULONG yPanningAlignment;
  ULONG cxHTPat;
  ULONG cyHTPat;
  LPBYTE pHTPatA;
  LPBYTE pHTPatB;
  LPBYTE pHTPatC;
  ULONG flShadeBlend;
  ULONG ulPhysicalPixelCharacteristics;
  ULONG ulPhysicalPixelGamma;
};
using PGDIINFO = GDIINFO*;
static_assert(sizeof(GDIINFO) == 320);
static_assert(offsetof(GDIINFO, ulTechnology) == 4 && offsetof(GDIINFO, ulHorzRes) == 16);
static_assert(offsetof(GDIINFO, cBitsPixel) == 24 && offsetof(GDIINFO, ulNumColors) == 32);
static_assert(offsetof(GDIINFO, ulLogPixelsX) == 40 && offsetof(GDIINFO, flTextCaps) == 48);
static_assert(offsetof(GDIINFO, ulDACRed) == 52 && offsetof(GDIINFO, ulAspectX) == 64);
static_assert(offsetof(GDIINFO, ulAspectXY) == 72 && offsetof(GDIINFO, xStyleStep) == 76);
static_assert(offsetof(GDIINFO, denStyleStep) == 84 && offsetof(GDIINFO, ptlPhysOffset) == 88);
static_assert(offsetof(GDIINFO, szlPhysSize) == 96 && offsetof(GDIINFO, ulNumPalReg) == 104);
static_assert(offsetof(GDIINFO, ciDevice) == 108 && offsetof(GDIINFO, ulDevicePelsDPI) == 228);
static_assert(offsetof(GDIINFO, ulPrimaryOrder) == 232 && offsetof(GDIINFO, ulHTPatternSize) == 236);
static_assert(offsetof(GDIINFO, ulHTOutputFormat) == 240 && offsetof(GDIINFO, flHTFlags) == 244);
static_assert(offsetof(GDIINFO, ulVRefresh) == 248 && offsetof(GDIINFO, ulPanningHorzRes) == 256);
static_assert(offsetof(GDIINFO, ulPanningVertRes) == 260 && offsetof(GDIINFO, cxHTPat) == 272);
static_assert(offsetof(GDIINFO, pHTPatA) == 280 && offsetof(GDIINFO, pHTPatC) == 296);
static_assert(offsetof(GDIINFO, flShadeBlend) == 304 && offsetof(GDIINFO, ulPhysicalPixelGamma) == 312);

// Graphics capabilities (DEVINFO.flGraphicsCaps).
constexpr FLONG GCAPS_BEZIERS = 0x00000001;
constexpr FLONG GCAPS_GEOMETRICWIDE = 0x00000002;
constexpr FLONG GCAPS_ALTERNATEFILL = 0x00000004;
constexpr FLONG GCAPS_WINDINGFILL = 0x00000008;
constexpr FLONG GCAPS_HALFTONE = 0x00000010;
constexpr FLONG GCAPS_COLOR_DITHER = 0x00000020;
constexpr FLONG GCAPS_HORIZSTRIKE = 0x00000040;
constexpr FLONG GCAPS_VERTSTRIKE = 0x00000080;
constexpr FLONG GCAPS_OPAQUERECT = 0x00000100;
constexpr FLONG GCAPS_VECTORFONT = 0x00000200;
constexpr FLONG GCAPS_MONO_DITHER = 0x00000400;
constexpr FLONG GCAPS_ASYNCCHANGE = 0x00000800;
constexpr FLONG GCAPS_ASYNCMOVE = 0x00001000;
constexpr FLONG GCAPS_DONTJOURNAL = 0x00002000;
constexpr FLONG GCAPS_DIRECTDRAW = 0x00004000;
constexpr FLONG GCAPS_ARBRUSHOPAQUE = 0x00008000;
constexpr FLONG GCAPS_PANNING = 0x00010000;
constexpr FLONG GCAPS_HIGHRESTEXT = 0x00040000;
constexpr FLONG GCAPS_PALMANAGED = 0x00080000;
constexpr FLONG GCAPS_DITHERONREALIZE = 0x00200000;
constexpr FLONG GCAPS_NO64BITMEMACCESS = 0x00400000;
constexpr FLONG GCAPS_FORCEDITHER = 0x00800000;
constexpr FLONG GCAPS_GRAY16 = 0x01000000;
constexpr FLONG GCAPS_ICM = 0x02000000;
constexpr FLONG GCAPS_CMYKCOLOR = 0x04000000;
constexpr FLONG GCAPS_LAYERED = 0x08000000;
constexpr FLONG GCAPS_ARBRUSHTEXT = 0x10000000;

// What the device can draw, as DrvEnablePDEV answers it.
struct DEVINFO {
  FLONG flGraphicsCaps;
  LOGFONTW lfDefaultFont;
  LOGFONTW lfAnsiVarFont;
  LOGFONTW lfAnsiFixFont;
  ULONG cFonts;
  ULONG iDitherFormat;
  USHORT cxDither;
  USHORT cyDither;
  HPALETTE hpalDefault;
  FLONG flGraphicsCaps2;
};
using PDEVINFO = DEVINFO*;
static_assert(sizeof(DEVINFO) == 312);
static_assert(offsetof(DEVINFO, lfDefaultFont) == 4 && offsetof(DEVINFO, lfAnsiVarFont) == 96);
static_assert(offsetof(DEVINFO, lfAnsiFixFont) == 188 && offsetof(DEVINFO, cFonts) == 280);
static_assert(offsetof(DEVINFO, iDitherFormat) == 284 && offsetof(DEVINFO, cxDither) == 288);
static_assert(offsetof(DEVINFO, cyDither) == 290 && offsetof(DEVINFO, hpalDefault) == 296);
static_assert(offsetof(DEVINFO, flGraphicsCaps2) == 304);

// ---- driver entry ----------------------------------------------------------------
// Engine versions DrvEnableDriver is called with, and the driver's answer.
constexpr ULONG DDI_DRIVER_VERSION_NT4 = 0x00020000;
constexpr ULONG DDI_DRIVER_VERSION_SP3 = 0x00020003;
constexpr ULONG DDI_DRIVER_VERSION_NT5 = 0x00030000;
constexpr ULONG DDI_DRIVER_VERSION_NT5_01 = 0x00030100;

// DrvQueryDriverInfo's question: is this a user-mode driver?
constexpr DWORD DRVQUERY_USERMODE = 1;

// Function numbers of the entry point table.
constexpr ULONG INDEX_DrvEnablePDEV = 0;
constexpr ULONG INDEX_DrvCompletePDEV = 1;
constexpr ULONG INDEX_DrvDisablePDEV = 2;
constexpr ULONG INDEX_DrvEnableSurface = 3;
constexpr ULONG INDEX_DrvDisableSurface = 4;
constexpr ULONG INDEX_DrvResetPDEV = 7;
constexpr ULONG INDEX_DrvDisableDriver = 8;
constexpr ULONG INDEX_DrvRealizeBrush = 12;
constexpr ULONG INDEX_DrvDitherColor = 13;
constexpr ULONG INDEX_DrvStrokePath = 14;
constexpr ULONG INDEX_DrvFillPath = 15;
constexpr ULONG INDEX_DrvStrokeAndFillPath = 16;
constexpr ULONG INDEX_DrvBitBlt = 18;
constexpr ULONG INDEX_DrvCopyBits = 19;
constexpr ULONG INDEX_DrvStretchBlt = 20;
constexpr ULONG INDEX_DrvTextOut = 23;
constexpr ULONG INDEX_DrvEscape = 24;
constexpr ULONG INDEX_DrvDrawEscape = 25;
constexpr ULONG INDEX_DrvQueryFont = 26;
constexpr ULONG INDEX_DrvQueryFontTree = 27;
constexpr ULONG INDEX_DrvQueryFontData = 28;
constexpr ULONG INDEX_DrvSendPage = 32;
constexpr ULONG INDEX_DrvStartPage = 33;
constexpr ULONG INDEX_DrvEndDoc = 34;
constexpr ULONG INDEX_DrvStartDoc = 35;
constexpr ULONG INDEX_DrvGetGlyphMode = 37;
constexpr ULONG INDEX_DrvQueryAdvanceWidths = 53;
constexpr ULONG INDEX_DrvStartBanding = 57;
constexpr ULONG INDEX_DrvNextBand = 58;

struct DRVFN {
  ULONG iFunc;
  PFN pfn;
};
// The driver's answer to DrvEnableDriver: its version and its entry points.
struct DRVENABLEDATA {
  ULONG iDriverVersion;
  ULONG c;
  DRVFN* pdrvfn;
};
static_assert(sizeof(DRVFN) == 16 && offsetof(DRVFN, pfn) == 8);
static_assert(sizeof(DRVENABLEDATA) == 16 && offsetof(DRVENABLEDATA, pdrvfn) == 8);

// DrvEndDoc's flags.
constexpr FLONG ED_ABORTDOC = 0x00000001;

// DrvDitherColor's modes and answers.
constexpr ULONG DM_DEFAULT = 0x00000001;
constexpr ULONG DM_MONOCHROME = 0x00000002;
constexpr ULONG DCR_SOLID = 0;
constexpr ULONG DCR_DRIVER = 1;
constexpr ULONG DCR_HALFTONE = 2;

// DrvEscape: the question whether the driver supports the escape whose number
// the input holds (a ULONG); nonzero when it does.
constexpr ULONG QUERYESCSUPPORT = 8;
// The input: the copies asked for (a LONG); the output, when there is room,
// the copies the device will make.
constexpr ULONG SETCOPYCOUNT = 17;
// The input: a WORD count n and n bytes of printer data, sent as they are.
constexpr ULONG PASSTHROUGH = 19;
// The output: the device's technology as a NUL-terminated text.
constexpr ULONG GETTECHNOLOGY = 20;
// DrvDrawEscape: Encapsulated PostScript. The input: its size (a DWORD), the
// PostScript level the data need (a DWORD), the destination's top-left,
// top-right and bottom-left corners (three POINTL in 28.4 fixed point), then
// from byte 32 the data.
constexpr ULONG ENCAPSULATED_POSTSCRIPT = 4116;

// ---- local time ------------------------------------------------------------------
struct ENG_TIME_FIELDS {
  USHORT usYear;
  USHORT usMonth;
  USHORT usDay;
  USHORT usHour;
  USHORT usMinute;
  USHORT usSecond;
  USHORT usMilliseconds;
  USHORT usWeekday;  // 0 is Sunday
};
using PENG_TIME_FIELDS = ENG_TIME_FIELDS*;
static_assert(sizeof(ENG_TIME_FIELDS) == 16 && offsetof(ENG_TIME_FIELDS, usWeekday) == 14);
