// Device capabilities: what applications learn of the printer through
// DeviceCapabilities, answered from the model, a settings record made for
// the query, the printer's stored data and its forms.
#pragma once

#include "pxwin/module.h"
#include "pxwin/winddiui.h"

// The answer of an index the library does not answer, or of a query that
// cannot be prepared.
constexpr DWORD CAPABILITY_UNANSWERED = 0xFFFFFFFF;

extern "C" {
// The count of entries written (or that would be written for a null
// `output`) for a list capability, the value for a scalar one. Exactly count
// × entry width bytes are written: the caller gives no buffer length.
PXWIN_EXPORT DWORD DrvDeviceCapabilities(HANDLE hPrinter, LPWSTR pDeviceName, WORD iDevCap, void* pvOutput,
                                         DEVMODEW* pDevMode);
}
