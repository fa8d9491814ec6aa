/*
 * Sizes one pool block per device from the row length and records it in device->rasterWork, whose
 * stored sizes then both locate the parts inside the block and decide which rows fit.
 */
#include "raster/raster_work.h"

#include <algorithm>

#include "raster/row_encoders.h"

namespace {

constexpr DWORD OUTPUT_SIZE = 51000;
constexpr DWORD SEED_SIZE = 1295;
constexpr DWORD HEADER_SIZE = 5;  // the record header some transfers keep in front of their output
constexpr DWORD SIZE_HORIZONTAL = 52295;
constexpr DWORD SIZE_VERTICAL = 57395;
constexpr DWORD SIZE_VERTICAL_1200 = 62495;
constexpr SHORT DPI_1200 = 1200;

}  // namespace

bool MakeRasterWork(DeviceRecord* device, DWORD rowBytes, bool rotated) {
  // Freeing first returns an earlier block to the pool and clears the record, so a failed
  // allocation below leaves the device with no work area.
  FreeRasterWork(device);
  RasterWork work{};
  work.outputSize =
      std::max(OUTPUT_SIZE, HEADER_SIZE + std::max(PackBitsBound(rowBytes, 0), DeltaRowBound(rowBytes, 0)));
  work.seedSize = std::max(SEED_SIZE, rowBytes);
  work.groupRowSize = rotated ? rowBytes : 0;
  const DWORD minimum = !rotated                                         ? SIZE_HORIZONTAL
                        : device->settings.dm.dmPrintQuality == DPI_1200 ? SIZE_VERTICAL_1200
                                                                         : SIZE_VERTICAL;
  // The fixed minimum wins for ordinary rows: rotated at 1200 dpi, 51000 + 1295 + 8 * 1275 is
  // exactly 62495, so only rows over 1275 bytes enlarge the block.
  const SIZE_T size =
      std::max<SIZE_T>(minimum, SIZE_T{work.outputSize} + work.seedSize + SIZE_T{8} * work.groupRowSize);
  work.bytes = static_cast<BYTE*>(PoolAlloc(device->pool, size));
  if (work.bytes == nullptr) return false;
  device->rasterWork = work;
  return true;
}

void FreeRasterWork(DeviceRecord* device) {
  if (device->rasterWork.bytes != nullptr) PoolFree(device->pool, device->rasterWork.bytes);
  device->rasterWork = {};
}

bool RasterWorkFits(const DeviceRecord* device, DWORD rowBytes, bool rotated) {
  const RasterWork& work = device->rasterWork;
  return work.bytes != nullptr && rowBytes <= work.seedSize && (!rotated || rowBytes <= work.groupRowSize);
}
