// The bands of a page: where each band lies on the page, and handing a drawn
// band to the printer.
#pragma once

#include "core/device.h"

// A printer with PJL speaks the PCL personality; one without speaks the
// host-based one.
inline bool IsPjlPrinter(const DeviceRecord* device) { return (device->settings.priv.printerCaps & CAPS_PJL) != 0; }

// The device a band surface belongs to; null (ERROR_INVALID_PARAMETER) for
// none.
DeviceRecord* DeviceOfSurface(SURFOBJ* pso);

// The origin of the band sent as number `bandIndex`, also kept in
// bandOriginX / bandOriginY. Horizontal bands go down the page; vertical
// bands run from the right edge to the left, the last one ending at column 0
// (its origin is negative when it is narrower than the others). Pages whose
// rows print against that order (ReversedBandOrder) get the same bands the
// other way round, so that the band printed first is drawn and sent first.
// After the last band the origin is (-1, -1) and the answer false.
bool NextBandOrigin(DeviceRecord* device, POINTL* origin);

// Sends the band just drawn, moves on to the next band and, after the last
// one, ends the sheet. The body of DrvNextBand and DrvSendPage. False only
// for a bad device; write failures are the writer's.
bool ShipBand(SURFOBJ* pso, POINTL* origin);
