// PATHOBJ: paths built by the host and enumerated by drivers and the engine.
#include "engine/path_object.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// Ends the figure in progress: its last chunk carries PD_ENDSUBPATH.
void EndFigure(PathObject& path, bool close) {
  // An open figure implies that the last chunk is its own, which is what makes back() valid here
  // and in ChunkFor. Calling this with no figure open changes nothing.
  if (!path.figureOpen) return;
  path.chunks.back().flags |= PD_ENDSUBPATH | (close ? PD_CLOSEFIGURE : 0);
  path.figureOpen = false;
}

// The chunk to add points of kind `bezier` to: the figure's last one when it
// is of that kind, else a new one.
PathChunk& ChunkFor(PathObject& path, bool bezier) {
  PathChunk& last = path.chunks.back();
  const bool lastIsBezier = (last.flags & PD_BEZIERS) != 0;
  if (lastIsBezier == bezier) return last;
  // Adding a chunk may move the others, so `last` must not be used after this. A move, two lines
  // and a curve give two chunks: three points, then the curve's three.
  path.chunks.push_back({bezier ? PD_BEZIERS : 0, {}});
  return path.chunks.back();
}

// Lines, curves and closing need a figure begun by PATHOBJ_bMoveTo and not yet ended; otherwise
// this sets the error for them.
bool Building(PathObject* path) {
  if (path == nullptr || !path->figureOpen) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  return true;
}

// Flattens one cubic from `from` into `out`, enough pieces for the curve to
// stay within about a sixteenth of a pixel of its chords.
void FlattenCubic(FigurePoint from, const POINTFIX* c, std::vector<FigurePoint>& out) {
  const FigurePoint p1{double(c[0].x), double(c[0].y)};
  const FigurePoint p2{double(c[1].x), double(c[1].y)};
  const FigurePoint p3{double(c[2].x), double(c[2].y)};
  // The second differences of the control points measure how far the cubic bends; evenly spaced
  // points on a line give 0.
  const double dx = std::max(std::fabs(from.x - 2 * p1.x + p2.x), std::fabs(p1.x - 2 * p2.x + p3.x));
  const double dy = std::max(std::fabs(from.y - 2 * p1.y + p2.y), std::fabs(p1.y - 2 * p2.y + p3.y));
  // Deviation of n pieces is about 3/4 · d / n² (in 28.4 units; 1 = 1/16 pixel).
  const double deviation = std::hypot(dx, dy) * 0.75;
  // With points (0,0), (0,64), (64,64), (64,0), both differences are 64, the deviation is about
  // 67.9 and its root 8.24, so 9 pieces are made. The lower bound keeps a straight curve's end
  // point, and the upper one limits the output.
  const int pieces = std::clamp(static_cast<int>(std::ceil(std::sqrt(deviation))), 1, 1000);
  // Starts at 1 because `from` is already in the figure; the last step has t = 1 and lands exactly
  // on the curve's end point.
  for (int i = 1; i <= pieces; ++i) {
    const double t = double(i) / pieces;
    const double u = 1 - t;
    const double a = u * u * u, b = 3 * u * u * t, d = 3 * u * t * t, e = t * t * t;
    out.push_back({a * from.x + b * p1.x + d * p2.x + e * p3.x, a * from.y + b * p1.y + d * p2.y + e * p3.y});
  }
}

}  // namespace

PXWINAPI PATHOBJ* EngCreatePath() {
  auto* path = new (std::nothrow) PathObject{};
  if (path == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return path;
}

// Deleted as a PathObject, not as the PATHOBJ the caller holds, so that the chunks are released
// too.
PXWINAPI void EngDeletePath(PATHOBJ* ppo) { delete PathOf(ppo); }

PXWINAPI BOOL PATHOBJ_bMoveTo(PATHOBJ* ppo, POINTFIX ptfx) {
  PathObject* path = PathOf(ppo);
  if (path == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // A figure still in progress ends here without being closed.
  EndFigure(*path, false);
  path->chunks.push_back({PD_BEGINSUBPATH, {ptfx}});
  path->figureOpen = true;
  return TRUE;
}

PXWINAPI BOOL PATHOBJ_bPolyLineTo(PATHOBJ* ppo, POINTFIX* pptfx, ULONG cptfx) {
  PathObject* path = PathOf(ppo);
  if (!Building(path) || (pptfx == nullptr && cptfx != 0)) return FALSE;
  if (cptfx == 0) return TRUE;
  PathChunk& chunk = ChunkFor(*path, false);
  chunk.points.insert(chunk.points.end(), pptfx, pptfx + cptfx);
  // Each point adds one line, from the point before it; the start point of the move is not
  // counted.
  path->cCurves += cptfx;
  return TRUE;
}

PXWINAPI BOOL PATHOBJ_bPolyBezierTo(PATHOBJ* ppo, POINTFIX* pptfx, ULONG cptfx) {
  PathObject* path = PathOf(ppo);
  // Each cubic takes two control points and an end point, its start being the current point, so
  // the count must be a multiple of three.
  if (!Building(path) || cptfx % 3 != 0 || (pptfx == nullptr && cptfx != 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (cptfx == 0) return TRUE;
  PathChunk& chunk = ChunkFor(*path, true);
  chunk.points.insert(chunk.points.end(), pptfx, pptfx + cptfx);
  path->cCurves += cptfx / 3;
  path->fl |= PO_BEZIERS;
  return TRUE;
}

PXWINAPI BOOL PATHOBJ_bCloseFigure(PATHOBJ* ppo) {
  PathObject* path = PathOf(ppo);
  if (!Building(path)) return FALSE;
  EndFigure(*path, true);
  return TRUE;
}

PXWINAPI BOOL PxAppendPathChunk(PATHOBJ* ppo, FLONG flags, const POINTFIX* pptfx, ULONG cptfx) {
  PathObject* path = PathOf(ppo);
  if (path == nullptr || (pptfx == nullptr && cptfx != 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The added chunk carries its own flags and leaves no figure open, so lines or curves can follow
  // only after a new move.
  EndFigure(*path, false);
  path->chunks.push_back({flags, std::vector<POINTFIX>(pptfx, pptfx + cptfx)});
  return TRUE;
}

PXWINAPI void PATHOBJ_vEnumStart(PATHOBJ* ppo) {
  PathObject* path = PathOf(ppo);
  if (path == nullptr) return;
  EndFigure(*path, false);
  path->enumNext = 0;
}

PXWINAPI BOOL PATHOBJ_bEnum(PATHOBJ* ppo, PATHDATA* ppd) {
  PathObject* path = PathOf(ppo);
  if (path == nullptr || ppd == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Repeated here because a figure may have been started since PATHOBJ_vEnumStart; its last chunk
  // needs the end flag before it is handed out.
  EndFigure(*path, false);
  if (path->enumNext >= path->chunks.size()) {
    *ppd = {0, 0, nullptr};
    return FALSE;
  }
  PathChunk& chunk = path->chunks[path->enumNext++];
  *ppd = {chunk.flags, static_cast<ULONG>(chunk.points.size()), chunk.points.data()};
  // FALSE arrives together with the last chunk, so a caller must use the data before testing the
  // result. Three chunks give TRUE, TRUE, FALSE, and a further call gives an empty record. The
  // points stay in the path's own storage.
  return path->enumNext < path->chunks.size() ? TRUE : FALSE;
}

PXWINAPI void PATHOBJ_vGetBounds(PATHOBJ* ppo, RECTFX* prectfx) {
  const PathObject* path = PathOf(ppo);
  if (prectfx == nullptr) return;
  *prectfx = {0, 0, 0, 0};
  if (path == nullptr) return;
  bool first = true;
  for (const PathChunk& chunk : path->chunks) {
    for (const POINTFIX& p : chunk.points) {
      // The first point seeds the box; growing it from the zero rectangle would always take in the
      // origin. Control points count too, so the box holds every curve but may be larger than it.
      if (first) {
        *prectfx = {p.x, p.y, p.x, p.y};
        first = false;
        continue;
      }
      prectfx->xLeft = std::min(prectfx->xLeft, p.x);
      prectfx->yTop = std::min(prectfx->yTop, p.y);
      prectfx->xRight = std::max(prectfx->xRight, p.x);
      prectfx->yBottom = std::max(prectfx->yBottom, p.y);
    }
  }
}

std::vector<FlatFigure> FlattenPath(const PathObject& path) {
  std::vector<FlatFigure> figures;
  for (const PathChunk& chunk : path.chunks) {
    size_t first = 0;
    if (chunk.flags & PD_BEGINSUBPATH) {
      figures.push_back({{}, false});
      if (!chunk.points.empty()) figures.back().points.push_back({double(chunk.points[0].x), double(chunk.points[0].y)});
      // The start point is already stored, so lines and curves begin at the next one.
      first = 1;
    }
    // A chunk without PD_BEGINSUBPATH continues the latest figure; before any figure has begun
    // there is nothing to continue, and it is skipped.
    if (figures.empty()) continue;
    std::vector<FigurePoint>& points = figures.back().points;
    if (chunk.flags & PD_BEZIERS) {
      // The start point is passed by value, because adding to `points` may move the element it was
      // read from. An incomplete triple at the end is left out.
      for (size_t i = first; i + 2 < chunk.points.size(); i += 3) FlattenCubic(points.back(), &chunk.points[i], points);
    } else {
      for (size_t i = first; i < chunk.points.size(); ++i) points.push_back({double(chunk.points[i].x), double(chunk.points[i].y)});
    }
    if (chunk.flags & PD_CLOSEFIGURE) figures.back().closed = true;
  }
  return figures;
}
