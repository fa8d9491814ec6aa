#include "vector/paths.h"

#include <algorithm>

#include "pxwin/engine_draw.h"
#include "vector/hpgl_commands.h"

namespace {

// A closed stroke figure of more points than this is drawn as lines: the
// printer's polygon buffer is not endless.
constexpr ULONGLONG POLYGON_POINTS_MAX = 1500;
// Points converted and written per command.
constexpr size_t PIECE = 126;
static_assert(PIECE % 3 == 0);
// A clip region of more rectangles is left to the engine.
constexpr ULONG CLIP_RECTANGLES_MAX = 16;

// Where the band lies on the page.
POINTL BandOffset(const DeviceRecord* device) { return {device->bandOriginX, device->bandOriginY}; }

RECTL OnPage(const DeviceRecord* device, const RECTL& r) {
  const POINTL at = BandOffset(device);
  return {r.left + at.x, r.top + at.y, r.right + at.x, r.bottom + at.y};
}

bool Contains(const RECTL& outer, const RECTL& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

bool Meet(const RECTL& a, const RECTL& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool SameRect(const RECTL& a, const RECTL& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// One figure: its points and whether it is closed.
struct FigureShape {
  ULONGLONG points;
  bool closed;
};

// The path's chunks checked as a whole: every chunk after the end of a
// figure begins one, a beginning has its first point, and curves come in
// whole groups of three control points. Answers the number of figures, or
// -1 for a malformed path.
LONGLONG CountFigures(PATHOBJ* path, FigureShape* shapes) {
  PATHOBJ_vEnumStart(path);
  PATHDATA chunk;
  LONGLONG figures = 0;
  bool open = false;
  for (bool more = true; more;) {
    more = PATHOBJ_bEnum(path, &chunk) != FALSE;
    if (chunk.count != 0 && chunk.pptfx == nullptr) return -1;
    ULONG rest = chunk.count;
    if (chunk.flags & PD_BEGINSUBPATH) {
      if (rest == 0) return -1;
      --rest;
      ++figures;
      if (shapes != nullptr) shapes[figures - 1] = {0, false};
      open = true;
    } else if (!open) {
      if (chunk.count == 0 && !more) break;  // an empty path
      return -1;
    }
    if ((chunk.flags & PD_BEZIERS) && rest % 3 != 0) return -1;
    if (shapes != nullptr) {
      shapes[figures - 1].points += chunk.count;
      shapes[figures - 1].closed = (chunk.flags & PD_CLOSEFIGURE) != 0;
    }
    if (chunk.flags & (PD_ENDSUBPATH | PD_CLOSEFIGURE)) open = false;
  }
  return figures;
}

// Writes one figure's chunks, remembering where the pen is.
class FigureWriter {
 public:
  explicit FigureWriter(DeviceRecord* device) : device_(device), offset_(BandOffset(device)) {}

  POINTL Dot(POINTFIX p) const { return {(p.x >> 4) + offset_.x, (p.y >> 4) + offset_.y}; }

  void Begin(POINTFIX p) {
    first_ = last_ = Dot(p);
    WritePenUpMove(device_, first_);
  }
  void Lines(const POINTFIX* points, ULONG count) {
    POINTL piece[PIECE + 1];
    for (ULONG at = 0; at < count;) {
      const ULONG n = std::min<ULONG>(count - at, PIECE);
      piece[0] = last_;
      for (ULONG i = 0; i < n; ++i) piece[i + 1] = Dot(points[at + i]);
      WriteRelativePolyline(device_, std::span<const POINTL>(piece, n + 1));
      last_ = piece[n];
      at += n;
    }
  }
  void Beziers(const POINTFIX* points, ULONG count) {
    POINTL piece[PIECE];
    for (ULONG at = 0; at < count;) {
      const ULONG n = std::min<ULONG>(count - at, PIECE);
      for (ULONG i = 0; i < n; ++i) piece[i] = Dot(points[at + i]);
      WriteRelativeBeziers(device_, last_, std::span<const POINTL>(piece, n));
      last_ = piece[n - 1];
      at += n;
    }
  }
  void CloseWithLine() {
    if (last_.x != first_.x || last_.y != first_.y) WriteRelativeStep(device_, last_, first_);
    last_ = first_;
  }

 private:
  DeviceRecord* device_;
  POINTL offset_;
  POINTL first_{};
  POINTL last_{};
};

void WriteChunk(FigureWriter& writer, const PATHDATA& chunk) {
  const POINTFIX* points = chunk.pptfx;
  ULONG count = chunk.count;
  if (chunk.flags & PD_BEGINSUBPATH) {
    ++points;
    --count;
  }
  if (count == 0) return;
  if (chunk.flags & PD_BEZIERS) {
    writer.Beziers(points, count);
  } else {
    writer.Lines(points, count);
  }
}

}  // namespace

PathWritten WritePathAsVectors(DeviceRecord* device, PATHOBJ* path, PathMode mode) {
  if (path == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return PathWritten::MALFORMED;
  }
  const LONGLONG figures = CountFigures(path, nullptr);
  if (figures < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return PathWritten::MALFORMED;
  }
  if (figures == 0) return PathWritten::NOTHING;
  FigureShape* shapes = nullptr;
  if (mode == PathMode::STROKE) {
    shapes = static_cast<FigureShape*>(PoolAlloc(device->pool, static_cast<SIZE_T>(figures) * sizeof(FigureShape)));
    if (shapes == nullptr) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return PathWritten::MALFORMED;
    }
    CountFigures(path, shapes);
  }
  FigureWriter writer(device);
  PATHOBJ_vEnumStart(path);
  PATHDATA chunk;
  LONGLONG figure = -1;
  bool polygon = false;  // the figure being written is a stroke polygon
  auto endFigure = [&] {
    if (figure < 0) return;
    if (mode == PathMode::FILL) {
      if (figure + 1 < figures) WriteSubpolygon(device);
      else WritePolygonClose(device);
    } else if (polygon) {
      WritePolygonClose(device);
      WriteEdgePolygon(device);
    } else if (shapes[figure].closed) {
      writer.CloseWithLine();
    }
  };
  for (bool more = true; more;) {
    more = PATHOBJ_bEnum(path, &chunk) != FALSE;
    if (chunk.flags & PD_BEGINSUBPATH) {
      endFigure();
      ++figure;
      writer.Begin(chunk.pptfx[0]);
      if (mode == PathMode::FILL) {
        if (figure == 0) WritePolygonBegin(device);
      } else {
        polygon = shapes[figure].closed && shapes[figure].points <= POLYGON_POINTS_MAX;
        if (polygon) WritePolygonBegin(device);
      }
    }
    if (figure >= 0) WriteChunk(writer, chunk);
  }
  endFigure();
  if (shapes != nullptr) PoolFree(device->pool, shapes);
  return PathWritten::WRITTEN;
}

ClipPlan ApplyClip(DeviceRecord* device, CLIPOBJ* clip, const RECTL& bounds) {
  // No clip object is no clipping: a window left by an earlier object must not cut this one.
  if (clip == nullptr || clip->iDComplexity == DC_TRIVIAL) {
    SetClipWindow(device, nullptr);
    return ClipPlan::NONE;
  }
  const RECTL& limit = clip->rclBounds;
  if (!Meet(limit, bounds)) return ClipPlan::EMPTY;
  if (clip->iDComplexity == DC_COMPLEX) {
    const ULONG count = CLIPOBJ_cEnumStart(clip, FALSE, CT_RECTANGLES, CD_ANY, CLIP_RECTANGLES_MAX);
    if (count == 0xFFFFFFFF) return ClipPlan::ENGINE;
    return count == 0 ? ClipPlan::EMPTY : ClipPlan::RECTANGLES;
  }
  const HpglState& state = device->hpglState;
  const RECTL window = OnPage(device, limit);
  if (Contains(limit, bounds)) {
    // Nothing of the object is cut here, so an earlier window must not cut it either.
    if (state.windowSet && !Contains(state.window, OnPage(device, bounds))) SetClipWindow(device, nullptr);
  } else if (!state.windowSet || !SameRect(state.window, window)) {
    SetClipWindow(device, &window);
  }
  return ClipPlan::NONE;
}

bool NextClipRectangle(DeviceRecord* device, CLIPOBJ* clip, const RECTL& bounds) {
  struct {
    ULONG c;
    RECTL rect;
  } batch;
  for (bool more = true; more;) {
    more = CLIPOBJ_bEnum(clip, sizeof batch, reinterpret_cast<ULONG*>(&batch)) != FALSE;
    if (batch.c == 1 && Meet(batch.rect, bounds)) {
      const RECTL window = OnPage(device, batch.rect);
      SetClipWindow(device, &window);
      return true;
    }
  }
  return false;
}
