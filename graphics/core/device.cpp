#include "core/device.h"

// Both signatures must hold; anything else is not a device of this library.
DeviceRecord* CheckDevice(DHPDEV handle) {
  DeviceRecord* device = DeviceOf(handle);
  if (device == nullptr || device->headSignature != DEVICE_SIGNATURE || device->tailSignature != DEVICE_SIGNATURE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return device;
}

DeviceRecord* CheckSurfaceDevice(const SURFOBJ* surface) { return CheckDevice(surface != nullptr ? surface->dhpdev : nullptr); }
