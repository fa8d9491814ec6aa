/*
 * Maps the band being sent to its place on the page and moves the cursor there. The sending index
 * is clamped and, for reversed order, counted from the other end; the place times the band size
 * gives the edge in dots, which is scaled by the unit shift only when the move is written.
 */
#include "raster/band_start.h"

#include <algorithm>

#include "raster/commands.h"
#include "raster/page_offsets.h"

bool ReversedBandOrder(const DeviceRecord* device) {
  if (device->rotateBands) return MirrorsRows(device);
  return (device->settings.priv.privFlags & PRIV_FLAG_BOTTOM_UP) != 0;
}

WORD PageBandIndex(const DeviceRecord* device) {
  const WORD last = device->bandCount == 0 ? 0 : static_cast<WORD>(device->bandCount - 1);
  const WORD sent = std::min(device->bandIndex, last);
  // Of 5 bands sent in reverse, the first (index 0) has place 4.
  return ReversedBandOrder(device) ? static_cast<WORD>(last - sent) : sent;
}

BandStart BandStartPosition(const DeviceRecord* device) {
  const WORD index = PageBandIndex(device);
  const LONG offset = LONG{index} * device->bandSize;
  if (device->rotateBands) return {index, device->pageExtent - offset, 0};
  return {index, 0, offset};
}

bool StartBandRaster(DeviceRecord* device, const SURFOBJ& band) {
  // The cursor and raster caches are dropped before the move, so the move is written in full and
  // the next transfer starts raster graphics again.
  ForgetRasterPosition(device);
  device->rasterStarted = 0;
  const BandStart start = BandStartPosition(device);
  const BYTE shift = device->unitShift;
  if (device->rotateBands) return MoveToX(device, start.x << shift);
  // On a page of 1000 dots with bands of 300, the band at 600 starts at 100; the one at 900 would
  // start at -200 and is held at 0.
  if (band.lDelta < 0)
    return MoveToY(device, std::max<LONG>(0, device->pageExtent - start.y - device->bandSize) << shift);
  return MoveToY(device, start.y << shift);
}
