// The system's halftone adjustment dialog (htui.dll): the user adjusts the
// colour information of a device's halftone.
#pragma once

#include "pxwin/devmode.h"
#include "pxwin/types.h"

struct DEVHTADJDATA {
  DWORD DeviceFlags;
  DWORD DeviceXDPI;
  DWORD DeviceYDPI;
  DEVHTINFO* pDefHTInfo;  // the device's defaults, shown for "Default"
  DEVHTINFO* pAdjHTInfo;  // the values adjusted in place
};

// Shows the dialog for the device named `deviceName` over its halftone
// information: 1 when the user chose OK (pAdjHTInfo holds the adjusted
// values), 0 for Cancel, a negative value when the dialog cannot be shown.
using PFN_HTUI_DeviceColorAdjustment = LONG (*)(LPSTR deviceName, DEVHTADJDATA* data);
