// BRUSHOBJ: solid brushes, the engine's halftone of colours a device lacks,
// and the painters that draw them.
#include "engine/brush.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>

#include "engine/halftone.h"
#include "pxwin/winddi_entry.h"
#include "pxwin/ddi.h"
#include "engine/pixels.h"
#include "engine/xlate.h"
#include "engine/surface.h"

namespace {

// Creates brushes and turns them into painters that fill horizontal runs of a surface. Creation
// resolves colours against the destination palette, leaving either one solid device value or a
// brush drawn from a cell or by halftone. MakePainter picks the painter from the mix and the
// brush. Separately, BRUSHOBJ_pvGetRbrush has the target's driver realize a brush, and the result
// stays on the brush until its target changes or it is deleted. BrushOf is an unchecked downcast,
// so a BRUSHOBJ given to these functions must be the base of a BrushObject.
BrushObject* BrushOf(BRUSHOBJ* pbo) { return static_cast<BrushObject*>(pbo); }

class SolidPainter : public Painter {
 public:
  SolidPainter(const SURFOBJ& so, ULONG value) : so_(so), bits_(FormatBitsPerPixel(so.iBitmapFormat)), value_(value) {}
  void Paint(LONG y, LONG x0, LONG x1) const override { FillRun(so_, bits_, y, x0, x1, value_); }
  bool Solid(ULONG& value) const override {
    value = value_;
    return true;
  }

 private:
  SURFOBJ so_;
  ULONG bits_;
  ULONG value_;
};

// A grey the device cannot show, through the engine's screen: the 16 rows of
// the screen are worked out once, each a pattern a run is filled with.
class HalftonePainter : public Painter {
 public:
  HalftonePainter(const SURFOBJ& so, const BrushObject& brush, POINTL origin)
      : so_(so), bits_(FormatBitsPerPixel(so.iBitmapFormat)), origin_(origin) {
    const BYTE grey = GreyOfColor(brush.rgb);
    for (LONG y = 0; y < 16; ++y) {
      for (LONG x = 0; x < 16; ++x) {
        // Pixel x of a surface row that is screen row y.
        const bool white = grey >= ScreenThreshold(x - origin.x, y);
        rows_[static_cast<size_t>(y)][static_cast<size_t>(x)] = white ? brush.whiteValue : brush.blackValue;
      }
    }
  }

  void Paint(LONG y, LONG x0, LONG x1) const override {
    // The mask wraps rows above the origin too: with origin y 3, row 5 uses pattern 2 and row 1
    // gives -2 & 15 = 14.
    FillPatternRun(so_, bits_, y, x0, x1, rows_[static_cast<size_t>((y - origin_.y) & 15)]);
  }

 private:
  SURFOBJ so_;
  ULONG bits_;
  POINTL origin_;
  std::array<RowPattern, 16> rows_;
};

// A cell of device values repeated from the brush origin: a hatch, a
// pattern, or the driver's dither of a colour.
struct Cell {
  // CellPainter divides by both sizes, so neither may be 0 when a painter is made.
  LONG width = 0;
  LONG height = 0;
  std::vector<ULONG> values;  // row by row
  std::vector<bool> painted;  // false: the pixel is left as it is
};

class CellPainter : public Painter {
 public:
  CellPainter(const SURFOBJ& so, Cell cell, POINTL origin)
      : so_(so), bits_(FormatBitsPerPixel(so.iBitmapFormat)), cell_(std::move(cell)), origin_(origin) {}

  void Paint(LONG y, LONG x0, LONG x1) const override {
    BYTE* row = RowOf(so_, y);
    const LONG width = cell_.width, height = cell_.height;
    // The remainder of a negative number is negative, hence the second step: row -3 with origin 0
    // and height 8 gives -3, then 5. Subtracting in 64 bits keeps extreme coordinates from
    // overflowing.
    const LONG cy = static_cast<LONG>(((LONGLONG{y} - origin_.y) % height + height) % height);
    for (LONG x = x0; x < x1; ++x) {
      const LONG cx = static_cast<LONG>(((LONGLONG{x} - origin_.x) % width + width) % width);
      const size_t at = static_cast<size_t>(cy) * static_cast<size_t>(width) + static_cast<size_t>(cx);
      if (cell_.painted[at]) WritePixel(row, x, bits_, cell_.values[at]);
    }
  }

 private:
  SURFOBJ so_;
  ULONG bits_;
  Cell cell_;
  POINTL origin_;
};

// The dither cell the surface's driver fills for a colour (DrvDitherColor
// answering DCR_DRIVER), as 8-bit device values; none when it leaves the
// colour to the engine's halftone.
std::optional<Cell> DriverDither(const SURFOBJ& so, ULONG rgb) {
  if (so.hdev == nullptr) return std::nullopt;
  const DriverBrushHooks hooks = BrushHooksOf(so.hdev);
  if (hooks.dither == nullptr || hooks.ditherWidth == 0 || hooks.ditherHeight == 0) return std::nullopt;
  // The driver writes one byte per pixel in rows padded to 4 bytes: a width of 10 gives a stride
  // of 12, so 10 rows need 30 ULONGs.
  const size_t stride = (size_t{hooks.ditherWidth} + 3) / 4 * 4;
  std::vector<ULONG> buffer(stride / 4 * hooks.ditherHeight);
  if (hooks.dither(hooks.pdev, DM_DEFAULT, rgb, buffer.data()) != DCR_DRIVER) return std::nullopt;
  const BYTE* bytes = reinterpret_cast<const BYTE*>(buffer.data());
  Cell cell{hooks.ditherWidth, hooks.ditherHeight, {}, {}};
  for (LONG y = 0; y < cell.height; ++y) {
    // Only the first `width` bytes of each row are taken; the padding is skipped.
    for (LONG x = 0; x < cell.width; ++x) cell.values.push_back(bytes[static_cast<size_t>(y) * stride + static_cast<size_t>(x)]);
  }
  cell.painted.assign(cell.values.size(), true);
  return cell;
}

// Stands for R2_NOP, since a null painter means failure to the callers of MakePainter.
class NoPainter : public Painter {
 public:
  void Paint(LONG, LONG, LONG) const override {}
};

std::unique_ptr<Painter> Unsupported() {
  SetLastError(ERROR_NOT_SUPPORTED);
  return nullptr;
}

}  // namespace

std::unique_ptr<Painter> MakePainter(const SURFOBJ& so, BRUSHOBJ* pbo, const POINTL* origin, MIX mix) {
  // Shifting a 32-bit one by 32 is undefined, so that depth gets its mask directly; 8 bits per
  // pixel gives 0xFF.
  const ULONG allOnes = FormatBitsPerPixel(so.iBitmapFormat) >= 32 ? 0xFFFFFFFF
                                                                     : (1u << FormatBitsPerPixel(so.iBitmapFormat)) - 1;
  // Only the low byte, the foreground mix, counts. Black, white and no-op are settled here and so
  // work without a brush.
  switch (mix & 0xFF) {
    case R2_BLACK: return std::make_unique<SolidPainter>(so, 0);
    case R2_WHITE: return std::make_unique<SolidPainter>(so, allOnes);
    case R2_NOP: return std::make_unique<NoPainter>();
    case R2_COPYPEN: break;
    default: return Unsupported();
  }
  if (pbo == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (pbo->iSolidColor != BRUSH_NOT_SOLID) return std::make_unique<SolidPainter>(so, pbo->iSolidColor);
  // What the driver realized is its own; the engine draws the brush itself.
  const POINTL at = origin == nullptr ? POINTL{0, 0} : *origin;
  const BrushObject& brush = *BrushOf(pbo);
  // Hatches and patterns have a cell and must be caught before the dither and halftone, which know
  // only the brush's single colour. The painter gets its own copy of the cell.
  if (brush.cellWidth > 0) {
    return std::make_unique<CellPainter>(so, Cell{brush.cellWidth, brush.cellHeight, brush.cellValues, brush.cellPainted}, at);
  }
  // The driver's dither cell holds 8-bit values, so it fits only this depth.
  if (FormatBitsPerPixel(so.iBitmapFormat) == 8) {
    if (std::optional<Cell> dither = DriverDither(so, brush.rgb)) return std::make_unique<CellPainter>(so, std::move(*dither), at);
  }
  return std::make_unique<HalftonePainter>(so, *BrushOf(pbo), at);
}

// Tells whether a pixel lies on a line of the hatch. The lines repeat every 8 pixels, the size of
// the hatch cell, so tiles join without a break. The backward diagonal runs from (7, 0) to (0, 7),
// where x + y + 1 is 8.
bool OnHatchLine(ULONG hatch, LONG x, LONG y) {
  constexpr LONG SPACING = 8;
  const bool horizontal = y % SPACING == 0, vertical = x % SPACING == 0;
  const bool forward = (x - y) % SPACING == 0, backward = (x + y + 1) % SPACING == 0;
  switch (hatch) {
    case HS_HORIZONTAL: return horizontal;
    case HS_VERTICAL: return vertical;
    case HS_FDIAGONAL: return forward;
    case HS_BDIAGONAL: return backward;
    case HS_CROSS: return horizontal || vertical;
    case HS_DIAGCROSS: return forward || backward;
    default: return false;
  }
}

PXWINAPI BRUSHOBJ* PxCreateBrushObj(ULONG rgb, XLATEOBJ* pxlo) {
  auto* brush = new (std::nothrow) BrushObject{};
  if (brush == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  brush->hatch = HS_SOLID_COLOR;
  brush->rgb = rgb & 0xFFFFFF;
  const PaletteSnapshot* device = DestinationPalette(pxlo);
  const ULONG value = XLATEOBJ_iXlate(pxlo, brush->rgb);
  // The colour is solid only if the palette gives the same colour back for the translated value;
  // otherwise MakePainter has to approximate it. Without a palette the translated value is taken
  // as it is.
  const bool exact = device == nullptr || ColorOfValue(*device, value) == brush->rgb;
  brush->iSolidColor = exact ? value : BRUSH_NOT_SOLID;
  // The two values HalftonePainter mixes when the colour is not exact.
  brush->blackValue = device == nullptr ? 0 : ValueOfColor(*device, 0x000000);
  brush->whiteValue = device == nullptr ? 0xFFFFFF : ValueOfColor(*device, 0xFFFFFF);
  return brush;
}

namespace {

// A brush whose cell is `width` × `height` pixels, filled by `cell(x, y)`
// answering the pixel's colour, or none for a pixel left as it is.
template <class Cell>
BRUSHOBJ* CellBrush(ULONG hatch, ULONG rgb, LONG width, LONG height, XLATEOBJ* pxlo, Cell cell) {
  BRUSHOBJ* pbo = PxCreateBrushObj(rgb, pxlo);
  if (pbo == nullptr) return nullptr;
  BrushObject& brush = *BrushOf(pbo);
  // An exact colour would have left a solid value here, and MakePainter would then fill plainly
  // and never reach the cell.
  pbo->iSolidColor = BRUSH_NOT_SOLID;
  brush.hatch = hatch;
  const PaletteSnapshot* device = DestinationPalette(pxlo);
  // Running out of memory must delete the half-built brush and come back as an error code.
  try {
    brush.cellValues.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    brush.cellPainted.resize(brush.cellValues.size());
  } catch (const std::bad_alloc&) {
    PxDeleteBrushObj(pbo);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  for (LONG y = 0; y < height; ++y) {
    for (LONG x = 0; x < width; ++x) {
      const size_t at = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
      const std::optional<ULONG> colour = cell(x, y);
      brush.cellPainted[at] = colour.has_value();
      // A pixel without a colour keeps the 0 from resize; its painted flag keeps that value from
      // being drawn.
      if (colour) brush.cellValues[at] = device == nullptr ? *colour : ValueOfColor(*device, *colour);
    }
  }
  // A width above 0 is what marks the brush as having a cell, so the size is set once the cell is
  // filled.
  brush.cellWidth = width;
  brush.cellHeight = height;
  return pbo;
}

}  // namespace

PXWINAPI BRUSHOBJ* PxCreateHatchBrushObj(ULONG iHatch, ULONG rgb, XLATEOBJ* pxlo) {
  constexpr LONG CELL = 8;
  if (iHatch >= HS_DDI_MAX) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Pixels off the lines answer none, so the target shows through between them.
  return CellBrush(iHatch, rgb, CELL, CELL, pxlo, [&](LONG x, LONG y) {
    return OnHatchLine(iHatch, x, y) ? std::optional<ULONG>(rgb & 0xFFFFFF) : std::nullopt;
  });
}

PXWINAPI BRUSHOBJ* PxCreatePatternBrushObj(HSURF hsurfPattern, HPALETTE hpalPattern, XLATEOBJ* pxlo) {
  SURFOBJ* so = EngLockSurface(hsurfPattern);
  if (so == nullptr) return nullptr;
  const ULONG bits = FormatBitsPerPixel(so->iBitmapFormat);
  PaletteSnapshot palette;
  const bool indexed = bits <= 8;
  // Up to 8 bits per pixel the values are indexes and need an indexed palette; of the deeper
  // formats only 24-bit is taken, without a palette.
  if (bits == 0 || bits == 16 || bits == 32 || (indexed && !SnapshotPalette(hpalPattern, palette)) ||
      (indexed && palette.mode != PAL_INDEXED)) {
    EngUnlockSurface(so);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const SIZEL size = so->sizlBitmap;
  BRUSHOBJ* pbo = CellBrush(HS_PATTERN, 0, size.cx, size.cy, pxlo, [&](LONG x, LONG y) {
    const ULONG value = ReadPixel(RowOf(*so, y), x, bits);
    // Swaps red and blue to reach the brush's colour order: 0x112233 becomes 0x332211.
    if (!indexed) return std::optional<ULONG>((value >> 16 & 0xFF) | (value & 0xFF00) | (value & 0xFF) << 16);
    // An index past the end of the palette counts as black.
    return std::optional<ULONG>(value < palette.colors.size() ? palette.colors[value] : 0);
  });
  // The brush keeps its own bitmap for the driver's realization, so it does not depend on the
  // caller's surface later.
  HSURF copy = pbo == nullptr ? nullptr
                              : reinterpret_cast<HSURF>(EngCreateBitmap(size, 0, so->iBitmapFormat, BMF_TOPDOWN, nullptr));
  SURFOBJ* to = copy == nullptr ? nullptr : EngLockSurface(copy);
  if (to != nullptr) {
    // Strides are negative for bottom-up bitmaps and may differ in padding. With 10 pixels at 1
    // bit the copy's stride is 4, so a source stride of 8 still copies 4 bytes.
    const size_t row = static_cast<size_t>(std::min(std::abs(to->lDelta), std::abs(so->lDelta)));
    for (LONG y = 0; y < size.cy; ++y) std::memcpy(RowOf(*to, y), RowOf(*so, y), row);
    EngUnlockSurface(to);
    // The brush now owns the copy, and PxDeleteBrushObj deletes it.
    BrushOf(pbo)->pattern = copy;
    BrushOf(pbo)->patternColours = palette.colors;
  } else if (pbo != nullptr) {
    if (copy != nullptr) EngDeleteSurface(copy);
    PxDeleteBrushObj(pbo);
    pbo = nullptr;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  }
  EngUnlockSurface(so);
  return pbo;
}

PXWINAPI void PxDeleteBrushObj(BRUSHOBJ* pbo) {
  if (pbo == nullptr) return;
  // Frees the block BRUSHOBJ_pvAllocRbrush took from calloc.
  std::free(BrushOf(pbo)->realization);
  if (BrushOf(pbo)->pattern != nullptr) EngDeleteSurface(BrushOf(pbo)->pattern);
  delete BrushOf(pbo);
}

PXWINAPI ULONG BRUSHOBJ_ulGetBrushColor(BRUSHOBJ* pbo) { return pbo == nullptr ? 0 : BrushOf(pbo)->rgb; }

PXWINAPI PVOID BRUSHOBJ_pvAllocRbrush(BRUSHOBJ* pbo, ULONG cj) {
  if (pbo == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // A size of 0 still asks for one byte, so a null result can only mean failure. The memory starts
  // zeroed.
  void* memory = std::calloc(1, cj == 0 ? 1 : cj);
  if (memory == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  BrushObject& brush = *BrushOf(pbo);
  // The old block goes only after the new one exists, so a failed call leaves the earlier
  // realization in place. A successful call ends the life of earlier pointers.
  std::free(brush.realization);
  brush.realization = memory;
  return memory;
}

namespace {

// Asks the target's driver to realize a brush its palette cannot show: a
// colour or a hatch with white and the colour, a pattern with its bitmap
// and its palette, each translated to RGB.
void RealizeThroughDriver(BrushObject& brush) {
  if (brush.iSolidColor != BRUSH_NOT_SOLID || brush.target == nullptr) return;
  const DriverBrushHooks hooks = BrushHooksOf(brush.target->hdev);
  if (hooks.realize == nullptr) return;
  // Index 0 is white and index 1 the brush's colour; a pattern replaces both with its own palette.
  std::vector<ULONG> entries = {0xFFFFFF, brush.rgb};
  if (brush.hatch == HS_PATTERN) entries = brush.patternColours;
  // A 24-bit pattern has no palette entries, so its source palette is null.
  HPALETTE colours = entries.empty() ? nullptr
                                     : EngCreatePalette(PAL_INDEXED, static_cast<ULONG>(entries.size()), entries.data(), 0, 0, 0);
  HPALETTE rgb = EngCreatePalette(PAL_RGB, 0, nullptr, 0, 0, 0);
  XLATEOBJ* xlate = rgb == nullptr ? nullptr : PxCreateXlateObj(colours, rgb);
  SURFOBJ* pattern = brush.pattern == nullptr ? nullptr : EngLockSurface(brush.pattern);
  // What the driver builds is picked up from the brush, through pvRbrush or the allocated block,
  // and not from this call's result.
  if (xlate != nullptr) hooks.realize(&brush, brush.target, pattern, nullptr, xlate, brush.hatch);
  if (pattern != nullptr) EngUnlockSurface(pattern);
  PxDeleteXlateObj(xlate);
  if (rgb != nullptr) EngDeletePalette(rgb);
  if (colours != nullptr) EngDeletePalette(colours);
}

}  // namespace

PXWINAPI PVOID BRUSHOBJ_pvGetRbrush(BRUSHOBJ* pbo) {
  if (pbo == nullptr) return nullptr;
  BrushObject& brush = *BrushOf(pbo);
  // The driver is asked only while the brush has no realization, so a brush it leaves unrealized
  // is offered again at the next call.
  if (pbo->pvRbrush == nullptr && brush.realization == nullptr) RealizeThroughDriver(brush);
  return pbo->pvRbrush != nullptr ? pbo->pvRbrush : brush.realization;
}

PXWINAPI void PxSetBrushTarget(BRUSHOBJ* pbo, SURFOBJ* target) {
  if (pbo == nullptr) return;
  BrushObject& brush = *BrushOf(pbo);
  const HSURF surface = target == nullptr ? nullptr : target->hsurf;
  const DHPDEV device = target == nullptr ? nullptr : target->dhpdev;
  // Compares the surface handle and device record, not the SURFOBJ pointer, so another SURFOBJ for
  // the same surface keeps the realization.
  if (surface != brush.targetSurface || device != brush.targetDevice) {
    std::free(brush.realization);
    brush.realization = nullptr;
    // Cleared along with the block, since it may point into the memory just freed.
    pbo->pvRbrush = nullptr;
  }
  // Kept as a bare pointer, so the target must stay alive while the brush can still be realized
  // for it.
  brush.target = target;
  brush.targetSurface = surface;
  brush.targetDevice = device;
}
