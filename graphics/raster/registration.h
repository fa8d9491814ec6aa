// The registration offsets at the start of every page of a PCL printer: the
// paper's raster offsets, turned for mirrored and landscape pages, for the
// back side of a duplexed sheet, and moved by a binding offset.
#pragma once

#include "core/device.h"

// Whether the page after `pagesBefore` pages of the job is the back side of
// a sheet the printer duplexes.
bool IsBackSide(const DeviceRecord* device, DWORD pagesBefore);

// Writes Esc&l#U (left offset) and Esc&l#Z (top offset) in decipoints for the
// page now starting (pageCount pages before it). False when the write failed.
bool SetPageRegistration(DeviceRecord* device);
