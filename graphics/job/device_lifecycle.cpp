// The life of a device: enabled for a printer with a settings record,
// completed with the engine's handle, disabled with everything it holds.
#include "core/entry_points.h"

#include <algorithm>
#include <cstring>

#include "core/device.h"
#include "core/device_caps.h"
#include "core/driver.h"
#include "core/output.h"
#include "job/device_setup.h"
#include "modeldesc/load.h"
#include "text/device_fonts.h"
#include "pxwin/kernel.h"
#include "pxwin/spooler.h"
#include "text/download.h"

namespace {

constexpr DWORD DRIVER_INFO_LEVEL = 2;

// Releases what the device holds and its pool, the record included. The
// caller's last error survives.
void ReleaseDevice(DeviceRecord* device) {
  const DWORD error = GetLastError();
  if (device->palette != nullptr) EngDeletePalette(device->palette);
  ResetOutput(device);
  FreePrinterData(device->printerData);
  FreeModelData(device->modelData);
  FreeDownloads(device);
  device->headSignature = device->tailSignature = 0;
  PoolDestroy(device->pool);
  SetLastError(error);
}

// The printer's driver information (level 2) in a LocalAlloc block; none
// with the last error set.
DRIVER_INFO_2W* FetchDriverInfo(HANDLE printer) {
  DWORD needed = 0;
  if (GetPrinterDriverW(printer, nullptr, DRIVER_INFO_LEVEL, nullptr, 0, &needed) ||
      GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed < sizeof(DRIVER_INFO_2W)) {
    return nullptr;
  }
  auto* info = static_cast<DRIVER_INFO_2W*>(LocalAlloc(LPTR, needed));
  if (info == nullptr) return nullptr;
  if (!GetPrinterDriverW(printer, nullptr, DRIVER_INFO_LEVEL, reinterpret_cast<LPBYTE>(info), needed, &needed)) {
    LocalFree(info);
    return nullptr;
  }
  return info;
}

// The model of the printer, located and loaded under the model lock.
bool LoadPrinterModel(DeviceRecord* device, DRIVER_INFO_2W*& driverInfo) {
  ModelLock lock;
  if (!lock.held) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  driverInfo = FetchDriverInfo(device->printer);
  if (driverInfo == nullptr) return false;
  if (driverInfo->pDataFile == nullptr) {
    SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
    return false;
  }
  SetLastError(ERROR_SUCCESS);
  device->modelData = LoadModelData(driverInfo->pDataFile, MODEL_LOAD_GRAPHICS);
  if (device->modelData == nullptr && GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_INVALID_DATA);
  return device->modelData != nullptr;
}

// The halftone adjustment the surface starts from.
void FillHalftoneRecord(DeviceRecord* device) {
  HalftoneRecord& record = *device->halftone;
  record.flags = 0;
  record.mode = 2;
  record.level = 1;
  record.maximum = 255;
  record.reserved4 = 0;
  record.limit = 255;
  record.colorAdjustment = device->settings.priv.colorAdjustment;
}

// The font bookkeeping of the job: which device fonts were sent, and a place
// for each font's record.
bool MakeFontState(DeviceRecord* device) {
  const DWORD count = device->deviceFontCount;
  device->fontsSent = BitSetCreate(device->pool, count);
  device->fontsWorking = BitSetCreate(device->pool, count);
  if (device->fontsSent == nullptr || device->fontsWorking == nullptr) return false;
  if (count == 0) return true;
  device->fontItems = static_cast<void**>(PoolAlloc(device->pool, SIZE_T{count} * sizeof(void*)));
  return device->fontItems != nullptr && LoadResidentFonts(device);
}

// Everything after the record exists; false leaves the release to the caller.
bool BuildDevice(DeviceRecord* device, DEVMODEW* pdm, LPWSTR pwszDeviceName, ULONG cjCaps, ULONG* pdevcaps,
                 ULONG cjDevInfo, DEVINFO* pdi) {
  DRIVER_INFO_2W* driverInfo = nullptr;
  const bool loaded = LoadPrinterModel(device, driverInfo);
  LocalFree(driverInfo);
  if (!loaded) return false;

  ResetOutput(device);
  device->halftone = static_cast<HalftoneRecord*>(PoolAlloc(device->pool, sizeof(HalftoneRecord)));
  if (device->halftone == nullptr || !SetUpDevice(device, pdm, pwszDeviceName)) return false;

  GDIINFO gdiInfo;
  FillGdiInfo(device, gdiInfo);
  if (pdevcaps != nullptr) std::memcpy(pdevcaps, &gdiInfo, std::min<SIZE_T>(cjCaps, sizeof gdiInfo));
  FillHalftoneRecord(device);
  // A fit-to-paper job is laid out on its target paper from here on.
  if (device->settings.priv.scalingMode == 1) {
    device->paperGeometry = device->fitGeometry2;
    device->settings.dm.dmPaperSize = static_cast<SHORT>(device->settings.priv.fitPaperSize2);
  }

  ChooseDeviceFonts(device);
  DEVINFO devInfo;
  if (!FillDevInfo(device, devInfo)) return false;
  if (pdi != nullptr) std::memcpy(pdi, &devInfo, std::min<SIZE_T>(cjDevInfo, sizeof devInfo));
  return MakeFontState(device);
}

}  // namespace

// A new device for the printer `hDriver`, or none with the last error set.
DHPDEV DrvEnablePDEV(DEVMODEW* pdm, LPWSTR, ULONG cPat, HSURF* phsurfPatterns, ULONG cjCaps, ULONG* pdevcaps,
                     ULONG cjDevInfo, DEVINFO* pdi, HDEV, LPWSTR pwszDeviceName, HANDLE hDriver) {
  Pool* pool = PoolCreate();
  auto* device = static_cast<DeviceRecord*>(PoolAlloc(pool, sizeof(DeviceRecord)));
  if (device == nullptr) {
    PoolDestroy(pool);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  device->printer = hDriver;
  device->pool = pool;
  device->moduleHandle = DriverModule();
  device->documentName = nullptr;
  if (device->moduleHandle == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    ReleaseDevice(device);
    return nullptr;
  }
  if (!BuildDevice(device, pdm, pwszDeviceName, cjCaps, pdevcaps, cjDevInfo, pdi)) {
    ReleaseDevice(device);
    return nullptr;
  }
  if (phsurfPatterns != nullptr) std::fill_n(phsurfPatterns, cPat, nullptr);
  return HandleOf(device);
}

// Remembers the engine's handle of the device.
void DrvCompletePDEV(DHPDEV dhpdev, HDEV hdev) {
  DeviceRecord* device = CheckDevice(dhpdev);
  if (device != nullptr) device->engineDevice = hdev;
}

// Releases the device and everything it holds.
void DrvDisablePDEV(DHPDEV dhpdev) {
  DeviceRecord* device = CheckDevice(dhpdev);
  if (device != nullptr) ReleaseDevice(device);
}
