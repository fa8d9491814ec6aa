// BRUSHOBJ: solid brushes, the engine's halftone of colours a device lacks,
// and the painters that draw them.
#include "engine/brush.h"

#include <cstdlib>
#include <new>

#include "engine/halftone.h"
#include "pxwin/ddi.h"
#include "engine/pixels.h"
#include "engine/xlate.h"
#include "engine/surface.h"

namespace {

BrushObject* BrushOf(BRUSHOBJ* pbo) { return static_cast<BrushObject*>(pbo); }

class SolidPainter : public Painter {
 public:
  SolidPainter(const SURFOBJ& so, ULONG value) : so_(so), bits_(FormatBitsPerPixel(so.iBitmapFormat)), value_(value) {}
  void Paint(LONG y, LONG x0, LONG x1) const override { FillRun(so_, bits_, y, x0, x1, value_); }

 private:
  SURFOBJ so_;
  ULONG bits_;
  ULONG value_;
};

// A grey the device cannot show, through the engine's screen.
class HalftonePainter : public Painter {
 public:
  HalftonePainter(const SURFOBJ& so, const BrushObject& brush, POINTL origin)
      : so_(so), bits_(FormatBitsPerPixel(so.iBitmapFormat)), grey_(GreyOfColor(brush.rgb)),
        black_(brush.blackValue), white_(brush.whiteValue), origin_(origin) {}

  void Paint(LONG y, LONG x0, LONG x1) const override {
    BYTE* row = RowOf(so_, y);
    for (LONG x = x0; x < x1; ++x) {
      const bool white = grey_ >= ScreenThreshold(x - origin_.x, y - origin_.y);
      WritePixel(row, x, bits_, white ? white_ : black_);
    }
  }

 private:
  SURFOBJ so_;
  ULONG bits_;
  BYTE grey_;
  ULONG black_;
  ULONG white_;
  POINTL origin_;
};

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
  const ULONG allOnes = FormatBitsPerPixel(so.iBitmapFormat) >= 32 ? 0xFFFFFFFF
                                                                     : (1u << FormatBitsPerPixel(so.iBitmapFormat)) - 1;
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
  // What the driver realized is its own; the engine draws the colour.
  return std::make_unique<HalftonePainter>(so, *BrushOf(pbo), origin == nullptr ? POINTL{0, 0} : *origin);
}

PXWINAPI BRUSHOBJ* PxCreateBrushObj(ULONG rgb, XLATEOBJ* pxlo) {
  auto* brush = new (std::nothrow) BrushObject{};
  if (brush == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  brush->rgb = rgb & 0xFFFFFF;
  const PaletteSnapshot* device = DestinationPalette(pxlo);
  const ULONG value = XLATEOBJ_iXlate(pxlo, brush->rgb);
  const bool exact = device == nullptr || ColorOfValue(*device, value) == brush->rgb;
  brush->iSolidColor = exact ? value : BRUSH_NOT_SOLID;
  brush->blackValue = device == nullptr ? 0 : ValueOfColor(*device, 0x000000);
  brush->whiteValue = device == nullptr ? 0xFFFFFF : ValueOfColor(*device, 0xFFFFFF);
  return brush;
}

PXWINAPI void PxDeleteBrushObj(BRUSHOBJ* pbo) {
  if (pbo == nullptr) return;
  std::free(BrushOf(pbo)->realization);
  delete BrushOf(pbo);
}

PXWINAPI ULONG BRUSHOBJ_ulGetBrushColor(BRUSHOBJ* pbo) { return pbo == nullptr ? 0 : BrushOf(pbo)->rgb; }

PXWINAPI PVOID BRUSHOBJ_pvAllocRbrush(BRUSHOBJ* pbo, ULONG cj) {
  if (pbo == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  void* memory = std::calloc(1, cj == 0 ? 1 : cj);
  if (memory == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  BrushObject& brush = *BrushOf(pbo);
  std::free(brush.realization);
  brush.realization = memory;
  return memory;
}

namespace {

// Asks the target's driver to realize a colour its palette lacks.
void RealizeThroughDriver(BrushObject& brush) {
  if (brush.iSolidColor != BRUSH_NOT_SOLID || brush.target == nullptr) return;
  const DriverBrushHooks hooks = BrushHooksOf(brush.target->hdev);
  if (hooks.realize == nullptr) return;
  const ULONG entries[2] = {0xFFFFFF, brush.rgb};
  HPALETTE colours = EngCreatePalette(PAL_INDEXED, 2, const_cast<ULONG*>(entries), 0, 0, 0);
  HPALETTE rgb = EngCreatePalette(PAL_RGB, 0, nullptr, 0, 0, 0);
  XLATEOBJ* xlate = colours == nullptr || rgb == nullptr ? nullptr : PxCreateXlateObj(colours, rgb);
  if (xlate != nullptr) hooks.realize(&brush, brush.target, nullptr, nullptr, xlate, HS_SOLID_COLOR);
  PxDeleteXlateObj(xlate);
  if (rgb != nullptr) EngDeletePalette(rgb);
  if (colours != nullptr) EngDeletePalette(colours);
}

}  // namespace

PXWINAPI PVOID BRUSHOBJ_pvGetRbrush(BRUSHOBJ* pbo) {
  if (pbo == nullptr) return nullptr;
  BrushObject& brush = *BrushOf(pbo);
  if (pbo->pvRbrush == nullptr && brush.realization == nullptr) RealizeThroughDriver(brush);
  return pbo->pvRbrush != nullptr ? pbo->pvRbrush : brush.realization;
}

PXWINAPI void PxSetBrushTarget(BRUSHOBJ* pbo, SURFOBJ* target) {
  if (pbo == nullptr) return;
  BrushObject& brush = *BrushOf(pbo);
  const HSURF surface = target == nullptr ? nullptr : target->hsurf;
  const DHPDEV device = target == nullptr ? nullptr : target->dhpdev;
  if (surface != brush.targetSurface || device != brush.targetDevice) {
    std::free(brush.realization);
    brush.realization = nullptr;
    pbo->pvRbrush = nullptr;
  }
  brush.target = target;
  brush.targetSurface = surface;
  brush.targetDevice = device;
}
