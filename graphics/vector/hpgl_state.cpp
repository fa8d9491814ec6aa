#include "vector/hpgl_state.h"

#include "core/device.h"

namespace {

constexpr FLOATL DEFAULT_MITER_LIMIT = 10.0f;

}  // namespace

// Forgets the dash copy and the raster fill pattern sent (a new job's printer
// has none), then starts from the initialised printer's state.
void ResetHpglState(DeviceRecord* device) {
  HpglState& state = device->hpglState;
  if (state.dashes != nullptr) PoolFree(device->pool, state.dashes);
  if (device->rasterFill != nullptr) PoolFree(device->pool, device->rasterFill);
  device->rasterFill = nullptr;
  device->rasterFillWidth = device->rasterFillHeight = 0;
  state = HpglState{};
  state.join = JOIN_MITER;
  state.endCap = ENDCAP_BUTT;
  state.miterLimit = DEFAULT_MITER_LIMIT;
  state.transform = XFORML{1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
  device->plotScale = 1.0f;
}
