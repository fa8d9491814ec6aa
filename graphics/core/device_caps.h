// What a device tells the engine about itself: its surface and resolution
// (GDIINFO), what it draws and with which fonts and palette (DEVINFO).
#pragma once

#include "core/device.h"

// The percentage a fit-to-paper job scales its paper by to fit the target
// paper (the smaller of the two printable-size ratios); 100 for other jobs.
LONG FitPercent(const DeviceRecord* device);

// The device's GDIINFO. It also clears the model's colour flag: the family
// prints in black only.
void FillGdiInfo(DeviceRecord* device, GDIINFO& info);

// How many device fonts the device offers, and which ways of printing
// TrueType text remain, given the printer data and the settings.
void ChooseDeviceFonts(DeviceRecord* device);

// The device's DEVINFO with its default palette (made here, replacing any
// earlier one) and default fonts. False when the palette cannot be made.
bool FillDevInfo(DeviceRecord* device, DEVINFO& info);

// The size of a dither brush for a halftone pattern size (HT_PATSIZE_...).
USHORT DitherCellSize(ULONG patternSize);
