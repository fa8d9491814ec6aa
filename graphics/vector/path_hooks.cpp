// DrvStrokePath, DrvFillPath and DrvStrokeAndFillPath: in the HP-GL/2
// graphics mode every path goes to the printer as vectors, once per band,
// inside a window of the band's clip. What the printer cannot show (a mix
// other than copy, black, white or none; a colour pattern; a clip region of
// many pieces) is answered FALSE before anything is written, so that the
// engine draws it into the band.
#include "core/entry_points.h"

#include <algorithm>
#include <cmath>

#include "core/device.h"
#include "core/output.h"
#include "pxwin/engine_draw.h"
#include "vector/brush_fill.h"
#include "vector/hpgl_commands.h"
#include "vector/paths.h"

namespace {

constexpr ULONG WHITE = 0xFFFFFF;

DeviceRecord* DrawingDevice(SURFOBJ* pso) {
  DeviceRecord* device = CheckSurfaceDevice(pso);
  if (device == nullptr || (device->stateFlags & STATE_WRITE_FAILED)) return nullptr;
  return device;
}

bool Refused() {
  SetLastError(ERROR_NOT_SUPPORTED);
  return false;
}

// The path's points in whole dots, widened by `reach` dots.
RECTL PathBounds(PATHOBJ* path, LONG reach) {
  RECTFX r;
  PATHOBJ_vGetBounds(path, &r);
  return {(r.xLeft >> 4) - reach, (r.yTop >> 4) - reach, (r.xRight >> 4) + 1 + reach, (r.yBottom >> 4) + 1 + reach};
}

// How far a stroke's ink reaches beyond its points.
LONG PenReach(const LINEATTRS& line) {
  if (!(line.fl & LA_GEOMETRIC)) return 1;
  const double miter = line.iJoin == JOIN_MITER ? std::max(1.0f, line.eMiterLimit) : 1.0;
  const double reach = std::fabs(static_cast<double>(line.elWidth.e)) / 2 * std::max(miter, 1.5) + 1;
  return reach < 1e6 ? static_cast<LONG>(std::ceil(reach)) : 1000000;
}

// The stroke pen: line attributes and shade. False when the stroke cannot be sent.
bool PrepareStroke(DeviceRecord* device, BRUSHOBJ* brush, LINEATTRS* line, MIX mix) {
  if (line == nullptr || !SetLineAttributes(device, line)) return false;
  ULONG colour = 0;
  if ((mix & 0xFF) == R2_WHITE) {
    colour = WHITE;
  } else if ((mix & 0xFF) == R2_COPYPEN && brush != nullptr) {
    colour = BRUSHOBJ_ulGetBrushColor(brush);
  }
  return SetPenGray(device, ShadeOf(colour));
}

bool Dashed(const LINEATTRS& line) { return line.cstyle != 0 && line.pstyle != nullptr; }

// Dashes go as a user line type when they fit one; others are the engine's.
bool StrokeSupported(const LINEATTRS& line, MIX mix) {
  const MIX low = mix & 0xFF;
  return (!Dashed(line) || DashesFitLineType(line)) && (low == R2_COPYPEN || low == R2_BLACK || low == R2_WHITE);
}

// Sends a dashed line's pattern; after the stroke the printer draws solid
// lines again, so that no later hatch or outline comes out dashed.
class LineType {
 public:
  LineType(DeviceRecord* device, const LINEATTRS& line) : device_(device), line_(line) {
    if (Dashed(line_)) WriteDashedLineType(device_, line_);
  }
  ~LineType() {
    if (!Dashed(line_)) return;
    LINEATTRS solid = line_;
    solid.cstyle = 0;
    solid.pstyle = nullptr;
    SetLineAttributes(device_, &solid);
  }
  LineType(const LineType&) = delete;
  LineType& operator=(const LineType&) = delete;

 private:
  DeviceRecord* device_;
  const LINEATTRS& line_;
};

// Writes the path once for each window the clip asks for; `draw` writes it
// and answers false for a malformed path.
template <class Draw>
bool DrawClipped(DeviceRecord* device, CLIPOBJ* clip, const RECTL& bounds, Draw draw) {
  switch (ApplyClip(device, clip, bounds)) {
    case ClipPlan::EMPTY: return true;
    case ClipPlan::ENGINE: return Refused();
    case ClipPlan::NONE: return draw();
    case ClipPlan::RECTANGLES:
      while (NextClipRectangle(device, clip, bounds)) {
        if (!draw()) return false;
      }
      return true;
  }
  return false;
}

bool StillWriting(const DeviceRecord* device) { return !(device->stateFlags & STATE_WRITE_FAILED); }

POINTL PageBrushOrigin(const DeviceRecord* device, const POINTL* origin) {
  const POINTL at = origin == nullptr ? POINTL{0, 0} : *origin;
  return {at.x + device->bandOriginX, at.y + device->bandOriginY};
}

}  // namespace

BOOL DrvStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ*, BRUSHOBJ* pbo, POINTL*,
                   LINEATTRS* plineattrs, MIX mix) {
  DeviceRecord* device = DrawingDevice(pso);
  if (device == nullptr || ppo == nullptr || plineattrs == nullptr) return FALSE;
  if ((mix & 0xFF) == R2_NOP) return TRUE;
  if (!StrokeSupported(*plineattrs, mix)) return Refused();
  const DirectWrite direct(device);
  if (!PrepareStroke(device, pbo, plineattrs, mix)) return FALSE;
  const LineType lineType(device, *plineattrs);
  const bool drawn = DrawClipped(device, pco, PathBounds(ppo, PenReach(*plineattrs)), [&] {
    return WritePathAsVectors(device, ppo, PathMode::STROKE) != PathWritten::MALFORMED;
  });
  return drawn && StillWriting(device);
}

BOOL DrvFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix,
                 FLONG flOptions) {
  DeviceRecord* device = DrawingDevice(pso);
  if (device == nullptr || ppo == nullptr) return FALSE;
  const BrushFill how = HowToFill(pbo, mix);
  if (how == BrushFill::NONE) return TRUE;
  if (how == BrushFill::ENGINE) return Refused();
  const POINTL origin = PageBrushOrigin(device, pptlBrushOrg);
  const DirectWrite direct(device);
  const bool drawn = DrawClipped(device, pco, PathBounds(ppo, 0), [&] {
    const PathWritten written = WritePathAsVectors(device, ppo, PathMode::FILL);
    if (written == PathWritten::WRITTEN) FillWithBrush(device, pbo, flOptions, origin, mix);
    return written != PathWritten::MALFORMED;
  });
  return drawn && StillWriting(device);
}

BOOL DrvStrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ*, BRUSHOBJ* pboStroke,
                          LINEATTRS* plineattrs, BRUSHOBJ* pboFill, POINTL* pptlBrushOrg, MIX mixFill,
                          FLONG flOptions) {
  DeviceRecord* device = DrawingDevice(pso);
  if (device == nullptr || ppo == nullptr || plineattrs == nullptr) return FALSE;
  const BrushFill how = HowToFill(pboFill, mixFill);
  if (how == BrushFill::ENGINE || !StrokeSupported(*plineattrs, R2_COPYPEN)) return Refused();
  const DirectWrite direct(device);
  if (!PrepareStroke(device, pboStroke, plineattrs, R2_COPYPEN)) return FALSE;
  const LineType lineType(device, *plineattrs);
  const POINTL origin = PageBrushOrigin(device, pptlBrushOrg);
  const bool drawn = DrawClipped(device, pco, PathBounds(ppo, PenReach(*plineattrs)), [&] {
    const PathWritten written = WritePathAsVectors(device, ppo, PathMode::FILL);
    if (written != PathWritten::WRITTEN) return written == PathWritten::NOTHING;
    if (how == BrushFill::PRINTER) FillWithBrush(device, pboFill, flOptions, origin, mixFill);
    WriteEdgePolygon(device);
    return true;
  });
  return drawn && StillWriting(device);
}
