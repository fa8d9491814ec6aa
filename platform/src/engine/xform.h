// Platform-internal view of transform objects.
#pragma once

#include "pxwin/engine_draw.h"

struct XformObject : XFORMOBJ {
  XFORML m;
};

inline XformObject* XformOf(XFORMOBJ* pxo) { return static_cast<XformObject*>(pxo); }

// How much the transform scales lengths: the root of its determinant's size
// (1 for none).
double LengthScale(XFORMOBJ* pxo);
