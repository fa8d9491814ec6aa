// The lives of engine surfaces: locking, deletion and what the host may ask.
#include "engine/surface.h"

// A function-local static, so the list is built on the first call rather than at some point during
// static initialisation.
ObjectList<HSURF__>& Surfaces() {
  static ObjectList<HSURF__> surfaces;
  return surfaces;
}

// Compares addresses only and reads nothing through `so`, so a pointer that belongs to no live
// surface is just not found.
HSURF__* SurfaceOfObject(const SURFOBJ* so) {
  return so == nullptr ? nullptr : Surfaces().FindIf([&](const HSURF__& surface) { return &surface.so == so; });
}

PXWINAPI BOOL EngDeleteSurface(HSURF hsurf) {
  HSURF__* surface = nullptr;
  {
    std::lock_guard lock(EngineMutex());
    surface = Surfaces().Find(hsurf);
    if (surface == nullptr) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    // A locked surface is still being read through its SURFOBJ.
    if (surface->locks > 0) {
      SetLastError(ERROR_BUSY);
      return FALSE;
    }
    // Once off the list, no lookup by handle or SURFOBJ can reach the surface, so the freeing
    // below can run without the mutex.
    Surfaces().Remove(surface);
  }
  if (surface->ownedBits != nullptr) LocalFree(surface->ownedBits);
  DeleteEngineObject(surface);
  return TRUE;
}

PXWINAPI SURFOBJ* EngLockSurface(HSURF hsurf) {
  std::lock_guard lock(EngineMutex());
  HSURF__* surface = Surfaces().Find(hsurf);
  if (surface == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // Locks are counted: after two locks and one unlock the count is 1, and EngDeleteSurface still
  // answers ERROR_BUSY.
  ++surface->locks;
  return &surface->so;
}

PXWINAPI void EngUnlockSurface(SURFOBJ* pso) {
  std::lock_guard lock(EngineMutex());
  HSURF__* surface = SurfaceOfObject(pso);
  // The count is unsigned; an extra unlock at 0 would wrap it and leave the surface undeletable.
  if (surface != nullptr && surface->locks > 0) --surface->locks;
}

PXWINAPI BOOL PxQuerySurface(HSURF hsurf, PX_SURFACE_INFO* info) {
  std::lock_guard lock(EngineMutex());
  const HSURF__* surface = Surfaces().Find(hsurf);
  if (surface == nullptr || info == nullptr) {
    SetLastError(surface == nullptr ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *info = {surface->so.hdev, surface->so.dhpdev, surface->hooks, surface->banding ? TRUE : FALSE, surface->locks};
  return TRUE;
}
