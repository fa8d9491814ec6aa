// The capture buffer: output diverted while white text is drawn, replayed by
// the page output after the band's raster.
#pragma once

#include <span>

#include "core/device.h"

// A capture buffer with room for `capacity` data bytes, from the device pool,
// reset; none when memory is short.
CaptureBuffer* NewCaptureBuffer(DeviceRecord* device, DWORD capacity);
// The captured bytes.
std::span<const BYTE> CapturedBytes(const CaptureBuffer* buffer);
// Empties the capture buffer (when the device has one); with `alsoPositions`
// it also forgets where the captured stream stands.
void ResetCapture(DeviceRecord* device, bool alsoPositions);
// Forgets where the captured stream stands (the next position is written in
// full), keeping what was captured.
void ResetCapturePositions(DeviceRecord* device);
