// DrvTextOut: a string in a device font, or in a TrueType font a resident
// font stands in for, is printed by the printer with that font; everything
// else is drawn by the engine into the band. White text goes into the
// white-text stream, which is printed over the band's raster after it.
// Printer text is clipped glyph by glyph, by each glyph's origin, and every
// glyph is written in the one band that holds its origin.
#include "core/entry_points.h"

#include <vector>

#include "core/device.h"
#include "core/output.h"
#include "pxwin/engine_draw.h"
#include "text/device_fonts.h"
#include "text/download.h"
#include "text/substitution.h"
#include "text/text_output.h"

namespace {

constexpr ULONG WHITE = 0xFFFFFF;
// Opaque white text, and back to the black pattern.
constexpr char WHITE_PATTERN[] = "\x1B*v1o1T";
constexpr char BLACK_PATTERN[] = "\x1B*v1oT";
constexpr BYTE FF_DECORATIVE = 0x50;

BOOL EngineDraws(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra, RECTL* prclOpaque,
                 BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix) {
  STROBJ_vEnumStart(pstro);
  return EngTextOut(pso, pstro, pfo, pco, prclExtra, prclOpaque, pboFore, pboOpaque, pptlOrg, mix);
}

// Whether the font is drawn upright, without rotation or shear, at a
// positive size: what a resident font can print.
bool Upright(FONTOBJ* font) {
  XFORMOBJ* xform = FONTOBJ_pxoGetXform(font);
  XFORML m{};
  if (xform == nullptr) return false;
  XFORMOBJ_iGetXform(xform, &m);
  return m.eM11 > 0 && m.eM22 < 0 && m.eM12 == 0 && m.eM21 == 0;  // y grows down the page
}

// A TrueType font a resident font may stand in for: one the engine has the
// file of, not a collection, without simulations, upright.
bool Substitutable(FONTOBJ* font) {
  ULONG size = 0;
  const auto* file = static_cast<const BYTE*>(FONTOBJ_pvTrueTypeFontFile(font, &size));
  return (font->flFontType & FO_TYPE_TRUETYPE) && file != nullptr && size >= 4 && file[0] != 't' &&
         !(font->flFontType & (FO_SIM_BOLD | FO_SIM_ITALIC)) && Upright(font);
}

// The codes of the string's glyphs: the low byte of a device font's glyph
// handle, the code page 1252 code of a substituted string's character. False
// when a character has no code (or the string came in another code page), or
// its code is a control the printer would obey instead of printing; a device
// font's controls are left out instead.
bool CodesOf(STROBJ* string, const TextRun& run, std::vector<PrinterGlyph>& glyphs) {
  glyphs.clear();
  constexpr DWORD WINDOWS_LATIN = 1252;
  const DWORD codePage = STROBJ_dwGetCodePage(string);
  if (run.substituted && codePage != 0 && codePage != WINDOWS_LATIN) return false;
  ULONG count = 0;
  GLYPHPOS* positions = nullptr;
  STROBJ_vEnumStart(string);
  bool more;
  ULONG index = 0;
  do {
    more = STROBJ_bEnum(string, &count, &positions);
    for (ULONG i = 0; i < count && positions != nullptr; ++i, ++index) {
      int code;
      if (run.substituted) {
        if (string->pwszOrg == nullptr || index >= string->cGlyphs) return false;
        code = AnsiCode(string->pwszOrg[index]);
        if (code < 0) return false;
      } else {
        // The device fonts' handles are the codes 0 ... 255 of their glyph set.
        if (positions[i].hg > 255) return false;
        code = static_cast<int>(positions[i].hg);
      }
      if (code < 0x20) {
        // Controls would steer the printer; a device font leaves them out.
        if (run.substituted) return false;
        continue;
      }
      glyphs.push_back({static_cast<BYTE>(code), positions[i].ptl, 0, 0});
    }
  } while (more);
  return true;
}

// The rectangles the glyph origins must lie in: the band, within the clip;
// none for a clip that leaves nothing of the band.
std::vector<RECTL> InsideOf(SURFOBJ* pso, CLIPOBJ* clip) {
  const RECTL band = {0, 0, pso->sizlBitmap.cx, pso->sizlBitmap.cy};
  std::vector<RECTL> rects;
  auto add = [&](const RECTL& r) {
    const RECTL cut = {std::max(r.left, band.left), std::max(r.top, band.top), std::min(r.right, band.right),
                       std::min(r.bottom, band.bottom)};
    if (cut.left < cut.right && cut.top < cut.bottom) rects.push_back(cut);
  };
  if (clip == nullptr || clip->iDComplexity == DC_TRIVIAL) {
    add(band);
  } else if (clip->iDComplexity == DC_RECT) {
    add(clip->rclBounds);
  } else {
    CLIPOBJ_cEnumStart(clip, FALSE, CT_RECTANGLES, CD_ANY, 0);
    struct {
      ULONG c;
      RECTL rects[32];
    } batch;
    bool more;
    do {
      more = CLIPOBJ_bEnum(clip, sizeof batch, reinterpret_cast<ULONG*>(&batch));
      for (ULONG i = 0; i < batch.c && i < 32; ++i) add(batch.rects[i]);
    } while (more);
  }
  return rects;
}

// The opaque and the underline and strike-out rectangles are drawn into the
// band, where they lie under the band's raster and the white text over it.
bool FillRectangle(SURFOBJ* pso, CLIPOBJ* clip, RECTL rect, BRUSHOBJ* brush, POINTL* origin) {
  if (rect.left >= rect.right || rect.top >= rect.bottom) return true;
  return EngBitBlt(pso, nullptr, nullptr, clip, nullptr, &rect, nullptr, nullptr, brush, origin, ROP4_PATCOPY);
}

// Diverts the output into the white-text stream, or ends the diversion; the
// cursor's place is not known in the stream written to next.
void Divert(DeviceRecord* device, bool white) {
  const BYTE on = white ? 1 : 0;
  if (device->captureOn == on) return;
  device->captureOn = on;
  device->curX = device->curY = POSITION_UNKNOWN;
}

// Sends the string's glyphs as soft fonts and gives their codes and places;
// false when a glyph could not be sent or has no code.
bool DownloadGlyphRun(DeviceRecord* device, FONTOBJ* font, const DownloadRun& download, STROBJ* string,
                      std::vector<PrinterGlyph>& glyphs) {
  glyphs.clear();
  ULONG count = 0;
  GLYPHPOS* positions = nullptr;
  STROBJ_vEnumStart(string);
  bool more;
  do {
    more = STROBJ_bEnum(string, &count, &positions);
    if (positions == nullptr) count = 0;
    if (!DownloadGlyphRun(device, font, download, positions, count)) return false;
    for (ULONG i = 0; i < count; ++i) {
      const std::optional<DownloadedGlyph> found = DownloadedCode(device, font, download, positions[i].hg);
      if (!found) return false;
      glyphs.push_back({found->code, positions[i].ptl, found->fontId, found->advance});
    }
  } while (more);
  return true;
}

}  // namespace

BOOL DrvTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra, RECTL* prclOpaque,
                BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix) {
  DeviceRecord* device = pso == nullptr || pstro == nullptr || pfo == nullptr ? nullptr : CheckSurfaceDevice(pso);
  if (device == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (device->stateFlags & STATE_WRITE_FAILED) return FALSE;
  const PrivateSettings& priv = device->settings.priv;

  TextRun run{};
  run.placementFlags = pstro->flAccel;
  const bool deviceFont = (pfo->flFontType & FO_TYPE_DEVICE) != 0;
  if (deviceFont) {
    if (LoadResidentFont(device, pfo->iFace) == nullptr || !Upright(pfo)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    run.face = pfo->iFace;
  } else {
    // Without printer fonts, on a printer that cannot take them, or in bands
    // turned against the page, no resident font stands in.
    const bool printerFonts = device->deviceFontCount != 0 && (priv.privFlags & PRIV_FLAG_PRINTER_FONTS) &&
                              !device->rotateBands;
    run.face = printerFonts && Substitutable(pfo) ? FindSubstituteFont(device, pfo, pstro) : 0;
    run.substituted = true;
  }

  std::vector<PrinterGlyph> glyphs;
  DownloadRun download{};
  if (run.face == 0 || !CodesOf(pstro, run, glyphs)) {
    // A character the resident font cannot print: the whole string goes as
    // soft fonts or is drawn by the engine, so that nothing of it reaches
    // the printer twice.
    if (deviceFont) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    download.form = DownloadFormOf(device, pfo);
    if (download.form == DownloadForm::NONE) {
      return EngineDraws(pso, pstro, pfo, pco, prclExtra, prclOpaque, pboFore, pboOpaque, pptlOrg, mix);
    }
    download.segmentMode = SegmentModeOf(pstro, priv.graphicsMode != 0);
    // The printer advances by the soft font's widths at a size rounded to a
    // quarter point: every glyph is checked against its place.
    run = {pstro->flAccel & ~SO_FLAG_DEFAULT_PLACEMENT, 0, false, false, false, true};
  } else {
    const IFIMETRICS& ifi = *MetricsOf(LoadResidentFont(device, run.face));
    run.textFont = (ifi.jWinPitchAndFamily & 0xF0) != FF_DECORATIVE;
    // Left-out controls leave gaps that the printer's own advances would close.
    if (glyphs.size() != pstro->cGlyphs) run.placementFlags &= ~SO_FLAG_DEFAULT_PLACEMENT;
  }
  const ULONG colour = pboFore == nullptr ? 0 : BRUSHOBJ_ulGetBrushColor(pboFore);
  run.white = colour == WHITE && (mix & 0xFF) == R2_COPYPEN;
  download.white = run.white;
  // White text must go over the band's raster; without a stream kept for
  // it, the engine draws TrueType text into the band, and a device font is
  // printed white where it is drawn.
  const bool inlineWhite = run.white && device->captureBuffer == nullptr;
  if (inlineWhite && (run.substituted || run.downloaded)) {
    return EngineDraws(pso, pstro, pfo, pco, prclExtra, prclOpaque, pboFore, pboOpaque, pptlOrg, mix);
  }
  if (inlineWhite) run.white = false;

  if (prclOpaque != nullptr && !FillRectangle(pso, pco, *prclOpaque, pboOpaque, pptlOrg)) return FALSE;
  const std::vector<RECTL> inside = InsideOf(pso, pco);
  {
    const DirectWrite direct(device);
    Divert(device, run.white);
    bool written;
    if (run.downloaded) {
      device->quarterPointSize = QuarterPointSize(device, pfo);
      // Every glyph exists in the printer before the first is placed; a
      // font or glyph that cannot go leaves the string to the engine.
      if (device->quarterPointSize <= 0 || !DownloadGlyphRun(device, pfo, download, pstro, glyphs)) {
        Divert(device, false);
        if (device->stateFlags & STATE_WRITE_FAILED) return FALSE;
        return EngineDraws(pso, pstro, pfo, pco, prclExtra, prclOpaque, pboFore, pboOpaque, pptlOrg, mix);
      }
      written = WriteGlyphRun(device, glyphs, run, inside);
      // The resident font in force is no longer.
      if (run.white) {
        device->captureBuffer->counters[0] = device->captureBuffer->counters[1] = 0;
      } else {
        device->textFontUniq = 0;
      }
    } else {
      written = (!inlineWhite || WriteText(device, WHITE_PATTERN)) && SelectTextFont(device, pfo, run) &&
                WriteGlyphRun(device, glyphs, run, inside) && (!inlineWhite || WriteText(device, BLACK_PATTERN));
    }
    Divert(device, false);
    if (!written) return FALSE;
  }
  for (const RECTL* extra = prclExtra;
       extra != nullptr && (extra->left | extra->top | extra->right | extra->bottom) != 0; ++extra) {
    if (!FillRectangle(pso, pco, *extra, pboFore, pptlOrg)) return FALSE;
  }
  return (device->stateFlags & STATE_WRITE_FAILED) == 0;
}
