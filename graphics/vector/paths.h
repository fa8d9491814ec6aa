// Paths as HP-GL/2: the engine's path objects written as polygons, encoded
// polylines and Bézier groups, and its clip objects as input windows. Path
// points arrive in the band's coordinates (28.4 fixed point); they are
// written at their place on the page.
#pragma once

#include "core/device.h"

enum class PathMode {
  STROKE,  // closed figures become outlined polygons, open ones pen-down lines
  FILL,    // every figure is a subpolygon of one polygon, closed with PM2;
};

enum class PathWritten {
  NOTHING,    // the path has no point
  WRITTEN,    // in fill mode a polygon is in the buffer
  MALFORMED,  // nothing was written (ERROR_INVALID_PARAMETER)
};
// Writes the path, checked whole before its first byte.
PathWritten WritePathAsVectors(DeviceRecord* device, PATHOBJ* path, PathMode mode);

// How drawing is to be clipped.
enum class ClipPlan {
  NONE,        // no window needed, or the window in force is right
  RECTANGLES,  // one window per rectangle of the region: draw once in each
  EMPTY,       // nothing of the object is inside
  ENGINE,      // a region of too many rectangles: the engine draws the object
};
// Where an object whose bounds are `bounds` (band coordinates) is to be
// clipped by `clip`; for a rectangle, the window is set here.
ClipPlan ApplyClip(DeviceRecord* device, CLIPOBJ* clip, const RECTL& bounds);
// For ClipPlan::RECTANGLES: the window of the region's next rectangle that
// meets `bounds`; false after the last.
bool NextClipRectangle(DeviceRecord* device, CLIPOBJ* clip, const RECTL& bounds);
