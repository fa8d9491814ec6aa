// The standard band transfer of the PCL personality: rows with compression
// methods 0 (none), 2 (PackBits) and 9 (delta row), blank rows skipped with
// relative moves, vertical bands turned so that their byte columns become
// printer rows.
#pragma once

#include "core/device.h"

// Sends one band (a 1 bit per pixel bitmap as the engine drew it, a set bit
// meaning white) after its band start; the band is white again afterwards.
// Without a work area that takes the band's rows, or for a band that is not
// 1 bit per pixel, nothing is sent and the band is only made white again.
void TransferBandStandard(DeviceRecord* device, const SURFOBJ* band);

// Sends one row of printer data (a set bit black). A negative length -L
// means the printer holds no usable seed row: the L bytes go as method 2
// when more than L / 3 neighbouring bytes are equal, else as method 0. A
// positive length L sends them as method 9 against the seed row. The bytes
// become the seed row either way. False when the write failed or the row is
// longer than the work area's seed row.
bool SendRasterRow(DeviceRecord* device, const BYTE* row, LONG length);
