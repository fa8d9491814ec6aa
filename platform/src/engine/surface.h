// Platform-internal view of the engine's surfaces.
#pragma once

#include "engine/objects.h"
#include "pxwin/surface.h"
#include "pxwin/winddi_entry.h"

// A memory bitmap; HSURF and HBITMAP handles are its address.
struct HSURF__ {
  SURFOBJ so;
  HSURF__* next;
  void* ownedBits;  // the engine's allocation, or none for the caller's bits
  FLONG hooks;
  bool banding;
  ULONG locks;
};

// The surfaces alive; the caller holds EngineMutex().
ObjectList<HSURF__>& Surfaces();
// The live surface whose SURFOBJ `so` is, or none; the caller holds EngineMutex().
HSURF__* SurfaceOfObject(const SURFOBJ* so);
// Bits per pixel of a format the engine makes bitmaps in, or 0.
ULONG FormatBitsPerPixel(ULONG format);

// What the engine calls back in the driver of a device for brushes.
struct DriverBrushHooks {
  DHPDEV pdev;
  PFN_DrvRealizeBrush realize;  // none: the driver realizes no brushes
  PFN_DrvDitherColor dither;    // none: the engine halftones
  USHORT ditherWidth;
  USHORT ditherHeight;
};
// The hooks of device `hdev`; all none for a device that is gone.
DriverBrushHooks BrushHooksOf(HDEV hdev);

// What the engine calls in the driver of a device for an application's escapes.
struct DriverEscapes {
  bool device;                  // false: the device is gone (or never was)
  PFN_DrvEscape escape;         // none: the driver takes no escapes
  PFN_DrvDrawEscape drawEscape;
};
DriverEscapes EscapesOf(HDEV hdev);
