// The engine's questions about the device fonts: their metrics, glyph set and
// kerning pairs, the extents and glyph data of a realized font, and advance
// widths. Every answer is measured through the realized font's transform from
// the font's notional units to 28.4 device units.
#include "core/entry_points.h"

#include <cmath>
#include <cstring>

#include "core/device.h"
#include "core/driver.h"
#include "pxwin/kernel.h"
#include "text/device_fonts.h"

namespace {

// (a + 8) with the low 4 bits cleared: a 28.4 value to the nearest whole unit.
LONG Round28(LONG a) { return (a + 8) & ~LONG{15}; }

// The resource of the device font a font object realizes; none (with
// ERROR_INVALID_PARAMETER) for a bad device or face.
BYTE* RealizedResource(DHPDEV dhpdev, FONTOBJ* font, DeviceRecord*& device) {
  device = CheckDevice(dhpdev);
  // Device font numbers start at 1, so face 0 ends here as an invalid parameter just like a number
  // past the last font.
  BYTE* resource = device == nullptr || font == nullptr ? nullptr : LoadResidentFont(device, font->iFace);
  if (resource == nullptr) SetLastError(ERROR_INVALID_PARAMETER);
  return resource;
}

// The length of the transformed notional vector, or -1 without a transform.
LONG Length(FONTOBJ* font, LONG x, LONG y) {
  POINTL v;
  // VectorLength drops the sign and rounds up, so a real result is zero or more and -1 can only
  // mean a missing transform.
  return NotionalToDevice(font, x, y, v) ? VectorLength(v) : -1;
}

// A unit vector along the transformed notional vector.
POINTE Direction(FONTOBJ* font, LONG x, LONG y) {
  // Zeroed first because the transform may fail and its result is not tested here; the zero length
  // then gives {0, 0} below instead of a division by zero.
  POINTL v{};
  NotionalToDevice(font, x, y, v);
  const double length = std::hypot(double(v.x), double(v.y));
  if (length == 0) return {0, 0};
  return {static_cast<FLOATL>(v.x / length), static_cast<FLOATL>(v.y / length)};
}

// Measures one glyph from its advance width and the font's box. The resource gives no ink box per
// glyph here, so the ink top and bottom are the same for each glyph of the font, and the whole
// advance counts as its ink width.
void FillGlyphData(FONTOBJ* font, const BYTE* resource, HGLYPH glyph, GLYPHDATA& data) {
  const IFIMETRICS& ifi = *MetricsOf(resource);
  const LONG width = WidthOf(resource, glyph);
  // A length has no sign, so the box value's sign is put back before rounding: a length of 100
  // below the baseline becomes -96, six whole pixels down.
  auto ink = [&](LONG boxValue) {
    const LONG length = Length(font, 0, boxValue);
    return Round28(boxValue < 0 ? -length : length);
  };
  // Transforming 4096 units once and shifting each product right by 12 keeps precision that a
  // one-unit vector would lose. If 4096 units give 3276, a width of 500 gives 399, which rounds to
  // 400, or 25 pixels.
  POINTL along{};
  NotionalToDevice(font, 4096, 0, along);
  const LONG alongLength = VectorLength(along);
  data = GLYPHDATA{};
  data.gdf.pgb = nullptr;
  data.hg = glyph;
  data.fxInkBottom = ink(ifi.rclFontBox.bottom);
  data.fxInkTop = ink(ifi.rclFontBox.top);
  // The high parts take the 28.4 advance along each axis, so rotated text advances in both; the
  // low parts stay zero.
  data.ptqD.x.HighPart = Round28(static_cast<LONG>((LONGLONG{width} * along.x) >> 12));
  data.ptqD.y.HighPart = Round28(static_cast<LONG>((LONGLONG{width} * along.y) >> 12));
  data.fxD = data.fxAB = Round28(static_cast<LONG>((LONGLONG{width} * alongLength) >> 12));
  data.fxA = 0;
}

void FillDeviceMetrics(const DeviceRecord* device, FONTOBJ* font, const IFIMETRICS& ifi, FD_DEVICEMETRICS& m) {
  const LONG em = ifi.fwdUnitsPerEm;
  const bool integerWidth = (ifi.flInfo & FM_INFO_INTEGER_WIDTH) != 0;
  const bool fixedPitch = (ifi.jWinPitchAndFamily & 0x0F) == 1;
  const LONG resolution = device->settings.dm.dmPrintQuality;
  m = FD_DEVICEMETRICS{};
  m.flRealizedType = 0;
  m.pteBase = Direction(font, em, 0);
  m.pteSide = Direction(font, 0, -em);
  m.fxMaxAscender = Round28(Length(font, 0, ifi.fwdWinAscender));
  // The 180 is 11.25 pixels in 28.4 and is added after the rounding, so a descender of 400 becomes
  // 580 in a font without the integer-width flag.
  m.fxMaxDescender = Round28(Length(font, 0, std::abs(ifi.fwdWinDescender))) + (integerWidth ? 0 : 180);
  // The metrics count positions upward from the baseline, so they are negated: an underline at
  // -100 is transformed as y = 100.
  NotionalToDevice(font, 0, -ifi.fwdUnderscorePosition, m.ptlUnderline1);
  NotionalToDevice(font, 0, -ifi.fwdStrikeoutPosition, m.ptlStrikeOut);
  NotionalToDevice(font, 0, ifi.fwdUnderscoreSize, m.ptlULThickness);
  m.ptlSOThickness = m.ptlULThickness;
  // Without the lower bound, a length of -1 would turn into a huge unsigned width.
  m.cxMax = static_cast<ULONG>(std::max<LONG>(0, Length(font, ifi.fwdMaxCharInc, 0)));
  m.lD = fixedPitch ? static_cast<LONG>(m.cxMax) : 0;
  // External leading is a tenth of the point size, in whole points, less the internal leading. At
  // 300 dpi an em of 800 (50 dots) is 12 points; the tenth rounds to 1 point, or 4 dots; an
  // internal leading of 2 dots leaves 2, stored as 32. Neither leading may go below zero.
  if (!fixedPitch && resolution > 0 && em > 0) {
    const LONG side = Length(font, 0, -em);  // 28.4
    const LONG points = MulDiv(side << 4, 72, resolution);  // 24.8
    const LONG tenth = (points / 10 + 128) >> 8;
    const LONG internal = MulDiv(ifi.fwdWinAscender + ifi.fwdWinDescender - em, side / 16, em);
    m.lNonLinearExtLeading = std::max<LONG>(0, MulDiv(tenth, resolution, 72) - std::max<LONG>(internal, 0)) << 4;
  }
}

// The resource of face iFace; none (with ERROR_INVALID_PARAMETER) for a bad
// device or face. The identifier is 0: the answers need no release.
BYTE* FaceResource(DHPDEV dhpdev, ULONG iFace, ULONG_PTR* pid, DeviceRecord*& device) {
  device = CheckDevice(dhpdev);
  BYTE* resource = device == nullptr ? nullptr : LoadResidentFont(device, iFace);
  if (resource == nullptr) SetLastError(ERROR_INVALID_PARAMETER);
  if (pid != nullptr) *pid = 0;
  return resource;
}

}  // namespace

// Scales the metrics before handing them out. The result points into the device's own resource, so
// it lasts no longer than that. The glyph and width queries below read the same metrics without
// scaling them.
PIFIMETRICS DrvQueryFont(DHPDEV dhpdev, ULONG_PTR, ULONG iFace, ULONG_PTR* pid) {
  DeviceRecord* device = nullptr;
  BYTE* resource = FaceResource(dhpdev, iFace, pid, device);
  if (resource == nullptr) return nullptr;
  ScaleFontMetrics(device, resource);
  return MetricsOf(resource);
}

PVOID DrvQueryFontTree(DHPDEV dhpdev, ULONG_PTR, ULONG iFace, ULONG iMode, ULONG_PTR* pid) {
  DeviceRecord* device = nullptr;
  BYTE* resource = FaceResource(dhpdev, iFace, pid, device);
  if (resource == nullptr) return nullptr;
  if (iMode == QFT_GLYPHSET) return const_cast<FD_GLYPHSET*>(DriverGlyphSet());
  if (iMode == QFT_KERNPAIRS) {
    FONT_RESOURCE_HEADER header;
    // Copied out rather than read through a cast pointer, so the resource needs no particular
    // alignment.
    std::memcpy(&header, resource, sizeof header);
    // A font without pairs also answers null, but sets no error code here, unlike an unknown mode.
    return header.kerningPairCount == 0 ? nullptr : resource + header.kerningPairsOffset;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return nullptr;
}

LONG DrvQueryFontData(DHPDEV dhpdev, FONTOBJ* pfo, ULONG iMode, HGLYPH hg, GLYPHDATA* pgd, PVOID pv, ULONG cjSize) {
  DeviceRecord* device = nullptr;
  const BYTE* resource = RealizedResource(dhpdev, pfo, device);
  if (resource == nullptr) return FD_ERROR;
  // Checked once for both modes, so the fill functions need not report a missing transform
  // themselves.
  if (FONTOBJ_pxoGetXform(pfo) == nullptr) return FD_ERROR;
  switch (iMode) {
    case QFD_GLYPHANDBITMAP:
      // The handles are the codes of the glyph set, 0 ... 255.
      if (hg > 255) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FD_ERROR;
      }
      if (pgd != nullptr) FillGlyphData(pfo, resource, hg, *pgd);
      return 0;
    case QFD_MAXEXTENTS:
      // A null buffer asks only for the size needed, which is also the result after a successful
      // fill.
      if (pv != nullptr) {
        if (cjSize < sizeof(FD_DEVICEMETRICS)) {
          SetLastError(ERROR_INSUFFICIENT_BUFFER);
          return FD_ERROR;
        }
        FillDeviceMetrics(device, pfo, *MetricsOf(resource), *static_cast<FD_DEVICEMETRICS*>(pv));
      }
      return sizeof(FD_DEVICEMETRICS);
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return FD_ERROR;
  }
}

BOOL DrvQueryAdvanceWidths(DHPDEV dhpdev, FONTOBJ* pfo, ULONG iMode, HGLYPH* phg, PVOID pvWidths, ULONG cGlyphs) {
  DeviceRecord* device = nullptr;
  const BYTE* resource = RealizedResource(dhpdev, pfo, device);
  if (resource == nullptr) return FALSE;
  if (iMode != QAW_GETWIDTHS && iMode != QAW_GETEASYWIDTHS) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // An empty request succeeds before the pointers are checked, so they may be null then.
  if (cGlyphs == 0) return TRUE;
  if (phg == nullptr || pvWidths == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The same 4096-unit vector and rounding as for fxD in FillGlyphData; change both together, or
  // the two queries will report different advances.
  const LONG along = Length(pfo, 4096, 0);
  if (along < 0) return FALSE;
  auto* widths = static_cast<USHORT*>(pvWidths);
  for (ULONG i = 0; i < cGlyphs; ++i) {
    const LONGLONG width = (LONGLONG{along} * WidthOf(resource, phg[i])) >> 12;
    // The limit leaves room for the 8 that Round28 adds, which would otherwise overflow a LONG.
    widths[i] = static_cast<USHORT>(Round28(static_cast<LONG>(std::min<LONGLONG>(width, 0x7FFFFFF0))));
  }
  return TRUE;
}
