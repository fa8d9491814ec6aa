// Putting cached glyph masks into a surface: a solid colour straight into
// 1- and 8-bit surfaces a 64-bit word at a time, any other brush, mix or
// format through the painter, run by run; always within the drawing area.
#pragma once

#include "engine/brush.h"
#include "engine/glyph_cache.h"
#include "engine/region.h"

// The depth of mask that DrawGlyph draws fastest with the painter on the surface.
ULONG MaskDepthFor(const SURFOBJ& so, const Painter& painter);

// Draws the mask (of MaskDepthFor's depth for the surface and painter) with
// its origin pixel at `origin` into the surface, only within `area`.
void DrawGlyph(const SURFOBJ& so, const GlyphMask& mask, POINTL origin, const Region& area, const Painter& painter);
