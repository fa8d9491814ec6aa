// The graphics library as the engine holds it: loaded by name, enabled for an
// engine version, its entry points found by function number.
#pragma once

#include <array>
#include <functional>

#include "pxwin/ddi.h"
#include "pxwin/module.h"

constexpr char16_t GRAPHICS_LIBRARY_NAME[] = u"pxgrdrv8.dll";

// What the engine calls for function number `index` of the driver's table,
// whose own entry is `entry`: a layer between the engine and the driver, as a
// filter driver is one, answers its own entry point.
using EntryLayer = std::function<PFN(ULONG index, PFN entry)>;

class GraphicsDriver {
 public:
  // Loads the library and calls DrvEnableDriver; throws HostError when the
  // library cannot be loaded or refuses to be enabled. With a `layer`, the
  // entry points are what it answers for the driver's.
  explicit GraphicsDriver(LPCWSTR libraryName = GRAPHICS_LIBRARY_NAME, ULONG engineVersion = DDI_DRIVER_VERSION_NT4,
                          const EntryLayer& layer = {});
  // DrvDisableDriver, then the library is released.
  ~GraphicsDriver();
  GraphicsDriver(const GraphicsDriver&) = delete;
  GraphicsDriver& operator=(const GraphicsDriver&) = delete;

  HMODULE Module() const { return module_; }
  // The answer of DrvEnableDriver, the driver's own table.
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
