// The font and text types of the graphics engine's driver interface: glyph
// sets, font metrics, the font and string objects of text output and what a
// driver answers to the engine's font queries.
#pragma once

#include <cstddef>

#include "pxwin/winddi_types.h"

// ---- glyph sets -------------------------------------------------------------------
// A run of consecutive Unicode characters and the glyphs they map to.
struct WCRUN {
  // The run covers wcLow to wcLow + cGlyphs - 1, and character c has the handle phg[c - wcLow].
  // With wcLow 0x20 and 95 glyphs the last character is 0x7E.
  WCHAR wcLow;
  USHORT cGlyphs;
  HGLYPH* phg;
};

constexpr FLONG GS_UNICODE_HANDLES = 0x00000001;
constexpr FLONG GS_8BIT_HANDLES = 0x00000002;
constexpr FLONG GS_16BIT_HANDLES = 0x00000004;

// The characters a font supports, as runs sorted by character (the array
// holds cRuns runs; their handle arrays follow in the same block).
struct FD_GLYPHSET {
  ULONG cjThis;
  FLONG flAccel;
  ULONG cGlyphsSupported;
  ULONG cRuns;
  // Declared with one element but cRuns long, so sizeof counts a single run. Two runs with 95 and
  // 96 glyphs take 16 bytes of header, 32 of runs and 191 * 4 of handles, 812 in all.
  WCRUN awcrun[1];
};
using PFD_GLYPHSET = FD_GLYPHSET*;
// The 4 bytes of wcLow and cGlyphs are followed by 4 of padding, since phg needs 8-byte alignment.
// These checks hold only where pointers have 8 bytes.
static_assert(sizeof(WCRUN) == 16 && offsetof(WCRUN, phg) == 8);
static_assert(offsetof(FD_GLYPHSET, cRuns) == 12 && offsetof(FD_GLYPHSET, awcrun) == 16);

struct FD_KERNINGPAIR {
  WCHAR wcFirst;
  WCHAR wcSecond;
  FWORD fwdKern;
};
// Three 2-byte fields without padding, so an array of pairs advances by 6 bytes.
static_assert(sizeof(FD_KERNINGPAIR) == 6);

// ---- font metrics ----------------------------------------------------------------------
struct PANOSE {
  BYTE bFamilyType;
  BYTE bSerifStyle;
  BYTE bWeight;
  BYTE bProportion;
  BYTE bContrast;
  BYTE bStrokeVariation;
  BYTE bArmStyle;
  BYTE bLetterform;
  BYTE bMidline;
  BYTE bXHeight;
};
static_assert(sizeof(PANOSE) == 10);

// IFIMETRICS.flInfo.
constexpr FLONG FM_INFO_TECH_TRUETYPE = 0x00000001;
// The FM_INFO values are single bits and are combined with OR, so test them with a mask and not
// for equality.
constexpr FLONG FM_INFO_TECH_BITMAP = 0x00000002;
constexpr FLONG FM_INFO_TECH_STROKE = 0x00000004;
constexpr FLONG FM_INFO_TECH_OUTLINE_NOT_TRUETYPE = 0x00000008;
constexpr FLONG FM_INFO_ARB_XFORMS = 0x00000010;
constexpr FLONG FM_INFO_1BPP = 0x00000020;
constexpr FLONG FM_INFO_4BPP = 0x00000040;
constexpr FLONG FM_INFO_8BPP = 0x00000080;
constexpr FLONG FM_INFO_16BPP = 0x00000100;
constexpr FLONG FM_INFO_24BPP = 0x00000200;
constexpr FLONG FM_INFO_32BPP = 0x00000400;
constexpr FLONG FM_INFO_INTEGER_WIDTH = 0x00000800;
constexpr FLONG FM_INFO_CONSTANT_WIDTH = 0x00001000;
constexpr FLONG FM_INFO_NOT_CONTIGUOUS = 0x00002000;
constexpr FLONG FM_INFO_TECH_MM = 0x00004000;
constexpr FLONG FM_INFO_RETURNS_OUTLINES = 0x00008000;
constexpr FLONG FM_INFO_RETURNS_STROKES = 0x00010000;
constexpr FLONG FM_INFO_RETURNS_BITMAPS = 0x00020000;
constexpr FLONG FM_INFO_DSIG = 0x00040000;
constexpr FLONG FM_INFO_RIGHT_HANDED = 0x00080000;
constexpr FLONG FM_INFO_INTEGRAL_SCALING = 0x00100000;
constexpr FLONG FM_INFO_90DEGREE_ROTATIONS = 0x00200000;
constexpr FLONG FM_INFO_OPTICALLY_FIXED_PITCH = 0x00400000;
constexpr FLONG FM_INFO_DO_NOT_ENUMERATE = 0x00800000;
constexpr FLONG FM_INFO_ISOTROPIC_SCALING_ONLY = 0x01000000;
constexpr FLONG FM_INFO_ANISOTROPIC_SCALING_ONLY = 0x02000000;

// IFIMETRICS.fsSelection.
constexpr USHORT FM_SEL_ITALIC = 0x0001;
// These bits have the same values as the fsSelection field of a TrueType font's OS/2 table.
constexpr USHORT FM_SEL_UNDERSCORE = 0x0002;
constexpr USHORT FM_SEL_NEGATIVE = 0x0004;
constexpr USHORT FM_SEL_OUTLINED = 0x0008;
constexpr USHORT FM_SEL_STRIKEOUT = 0x0010;
constexpr USHORT FM_SEL_BOLD = 0x0020;
constexpr USHORT FM_SEL_REGULAR = 0x0040;

// The metrics of a font face; the dpwsz... fields are byte offsets from the
// start of the record to its face-name strings. Font resources keep this record
// at 4-byte aligned offsets, so the trailing alignment field is two words
// instead of a pointer: the layout is the engine's, the alignment 4.
struct IFIMETRICS {
  ULONG cjThis;
  ULONG cjIfiExtra;
  // These are 4-byte offsets, so they stay valid when the whole block is copied. Add them to the
  // record's address as a byte pointer; adding to an IFIMETRICS pointer would step in units of 192
  // bytes.
  PTRDIFF dpwszFamilyName;
  PTRDIFF dpwszStyleName;
  PTRDIFF dpwszFaceName;
  PTRDIFF dpwszUniqueName;
  PTRDIFF dpFontSim;
  LONG lEmbedId;
  LONG lItalicAngle;
  LONG lCharBias;
  PTRDIFF dpCharSets;
  BYTE jWinCharSet;
  BYTE jWinPitchAndFamily;
  USHORT usWinWeight;
  FLONG flInfo;
  USHORT fsSelection;
  USHORT fsType;
  // The design units per em that scale the FWORD metrics below. With 2048 units per em, a height
  // of 1536 at 100 pixels per em comes to 1536 * 100 / 2048 = 75 pixels.
  FWORD fwdUnitsPerEm;
  FWORD fwdLowestPPEm;
  // The Win, Mac and Typo groups are separate sets of vertical metrics. Take ascender and
  // descender from the same group, or the line height belongs to none of them.
  FWORD fwdWinAscender;
  FWORD fwdWinDescender;
  FWORD fwdMacAscender;
  FWORD fwdMacDescender;
  FWORD fwdMacLineGap;
  FWORD fwdTypoAscender;
  FWORD fwdTypoDescender;
  FWORD fwdTypoLineGap;
  FWORD fwdAveCharWidth;
  FWORD fwdMaxCharInc;
  FWORD fwdCapHeight;
  FWORD fwdXHeight;
  FWORD fwdSubscriptXSize;
  FWORD fwdSubscriptYSize;
  FWORD fwdSubscriptXOffset;
  FWORD fwdSubscriptYOffset;
  FWORD fwdSuperscriptXSize;
  FWORD fwdSuperscriptYSize;
  FWORD fwdSuperscriptXOffset;
  FWORD fwdSuperscriptYOffset;
  FWORD fwdUnderscoreSize;
  FWORD fwdUnderscorePosition;
  FWORD fwdStrikeoutSize;
  FWORD fwdStrikeoutPosition;
  BYTE chFirstChar;
  BYTE chLastChar;
  BYTE chDefaultChar;
  BYTE chBreakChar;
  WCHAR wcFirstChar;
  WCHAR wcLastChar;
  WCHAR wcDefaultChar;
  WCHAR wcBreakChar;
  POINTL ptlBaseline;
  POINTL ptlAspect;
  POINTL ptlCaret;
  RECTL rclFontBox;
  BYTE achVendId[4];
  ULONG cKerningPairs;
  ULONG ulPanoseCulture;
  PANOSE panose;
  // panose ends at byte 182; these two bytes bring Align to 184.
  USHORT alignPadding;
  ULONG Align[2];
};
using PIFIMETRICS = IFIMETRICS*;
// Size alone would not reveal a pointer in place of Align: the record would still have 192 bytes,
// but its alignment would rise to 8 and records at offsets divisible only by 4 would be
// misaligned.
static_assert(sizeof(IFIMETRICS) == 192 && alignof(IFIMETRICS) == 4);
static_assert(offsetof(IFIMETRICS, dpwszFaceName) == 16 && offsetof(IFIMETRICS, dpCharSets) == 40);
static_assert(offsetof(IFIMETRICS, jWinCharSet) == 44 && offsetof(IFIMETRICS, jWinPitchAndFamily) == 45);
static_assert(offsetof(IFIMETRICS, flInfo) == 48 && offsetof(IFIMETRICS, fwdUnitsPerEm) == 56);
static_assert(offsetof(IFIMETRICS, fwdWinAscender) == 60 && offsetof(IFIMETRICS, fwdAveCharWidth) == 76);
static_assert(offsetof(IFIMETRICS, fwdMaxCharInc) == 78 && offsetof(IFIMETRICS, fwdCapHeight) == 80);
static_assert(offsetof(IFIMETRICS, fwdUnderscoreSize) == 100 && offsetof(IFIMETRICS, fwdStrikeoutPosition) == 106);
static_assert(offsetof(IFIMETRICS, chFirstChar) == 108 && offsetof(IFIMETRICS, wcFirstChar) == 112);
static_assert(offsetof(IFIMETRICS, ptlBaseline) == 120 && offsetof(IFIMETRICS, ptlAspect) == 128);
static_assert(offsetof(IFIMETRICS, rclFontBox) == 144 && offsetof(IFIMETRICS, achVendId) == 160);
static_assert(offsetof(IFIMETRICS, cKerningPairs) == 164 && offsetof(IFIMETRICS, panose) == 172);
static_assert(offsetof(IFIMETRICS, Align) == 184);

// The extended text metrics of a printer font (all values in the font's units).
struct EXTTEXTMETRIC {
  SHORT emSize;
  SHORT emPointSize;
  SHORT emOrientation;
  SHORT emMasterHeight;
  SHORT emMinScale;
  SHORT emMaxScale;
  SHORT emMasterUnits;
  SHORT emCapHeight;
  SHORT emXHeight;
  SHORT emLowerCaseAscent;
  SHORT emLowerCaseDescent;
  SHORT emSlant;
  SHORT emSuperScript;
  SHORT emSubScript;
  SHORT emSuperScriptSize;
  SHORT emSubScriptSize;
  SHORT emUnderlineOffset;
  SHORT emUnderlineWidth;
  SHORT emDoubleUpperUnderlineOffset;
  SHORT emDoubleLowerUnderlineOffset;
  SHORT emDoubleUpperUnderlineWidth;
  SHORT emDoubleLowerUnderlineWidth;
  SHORT emStrikeOutOffset;
  SHORT emStrikeOutWidth;
  // This and emKernTracks are counts, so they must not be scaled with the font size.
  SHORT emKernPairs;
  SHORT emKernTracks;
};
// 26 SHORT fields and no padding.
static_assert(sizeof(EXTTEXTMETRIC) == 52);

// A font's transform from notional space to device space.
struct FD_XFORM {
  // A point maps to x' = eXX * x + eYX * y and y' = eXY * x + eYY * y. There is no translation; a
  // glyph's position comes separately, as in GLYPHPOS.ptl.
  FLOATL eXX;
  FLOATL eXY;
  FLOATL eYX;
  FLOATL eYY;
};
static_assert(sizeof(FD_XFORM) == 16);

// The metrics of a realized font (DrvQueryFontData with QFD_MAXEXTENTS).
struct FD_DEVICEMETRICS {
  FLONG flRealizedType;
  // pteBase is the unit vector along the baseline and pteSide the one towards the ascent.
  // Unrotated text on a device whose y grows downwards has (1, 0) and (0, -1).
  POINTE pteBase;
  POINTE pteSide;
  LONG lD;
  // FIX values are 28.4 fixed point with the fraction in the low four bits, so 200 means 12.5
  // pixels.
  FIX fxMaxAscender;
  FIX fxMaxDescender;
  POINTL ptlUnderline1;
  POINTL ptlStrikeOut;
  POINTL ptlULThickness;
  POINTL ptlSOThickness;
  ULONG cxMax;
  ULONG cyMax;
  ULONG cjGlyphMax;
  FD_XFORM fdxQuantized;
  LONG lNonLinearExtLeading;
  LONG lNonLinearIntLeading;
  LONG lNonLinearMaxCharWidth;
  LONG lNonLinearAvgCharWidth;
  LONG lMinA;
  LONG lMinC;
  LONG lMinD;
  LONG alReserved[1];
};
// The record contains no pointers, so its size does not depend on the pointer width.
static_assert(sizeof(FD_DEVICEMETRICS) == 124);
static_assert(offsetof(FD_DEVICEMETRICS, lD) == 20 && offsetof(FD_DEVICEMETRICS, ptlUnderline1) == 32);
static_assert(offsetof(FD_DEVICEMETRICS, cxMax) == 64 && offsetof(FD_DEVICEMETRICS, fdxQuantized) == 76);
static_assert(offsetof(FD_DEVICEMETRICS, lNonLinearExtLeading) == 92);

// ---- glyphs ------------------------------------------------------------------------------
// A glyph image: 1 bit per pixel, rows padded to whole bytes.
struct GLYPHBITS {
  // The offset from the glyph's position to the top left pixel of the image. A glyph placed at
  // (100, 200) with origin (1, -12) has its first row at (101, 188).
  POINTL ptlOrigin;
  SIZEL sizlBitmap;
  // The rows continue past the declared byte. A 13 by 20 image has (13 + 7) / 8 = 2 bytes a row
  // and takes 16 + 2 * 20 = 56 bytes. Count from offsetof(GLYPHBITS, aj), because sizeof includes
  // this byte and tail padding.
  BYTE aj[1];
};
static_assert(offsetof(GLYPHBITS, aj) == 16);

// Nothing in the union tells which pointer it holds. That follows from the form asked for, bitmap
// or outline, so the reader must keep the mode with the data.
union GLYPHDEF {
  GLYPHBITS* pgb;
  PATHOBJ* ppo;
};

struct GLYPHPOS {
  HGLYPH hg;
  GLYPHDEF* pgdf;
  POINTL ptl;
};
using PGLYPHPOS = GLYPHPOS*;
static_assert(sizeof(GLYPHPOS) == 24 && offsetof(GLYPHPOS, pgdf) == 8 && offsetof(GLYPHPOS, ptl) == 16);

// In gdf, QFD_GLYPHANDBITMAP goes with pgb and QFD_GLYPHANDOUTLINE with ppo.
struct GLYPHDATA {
  GLYPHDEF gdf;
  HGLYPH hg;
  // fxD is the advance, fxA the space before the ink and fxAB the distance to the ink's end, all
  // in 28.4. With 160, 16 and 144 the advance is 10 pixels, the ink 144 - 16 = 8 wide and the
  // space after it 1.
  FIX fxD;
  FIX fxA;
  FIX fxAB;
  FIX fxInkTop;
  FIX fxInkBottom;
  RECTL rclInk;
  POINTQF ptqD;
};
static_assert(sizeof(GLYPHDATA) == 64 && offsetof(GLYPHDATA, hg) == 8 && offsetof(GLYPHDATA, rclInk) == 32);
static_assert(offsetof(GLYPHDATA, ptqD) == 48);

// ---- font and string objects ----------------------------------------------------------------
constexpr FLONG FO_TYPE_RASTER = 0x00000001;
constexpr FLONG FO_TYPE_DEVICE = 0x00000002;
constexpr FLONG FO_TYPE_TRUETYPE = 0x00000004;
constexpr FLONG FO_TYPE_OPENTYPE = 0x00000008;
constexpr FLONG FO_SIM_BOLD = 0x00002000;
constexpr FLONG FO_SIM_ITALIC = 0x00004000;
constexpr FLONG FO_EM_HEIGHT = 0x00008000;
constexpr FLONG FO_GRAY16 = 0x00010000;
constexpr FLONG FO_NOGRAY16 = 0x00020000;
constexpr FLONG FO_NOHINTS = 0x00040000;
constexpr FLONG FO_NO_CHOICE = 0x00080000;

// Glyph forms (DrvGetGlyphMode's answer, FONTOBJ_cGetGlyphs's mode).
constexpr ULONG FO_HGLYPHS = 0;
// These are values to compare, not bits to mask: FO_HGLYPHS is 0, so a mask test could not find
// it.
constexpr ULONG FO_GLYPHBITS = 1;
constexpr ULONG FO_PATHOBJ = 2;

struct FONTOBJ {
  ULONG iUniq;
  ULONG iFace;
  ULONG cxMax;
  FLONG flFontType;
  ULONG_PTR iTTUniq;
  // Together with iFace this names the face, as the parameters of the same names do in
  // DrvQueryFont.
  ULONG_PTR iFile;
  SIZE sizLogResPpi;
  ULONG ulStyleSize;
  // pvConsumer is for the data the font's user, here the printer driver, keeps with this
  // realization; pvProducer belongs to whoever supplies the font.
  PVOID pvConsumer;
  PVOID pvProducer;
};
// ulStyleSize ends at byte 44, and 4 bytes of padding align the pointers that follow.
static_assert(sizeof(FONTOBJ) == 64 && offsetof(FONTOBJ, iTTUniq) == 16 && offsetof(FONTOBJ, sizLogResPpi) == 32);
static_assert(offsetof(FONTOBJ, pvConsumer) == 48);

// STROBJ.flAccel.
constexpr FLONG SO_FLAG_DEFAULT_PLACEMENT = 0x00000001;
constexpr FLONG SO_HORIZONTAL = 0x00000002;
constexpr FLONG SO_VERTICAL = 0x00000004;
constexpr FLONG SO_REVERSED = 0x00000008;
constexpr FLONG SO_ZERO_BEARINGS = 0x00000010;
constexpr FLONG SO_CHAR_INC_EQUAL_BM_BASE = 0x00000020;
constexpr FLONG SO_MAXEXT_EQUAL_BM_SIDE = 0x00000040;
constexpr FLONG SO_DO_NOT_SUBSTITUTE_DEVICE_FONT = 0x00000080;
constexpr FLONG SO_GLYPHINDEX_TEXTOUT = 0x00000100;
constexpr FLONG SO_ESC_NOT_ORIENT = 0x00000200;
constexpr FLONG SO_DXDY = 0x00000400;
constexpr FLONG SO_CHARACTER_EXTRA = 0x00000800;
constexpr FLONG SO_BREAK_EXTRA = 0x00001000;

// A string to draw: its glyphs (pgp is none when they must be enumerated) and
// its Unicode text.
struct STROBJ {
  ULONG cGlyphs;
  FLONG flAccel;
  // Nonzero when every glyph advances by the same amount. Positions are then derived from the
  // first glyph: starting at x = 100 with an increment of 12, the fourth glyph of a left-to-right
  // string stands at 136.
  ULONG ulCharInc;
  RECTL rclBkGround;
  GLYPHPOS* pgp;
  LPWSTR pwszOrg;
};
static_assert(sizeof(STROBJ) == 48 && offsetof(STROBJ, rclBkGround) == 12 && offsetof(STROBJ, pgp) == 32);
static_assert(offsetof(STROBJ, pwszOrg) == 40);

// ---- font queries ---------------------------------------------------------------------------
constexpr ULONG QFT_LIGATURES = 1;
constexpr ULONG QFT_KERNPAIRS = 2;
constexpr ULONG QFT_GLYPHSET = 3;
constexpr ULONG QFD_GLYPHANDBITMAP = 1;
constexpr ULONG QFD_GLYPHANDOUTLINE = 2;
constexpr ULONG QFD_MAXEXTENTS = 3;
constexpr ULONG QFD_TT_GLYPHANDBITMAP = 4;
constexpr ULONG QFD_TT_GRAY1_BITMAP = 5;
// Signed like DrvQueryFontData's result. Check for it before using the result as a byte count,
// since -1 converted to ULONG becomes 0xFFFFFFFF.
constexpr LONG FD_ERROR = -1;
constexpr ULONG QAW_GETWIDTHS = 0;
constexpr ULONG QAW_GETEASYWIDTHS = 1;
