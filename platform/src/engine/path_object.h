// Platform-internal view of the engine's path objects.
#pragma once

#include <vector>

#include "pxwin/engine_draw.h"

// One chunk of a path as PATHOBJ_bEnum hands it out.
struct PathChunk {
  FLONG flags;
  std::vector<POINTFIX> points;
};

// A path: the PATHOBJ the driver sees, with the engine's chunks.
struct PathObject : PATHOBJ {
  std::vector<PathChunk> chunks;
  size_t enumNext = 0;
  bool figureOpen = false;  // a move started a figure that is not yet ended
};

inline PathObject* PathOf(PATHOBJ* ppo) { return static_cast<PathObject*>(ppo); }
inline const PathObject* PathOf(const PATHOBJ* ppo) { return static_cast<const PathObject*>(ppo); }

// A point of a flattened figure, in 28.4 device units.
struct FigurePoint {
  double x;
  double y;
};
// One figure of a path with its curves flattened to lines.
struct FlatFigure {
  std::vector<FigurePoint> points;
  bool closed;
};
// Every figure of the path, curves flattened to within a sixteenth of a pixel.
std::vector<FlatFigure> FlattenPath(const PathObject& path);
