/*
 * Finds the printer's built-in fonts as resources of the driver module, checks them and hands out
 * their metrics and widths. LoadResidentFonts has to run first: it fills device->fontItems, from
 * which LoadResidentFont later answers by font number counted from 1. ScaleFontMetrics then
 * converts a font in place to the job's resolution, so everyone who reads that item sees the
 * scaled values. The last two functions stand apart and do vector arithmetic for text placement.
 */
#include "text/device_fonts.h"

#include <cmath>
#include <cstring>

#include "pxwin/engine_draw.h"

namespace {

// Whether the bytes are a font resource whose parts all lie inside it.
bool WellFormed(const BYTE* bytes, ULONG size) {
  if (bytes == nullptr || size < FONT_RESOURCE_METRICS_OFFSET + sizeof(IFIMETRICS)) return false;
  FONT_RESOURCE_HEADER header;
  std::memcpy(&header, bytes, sizeof header);
  // The offset is capped at the size before subtracting, so one past the end leaves room for 0
  // pairs instead of wrapping. Dividing the room, rather than multiplying the count, keeps a huge
  // count from overflowing.
  if (header.version != FONT_RESOURCE_VERSION || header.size != size ||
      header.metricsOffset != FONT_RESOURCE_METRICS_OFFSET || header.nameOffset != FONT_RESOURCE_NAME_OFFSET ||
      header.kerningPairCount > (size - std::min<ULONG>(size, header.kerningPairsOffset)) / sizeof(FD_KERNINGPAIR)) {
    return false;
  }
  IFIMETRICS ifi;
  std::memcpy(&ifi, bytes + FONT_RESOURCE_METRICS_OFFSET, sizeof ifi);
  const ULONG room = size - FONT_RESOURCE_METRICS_OFFSET;
  if (ifi.cjThis < sizeof(IFIMETRICS) || ifi.cjThis > room || ifi.fwdUnitsPerEm <= 0) return false;
  // Each name is a NUL-terminated UTF-16 string inside the record.
  for (PTRDIFF offset : {ifi.dpwszFamilyName, ifi.dpwszStyleName, ifi.dpwszFaceName, ifi.dpwszUniqueName}) {
    // Offsets count from the start of the metrics record. A name may not overlap the fixed
    // structure, and the signed comparison also rejects negative offsets.
    if (offset < static_cast<PTRDIFF>(sizeof(IFIMETRICS)) || offset >= static_cast<PTRDIFF>(ifi.cjThis) || offset % 2 != 0) {
      return false;
    }
    const BYTE* at = bytes + FONT_RESOURCE_METRICS_OFFSET + offset;
    const BYTE* end = bytes + FONT_RESOURCE_METRICS_OFFSET + ifi.cjThis;
    while (at + 1 < end && (at[0] | at[1]) != 0) at += 2;
    // The scan stops either on a terminator or with less than one whole character left; the latter
    // means the name runs out of the record.
    if (at + 1 >= end) return false;
  }
  return true;
}

// The constant is compared as a whole, so every bit in it must be set.
bool Rescaled(const IFIMETRICS& ifi) { return (ifi.flInfo & FONT_INFO_RESCALED) == FONT_INFO_RESCALED; }

}  // namespace

// Walks the model's linked list counting from 1; n = 0 or an n past the end gives nullptr.
const FontRecord* ModelFontAt(const DeviceRecord* device, ULONG n) {
  ULONG index = 1;
  for (const FontRecord* font = device->modelData->header.fonts; font != nullptr; font = font->next, ++index) {
    if (index == n) return font;
  }
  return nullptr;
}

bool LoadResidentFonts(DeviceRecord* device) {
  for (ULONG n = 1; n <= device->deviceFontCount; ++n) {
    const FontRecord* font = ModelFontAt(device, n);
    if (font == nullptr) return false;
    ULONG size = 0;
    auto* bytes = static_cast<BYTE*>(EngFindResource(device->moduleHandle, font->fontNumber, FONT_RESOURCE_TYPE, &size));
    if (!WellFormed(bytes, size)) {
      SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
      return false;
    }
    // ScaleFontMetrics writes into such a font, so it gets its own copy from the device's pool;
    // other fonts are used straight from the resource.
    if (Rescaled(*MetricsOf(static_cast<const BYTE*>(bytes)))) {
      auto* copy = static_cast<BYTE*>(PoolAlloc(device->pool, size));
      if (copy == nullptr) return false;
      std::memcpy(copy, bytes, size);
      bytes = copy;
    }
    device->fontItems[n - 1] = bytes;
  }
  return true;
}

BYTE* LoadResidentFont(const DeviceRecord* device, ULONG n) {
  if (n == 0 || n > device->deviceFontCount || device->fontItems == nullptr) return nullptr;
  return static_cast<BYTE*>(device->fontItems[n - 1]);
}

IFIMETRICS* MetricsOf(BYTE* resource) { return reinterpret_cast<IFIMETRICS*>(resource + FONT_RESOURCE_METRICS_OFFSET); }
const IFIMETRICS* MetricsOf(const BYTE* resource) {
  return reinterpret_cast<const IFIMETRICS*>(resource + FONT_RESOURCE_METRICS_OFFSET);
}

WORD WidthOf(const BYTE* resource, ULONG code) {
  if (code > 255) return 0;
  WORD width;
  std::memcpy(&width, resource + FONT_RESOURCE_WIDTHS_OFFSET + 2 * code, sizeof width);
  return width;
}

void ScaleFontMetrics(const DeviceRecord* device, BYTE* resource) {
  IFIMETRICS& ifi = *MetricsOf(resource);
  if (!Rescaled(ifi)) return;
  const LONG from = ifi.ptlAspect.x;
  const LONG to = device->settings.dm.dmPrintQuality;
  // Scaling ends by storing the new resolution in ptlAspect, so a repeated call stops here and
  // does not scale twice.
  if (from == 0 || to <= 0 || from == to) return;
  const bool down = to < from;
  // From 600 to 300 the factor is 2 and values are halved; from 600 to 1200 it is 2 and they are
  // doubled.
  const LONG factor = down ? from / to : to / from;
  auto scale = [&](auto& value) {
    using T = std::remove_reference_t<decltype(value)>;
    value = static_cast<T>(down ? value / factor : value * factor);
  };
  for (FWORD* value : {&ifi.fwdUnitsPerEm, &ifi.fwdWinAscender, &ifi.fwdWinDescender, &ifi.fwdMacAscender,
                       &ifi.fwdMacDescender, &ifi.fwdMacLineGap, &ifi.fwdTypoAscender, &ifi.fwdTypoDescender,
                       &ifi.fwdAveCharWidth, &ifi.fwdMaxCharInc, &ifi.fwdCapHeight, &ifi.fwdXHeight}) {
    scale(*value);
  }
  scale(ifi.rclFontBox.left);
  scale(ifi.rclFontBox.top);
  scale(ifi.rclFontBox.right);
  scale(ifi.rclFontBox.bottom);
  for (ULONG code = 0; code < 256; ++code) {
    WORD width = WidthOf(resource, code);
    scale(width);
    std::memcpy(resource + FONT_RESOURCE_WIDTHS_OFFSET + 2 * code, &width, sizeof width);
  }
  ifi.ptlAspect = {to, to};
}

// Rounds up, so (3, 4) gives 5 and (1, 1) gives 2.
LONG VectorLength(POINTL v) {
  return static_cast<LONG>(std::ceil(std::hypot(static_cast<double>(v.x), static_cast<double>(v.y))));
}

// XF_LTOFX yields 28.4 fixed point, so 16 in `out` is one device pixel.
bool NotionalToDevice(FONTOBJ* font, LONG x, LONG y, POINTL& out) {
  XFORMOBJ* xform = FONTOBJ_pxoGetXform(font);
  POINTL in = {x, y};
  return xform != nullptr && XFORMOBJ_bApplyXform(xform, XF_LTOFX, 1, &in, &out);
}
