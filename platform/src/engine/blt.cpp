// EngBitBlt and EngCopyBits: source copies through a colour translation,
// brush fills and the constant raster operations, within a clip, with an
// optional mask. Further raster operations become further cases of the
// operation table below.
#include <algorithm>
#include <vector>

#include "engine/brush.h"
#include "engine/clip.h"
#include "engine/draw_target.h"
#include "engine/pixels.h"
#include "pxwin/engine_draw.h"

namespace {

// Where a mask comes from: its surface and the point under the target
// rectangle's top-left corner.
struct MaskSource {
  const SURFOBJ* so;
  POINTL origin;
  RECTL target;
};

bool MaskBit(const MaskSource& mask, LONG x, LONG y) {
  const LONG mx = x - mask.target.left + mask.origin.x;
  const LONG my = y - mask.target.top + mask.origin.y;
  if (mx < 0 || my < 0 || mx >= mask.so->sizlBitmap.cx || my >= mask.so->sizlBitmap.cy) return false;
  return ReadPixel(RowOf(*mask.so, my), mx, 1) != 0;
}

// Calls paint(y, x0, x1) for the runs of `area` whose mask bits are 1 (every
// run without a mask).
template <class Paint>
void ForEachMaskedRun(const Region& area, const MaskSource* mask, Paint paint) {
  for (const RegionBand& band : area.Bands()) {
    for (LONG y = band.top; y < band.bottom; ++y) {
      for (const Span& span : band.spans) {
        if (mask == nullptr) {
          paint(y, span.left, span.right);
          continue;
        }
        LONG x = span.left;
        while (x < span.right) {
          while (x < span.right && !MaskBit(*mask, x, y)) ++x;
          LONG end = x;
          while (end < span.right && MaskBit(*mask, end, y)) ++end;
          if (end > x) paint(y, x, end);
          x = end;
        }
      }
    }
  }
}

// Copies the source under runs of the target, through the translation. Each
// run is read whole before it is written, and rows go in the order that keeps
// an overlapping copy within one surface right.
void CopySource(const SURFOBJ& target, const SURFOBJ& source, XLATEOBJ* pxlo, const Region& area, POINTL delta,
                const MaskSource* mask) {
  const ULONG targetBits = FormatBitsPerPixel(target.iBitmapFormat);
  const ULONG sourceBits = FormatBitsPerPixel(source.iBitmapFormat);
  const bool trivial = pxlo == nullptr || (pxlo->flXlate & XO_TRIVIAL);
  const bool sameSurface = target.pvBits == source.pvBits;
  std::vector<ULONG> values;
  auto copyRun = [&](LONG y, LONG x0, LONG x1) {
    const BYTE* from = RowOf(source, y + delta.y);
    BYTE* to = RowOf(target, y);
    if (trivial && targetBits == 8 && sourceBits == 8 && !sameSurface) {
      std::copy_n(from + x0 + delta.x, x1 - x0, to + x0);
      return;
    }
    values.resize(static_cast<size_t>(x1 - x0));
    for (LONG x = x0; x < x1; ++x) {
      const ULONG value = ReadPixel(from, x + delta.x, sourceBits);
      values[static_cast<size_t>(x - x0)] = trivial ? value : XLATEOBJ_iXlate(pxlo, value);
    }
    for (LONG x = x0; x < x1; ++x) WritePixel(to, x, targetBits, values[static_cast<size_t>(x - x0)]);
  };
  if (!sameSurface || delta.y >= 0) {
    ForEachMaskedRun(area, mask, copyRun);
    return;
  }
  // The source lies above within the same surface: rows from the bottom up,
  // so that none is read after it was written.
  const std::vector<RegionBand>& bands = area.Bands();
  for (auto band = bands.rbegin(); band != bands.rend(); ++band) {
    for (LONG y = band->bottom - 1; y >= band->top; --y) {
      ForEachMaskedRun(Region::FromRows(y, {band->spans}), mask, copyRun);
    }
  }
}

}  // namespace

PXWINAPI BOOL EngBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                        RECTL* prclTrg, POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush,
                        ROP4 rop4) {
  SURFOBJ target{};
  if (prclTrg == nullptr || !TakeSurface(psoTrg, true, target)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const RECTL rect = Ordered(*prclTrg).rect;
  Region area = DrawingArea(pco, target.sizlBitmap, rect);
  const bool masked = rop4 == ROP4_SRCCOPY_MASKED || rop4 == ROP4_PATCOPY_MASKED;
  SURFOBJ mask{};
  MaskSource maskSource{&mask, pptlMask == nullptr ? POINTL{0, 0} : *pptlMask, rect};
  if (masked && (!TakeSurface(psoMask, false, mask) || mask.iBitmapFormat != BMF_1BPP)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const MaskSource* maskOf = masked ? &maskSource : nullptr;
  switch (rop4) {
    case ROP4_SRCCOPY:
    case ROP4_SRCCOPY_MASKED: {
      SURFOBJ source{};
      if (pptlSrc == nullptr || !TakeSurface(psoSrc, false, source)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
      }
      const POINTL delta = {pptlSrc->x - rect.left, pptlSrc->y - rect.top};
      // Only where the source has pixels.
      area = area.Intersect(RECTL{-delta.x, -delta.y, source.sizlBitmap.cx - delta.x, source.sizlBitmap.cy - delta.y});
      CopySource(target, source, pxlo, area, delta, maskOf);
      return TRUE;
    }
    case ROP4_BLACKNESS:
    case ROP4_WHITENESS:
    case ROP4_PATCOPY:
    case ROP4_PATCOPY_MASKED: {
      const MIX mix = rop4 == ROP4_BLACKNESS ? R2_BLACK : rop4 == ROP4_WHITENESS ? R2_WHITE : R2_COPYPEN;
      std::unique_ptr<Painter> painter = MakePainter(target, pbo, pptlBrush, mix);
      if (painter == nullptr) return FALSE;
      ForEachMaskedRun(area, maskOf, [&](LONG y, LONG x0, LONG x1) { painter->Paint(y, x0, x1); });
      return TRUE;
    }
    default:
      SetLastError(ERROR_NOT_SUPPORTED);
      return FALSE;
  }
}

PXWINAPI BOOL EngCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                          POINTL* pptlSrc) {
  return EngBitBlt(psoDest, psoSrc, nullptr, pco, pxlo, prclDest, pptlSrc, nullptr, nullptr, nullptr, ROP4_SRCCOPY);
}
