// Engine surfaces: memory bitmaps in the device-independent formats, their
// association with a device and the drawing calls it hooks, banding, erasing.
// Also the host's side of engine devices, since the host plays the engine.
#pragma once

#include "pxwin/errors.h"
#include "pxwin/winddi_types.h"

// A bitmap of sizl pixels in format iFormat (BMF_1BPP, BMF_4BPP, BMF_8BPP,
// BMF_16BPP, BMF_24BPP or BMF_32BPP). Rows are padded to whole 32-bit words;
// with BMF_TOPDOWN in fl the first row is at the lowest address (positive
// lDelta), otherwise the bitmap is bottom-up (pvScan0 at the last row in
// memory, negative lDelta). A row takes lWidth bytes, or the padded width when
// lWidth is 0. Without pvBits the engine allocates the bits, zeroed; with
// pvBits the caller's memory (lWidth times the height, from pvBits up) is used
// and stays the caller's.
// ERROR_INVALID_PARAMETER for an empty size, an unknown format or flag, or an
// lWidth that is negative, not a multiple of 4 or shorter than a row;
// ERROR_NOT_ENOUGH_MEMORY when the bits cannot be allocated or exceed the
// allocation limit (PxSetBitmapAllocationLimit).
PXWINAPI HBITMAP EngCreateBitmap(SIZEL sizl, LONG lWidth, ULONG iFormat, FLONG fl, PVOID pvBits);
// Deletes a bitmap made by EngCreateBitmap (passed as HSURF) and frees the
// bits the engine allocated. ERROR_INVALID_HANDLE for a surface that does not
// exist, ERROR_BUSY while it is locked.
PXWINAPI BOOL EngDeleteSurface(HSURF hsurf);
// The surface's SURFOBJ, valid until the matching EngUnlockSurface; locks are
// counted. None (ERROR_INVALID_HANDLE) for a surface that does not exist.
PXWINAPI SURFOBJ* EngLockSurface(HSURF hsurf);
// Releases one lock; a pointer that is not a locked surface is ignored.
PXWINAPI void EngUnlockSurface(SURFOBJ* pso);
// Makes the surface the device's: SURFOBJ.hdev and dhpdev name it from now on,
// and the engine calls the driver for the drawing calls in flHooks (HOOK_...).
// ERROR_INVALID_HANDLE for a surface or device that does not exist,
// ERROR_INVALID_PARAMETER for unknown hook flags.
PXWINAPI BOOL EngAssociateSurface(HSURF hsurf, HDEV hdev, FLONG flHooks);
// Marks the surface as drawn in bands: the engine replays each page once per
// band (DrvStartBanding, DrvNextBand). ERROR_INVALID_HANDLE as above.
PXWINAPI BOOL EngMarkBandingSurface(HSURF hsurf);
// Fills the part of *prcl (right and bottom exclusive) that lies on the
// surface with colour index iColor (its low bits for formats below 32 bits;
// 16, 24 and 32 bits per pixel are stored low byte first).
// ERROR_INVALID_PARAMETER for a missing rectangle or a SURFOBJ that is not a
// live surface.
PXWINAPI BOOL EngEraseSurface(SURFOBJ* pso, RECTL* prcl, ULONG iColor);

// ---- host and test hooks --------------------------------------------------------
// Bitmaps whose bits would take more than `bytes` bytes cannot be allocated
// (ERROR_NOT_ENOUGH_MEMORY), as when the engine runs short of memory; 0 lifts
// the limit. Applies to the whole process, to bits the engine allocates.
PXWINAPI void PxSetBitmapAllocationLimit(SIZE_T bytes);

// What the engine knows about a surface beyond its SURFOBJ.
struct PX_SURFACE_INFO {
  HDEV hdev;        // the associated device, or none
  DHPDEV dhpdev;    // that device's driver record, or none
  FLONG flHooks;    // the hooked drawing calls
  BOOL bBanding;    // marked as a banding surface
  ULONG cLocks;     // outstanding EngLockSurface calls
};
// ERROR_INVALID_HANDLE for a surface that does not exist.
PXWINAPI BOOL PxQuerySurface(HSURF hsurf, PX_SURFACE_INFO* info);

// The engine's side of a device. The host makes the HDEV that DrvEnablePDEV
// receives, tells the engine the driver's record once DrvEnablePDEV has
// answered it (surfaces associated with the device carry it in
// SURFOBJ.dhpdev), and deletes the device after DrvDisablePDEV; surfaces still
// associated with it lose the association. Failures: ERROR_NOT_ENOUGH_MEMORY,
// ERROR_INVALID_HANDLE for a device that does not exist.
PXWINAPI HDEV PxCreateEngineDevice();
PXWINAPI BOOL PxSetEngineDevicePdev(HDEV hdev, DHPDEV dhpdev);
// The driver's entry points the engine calls back for the device's brushes
// (DrvRealizeBrush, DrvDitherColor; either may be missing from the table) and
// the size of its dither cell (DEVINFO cxDither, cyDither).
PXWINAPI BOOL PxSetEngineDeviceDriver(HDEV hdev, const DRVENABLEDATA* ded, const DEVINFO* devinfo);
PXWINAPI BOOL PxDeleteEngineDevice(HDEV hdev);

// The engine's side of an application's escapes (ExtEscape, DrawEscape): the
// call goes to DrvEscape or DrvDrawEscape of the driver whose device the
// surface is associated with, with the application's buffers and their sizes
// as they are. PxExtEscape answers the driver's result as a signed number
// (negative: the driver failed); both answer 0 with ERROR_NOT_SUPPORTED when
// the driver has no such entry point, and with ERROR_INVALID_HANDLE when the
// surface belongs to no device.
PXWINAPI INT PxExtEscape(SURFOBJ* pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut);
PXWINAPI ULONG PxDrawEscape(SURFOBJ* pso, ULONG iEsc, CLIPOBJ* pco, RECTL* prcl, ULONG cjIn, PVOID pvIn);
