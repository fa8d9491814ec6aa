// A device record with nothing but its writer set up, for the tests of the
// output buffer and the formatters.
#pragma once

#include <memory>
#include <string>

#include "core/device.h"
#include "core/output.h"

struct WriterDevice {
  // Sending to `printer` (none: bytes stay in the buffer until flushed), at
  // 600 dpi with plotScale 1.
  explicit WriterDevice(HANDLE printer = nullptr);
  ~WriterDevice();
  WriterDevice(const WriterDevice&) = delete;
  WriterDevice& operator=(const WriterDevice&) = delete;

  DeviceRecord* operator->() const { return record.get(); }
  DeviceRecord* get() const { return record.get(); }
  // The bytes waiting in the buffer.
  std::string Pending() const;

  std::unique_ptr<DeviceRecord> record;
};
