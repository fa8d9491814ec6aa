// The graphics engine's own drawing: bit-block transfers, HALFTONE
// stretching, path filling and stroking, text, and the engine objects those
// calls take (clip regions, paths, colour translations, brushes, transforms,
// fonts and strings). A driver calls the Eng* functions for whatever it does
// not draw itself; the host, which plays the engine's application side, makes
// the objects with the Px* functions and hands them to the driver's hooks.
#pragma once

#include "pxwin/errors.h"
#include "pxwin/surface.h"
#include "pxwin/winddi_fonts.h"
#include "pxwin/winddi_types.h"

// Raster operations of EngBitBlt (ROP4). With a mask the high byte applies
// where the mask bit is 1 and the low byte where it is 0, so 0xCCAA copies the
// source through the mask and 0xF0AA paints the brush through it.
constexpr ROP4 ROP4_BLACKNESS = 0x0000;
constexpr ROP4 ROP4_WHITENESS = 0xFFFF;
constexpr ROP4 ROP4_SRCCOPY = 0xCCCC;
constexpr ROP4 ROP4_PATCOPY = 0xF0F0;
constexpr ROP4 ROP4_SRCCOPY_MASKED = 0xCCAA;
constexpr ROP4 ROP4_PATCOPY_MASKED = 0xF0AA;

// BRUSHOBJ.iSolidColor of a brush that is not one colour index.
constexpr ULONG BRUSH_NOT_SOLID = 0xFFFFFFFF;

// ---- clip regions (CLIPOBJ) ------------------------------------------------------
// A clip object that does not clip (DC_TRIVIAL); none with ERROR_NOT_ENOUGH_MEMORY.
PXWINAPI CLIPOBJ* EngCreateClip();
// Deletes a clip object of EngCreateClip; none is ignored.
PXWINAPI void EngDeleteClip(CLIPOBJ* pco);
// Starts an enumeration of the clip region's rectangles (CT_RECTANGLES) in
// direction iDirection (CD_RIGHTDOWN ... CD_ANY). With bAll FALSE only the
// parts within rclBounds are enumerated. Answers the number of rectangles, or
// 0xFFFFFFFF when there are more than cLimit (cLimit 0: no limit).
PXWINAPI ULONG CLIPOBJ_cEnumStart(CLIPOBJ* pco, BOOL bAll, ULONG iType, ULONG iDirection, ULONG cLimit);
// Fills the ENUMRECTS at pul (cj bytes) with the next rectangles; TRUE while
// more follow. A trivial or rectangular clip enumerates rclBounds.
PXWINAPI BOOL CLIPOBJ_bEnum(CLIPOBJ* pco, ULONG cj, ULONG* pul);
// The region's outline as a path of closed rectangles, which the caller
// deletes with EngDeletePath; none with ERROR_NOT_ENOUGH_MEMORY.
PXWINAPI PATHOBJ* CLIPOBJ_ppoGetPath(CLIPOBJ* pco);

// Host side: the clip becomes the union of c rectangles (right and bottom
// exclusive); no rectangle at all clips everything away.
PXWINAPI BOOL PxSetClipRectangles(CLIPOBJ* pco, const RECTL* prcl, ULONG c);
// Host side: the clip becomes its intersection with a rectangle, or with the
// inside of a path (the pixels it covers at least half, by flOptions'
// FP_WINDINGMODE or FP_ALTERNATEMODE rule). A trivial clip starts as the
// whole plane.
PXWINAPI BOOL PxIntersectClipRect(CLIPOBJ* pco, const RECTL* prcl);
PXWINAPI BOOL PxIntersectClipPath(CLIPOBJ* pco, PATHOBJ* ppo, FLONG flOptions);
// Host side: the clip becomes a copy of another.
PXWINAPI BOOL PxCopyClip(CLIPOBJ* pcoTo, const CLIPOBJ* pcoFrom);

// ---- paths (PATHOBJ) ---------------------------------------------------------------
// An empty path; none with ERROR_NOT_ENOUGH_MEMORY.
PXWINAPI PATHOBJ* EngCreatePath();
PXWINAPI void EngDeletePath(PATHOBJ* ppo);
// Building a path in 28.4 device coordinates: a move starts a figure; lines
// and Béziers (three points each: two controls and the end) continue it; a
// close joins the figure's end to its start. FALSE (ERROR_INVALID_PARAMETER)
// for a line or curve before any move or a Bézier count not a multiple of 3.
PXWINAPI BOOL PATHOBJ_bMoveTo(PATHOBJ* ppo, POINTFIX ptfx);
PXWINAPI BOOL PATHOBJ_bPolyLineTo(PATHOBJ* ppo, POINTFIX* pptfx, ULONG cptfx);
PXWINAPI BOOL PATHOBJ_bPolyBezierTo(PATHOBJ* ppo, POINTFIX* pptfx, ULONG cptfx);
PXWINAPI BOOL PATHOBJ_bCloseFigure(PATHOBJ* ppo);
// Enumerates the path in chunks: a figure's first chunk (PD_BEGINSUBPATH)
// starts with its first point; a Bézier chunk (PD_BEZIERS) holds whole
// curves, three points each; the figure's last chunk has PD_ENDSUBPATH and,
// when closed, PD_CLOSEFIGURE. bEnum answers TRUE while more chunks follow.
PXWINAPI void PATHOBJ_vEnumStart(PATHOBJ* ppo);
PXWINAPI BOOL PATHOBJ_bEnum(PATHOBJ* ppo, PATHDATA* ppd);
// The bounds of every point of the path (controls included); all zero when empty.
PXWINAPI void PATHOBJ_vGetBounds(PATHOBJ* ppo, RECTFX* prectfx);
// Host side, for tests and fuzzing of drivers: appends one chunk as given,
// flags and points unchecked, so that a driver meets the paths a careless
// engine could hand it. Such a path is for enumeration only.
PXWINAPI BOOL PxAppendPathChunk(PATHOBJ* ppo, FLONG flags, const POINTFIX* pptfx, ULONG cptfx);

// ---- transforms (XFORMOBJ) -----------------------------------------------------------
// A transform from world to device coordinates; none with ERROR_NOT_ENOUGH_MEMORY.
PXWINAPI XFORMOBJ* PxCreateXformObj(const XFORML* pxform);
PXWINAPI void PxDeleteXformObj(XFORMOBJ* pxo);
// The matrix and its kind (GX_IDENTITY, GX_OFFSET, GX_SCALE, GX_GENERAL).
PXWINAPI ULONG XFORMOBJ_iGetXform(XFORMOBJ* pxo, XFORML* pxform);
// Transforms cPoints points: XF_LTOL and XF_INV_LTOL between POINTL, XF_LTOFX
// from POINTL to POINTFIX and XF_INV_FXTOL back. FALSE for an unknown mode or
// a transform that cannot be inverted.
PXWINAPI BOOL XFORMOBJ_bApplyXform(XFORMOBJ* pxo, ULONG iMode, ULONG cPoints, PVOID pvIn, PVOID pvOut);

// ---- colour translation (XLATEOBJ) ------------------------------------------------------
// Translates the colours of a source palette to indices of a destination
// palette (nearest colour for an indexed one). Without a source palette the
// source already holds destination values (XO_TRIVIAL). Palettes are copied,
// so they may be deleted afterwards. ERROR_INVALID_HANDLE for a palette that
// does not exist.
PXWINAPI XLATEOBJ* PxCreateXlateObj(HPALETTE hpalSrc, HPALETTE hpalDst);
PXWINAPI void PxDeleteXlateObj(XLATEOBJ* pxlo);
// The destination value of source value iColor.
PXWINAPI ULONG XLATEOBJ_iXlate(XLATEOBJ* pxlo, ULONG iColor);
// Copies up to cPal colours of the source (XO_SRCPALETTE) or destination
// (XO_DESTPALETTE) palette as 0x00BBGGRR and answers the count; with pPal none,
// answers how many there are. 0 for a palette that is not indexed.
PXWINAPI ULONG XLATEOBJ_cGetPalette(XLATEOBJ* pxlo, ULONG iPal, ULONG cPal, ULONG* pPal);

// ---- brushes (BRUSHOBJ) ------------------------------------------------------------------
// A brush of colour `rgb` (0x00BBGGRR) for a surface whose colours `pxlo`
// translates to (from a PAL_RGB palette to the device's). A colour the device
// palette holds exactly is solid (iSolidColor its index); any other is
// halftoned by the engine (iSolidColor BRUSH_NOT_SOLID).
PXWINAPI BRUSHOBJ* PxCreateBrushObj(ULONG rgb, XLATEOBJ* pxlo);
// A hatch brush (HS_HORIZONTAL ... HS_DIAGCROSS): lines of colour `rgb` every
// 8 pixels, the pixels between them left as they are. None with
// ERROR_INVALID_PARAMETER for another hatch.
PXWINAPI BRUSHOBJ* PxCreateHatchBrushObj(ULONG iHatch, ULONG rgb, XLATEOBJ* pxlo);
// A pattern brush: the bitmap hsurfPattern (1, 4 or 8 bits a pixel with the
// indexed palette hpalPattern, or 24 bits of blue, green, red) repeated from
// the brush origin. Bitmap and palette are copied. None with
// ERROR_INVALID_PARAMETER for another format or a missing palette.
PXWINAPI BRUSHOBJ* PxCreatePatternBrushObj(HSURF hsurfPattern, HPALETTE hpalPattern, XLATEOBJ* pxlo);
// Deletes the brush and any realization allocated for it.
PXWINAPI void PxDeleteBrushObj(BRUSHOBJ* pbo);
// The brush's colour as 0x00BBGGRR.
PXWINAPI ULONG BRUSHOBJ_ulGetBrushColor(BRUSHOBJ* pbo);
// Memory of cj bytes for the driver's realization of the brush, owned by the
// brush; none with ERROR_NOT_ENOUGH_MEMORY.
PXWINAPI PVOID BRUSHOBJ_pvAllocRbrush(BRUSHOBJ* pbo, ULONG cj);
// The brush's realization: pvRbrush when set, else the memory the driver
// realized the brush in. A brush the device palette cannot show that has
// none yet is realized first through the DrvRealizeBrush of the target's
// driver: a colour with hatch HS_SOLID_COLOR and a translation of two RGB
// entries, white and the colour; a hatch with its index and the same
// translation; a pattern with its bitmap, HS_PATTERN and a translation of
// its palette to RGB. None when there is no such driver or it refuses.
PXWINAPI PVOID BRUSHOBJ_pvGetRbrush(BRUSHOBJ* pbo);
// Host side: the surface the brush is drawn on from now; a realization made
// for another surface is dropped.
PXWINAPI void PxSetBrushTarget(BRUSHOBJ* pbo, SURFOBJ* target);

// ---- fonts and strings (FONTOBJ, STROBJ) ------------------------------------------------
// A font from font file bytes (TrueType, OpenType, CFF, Type 1: what FreeType
// reads), face iFace, drawn with the transform from em space (1 unit = 1 em,
// y up) to device pixels (y down): x' = eXX·x + eYX·y, y' = eXY·x + eYY·y,
// relative to each glyph's origin. The bytes are copied.
// ERROR_INVALID_DATA for bytes that are not a scalable font,
// ERROR_INVALID_PARAMETER for a transform beyond 100000 pixels an em.
PXWINAPI FONTOBJ* PxCreateFontObj(const BYTE* pjFile, ULONG cjFile, ULONG iFace, const FD_XFORM* pxform);
// A device font as the engine realizes it for a driver: face iFace of the
// driver's fonts, whose metrics pifi (cjThis bytes, copied) the driver's
// DrvQueryFont answered, drawn with the transform pxform from the font's
// notional units to device pixels (y down), as for PxCreateFontObj. The
// engine cannot draw such a font: EngTextOut refuses it (ERROR_NOT_SUPPORTED).
PXWINAPI FONTOBJ* PxCreateDeviceFontObj(ULONG iFace, const IFIMETRICS* pifi, const FD_XFORM* pxform);
// Host side: the family and style names a document gives the font (none: the
// names in the font file), as FONTOBJ_pifi reports them. The face name is the
// family followed by the style, or the family alone for a regular style. A
// style naming bold ("Bold", "Black", "Heavy") for a face lighter than
// semibold sets FO_SIM_BOLD, one naming italic ("Italic", "Oblique") for an
// upright face FO_SIM_ITALIC: the glyphs are then drawn emboldened by a 24th
// of the em (their advances as much wider) and leant by a fifth of their
// height, in EngTextOut and in FONTOBJ_cGetGlyphs alike.
PXWINAPI BOOL PxSetFontNames(FONTOBJ* pfo, LPCWSTR pwszFamily, LPCWSTR pwszStyle);
// The font's metrics in its design units with its names: a TrueType font's as
// the engine measures them, a device font's as its driver gave them. The
// record lives as long as the font.
PXWINAPI IFIMETRICS* FONTOBJ_pifi(FONTOBJ* pfo);
PXWINAPI void PxDeleteFontObj(FONTOBJ* pfo);
// A cache of the glyphs one document's text draws, for the fonts it is given
// to: each glyph is drawn once per face, transform and position within the
// pixel, and copied into the surface after that. It holds at most cbLimit
// bytes of glyphs (0: 64 MiB), dropping the glyphs used longest ago first,
// and keeps the font files it tells faces apart by. Glyphs
// larger than 1024 pixels a side, and all glyphs of fonts without a cache,
// are drawn from their outlines each time. A cache serves one thread at a
// time and is deleted after every font it was given to.
PXWINAPI HANDLE PxCreateGlyphCache(SIZE_T cbLimit);
PXWINAPI void PxDeleteGlyphCache(HANDLE hCache);
// Gives the font the cache (none: no cache); FALSE for a missing font.
PXWINAPI BOOL PxUseGlyphCache(FONTOBJ* pfo, HANDLE hCache);
struct PX_GLYPH_CACHE_INFO {
  SIZE_T cbUsed;   // the glyphs' bytes, with the cache's own records of them
  SIZE_T cbLimit;
  ULONG cGlyphs;
};
PXWINAPI BOOL PxQueryGlyphCache(HANDLE hCache, PX_GLYPH_CACHE_INFO* pInfo);
// The font file and its size, or none.
PXWINAPI PVOID FONTOBJ_pvTrueTypeFontFile(FONTOBJ* pfo, ULONG* pcjFile);
// The glyph drawn as the engine draws it with the font's transform (iMode
// FO_GLYPHBITS, one glyph): *ppvGlyph points at its GLYPHDATA, whose
// gdf.pgb holds the bits with the top-left pixel's place from the glyph's
// origin, and whose fxD is the advance (28.4 pixels). Both live until the
// next call for the font. The count of glyphs answered: 0 for another mode,
// a device font, or a glyph the font does not have or that is too large.
PXWINAPI ULONG FONTOBJ_cGetGlyphs(FONTOBJ* pfo, ULONG iMode, ULONG cGlyph, HGLYPH* phg, PVOID* ppvGlyph);
// The number of the font's glyphs; with phg, their handles (0, 1, ...) too.
PXWINAPI ULONG FONTOBJ_cGetAllGlyphHandles(FONTOBJ* pfo, HGLYPH* phg);
// The transform from the font's design units to device pixels.
PXWINAPI XFORMOBJ* FONTOBJ_pxoGetXform(FONTOBJ* pfo);
// A font object's iUniq is the same for equal font bytes, face, names and
// transform, and its iTTUniq for equal bytes and face, in every page of a
// document; different fonts get different numbers.
// A string of cGlyphs glyphs (font glyph indices) at origins in 28.4 device
// coordinates; GLYPHPOS.ptl holds them rounded. rclBkGround is the ink's
// bounds in the font. pwsz, when given, is the text (cGlyphs characters).
PXWINAPI STROBJ* PxCreateStrObj(FONTOBJ* pfo, const HGLYPH* phg, const POINTFIX* pptfx, ULONG cGlyphs,
                                LPCWSTR pwsz);
PXWINAPI void PxDeleteStrObj(STROBJ* pstro);
// The code page the string's characters came in, 0 when it came as Unicode
// (the default); the host sets it for text an application gave in a code page.
PXWINAPI DWORD STROBJ_dwGetCodePage(STROBJ* pstro);
PXWINAPI BOOL PxSetStrObjCodePage(STROBJ* pstro, DWORD dwCodePage);
// Enumerates the string's glyph positions: all of them in one batch.
PXWINAPI void STROBJ_vEnumStart(STROBJ* pstro);
PXWINAPI BOOL STROBJ_bEnum(STROBJ* pstro, ULONG* pc, PGLYPHPOS* ppgpos);

// ---- drawing ---------------------------------------------------------------------------------
// Bit-block transfer to prclTrg (right and bottom exclusive) within the clip:
// ROP4_SRCCOPY from psoSrc at pptlSrc through pxlo, ROP4_PATCOPY with a
// brush, ROP4_BLACKNESS and ROP4_WHITENESS, and the two masked forms with
// psoMask (1 bit per pixel) at pptlMask. ERROR_NOT_SUPPORTED for another
// raster operation or a brush the engine cannot paint, ERROR_INVALID_PARAMETER
// for missing arguments or surfaces that are not live.
PXWINAPI BOOL EngBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                        RECTL* prclTrg, POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush,
                        ROP4 rop4);
// A source copy, as EngBitBlt with ROP4_SRCCOPY.
PXWINAPI BOOL EngCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                          POINTL* pptlSrc);
// Stretches prclSrc of the source onto prclDest (a flipped rectangle mirrors
// the image). HALFTONE averages the source pixels each destination pixel
// covers, applies the colour adjustment and halftones the grey to the
// destination palette (8-bit surfaces get the grey, 1-bit ones an ordered
// screen aligned at pptlHTOrg); the other modes take the nearest source pixel
// through pxlo. psoMask (1 bit per pixel, the source's size, at pptlMask)
// limits the copy to the source pixels whose mask bit is 1.
PXWINAPI BOOL EngStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                            COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc,
                            POINTL* pptlMask, ULONG iMode);
// Fills the inside of a path (the pixels it covers at least half) by the
// winding or alternate rule of flOptions. mix's low byte is the foreground
// mix: R2_COPYPEN paints the brush, R2_BLACK, R2_WHITE and R2_NOP what they
// say; others give ERROR_NOT_SUPPORTED.
PXWINAPI BOOL EngFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix,
                          FLONG flOptions);
// Strokes a path with the pen of plineattrs: a geometric pen (LA_GEOMETRIC)
// of elWidth.e world units through pxo, with its joins, end caps, miter limit
// and style (dashes in world units, starting elStyleState.e into the style);
// a cosmetic pen elWidth.l pixels wide (at least one).
PXWINAPI BOOL EngStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo,
                            POINTL* pptlBrushOrg, LINEATTRS* plineattrs, MIX mix);
// The fill, then the stroke over it.
PXWINAPI BOOL EngStrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pboStroke,
                                   LINEATTRS* plineattrs, BRUSHOBJ* pboFill, POINTL* pptlBrushOrg, MIX mixFill,
                                   FLONG flOptions);
// Draws a string: prclOpaque with pboOpaque first, then the glyphs' outlines
// and the rectangles of prclExtra (an array ended by an all-zero rectangle)
// with pboFore, within the clip. mix as for EngFillPath.
PXWINAPI BOOL EngTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra,
                         RECTL* prclOpaque, BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix);
