// The user-interface library as the spooler and applications hold it: loaded
// by name, its exports found by name.
#pragma once

#include "pxwin/module.h"
#include "pxwin/winddiui.h"

constexpr char16_t UI_LIBRARY_NAME[] = u"pxuidrv8.dll";

class UiDriver {
 public:
  // Loads the library; throws HostError when it cannot be loaded or lacks
  // DrvDeviceCapabilities.
  explicit UiDriver(LPCWSTR libraryName = UI_LIBRARY_NAME);
  ~UiDriver();
  UiDriver(const UiDriver&) = delete;
  UiDriver& operator=(const UiDriver&) = delete;

  HMODULE Module() const { return module_; }
  PFN_DrvDeviceCapabilities DeviceCapabilities() const { return deviceCapabilities_; }
  // Another export by name, as the spooler finds it; throws HostError when
  // the library lacks it.
  template <class Function>
  Function Export(const char* name) const {
    return reinterpret_cast<Function>(FindExport(name));
  }

 private:
  FARPROC FindExport(const char* name) const;
  HMODULE module_ = nullptr;
  PFN_DrvDeviceCapabilities deviceCapabilities_ = nullptr;
};
