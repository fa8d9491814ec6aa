// The device record the drawing-hook fuzz targets share between inputs.
#pragma once

#include "core/device.h"
#include "core/output.h"
#include "fuzz_input.h"

// Readies the record for the next input: no spooler stands behind it, so a
// failed write is forgotten and every input gets as far as it can; the band
// lies where the input says.
inline void RestartDevice(DeviceRecord& record, FuzzInput& in) {
  record.stateFlags = 0;
  ResetOutput(&record);
  record.bandOriginX = static_cast<SHORT>(in.Word());
  record.bandOriginY = static_cast<SHORT>(in.Word());
}
