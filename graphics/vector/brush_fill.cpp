#include "vector/brush_fill.h"

#include <cstring>

#include "core/output.h"
#include "core/realized_brush.h"
#include "pxwin/engine_draw.h"
#include "vector/hpgl_commands.h"
#include "vector/hpgl_format.h"

namespace {

constexpr ULONG WHITE = 0xFFFFFF;
constexpr ULONG BLACK = 0x000000;
// Hatch lines are drawn with the thinnest pen; the width cache says so with
// 0.574 dots in 24.8 fixed point.
constexpr LONG HATCH_PEN_WIDTH = 147;
// Raster fill patterns larger than this are left to the engine: the pixel
// text grows with the pattern's area.
constexpr LONG LARGEST_PATTERN = 64;
constexpr const char* HATCH_FILL_TYPES[HS_DDI_MAX] = {"FT3,20,0",  "FT3,20,90", "FT3,20,135",
                                                      "FT3,20,45", "FT4,20,0",  "FT4,20,45"};

const RealizedBrush* RealizationOf(BRUSHOBJ* brush) {
  return static_cast<const RealizedBrush*>(BRUSHOBJ_pvGetRbrush(brush));
}

bool WriteHpglText(DeviceRecord* device, const char* text) {
  return WriteHpgl(device, text, static_cast<DWORD>(std::strlen(text)));
}

const char* FillModeCommand(FLONG fillMode) { return (fillMode & FP_WINDINGMODE) ? "FP1" : "FP"; }

bool FillWithHatch(DeviceRecord* device, const RealizedBrush& brush, FLONG fillMode) {
  SetPenGray(device, ShadeOf(PaletteEntry(brush, 1, BLACK)));
  HpglState& state = device->hpglState;
  if (state.penWidth != HATCH_PEN_WIDTH) {
    state.penWidth = HATCH_PEN_WIDTH;
    WriteHpglText(device, "PW0,1");
  }
  WriteHpglText(device, HATCH_FILL_TYPES[brush.hatch]);
  return WriteHpglText(device, FillModeCommand(fillMode));
}

// Whether pattern pixel (x, y) is white: its palette colour is light (a
// pattern without a palette: its bit is set).
bool WhitePixel(const RealizedBrush& brush, LONG x, LONG y) {
  const BYTE* row = PatternBits(brush) + static_cast<size_t>(y) * brush.stride;
  const ULONG bit = (row[x >> 3] >> (7 - (x & 7))) & 1;
  if (brush.paletteCount == 0) return bit != 0;
  return GrayPercent(PaletteEntry(brush, bit, bit ? WHITE : BLACK)) >= 50;
}

// The pattern as RF pixel text, ",0" for white and ",1" for black, rows
// from the one at the origin, each row from the origin's pixel, wrapping.
// Answers which of the two kinds of pixels it has.
struct PixelKinds {
  bool white = false;
  bool black = false;
};
PixelKinds BuildPixelText(const RealizedBrush& brush, POINTL origin, BYTE* text) {
  const LONG width = brush.width, height = brush.height;
  const LONG startX = ((origin.x % width) + width) % width;
  const LONG startY = ((origin.y % height) + height) % height;
  PixelKinds kinds;
  BYTE* at = text;
  for (LONG j = 0; j < height; ++j) {
    const LONG y = (startY + j) % height;
    for (LONG i = 0; i < width; ++i) {
      const bool white = WhitePixel(brush, (startX + i) % width, y);
      (white ? kinds.white : kinds.black) = true;
      *at++ = ',';
      *at++ = white ? '0' : '1';
    }
  }
  return kinds;
}

// The pattern as raster fill 8, sent only when it differs from the last one.
bool FillWithPattern(DeviceRecord* device, const RealizedBrush& brush, POINTL origin, FLONG fillMode) {
  const size_t textSize = 2 * static_cast<size_t>(brush.width) * static_cast<size_t>(brush.height);
  if (device->rasterFill != nullptr &&
      (device->rasterFillWidth != brush.width || device->rasterFillHeight != brush.height)) {
    PoolFree(device->pool, device->rasterFill);
    device->rasterFill = nullptr;
  }
  if (device->rasterFill == nullptr) {
    device->rasterFill = static_cast<BYTE*>(PoolAlloc(device->pool, 2 * textSize));
    device->rasterFillWidth = device->rasterFill == nullptr ? 0 : static_cast<WORD>(brush.width);
    device->rasterFillHeight = device->rasterFill == nullptr ? 0 : static_cast<WORD>(brush.height);
  }
  BYTE* const sent = device->rasterFill;
  if (sent == nullptr) {
    // No memory for a cache: the text goes out as it is, every time.
    BYTE* scratch = static_cast<BYTE*>(PoolAlloc(device->pool, textSize));
    if (scratch == nullptr) return false;
    BuildPixelText(brush, origin, scratch);
    WriteHpglFormatted(device, "RF8,%d,%d", brush.width, brush.height);
    WriteHpgl(device, scratch, static_cast<DWORD>(textSize));
    PoolFree(device->pool, scratch);
    WriteHpglText(device, "FT11,8");
    return WriteHpglText(device, FillModeCommand(fillMode));
  }
  BYTE* const next = sent + textSize;
  const PixelKinds kinds = BuildPixelText(brush, origin, next);
  if (kinds.white && kinds.black) {
    // A cache just made is zeros, no text: nothing is defined yet.
    if (sent[0] == 0 || std::memcmp(sent, next, textSize) != 0) {
      std::memcpy(sent, next, textSize);
      WriteHpglFormatted(device, "RF8,%d,%d", brush.width, brush.height);
      WriteHpgl(device, sent, static_cast<DWORD>(textSize));
    }
    WriteHpglText(device, "FT11,8");
  } else {
    WriteHpglText(device, kinds.black ? "FT" : "FT10,0");
  }
  return WriteHpglText(device, FillModeCommand(fillMode));
}

}  // namespace

ULONG ShadeOf(ULONG colour) {
  const DWORD percent = GrayPercent(colour);
  if (percent == 0) return 0;
  return percent == 100 ? 1 : colour;
}

BrushFill HowToFill(BRUSHOBJ* brush, MIX mix) {
  switch (mix & 0xFF) {
    case R2_NOP: return BrushFill::NONE;
    case R2_BLACK:
    case R2_WHITE: return BrushFill::PRINTER;
    case R2_COPYPEN: break;
    default: return BrushFill::ENGINE;
  }
  if (brush == nullptr) return BrushFill::ENGINE;
  if (brush->iSolidColor != BRUSH_NOT_SOLID) return BrushFill::PRINTER;
  const RealizedBrush* realized = RealizationOf(brush);
  if (realized == nullptr) return BrushFill::ENGINE;
  if (realized->hatch <= HS_SOLID_COLOR) return BrushFill::PRINTER;
  const bool drawable = realized->format == BMF_1BPP && realized->width > 0 && realized->height > 0 &&
                        realized->width <= LARGEST_PATTERN && realized->height <= LARGEST_PATTERN;
  return drawable ? BrushFill::PRINTER : BrushFill::ENGINE;
}

bool FillWithBrush(DeviceRecord* device, BRUSHOBJ* brush, FLONG fillMode, POINTL origin, MIX mix) {
  if ((mix & 0xFF) != R2_COPYPEN) return WriteFillPolygon(device, (mix & 0xFF) == R2_WHITE ? 1 : 0, fillMode, true);
  if (brush->iSolidColor != BRUSH_NOT_SOLID) {
    return WriteFillPolygon(device, ShadeOf(BRUSHOBJ_ulGetBrushColor(brush)), fillMode, true);
  }
  const RealizedBrush& realized = *RealizationOf(brush);
  if (realized.hatch < HS_SOLID_COLOR) return FillWithHatch(device, realized, fillMode);
  if (realized.hatch == HS_SOLID_COLOR) {
    return WriteFillPolygon(device, ShadeOf(PaletteEntry(realized, 1, BLACK)), fillMode, true);
  }
  return FillWithPattern(device, realized, origin, fillMode);
}
