/*
 * Loads a driver library, enables it for an engine version and files its entry points by function
 * number, passed through the layer when there is one. The destructor disables the driver before it
 * unloads the code.
 */
#include "host/graphics_driver.h"

#include <string>

#include "host/host_error.h"

namespace {

// An export of the library as the type it has.
template <class Function>
Function Export(HMODULE module, const char* name) {
  FARPROC address = GetProcAddress(module, name);
  if (address == nullptr) {
    // The error is read before FreeLibrary can overwrite it. The module is freed here because a
    // constructor that throws runs no destructor.
    const DWORD error = GetLastError();
    FreeLibrary(module);
    throw HostError(std::string("the graphics library has no ") + name, error);
  }
  return reinterpret_cast<Function>(address);
}

}  // namespace

GraphicsDriver::GraphicsDriver(LPCWSTR libraryName, ULONG engineVersion, const EntryLayer& layer) {
  module_ = LoadLibraryW(libraryName);
  if (module_ == nullptr) throw HostError("cannot load the graphics library", GetLastError());
  auto enable = Export<PFN_DrvEnableDriver>(module_, "DrvEnableDriver");
  disable_ = Export<PFN_DrvDisableDriver>(module_, "DrvDisableDriver");
  if (!enable(engineVersion, sizeof enableData_, &enableData_)) {
    const DWORD error = GetLastError();
    FreeLibrary(module_);
    throw HostError("the graphics library refused to be enabled", error);
  }
  for (ULONG i = 0; i < enableData_.c; ++i) {
    const DRVFN& entry = enableData_.pdrvfn[i];
    // Numbers of 128 and above have no slot and are skipped.
    if (entry.iFunc < entries_.size()) entries_[entry.iFunc] = layer ? layer(entry.iFunc, entry.pfn) : entry.pfn;
  }
}

GraphicsDriver::~GraphicsDriver() {
  disable_();
  FreeLibrary(module_);
}
