// The platform's handle table. A handle names a kernel object of ours; each
// object kind derives from KernelObject. Handles are never reused, so a stale
// handle is refused with ERROR_INVALID_HANDLE instead of reaching another object.
#pragma once

#include <memory>

#include "pxwin/errors.h"
#include "pxwin/kernel.h"  // CloseHandle ends any of them
#include "pxwin/types.h"

struct KernelObject {
  virtual ~KernelObject() = default;
};

// A new handle for the object.
HANDLE RegisterHandle(std::shared_ptr<KernelObject> object);

// The object of a handle when it is of kind T; none with ERROR_INVALID_HANDLE.
// The object stays alive while the caller holds it, even if another thread
// closes the handle meanwhile.
std::shared_ptr<KernelObject> LookupObject(HANDLE handle);

template <class T>
std::shared_ptr<T> LookupHandle(HANDLE handle) {
  std::shared_ptr<T> object = std::dynamic_pointer_cast<T>(LookupObject(handle));
  if (object == nullptr) SetLastError(ERROR_INVALID_HANDLE);
  return object;
}
