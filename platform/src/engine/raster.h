// Rasterising shapes with FreeType: outlines in device pixels become the
// runs of pixels they cover at least half, and strokes become outlines.
#pragma once

#include <functional>
#include <vector>

#include "engine/path_object.h"
#include "pxwin/types.h"

// Receives the pixels [x0, x1) of row y that a shape covers.
using RunSink = std::function<void(LONG y, LONG x0, LONG x1)>;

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
  // even-odd rule. False when FreeType fails.
  bool Fill(bool evenOdd, const RECTL& clip, const RunSink& sink) const;

 private:
  struct Point {
    long x;
    long y;
  };
  std::vector<Point> points_;
  std::vector<char> tags_;
  std::vector<short> contours_;
  size_t contourStart_ = 0;
};

// The path's figures as an outline; coordinates are 28.4.
Outline OutlineOfPath(const PathObject& path);

// How a pen draws.
struct StrokeStyle {
  double width;       // pixels
  ULONG join;         // JOIN_ROUND, JOIN_BEVEL, JOIN_MITER
  ULONG endCap;       // ENDCAP_ROUND, ENDCAP_SQUARE, ENDCAP_BUTT
  double miterLimit;  // miter length over line width
  std::vector<double> dashes;  // on and off lengths in pixels; empty: solid
  double dashOffset;           // pixels into the dash pattern at the start of each figure
};

// Calls `fill` with outlines that together cover the stroke of the figures
// (28.4 coordinates); each stays within FreeType's size limits. False when
// FreeType fails.
bool StrokeFigures(const std::vector<FlatFigure>& figures, const StrokeStyle& style,
                   const std::function<bool(const Outline&)>& fill);
