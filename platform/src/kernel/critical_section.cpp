// Critical sections: recursive locks, as on Windows.
#include "pxwin/kernel.h"

#include <mutex>

namespace {

// The lock behind a section; none for a missing or deleted one.
std::recursive_mutex* Lock(LPCRITICAL_SECTION section) {
  return section == nullptr ? nullptr : static_cast<std::recursive_mutex*>(section->impl);
}

}  // namespace

PXWINAPI void InitializeCriticalSection(LPCRITICAL_SECTION section) {
  if (section != nullptr) section->impl = new std::recursive_mutex;
}

PXWINAPI void DeleteCriticalSection(LPCRITICAL_SECTION section) {
  if (section == nullptr) return;
  delete Lock(section);
  section->impl = nullptr;
}

PXWINAPI void EnterCriticalSection(LPCRITICAL_SECTION section) {
  if (std::recursive_mutex* lock = Lock(section)) lock->lock();
}

PXWINAPI BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section) {
  std::recursive_mutex* lock = Lock(section);
  return lock != nullptr && lock->try_lock() ? TRUE : FALSE;
}

PXWINAPI void LeaveCriticalSection(LPCRITICAL_SECTION section) {
  if (std::recursive_mutex* lock = Lock(section)) lock->unlock();
}
