// BRUSHOBJ: solid brushes, the engine's halftone of colours a device lacks,
// and the painters that draw them.
#include "engine/brush.h"

#include <cstdlib>
#include <new>

#include "engine/halftone.h"
#include "engine/pixels.h"
#include "engine/xlate.h"
#include "engine/surface.h"

namespace {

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
  // Only the engine's own brushes are halftoned here; a driver's pattern
  // brushes arrive with the pattern painter.
  if (pbo->pvRbrush != nullptr || BrushOf(pbo)->realization != nullptr) return Unsupported();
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

PXWINAPI PVOID BRUSHOBJ_pvGetRbrush(BRUSHOBJ* pbo) {
  if (pbo == nullptr) return nullptr;
  return pbo->pvRbrush != nullptr ? pbo->pvRbrush : BrushOf(pbo)->realization;
}
