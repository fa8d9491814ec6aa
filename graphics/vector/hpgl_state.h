// Resetting the driver's copy of the printer's HP-GL/2 context.
#pragma once

#include "core/device.h"

// The state of a printer that has just been initialised: miter joins, butt
// caps, miter limit 10, pen width 0, solid lines, pen colour 0, no window, the
// identity transform, no raster fill pattern. Also sets the millimetre scale
// of the writer to 1.
void ResetHpglState(DeviceRecord* device);
