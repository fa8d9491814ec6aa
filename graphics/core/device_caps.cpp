#include "core/device_caps.h"

#include <algorithm>
#include <iterator>

#include "base/text.h"
#include "core/units.h"

namespace {

constexpr ULONG GDIINFO_VERSION = 0x400;
constexpr FLONG TEXT_CAPS = TC_OP_CHARACTER | TC_OP_STROKE | TC_CP_STROKE;
// Vector mode draws paths itself; the raster modes let the engine halftone.
constexpr FLONG CAPS_VECTOR = GCAPS_OPAQUERECT | GCAPS_HALFTONE | GCAPS_WINDINGFILL | GCAPS_ALTERNATEFILL |
                              GCAPS_GEOMETRICWIDE | GCAPS_BEZIERS;
constexpr FLONG CAPS_GREY = GCAPS_MONO_DITHER | GCAPS_COLOR_DITHER;
constexpr FLONG CAPS_RASTER =
    GCAPS_ARBRUSHTEXT | GCAPS_ARBRUSHOPAQUE | GCAPS_MONO_DITHER | GCAPS_COLOR_DITHER | GCAPS_HALFTONE;
// Pins the combined bits, so a changed flag definition or an edited list stops the build.
static_assert(CAPS_VECTOR == 0x11F && CAPS_GREY == 0x420 && CAPS_RASTER == 0x10008430);
constexpr ULONG PATTERN_SIZE_LOW_DPI = HT_PATSIZE_4x4_M;
constexpr ULONG PATTERN_SIZE_DEFAULT = HT_PATSIZE_8x8_M;
constexpr BYTE FIXED_MODERN = 0x31;     // FF_MODERN | FIXED_PITCH
constexpr BYTE VARIABLE_SWISS = 0x22;  // FF_SWISS | VARIABLE_PITCH
constexpr WORD UI_LANGUAGE_JAPANESE = 11;

// The Japanese system's gothic faces, fixed and proportional, as the
// Shift-JIS bytes of their names each widened to one unit.
constexpr WCHAR GOTHIC_FIXED[] = {0x82, 0x6C, 0x82, 0x72, 0x20, 0x83, 0x53, 0x83, 0x56, 0x83, 0x62, 0x83, 0x4E, 0};
constexpr WCHAR GOTHIC_PROPORTIONAL[] = {0x82, 0x6C, 0x82, 0x72, 0x20, 0x82, 0x6F, 0x83, 0x53,
                                         0x83, 0x56, 0x83, 0x62, 0x83, 0x4E, 0};

// Decides pixel depth, palette size, dither format and capabilities together: 8 bits with 256
// greys, or 1 bit with black and white.
bool UsesGreySurface(const DeviceRecord* device) {
  return (device->settings.priv.grayFlags & GRAY_FLAG_GRAY_SURFACE) != 0;
}

LONG PrintableWidth(const PaperGeometry& geometry) {
  return geometry.imageableArea.upperRightX - geometry.imageableArea.lowerLeftX;
}

LONG PrintableHeight(const PaperGeometry& geometry) {
  return geometry.imageableArea.upperRightY - geometry.imageableArea.lowerLeftY;
}

// The system halftones with the settings' description when the user chose it.
bool UsesSettingsHalftone(const DeviceRecord* device) { return device->settings.priv.halftoneSource != 0; }

ULONG HalftonePatternSize(const DeviceRecord* device) {
  const LONG dpi = device->settings.dm.dmPrintQuality;
  const ULONG size = UsesSettingsHalftone(device) ? device->settings.priv.halftoneInfo.HTPatternSize
                                                  : (dpi >= 300 ? PATTERN_SIZE_DEFAULT : PATTERN_SIZE_LOW_DPI);
  // A user-defined pattern has no entry in the cell table of DitherCellSize, so it falls back to
  // the 8x8 pattern.
  return size >= HT_PATSIZE_USER ? PATTERN_SIZE_DEFAULT : size;
}

LOGFONTW MakeFont(LPCWSTR face, BYTE pitchAndFamily, LONG height, BYTE charSet) {
  LOGFONTW font{};
  font.lfHeight = height;
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = charSet;
  font.lfPitchAndFamily = pitchAndFamily;
  CopyWideField(font.lfFaceName, face, LF_FACESIZE);
  return font;
}

// The engine's default fonts: the printer's own faces when it offers device
// fonts, the Japanese system faces for a Japanese interface, else none.
void FillDefaultFonts(const DeviceRecord* device, DEVINFO& info) {
  const PrivateSettings& priv = device->settings.priv;
  if (device->deviceFontCount != 0) {
    const LONG height = -(10 * device->settings.dm.dmPrintQuality + 36) / 72;
    info.lfDefaultFont = MakeFont(u"Brougham", FIXED_MODERN, height, ANSI_CHARSET);
    info.lfAnsiVarFont = MakeFont(u"Arial", VARIABLE_SWISS, height, ANSI_CHARSET);
    info.lfAnsiFixFont = MakeFont(u"Brougham", FIXED_MODERN, height, ANSI_CHARSET);
  } else if (priv.uiLanguageCode == UI_LANGUAGE_JAPANESE) {
    const bool proportional = (priv.sourceFlags & SOURCE_FLAG_JAPANESE_PROPORTIONAL) != 0;
    info.lfDefaultFont = proportional ? MakeFont(GOTHIC_PROPORTIONAL, VARIABLE_SWISS, 0, SHIFTJIS_CHARSET)
                                      : MakeFont(GOTHIC_FIXED, FIXED_MODERN, 0, SHIFTJIS_CHARSET);
    info.lfAnsiVarFont = MakeFont(u"System", VARIABLE_SWISS, 0, SHIFTJIS_CHARSET);
    info.lfAnsiFixFont = MakeFont(u"System", FIXED_MODERN, 0, SHIFTJIS_CHARSET);
  }
}

// The default palette: black and white, or 256 greys for the grey surface.
HPALETTE MakePalette(bool grey) {
  ULONG colors[256];
  ULONG count = 2;
  colors[0] = 0x000000;
  colors[1] = 0xFFFFFF;
  if (grey) {
    count = 256;
    // The same value goes into all three channels, so index 0x80 becomes 0x808080 and a pixel
    // value is its own grey level.
    for (ULONG i = 0; i < count; ++i) colors[i] = i | i << 8 | i << 16;
  }
  return EngCreatePalette(PAL_INDEXED, count, colors, 0, 0, 0);
}

DWORD CountFonts(const ModelData& model) {
  DWORD count = 0;
  for (const FontRecord* font = model.header.fonts; font != nullptr; font = font->next) ++count;
  return count;
}

}  // namespace

// min(width ratio, height ratio) × 100 of the target's printable size to the source's.
LONG FitPercent(const DeviceRecord* device) {
  if (device->settings.priv.scalingMode != 1) return 100;
  const LONGLONG sourceWidth = PrintableWidth(device->fitGeometry);
  const LONGLONG sourceHeight = PrintableHeight(device->fitGeometry);
  // An empty source area would divide by zero below, so it counts as no scaling.
  if (sourceWidth <= 0 || sourceHeight <= 0) return 100;
  const LONGLONG byWidth = PrintableWidth(device->fitGeometry2) * 100 / sourceWidth;
  const LONGLONG byHeight = PrintableHeight(device->fitGeometry2) * 100 / sourceHeight;
  // The smaller ratio lets the page fit both ways: a 5000 x 7000 source on a 2500 x 3400 target
  // gives 50 and 48, so 48. The lower bound of 1 keeps the later pixel sizes from being multiplied
  // by zero.
  return static_cast<LONG>(std::clamp<LONGLONG>(std::min(byWidth, byHeight), 1, 1000000));
}

// Sizes and resolutions of the printable area of the job's paper.
void FillGdiInfo(DeviceRecord* device, GDIINFO& info) {
  const DEVMODEW& dm = device->settings.dm;
  const PrivateSettings& priv = device->settings.priv;
  const PaperGeometry& paper = device->paperGeometry;
  const LONG dpi = dm.dmPrintQuality;
  // A scale of zero or less is read as 100, which also protects the division in the size helper.
  const LONG scale = dm.dmScale > 0 ? dm.dmScale : 100;
  const LONG fit = FitPercent(device);
  // The fit percentage is applied to the pixel counts and to ulLogPixelsX and ulLogPixelsY alike,
  // so the page keeps its size in inches while its dots change.
  const auto pixels = [&](LONG units) {
    return static_cast<LONG>(LONGLONG{ModelUnitsToPixels(units, dpi)} * fit / 100);
  };
  // The engine divides by the sizes and resolutions: a sheet scaled far
  // down keeps one pixel and one micrometre.
  const auto resolution = [](LONGLONG value) { return static_cast<ULONG>(std::max<LONGLONG>(value, 1)); };
  // A negative size tells the engine that the unit is the micrometre, not the millimetre. Dividing
  // by the scale enlarges the logical sheet: 200000 micrometres at 50 percent are stored as
  // -400000.
  const auto size = [&](LONG units) {
    const LONGLONG micrometres = LONGLONG{ModelUnitsToMicrometres(units)} * 100 / scale;
    return static_cast<ULONG>(-static_cast<LONG>(std::max<LONGLONG>(micrometres, 1)));
  };
  const bool grey = UsesGreySurface(device);
  // Line styles are measured against at least 300, even on a coarser device.
  const LONG aspect = std::max<LONG>(dpi, 300);

  info = GDIINFO{};
  info.ulVersion = GDIINFO_VERSION;
  info.ulTechnology = DT_RASPRINTER;
  info.ulHorzSize = size(PrintableWidth(paper));
  info.ulVertSize = size(PrintableHeight(paper));
  info.ulHorzRes = resolution(pixels(PrintableWidth(paper)));
  info.ulVertRes = resolution(pixels(PrintableHeight(paper)));
  info.cBitsPixel = grey ? 8 : 1;
  info.cPlanes = 1;
  info.ulNumColors = grey ? 8 : 2;
  // This writes to the model data held by the device, not to the structure being filled.
  device->modelData->header.colorDevice = 0;
  info.flRaster = 0;
  info.ulLogPixelsX = info.ulLogPixelsY = resolution(LONGLONG{device->effectiveDpi} * fit / 100);
  info.flTextCaps = TEXT_CAPS;
  info.ulAspectX = info.ulAspectY = static_cast<ULONG>(aspect);
  // The diagonal is the side times the square root of 2 in integers: 600 gives 848.
  info.ulAspectXY = static_cast<ULONG>(aspect * 1414 / 1000);
  info.xStyleStep = info.yStyleStep = 1;
  info.denStyleStep = dpi / 25;
  // Paper coordinates rise from the lower left corner while the engine counts from the top, so the
  // vertical offset is the margin above the printable area.
  info.ptlPhysOffset = {pixels(paper.imageableArea.lowerLeftX), pixels(paper.paperHeight - paper.imageableArea.upperRightY)};
  info.szlPhysSize = {pixels(paper.paperWidth), pixels(paper.paperHeight)};
  info.ulNumPalReg = grey ? 256 : 2;
  if (UsesSettingsHalftone(device)) {
    info.ciDevice = priv.halftoneInfo.ColorInfo;
    // The dot density follows the print scale, so 600 at 50 percent becomes 300.
    info.ulDevicePelsDPI = static_cast<ULONG>(LONGLONG{priv.halftoneInfo.DevPelsDPI} * scale / 100);
  } else {
    info.ciDevice = device->defaultColorInfo;
    info.ulDevicePelsDPI = static_cast<ULONG>(dpi * scale / 100);
  }
  info.ulPrimaryOrder = PRIMARY_ORDER_ABC;
  info.ulHTPatternSize = HalftonePatternSize(device);
  info.ulHTOutputFormat = HT_FORMAT_1BPP;
  info.flHTFlags = HT_FLAG_HAS_BLACK_DYE;
  info.ulPanningHorzRes = info.ulHorzRes;
  info.ulPanningVertRes = info.ulVertRes;
}

// Device fonts are offered only when the printer data allows them and the
// settings print with printer fonts; some page layouts rule out printer-side
// TrueType text altogether.
void ChooseDeviceFonts(DeviceRecord* device) {
  PrivateSettings& priv = device->settings.priv;
  const bool at1200 = device->settings.dm.dmPrintQuality == 1200;
  // A printer without PJL takes no printer text: its pages are raster only.
  device->deviceFontCount = (device->printerData->pdFlags & PD_FLAG_NO_DEVICE_FONTS) || !(priv.printerCaps & CAPS_PJL)
                                ? 0
                                : CountFonts(*device->modelData);
  constexpr DWORD TEXT_CHOICES = PRIV_FLAG_PRINTER_FONTS | PRIV_FLAG_TT_OUTLINES | PRIV_FLAG_TT_BITMAPS;
  constexpr DWORD OVERLAY_WATERMARK = 1u << 0;
  if (priv.ticket.ticketPagesPerSheet < 0 || (priv.pageFlags & PAGE_FLAG_TURN) ||
      ((priv.pageFlags & PAGE_FLAG_PROCESSOR_TURN) && at1200) || (priv.ticket.overlayFlags & OVERLAY_WATERMARK) ||
      (priv.grayFlags & GRAY_FLAG_GRAY_SURFACE)) {
    priv.privFlags &= ~TEXT_CHOICES;
  }
  if (at1200 && (priv.privFlags & PRIV_FLAG_TT_BITMAPS)) {
    priv.privFlags = (priv.privFlags & ~PRIV_FLAG_TT_BITMAPS) | PRIV_FLAG_TT_OUTLINES;
  }
  if (!(priv.privFlags & PRIV_FLAG_PRINTER_FONTS)) device->deviceFontCount = 0;
}

// Capabilities, fonts, dither format and palette.
bool FillDevInfo(DeviceRecord* device, DEVINFO& info) {
  const PrivateSettings& priv = device->settings.priv;
  const bool grey = UsesGreySurface(device);
  info = DEVINFO{};
  // Vector mode takes precedence over the grey surface; grey matters only when graphicsMode is 0.
  info.flGraphicsCaps = priv.graphicsMode != 0 ? CAPS_VECTOR : (grey ? CAPS_GREY : CAPS_RASTER);
  if (!(priv.privFlags & PRIV_FLAG_ALWAYS)) info.flGraphicsCaps |= GCAPS_DONTJOURNAL;
  FillDefaultFonts(device, info);
  info.cFonts = device->deviceFontCount;
  info.iDitherFormat = grey ? BMF_8BPP : BMF_1BPP;
  // The cell comes from the same pattern size that FillGdiInfo reports, and the device record
  // keeps a copy of it.
  const USHORT cell = DitherCellSize(HalftonePatternSize(device));
  info.cxDither = info.cyDither = cell;
  device->ditherWidth = device->ditherHeight = cell;
  // The device holds one palette at a time, so a repeated fill releases the earlier one first. The
  // engine gets the same handle as the record, and a failed creation leaves it null and makes the
  // function return false.
  if (device->palette != nullptr) EngDeletePalette(device->palette);
  device->palette = MakePalette(grey);
  info.hpalDefault = device->palette;
  return device->palette != nullptr;
}

// The side of the pattern's cell; the super cell is as large as the largest.
USHORT DitherCellSize(ULONG patternSize) {
  constexpr USHORT CELLS[] = {2, 2, 4, 4, 6, 6, 8, 8, 10, 10, 12, 12, 14, 14, 16, 16, 16, 16};
  return patternSize < std::size(CELLS) ? CELLS[patternSize] : CELLS[PATTERN_SIZE_DEFAULT];
}
