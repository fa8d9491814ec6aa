// Where the family's own raster methods put a page: the blank rows above its
// first printed row and the left offset of its rows on the printer line.
#pragma once

#include "core/device.h"

// printerCaps bits the family's raster methods read.
constexpr WORD CAPS_NO_PAGE_PADDING = 1u << 0;  // the first host-based page needs no padding
constexpr WORD CAPS_ADVANCED_RASTER = 1u << 2;  // the row-record methods; full top margin
constexpr WORD CAPS_HOST_WARM_UP = 1u << 8;     // the first host-based page starts with a warm-up record

// The surface resolution in dots per inch.
inline LONG DeviceResolution(const DeviceRecord* device) { return device->settings.dm.dmPrintQuality; }
// Page-geometry units (1/18432 inch) in dots at `resolution`, truncated.
LONG GeometryDots(LONG units, LONG resolution);
// True when exactly one of pageFlags bits 0 and 1 is set: the rows are sent
// mirrored.
bool MirrorsRows(const DeviceRecord* device);

// The blank rows in front of the first band of a page (0 for later bands):
// the top margin, less what the printer itself leaves unless it is one of
// the advanced models.
DWORD TopOffsetRows(const DeviceRecord* device, LONG resolution);

// The transfers that place rows with AdvancedLeftOffset.
enum AdvancedMethod { ADVANCED_1028, ADVANCED_1030 };
// The left offset of the rows of methods 1028 and 1030 on the printer line,
// in dots: the left margin, moved for paper wider than Letter, less the part
// the printer leaves by itself.
LONG AdvancedLeftOffset(const DeviceRecord* device, AdvancedMethod method);
// The blank rows methods 1028 and 1030 write in front of a page's first band.
DWORD AdvancedTopBlankRows(const DeviceRecord* device);
