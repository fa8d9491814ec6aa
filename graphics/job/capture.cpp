// The capture buffer: output diverted while white text is drawn, replayed by
// the page output after the band's raster.
#include "job/capture.h"

namespace {

// Empties the buffer's data and resets its header.
void EmptyCapture(CaptureBuffer* buffer) {
  buffer->counters[0] = buffer->counters[1] = buffer->counters[2] = 0;
  buffer->marker = -1;
  buffer->used = 0;
  buffer->writePointer = CaptureData(buffer);
}

}  // namespace

// A pool block of header and data, emptied.
CaptureBuffer* NewCaptureBuffer(DeviceRecord* device, DWORD capacity) {
  if (device == nullptr) return nullptr;
  auto* buffer = static_cast<CaptureBuffer*>(PoolAlloc(device->pool, sizeof(CaptureBuffer) + SIZE_T{capacity}));
  if (buffer == nullptr) return nullptr;
  buffer->capacity = capacity;
  EmptyCapture(buffer);
  return buffer;
}

// The data bytes written so far.
std::span<const BYTE> CapturedBytes(const CaptureBuffer* buffer) {
  if (buffer == nullptr) return {};
  return {reinterpret_cast<const BYTE*>(buffer + 1), buffer->used};
}

// Empties the buffer and, when asked, the markers of the captured stream.
void ResetCapture(DeviceRecord* device, bool alsoPositions) {
  if (device == nullptr) return;
  if (device->captureBuffer != nullptr) EmptyCapture(device->captureBuffer);
  if (alsoPositions) ResetCapturePositions(device);
}

// The positions start over; the captured bytes stay.
void ResetCapturePositions(DeviceRecord* device) {
  if (device == nullptr) return;
  device->capturePositionX = 0;
  device->capturePositionY = 0;
  device->captureCachedValue = -1;
  device->captureCachedCompanion = 0;
}
