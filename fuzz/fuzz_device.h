// The device record the drawing-hook fuzz targets share between inputs.
#pragma once

#include "core/device.h"
#include "core/output.h"
#include "fuzz_input.h"

// A record with its pool, signatures and a 600 dpi page, as a device has it
// once enabled.
inline void OpenFuzzDevice(DeviceRecord& record) {
  record.headSignature = record.tailSignature = DEVICE_SIGNATURE;
  record.pool = PoolCreate();
  record.plotScale = 1.0f;
  record.settings.dm.dmPrintQuality = 600;
}

// Readies the record for the next input: no spooler stands behind it, so a
// failed write is forgotten and every input gets as far as it can; the band
// lies where the input says.
inline void RestartDevice(DeviceRecord& record, FuzzInput& in) {
  record.stateFlags = 0;
  ResetOutput(&record);
  record.bandOriginX = static_cast<SHORT>(in.Word());
  record.bandOriginY = static_cast<SHORT>(in.Word());
}
