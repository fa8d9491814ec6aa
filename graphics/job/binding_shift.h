// The binding offset of a duplex job at 1200 dpi: the page is moved away
// from the binding edge before it goes out, the other way on back sides.
#pragma once

#include "core/device.h"

// Sends the band moved by the binding offset through the 1200 dpi transfer
// (after its band start), and makes the band white. False, with nothing
// sent, when no shift applies (no printer duplex with a binding offset, not
// 1200 dpi, a page of more than one band) or the shifted copy cannot be made.
bool ShiftForBinding(DeviceRecord* device, SURFOBJ* band);
