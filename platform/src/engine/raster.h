// Rasterising shapes with FreeType: outlines in device pixels become the
// runs of pixels they cover at least half, and strokes become outlines.
#pragma once

#include <functional>
#include <vector>

#include "engine/path_object.h"
#include "pxwin/errors.h"
#include "pxwin/types.h"

// Coordinates beyond this (pixels) are pinned: far outside any surface, and
// within what FreeType computes with. Pens are at most this wide.
constexpr double FARTHEST = 1 << 22;

// Receives the pixels [x0, x1) of row y that a shape covers.
using RunSink = std::function<void(LONG y, LONG x0, LONG x1)>;

// A rectangle in 26.6 device coordinates, edges included.
struct CutBox {
  double left;
  double top;
  double right;
  double bottom;
  bool Holds(double x, double y) const;
};

// A shape in 26.6 device coordinates (y down), as FreeType takes it.
class Outline {
 public:
  void MoveTo(double x, double y);
  void LineTo(double x, double y);
  // A cubic Bézier from the current point.
  void CubicTo(double x1, double y1, double x2, double y2, double x3, double y3);
  // A point in FreeType's own form: 26.6 coordinates and its curve tag.
  void AddPoint(long x, long y, char tag);
  // Ends the contour in progress; FreeType closes every contour.
  void EndContour();
  // Appends every contour of another outline.
  void Append(const Outline& other);
  size_t PointCount() const { return points_.size(); }
  bool Empty() const { return points_.empty(); }

  // The pixels of the outline within `clip` (rows and columns, right and
  // bottom exclusive): those covered at least half, by the winding or the
  // even-odd rule; an outline reaching far beyond the clip is cut to it first.
  // ERROR_SUCCESS, ERROR_NOT_ENOUGH_MEMORY when FreeType ran
  // out of memory, or ERROR_INVALID_PARAMETER when it refuses the shape.
  DWORD Fill(bool evenOdd, const RECTL& clip, const RunSink& sink) const;

 private:
  struct Point {
    long x;
    long y;
  };
  // The outline cut to `box` (Sutherland-Hodgman): every point inside keeps
  // its winding number, so the pixels inside are filled alike.
  Outline CutTo(const CutBox& box) const;
  std::vector<Point> points_;
  std::vector<char> tags_;
  std::vector<size_t> contours_;  // the last point of each
  size_t contourStart_ = 0;
};

// The path's figures as an outline; coordinates are 28.4.
Outline OutlineOfPath(const PathObject& path);

// How a pen draws.
struct StrokeStyle {
  double width;       // pixels
  ULONG join;         // JOIN_ROUND, JOIN_BEVEL, JOIN_MITER
  ULONG endCap;       // ENDCAP_ROUND, ENDCAP_SQUARE, ENDCAP_BUTT
  double miterLimit;  // miter length over line width, at most MOST_MITER_LIMIT
  std::vector<double> dashes;  // on and off lengths in pixels; empty: solid
  double dashOffset;           // pixels into the dash pattern at the start of each figure
};

// Miter limits beyond this are taken as this: FreeType's fixed-point miter
// arithmetic overflows past it, and such miters only appear at corners that
// turn back on themselves.
constexpr double MOST_MITER_LIMIT = 10000;

// How far (pixels) the pen's marks reach from the path, generously.
double StrokeReach(const StrokeStyle& style);

// Calls `fill` with outlines that together cover the stroke of the figures
// (28.4 coordinates) within `area` (pixels); each stays within FreeType's size
// limits. Dashes farther from `area` than the pen reaches and dashes shorter
// than FreeType's grid (1/64 pixel) are left out; a pattern that would cut the
// path into more than MOST_DASH_PIECES dashes, or more than MOST_DRAWN_DASHES
// within the pen's reach of `area`, strokes it solid. Returns
// ERROR_SUCCESS, the first error of `fill`, or an error as Outline::Fill's.
DWORD StrokeFigures(const std::vector<FlatFigure>& figures, const StrokeStyle& style, const RECTL& area,
                    const std::function<DWORD(const Outline&)>& fill);

// The most dash pieces one path is cut into: a pattern far finer than a pixel
// over a long line would make billions. Each piece in reach of the band is
// stroked, at a microsecond or two: fewer of those.
constexpr double MOST_DASH_PIECES = 1000000;
constexpr double MOST_DRAWN_DASHES = 100000;
