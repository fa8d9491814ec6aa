// The graphics library's font resources (type 258, ids 1 ... 80, one per
// resident font and style): the metrics the engine lays device-font text out
// with. The layout is the library's published resource format, read by the
// library and written by its generator (tools/fontgen); all integers are
// little-endian.
//
//   offset  size  field
//        0     4  version, FONT_RESOURCE_VERSION
//        4     4  total size in bytes
//        8     4  offset of the printer font name (592)
//       12     4  offset of the IFIMETRICS record (604)
//       16     4  number of kerning pairs (0)
//       20     4  offset of the kerning pairs
//       24     4  reserved, 0
//       28    52  EXTTEXTMETRIC
//       80   512  advance widths of codes 0 ... 255, unsigned 16-bit, font units
//      592    12  printer font name, ASCII, NUL-terminated when shorter
//      604  rest  IFIMETRICS, followed by its face-name strings
#pragma once

#include <cstddef>

#include "pxwin/winddi_fonts.h"

constexpr INT FONT_RESOURCE_TYPE = 258;
constexpr WORD FONT_RESOURCE_COUNT = 80;
constexpr DWORD FONT_RESOURCE_VERSION = 0x00010000;
constexpr std::size_t FONT_RESOURCE_ETM_OFFSET = 28;
constexpr std::size_t FONT_RESOURCE_WIDTHS_OFFSET = 80;
constexpr std::size_t FONT_RESOURCE_NAME_OFFSET = 592;
constexpr std::size_t FONT_RESOURCE_NAME_SIZE = 12;
constexpr std::size_t FONT_RESOURCE_METRICS_OFFSET = 604;

// The technology bits of the faces: scalable outlines, and fixed-size faces
// kept in dots at the design resolution, whose metrics are rescaled to the
// device's resolution (both bits of FONT_INFO_RESCALED).
constexpr FLONG FONT_INFO_SCALABLE = 0x1082022;
constexpr FLONG FONT_INFO_FIXED_SIZE = 0x483822;
constexpr FLONG FONT_INFO_RESCALED = FM_INFO_TECH_BITMAP | FM_INFO_INTEGER_WIDTH;
constexpr LONG FONT_DESIGN_RESOLUTION = 300;

struct FONT_RESOURCE_HEADER {
  DWORD version;
  DWORD size;
  DWORD nameOffset;
  DWORD metricsOffset;
  DWORD kerningPairCount;
  DWORD kerningPairsOffset;
  DWORD reserved;
};
static_assert(sizeof(FONT_RESOURCE_HEADER) == FONT_RESOURCE_ETM_OFFSET);
static_assert(FONT_RESOURCE_ETM_OFFSET + sizeof(EXTTEXTMETRIC) == FONT_RESOURCE_WIDTHS_OFFSET);
static_assert(FONT_RESOURCE_WIDTHS_OFFSET + 256 * 2 == FONT_RESOURCE_NAME_OFFSET);
static_assert(FONT_RESOURCE_NAME_OFFSET + FONT_RESOURCE_NAME_SIZE == FONT_RESOURCE_METRICS_OFFSET);
