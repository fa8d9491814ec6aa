// The foreground application's top-level window: named by the host, asked
// about by the driver.
#include <algorithm>
#include <mutex>
#include <string>

#include "pxwin/user.h"

namespace {

struct ForegroundWindow {
  std::mutex lock;
  // Window handles are serial numbers that are never reused, so a handle of
  // a window that has left the front is refused rather than read as the new one.
  UINT_PTR serial = 0;
  UINT_PTR current = 0;  // 0: no window in front
  std::u16string className;
};

ForegroundWindow& Foreground() {
  static ForegroundWindow foreground;
  return foreground;
}

// True for the window in front; the caller holds the lock.
bool Exists(const ForegroundWindow& foreground, HWND window) {
  return foreground.current != 0 && reinterpret_cast<UINT_PTR>(window) == foreground.current;
}

}  // namespace

PXWINAPI HWND GetForegroundWindow() {
  ForegroundWindow& foreground = Foreground();
  std::lock_guard<std::mutex> guard(foreground.lock);
  return reinterpret_cast<HWND>(foreground.current);
}

PXWINAPI HWND GetAncestor(HWND window, UINT relation) {
  ForegroundWindow& foreground = Foreground();
  std::lock_guard<std::mutex> guard(foreground.lock);
  if (!Exists(foreground, window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  switch (relation) {
    case GA_PARENT:
      return nullptr;
    case GA_ROOT:
    case GA_ROOTOWNER:
      return window;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
  }
}

PXWINAPI INT GetClassNameW(HWND window, LPWSTR className, INT maxCount) {
  ForegroundWindow& foreground = Foreground();
  std::lock_guard<std::mutex> guard(foreground.lock);
  if (!Exists(foreground, window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (className == nullptr || maxCount < 2) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const std::u16string& name = foreground.className;
  const auto count =
      static_cast<INT>(std::min<std::size_t>(name.size(), static_cast<std::size_t>(maxCount - 1)));
  name.copy(className, static_cast<std::size_t>(count));
  className[count] = u'\0';
  return count;
}

PXWINAPI BOOL PxSetForegroundClassName(LPCWSTR className) {
  const std::u16string name = className != nullptr ? className : u"";
  if (name.size() >= static_cast<std::size_t>(MAX_CLASS_NAME)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  ForegroundWindow& foreground = Foreground();
  std::lock_guard<std::mutex> guard(foreground.lock);
  foreground.className = name;
  foreground.current = name.empty() ? 0 : ++foreground.serial;
  return TRUE;
}
