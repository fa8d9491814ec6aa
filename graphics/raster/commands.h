// PCL command builders of the raster output: escape, two command characters,
// signed decimal numbers and their letters; the raster transfer command with
// its method cache; the position commands with their position caches. All
// bytes go through the device's writer.
#pragma once

#include "core/device.h"

// Esc, the two characters, the signed decimal value (a minus sign for
// negative values, no plus sign, no leading zeros) and the terminator, as in
// Esc*p120X. False when the write failed.
bool WriteNumberCommand(DeviceRecord* device, const char chars[2], LONG value, char terminator);
// The same with two numbers, as in Esc*p120x340Y.
bool WritePairCommand(DeviceRecord* device, const char chars[2], LONG first, char firstLetter, LONG second,
                      char secondLetter);

// One row of raster data: Esc*r1A first when raster graphics are not started,
// then Esc*b#W when `method` is the one last announced, else Esc*b#m#W (and
// the method is remembered), then the bytes.
bool WriteRasterTransfer(DeviceRecord* device, int method, DWORD length, const BYTE* data);
// Esc*rB when raster graphics are started, which then are not.
bool EndRasterGraphics(DeviceRecord* device);

// The axes of a relative move.
enum RasterAxis : char { AXIS_X = 'X', AXIS_Y = 'Y' };

// Absolute horizontal position in PCL units: nothing when the cursor is known
// to be there; a negative x is sent as 0.
bool MoveToX(DeviceRecord* device, LONG x);
// Absolute vertical position: nothing when the cursor is known to be there;
// a negative y is sent as Esc*p0Y followed by a move up by |y|.
bool MoveToY(DeviceRecord* device, LONG y);
// Both at once, as Esc*p#x#Y, or only the coordinate that changes.
bool MoveToXY(DeviceRecord* device, LONG x, LONG y);
// A move by n units along one axis, always with its sign (Esc*p+5Y, Esc*p-8X).
// The position cache of the axis follows the move when it is known.
bool MoveRelative(DeviceRecord* device, RasterAxis axis, LONG n);
// Forgets where the cursor is, so that the next move is sent in full.
void ForgetRasterPosition(DeviceRecord* device);
