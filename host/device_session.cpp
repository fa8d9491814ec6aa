#include "host/device_session.h"

#include <string>
#include <vector>

#include "host/host_error.h"

namespace {

template <class Function>
Function RequireEntry(const GraphicsDriver& driver, ULONG index, const char* name) {
  auto function = driver.Entry<Function>(index);
  if (function == nullptr) throw HostError(std::string("the graphics library has no ") + name, ERROR_PROC_NOT_FOUND);
  return function;
}

}  // namespace

EnabledDevice::EnabledDevice(const GraphicsDriver& driver, HANDLE printer, LPCWSTR printerName,
                             const DEVMODEW* settings)
    : driver_(driver) {
  auto enable = RequireEntry<PFN_DrvEnablePDEV>(driver, INDEX_DrvEnablePDEV, "DrvEnablePDEV");
  auto complete = RequireEntry<PFN_DrvCompletePDEV>(driver, INDEX_DrvCompletePDEV, "DrvCompletePDEV");
  RequireEntry<PFN_DrvDisablePDEV>(driver, INDEX_DrvDisablePDEV, "DrvDisablePDEV");
  engineDevice_ = PxCreateEngineDevice();
  if (engineDevice_ == nullptr) throw HostError("cannot make an engine device", GetLastError());
  // The engine hands the driver copies it may change.
  std::u16string name = printerName == nullptr ? std::u16string() : std::u16string(printerName);
  std::vector<BYTE> record;
  if (settings != nullptr) {
    const BYTE* bytes = reinterpret_cast<const BYTE*>(settings);
    record.assign(bytes, bytes + settings->dmSize + settings->dmDriverExtra);
  }
  HSURF patterns[HS_DDI_MAX] = {};
  device_ = enable(record.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(record.data()), nullptr, HS_DDI_MAX, patterns, sizeof gdiInfo_,
                   reinterpret_cast<ULONG*>(&gdiInfo_), sizeof devInfo_, &devInfo_, engineDevice_,
                   printerName == nullptr ? nullptr : name.data(), printer);
  if (device_ == nullptr) {
    const DWORD error = GetLastError();
    PxDeleteEngineDevice(engineDevice_);
    throw HostError("the graphics library cannot enable a device for the printer", error);
  }
  PxSetEngineDevicePdev(engineDevice_, device_);
  PxSetEngineDeviceDriver(engineDevice_, &driver.EnableData(), &devInfo_);
  complete(device_, engineDevice_);
}

DeviceQueryRecord EnabledDevice::Query() const {
  auto escape = RequireEntry<PFN_DrvEscape>(driver_, INDEX_DrvEscape, "DrvEscape");
  // The engine asks on the device's surface; the driver reads only its device.
  SURFOBJ surface{};
  surface.dhpdev = device_;
  DeviceQueryRecord query{};
  const ULONG answer = escape(&surface, DEVICE_QUERY_ESCAPE, 0, nullptr, sizeof query, &query);
  if (answer == ESCAPE_FAILED || answer == 0) {
    throw HostError("the graphics library does not report the device", GetLastError());
  }
  if (answer != sizeof query || query.size != sizeof query || query.version != DEVICE_QUERY_VERSION) {
    throw HostError("the graphics library reports the device in another version", ERROR_INVALID_DATA);
  }
  return query;
}

EnabledDevice::~EnabledDevice() {
  driver_.Entry<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV)(device_);
  PxDeleteEngineDevice(engineDevice_);
}
