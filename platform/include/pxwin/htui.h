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

// The dialog of the platform: the pattern size, the dots per inch the device
// reports and the gamma of the three colours, edited as decimals with four
// places ("1.2500"), with Default taking the device's defaults.
PXWINAPI LONG HTUI_DeviceColorAdjustment(LPSTR deviceName, DEVHTADJDATA* data);

// The controls of the dialog.
constexpr INT HTUI_PATTERN_SIZE = 101;  // 0 to HTUI_PATTERN_SIZE_MAX
constexpr INT HTUI_DEVICE_DPI = 102;    // 0 (the printer's) to 9600
constexpr INT HTUI_RED_GAMMA = 103;     // 0.0100 to 6.5000
constexpr INT HTUI_GREEN_GAMMA = 104;
constexpr INT HTUI_BLUE_GAMMA = 105;
constexpr INT HTUI_DEFAULT = 106;
constexpr DWORD HTUI_PATTERN_SIZE_MAX = 11;
