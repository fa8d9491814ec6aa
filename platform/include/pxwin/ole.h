// COM initialisation ("ole32.dll"), which the help engine's callers wrap
// around their calls. Nothing of COM is behind it: it counts per thread.
#pragma once

#include "pxwin/shell.h"

constexpr HRESULT S_FALSE = 1;

// S_OK the first time on a thread, S_FALSE when the thread is initialised
// already; each call is matched by a CoUninitialize.
PXWINAPI HRESULT CoInitialize(LPVOID reserved);
PXWINAPI void CoUninitialize();
