// A device of the graphics library, as the engine makes one for a printer and
// a settings record: enabled, completed, and disabled at the end of its life.
#pragma once

#include "host/graphics_driver.h"
#include "pxgrdrv/device_query.h"
#include "pxwin/ddi.h"

class EnabledDevice {
 public:
  // Enables and completes a device for `printer` (named `printerName`) with
  // the application's settings record (none: the defaults). Throws HostError
  // when the driver refuses.
  EnabledDevice(const GraphicsDriver& driver, HANDLE printer, LPCWSTR printerName, const DEVMODEW* settings);
  // DrvDisablePDEV, then the engine's side of the device goes.
  ~EnabledDevice();
  EnabledDevice(const EnabledDevice&) = delete;
  EnabledDevice& operator=(const EnabledDevice&) = delete;

  DHPDEV Handle() const { return device_; }
  HDEV EngineDevice() const { return engineDevice_; }
  // The driver's answers at enable.
  const GDIINFO& GdiInfo() const { return gdiInfo_; }
  const DEVINFO& DevInfo() const { return devInfo_; }
  // What the driver reports of the device through its private escape: the
  // job's settings and papers. Throws HostError when the driver does not
  // answer with a record of the version this host reads.
  DeviceQueryRecord Query() const;

 private:
  const GraphicsDriver& driver_;
  HDEV engineDevice_ = nullptr;
  DHPDEV device_ = nullptr;
  GDIINFO gdiInfo_{};
  DEVINFO devInfo_{};
};
