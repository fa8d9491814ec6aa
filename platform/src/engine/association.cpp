// Engine devices and the surfaces associated with them: which driver record a
// surface belongs to, which drawing calls the driver hooks, banding.
#include "engine/surface.h"

// Keeps the engine's devices and the surfaces tied to them. A device starts bare, then receives
// the driver's PDEV and its brush and escape entries; EngAssociateSurface copies the PDEV and the
// accepted hook flags onto a surface. Because surfaces hold that copy, a later PDEV change or a
// device's deletion walks the surface list to update them. The device and surface lists are used
// under EngineMutex(), and the lookups for other engine code return copies made under that lock.
struct HDEV__ {
  HDEV__* next;
  DHPDEV pdev;
  PFN_DrvRealizeBrush realize;
  PFN_DrvDitherColor dither;
  PFN_DrvEscape escape;
  PFN_DrvDrawEscape drawEscape;
  USHORT ditherWidth;
  USHORT ditherHeight;
};

namespace {

// A table entry as the function it is.
template <class Function>
Function EntryAs(PFN pfn) {
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(pfn));
}

// EngAssociateSurface refuses a call with any bit outside this set, before it looks at either
// handle.
constexpr FLONG KNOWN_HOOKS = HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_PLGBLT | HOOK_TEXTOUT | HOOK_PAINT |
                              HOOK_STROKEPATH | HOOK_FILLPATH | HOOK_STROKEANDFILLPATH | HOOK_LINETO |
                              HOOK_COPYBITS | HOOK_MOVEPANNING | HOOK_SYNCHRONIZE | HOOK_STRETCHBLTROP |
                              HOOK_SYNCHRONIZEACCESS | HOOK_TRANSPARENTBLT | HOOK_ALPHABLEND | HOOK_GRADIENTFILL;

// The engine devices alive; the caller holds EngineMutex().
ObjectList<HDEV__>& Devices() {
  static ObjectList<HDEV__> devices;
  return devices;
}

// The live surface of a handle, or none with ERROR_INVALID_HANDLE; the caller
// holds EngineMutex().
HSURF__* LiveSurface(HSURF hsurf) {
  HSURF__* surface = Surfaces().Find(hsurf);
  if (surface == nullptr) SetLastError(ERROR_INVALID_HANDLE);
  return surface;
}

// The live device of a handle, or none with ERROR_INVALID_HANDLE; the caller
// holds EngineMutex().
HDEV__* LiveDevice(HDEV hdev) {
  HDEV__* device = Devices().Find(hdev);
  if (device == nullptr) SetLastError(ERROR_INVALID_HANDLE);
  return device;
}

}  // namespace

PXWINAPI HDEV PxCreateEngineDevice() {
  auto* device = NewEngineObject<HDEV__>();
  if (device == nullptr) return nullptr;
  std::lock_guard lock(EngineMutex());
  // From here on the handle can be found by LiveDevice; until the driver's record and table are
  // set, the device has nothing to hand out.
  Devices().Add(device);
  return device;
}

PXWINAPI BOOL PxSetEngineDevicePdev(HDEV hdev, DHPDEV dhpdev) {
  std::lock_guard lock(EngineMutex());
  HDEV__* device = LiveDevice(hdev);
  if (device == nullptr) return FALSE;
  device->pdev = dhpdev;
  // Surfaces associated earlier carry their own copy of the old record, so each one is brought up
  // to date under the same lock.
  Surfaces().ForEach([&](HSURF__& surface) {
    if (surface.so.hdev == hdev) surface.so.dhpdev = dhpdev;
  });
  return TRUE;
}

PXWINAPI BOOL PxSetEngineDeviceDriver(HDEV hdev, const DRVENABLEDATA* ded, const DEVINFO* devinfo) {
  // An empty table may come with a null pointer; it simply clears the four entries.
  if (ded == nullptr || (ded->c != 0 && ded->pdrvfn == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard lock(EngineMutex());
  HDEV__* device = LiveDevice(hdev);
  if (device == nullptr) return FALSE;
  // Cleared first so that an entry missing from the new table does not survive from an earlier
  // one.
  device->realize = nullptr;
  device->dither = nullptr;
  device->escape = nullptr;
  device->drawEscape = nullptr;
  // Other indexes are passed over, and if an index occurs twice the later entry wins.
  for (ULONG i = 0; i < ded->c; ++i) {
    const DRVFN& entry = ded->pdrvfn[i];
    if (entry.iFunc == INDEX_DrvRealizeBrush) device->realize = EntryAs<PFN_DrvRealizeBrush>(entry.pfn);
    if (entry.iFunc == INDEX_DrvDitherColor) device->dither = EntryAs<PFN_DrvDitherColor>(entry.pfn);
    if (entry.iFunc == INDEX_DrvEscape) device->escape = EntryAs<PFN_DrvEscape>(entry.pfn);
    if (entry.iFunc == INDEX_DrvDrawEscape) device->drawEscape = EntryAs<PFN_DrvDrawEscape>(entry.pfn);
  }
  // Without a DEVINFO the dither size is 0 by 0, which DriverDither takes as no driver dither.
  device->ditherWidth = devinfo == nullptr ? 0 : devinfo->cxDither;
  device->ditherHeight = devinfo == nullptr ? 0 : devinfo->cyDither;
  return TRUE;
}

DriverBrushHooks BrushHooksOf(HDEV hdev) {
  std::lock_guard lock(EngineMutex());
  const HDEV__* device = Devices().Find(hdev);
  if (device == nullptr) return {};
  // Returned by value, so the caller can run the driver's hooks after the lock is released.
  return {device->pdev, device->realize, device->dither, device->ditherWidth, device->ditherHeight};
}

DriverEscapes EscapesOf(HDEV hdev) {
  std::lock_guard lock(EngineMutex());
  const HDEV__* device = Devices().Find(hdev);
  if (device == nullptr) return {};
  // The leading true tells a live device without escapes from a handle that was not found.
  return {true, device->escape, device->drawEscape};
}

PXWINAPI BOOL PxDeleteEngineDevice(HDEV hdev) {
  {
    // The inner block ends the lock before the object is freed, by which time no list entry or
    // surface refers to it.
    std::lock_guard lock(EngineMutex());
    HDEV__* device = LiveDevice(hdev);
    if (device == nullptr) return FALSE;
    Devices().Remove(device);
    // Nothing may keep naming a device that is gone.
    Surfaces().ForEach([&](HSURF__& surface) {
      if (surface.so.hdev != hdev) return;
      surface.so.hdev = nullptr;
      surface.so.dhpdev = nullptr;
      surface.hooks = 0;
    });
  }
  DeleteEngineObject(hdev);
  return TRUE;
}

PXWINAPI BOOL EngAssociateSurface(HSURF hsurf, HDEV hdev, FLONG flHooks) {
  if ((flHooks & ~KNOWN_HOOKS) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard lock(EngineMutex());
  HSURF__* surface = LiveSurface(hsurf);
  // The device is looked up only if the surface is live, so the first bad handle sets the error
  // and nothing is changed.
  HDEV__* device = surface == nullptr ? nullptr : LiveDevice(hdev);
  if (device == nullptr) return FALSE;
  surface->so.hdev = hdev;
  surface->so.dhpdev = device->pdev;
  surface->hooks = flHooks;
  return TRUE;
}

PXWINAPI BOOL EngMarkBandingSurface(HSURF hsurf) {
  std::lock_guard lock(EngineMutex());
  HSURF__* surface = LiveSurface(hsurf);
  if (surface == nullptr) return FALSE;
  surface->banding = true;
  return TRUE;
}
