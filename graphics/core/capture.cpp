// The capture buffer: output diverted while white text is drawn, replayed by
// the page output after the band's raster.
#include "core/output.h"

#include <cstring>

namespace {

constexpr DWORD CAPTURE_GROWTH = 2048;
// A capture never grows past this; text of a page is far smaller.
constexpr DWORDLONG CAPTURE_LIMIT = 0x40000000;

BYTE* DataOf(CaptureBuffer* buffer) { return reinterpret_cast<BYTE*>(buffer + 1); }

// Empties the buffer's data and resets its header.
void EmptyCapture(CaptureBuffer* buffer) {
  buffer->counters[0] = buffer->counters[1] = buffer->counters[2] = 0;
  buffer->marker = -1;
  buffer->used = 0;
  buffer->writePointer = DataOf(buffer);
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

// Appends, first moving the buffer into a larger pool block when the bytes do
// not fit.
void CaptureBytes(DeviceRecord* device, const void* bytes, DWORD length) {
  if (device == nullptr || device->captureBuffer == nullptr || bytes == nullptr || length == 0) return;
  CaptureBuffer* buffer = device->captureBuffer;
  const DWORDLONG needed = DWORDLONG{buffer->used} + length;
  if (needed > buffer->capacity) {
    const DWORDLONG overflow = needed - buffer->capacity;
    const DWORDLONG capacity = buffer->capacity + (overflow / CAPTURE_GROWTH + 1) * CAPTURE_GROWTH;
    if (capacity > CAPTURE_LIMIT) return;
    auto* grown = static_cast<CaptureBuffer*>(PoolAlloc(device->pool, sizeof(CaptureBuffer) + capacity));
    if (grown == nullptr) return;
    std::memcpy(grown, buffer, sizeof(CaptureBuffer) + buffer->used);
    grown->capacity = static_cast<DWORD>(capacity);
    grown->writePointer = DataOf(grown) + grown->used;
    PoolFree(device->pool, buffer);
    device->captureBuffer = buffer = grown;
  }
  std::memcpy(buffer->writePointer, bytes, length);
  buffer->writePointer += length;
  buffer->used += length;
}
