/*
 * Sets the signatures, pool, sending flag and resolution the writer tests rely on and resets the
 * output state last; the pool is destroyed before the record that points to it.
 */
#include "writer_fixture.h"

WriterDevice::WriterDevice(HANDLE printer) : record(std::make_unique<DeviceRecord>()) {
  record->headSignature = record->tailSignature = DEVICE_SIGNATURE;
  record->printer = printer;
  record->pool = PoolCreate();
  record->sending = 1;
  record->plotScale = 1.0f;
  record->settings.dm.dmPrintQuality = 600;
  ResetOutput(record.get());
}

WriterDevice::~WriterDevice() { PoolDestroy(record->pool); }

std::string WriterDevice::Pending() const {
  return std::string(reinterpret_cast<const char*>(record->outBuffer), record->outCount);
}
