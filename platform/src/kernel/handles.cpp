/*
 * Keeps the process-wide table from handle values to kernel objects, guarded by one mutex.
 * Registering stores a shared reference under a fresh number, looking up copies that reference
 * out, and closing removes the entry. An object is therefore destroyed once its entry and the
 * calls still using it have let go.
 */
#include "kernel/handles.h"

#include <mutex>
#include <unordered_map>

#include "pxwin/kernel.h"

namespace {

std::mutex g_mutex;
std::unordered_map<std::uintptr_t, std::shared_ptr<KernelObject>> g_objects;
// Multiples of 4 like Windows handles, never 0 or INVALID_HANDLE_VALUE.
std::uintptr_t g_nextValue = 0x1000;

}  // namespace

HANDLE RegisterHandle(std::shared_ptr<KernelObject> object) {
  std::lock_guard lock(g_mutex);
  std::uintptr_t value = g_nextValue;
  g_nextValue += 4;
  g_objects.emplace(value, std::move(object));
  return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> LookupObject(HANDLE handle) {
  std::lock_guard lock(g_mutex);
  auto found = g_objects.find(reinterpret_cast<std::uintptr_t>(handle));
  // The reference is copied before the lock is released, so a concurrent close cannot destroy the
  // object first.
  return found == g_objects.end() ? nullptr : found->second;
}

PXWINAPI BOOL CloseHandle(HANDLE handle) {
  std::shared_ptr<KernelObject> object;  // released outside the lock: closing may take other locks
  {
    std::lock_guard lock(g_mutex);
    auto found = g_objects.find(reinterpret_cast<std::uintptr_t>(handle));
    if (found == g_objects.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    object = std::move(found->second);
    g_objects.erase(found);
  }
  return TRUE;
}
