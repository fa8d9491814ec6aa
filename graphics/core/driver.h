// What the graphics library keeps for the whole process: its module handle,
// the glyph set of the device fonts, and the model lock.
#pragma once

#include "pxwin/ddi.h"
#include "pxwin/module.h"

// The library's exports, as the spooler and the engine find them by name.
extern "C" {
PXWIN_EXPORT BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID reserved);
PXWIN_EXPORT BOOL DrvQueryDriverInfo(DWORD dwMode, PVOID pBuffer, DWORD cbBuf, PDWORD pcbNeeded);
PXWIN_EXPORT BOOL DrvEnableDriver(ULONG iEngineVersion, ULONG cj, DRVENABLEDATA* pded);
PXWIN_EXPORT void DrvDisableDriver();
}

// The handle DllMain was given at process attach; none before.
HMODULE DriverModule();
// The glyph set made by DrvEnableDriver (codes 0 ... 255 of the ANSI code
// page); none while the driver is not enabled.
const FD_GLYPHSET* DriverGlyphSet();

// Holds the model lock, which serialises locating and loading the model of a
// printer, for one scope. `held` is false while the driver is not enabled.
class ModelLock {
 public:
  ModelLock();
  ~ModelLock();
  ModelLock(const ModelLock&) = delete;
  ModelLock& operator=(const ModelLock&) = delete;
  bool held;
};
