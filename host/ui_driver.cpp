/*
 * Holds a loaded library for the object's life and turns failed loads and lookups into HostError;
 * DrvDeviceCapabilities is resolved at once.
 */
#include "host/ui_driver.h"

#include <string>

#include "host/host_error.h"

UiDriver::UiDriver(LPCWSTR libraryName) {
  module_ = LoadLibraryW(libraryName);
  if (module_ == nullptr) throw HostError("cannot load the user-interface library", GetLastError());
  try {
    deviceCapabilities_ = Export<PFN_DrvDeviceCapabilities>("DrvDeviceCapabilities");
  } catch (...) {
    // A throwing constructor skips the destructor, so the module is released here.
    FreeLibrary(module_);
    throw;
  }
}

FARPROC UiDriver::FindExport(const char* name) const {
  FARPROC address = GetProcAddress(module_, name);
  if (address == nullptr) {
    throw HostError(std::string("the user-interface library has no ") + name, GetLastError());
  }
  return address;
}

UiDriver::~UiDriver() { FreeLibrary(module_); }
