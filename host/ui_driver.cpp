#include "host/ui_driver.h"

#include "host/host_error.h"

UiDriver::UiDriver(LPCWSTR libraryName) {
  module_ = LoadLibraryW(libraryName);
  if (module_ == nullptr) throw HostError("cannot load the user-interface library", GetLastError());
  FARPROC address = GetProcAddress(module_, "DrvDeviceCapabilities");
  if (address == nullptr) {
    const DWORD error = GetLastError();
    FreeLibrary(module_);
    throw HostError("the user-interface library has no DrvDeviceCapabilities", error);
  }
  deviceCapabilities_ = reinterpret_cast<PFN_DrvDeviceCapabilities>(address);
}

UiDriver::~UiDriver() { FreeLibrary(module_); }
