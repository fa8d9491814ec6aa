// The graphics library as the engine holds it: loaded by name, enabled for an
// engine version, its entry points found by function number.
#pragma once

#include <array>

#include "pxwin/ddi.h"
#include "pxwin/module.h"

constexpr char16_t GRAPHICS_LIBRARY_NAME[] = u"pxgrdrv8.dll";

class GraphicsDriver {
 public:
  // Loads the library and calls DrvEnableDriver; throws HostError when the
  // library cannot be loaded or refuses to be enabled.
  explicit GraphicsDriver(LPCWSTR libraryName = GRAPHICS_LIBRARY_NAME, ULONG engineVersion = DDI_DRIVER_VERSION_NT4);
  // DrvDisableDriver, then the library is released.
  ~GraphicsDriver();
  GraphicsDriver(const GraphicsDriver&) = delete;
  GraphicsDriver& operator=(const GraphicsDriver&) = delete;

  HMODULE Module() const { return module_; }
  // The answer of DrvEnableDriver.
  const DRVENABLEDATA& EnableData() const { return enableData_; }
  // The entry point of function number `index` as `Function`; none when the
  // driver's table lacks it.
  template <class Function>
  Function Entry(ULONG index) const {
    return index < entries_.size() ? reinterpret_cast<Function>(reinterpret_cast<void (*)()>(entries_[index]))
                                   : nullptr;
  }

 private:
  HMODULE module_ = nullptr;
  PFN_DrvDisableDriver disable_ = nullptr;
  DRVENABLEDATA enableData_{};
  std::array<PFN, 128> entries_{};
};
