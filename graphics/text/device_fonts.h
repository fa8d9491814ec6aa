// The printer's resident fonts as device fonts: the font resources the device
// offers the engine, their metrics rescaled for the device where the face is
// a fixed-size one, and the measures the text output and the font queries
// share.
#pragma once

#include "core/device.h"
#include "pxgrdrv/font_resource.h"

// Loads the resource of every offered font into fontItems (a private copy
// for faces that are rescaled); false when one is missing or malformed.
bool LoadResidentFonts(DeviceRecord* device);
// The resource of device font n (1-based), as fontItems holds it; none for a
// number outside 1 ... deviceFontCount.
BYTE* LoadResidentFont(const DeviceRecord* device, ULONG n);
// Rescales a fixed-size face's metrics to the device's resolution, once.
void ScaleFontMetrics(const DeviceRecord* device, BYTE* resource);

IFIMETRICS* MetricsOf(BYTE* resource);
const IFIMETRICS* MetricsOf(const BYTE* resource);
// The advance width of code `code` in font units.
WORD WidthOf(const BYTE* resource, ULONG code);
// The font number the model gives device font n (its resource id), 0 when none.
const FontRecord* ModelFontAt(const DeviceRecord* device, ULONG n);

// The length of a vector, rounded up to a whole number.
LONG VectorLength(POINTL v);
// The font's transform applied to the notional point (x, y), in 28.4 device
// units; false without a transform.
bool NotionalToDevice(FONTOBJ* font, LONG x, LONG y, POINTL& out);
