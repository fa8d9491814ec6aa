// Cursors and icons as recorded state, and the metrics of the screen the
// stand-in shows its windows on.
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "pxwin/user.h"

namespace {

struct Shape {
  HINSTANCE instance;
  ULONG_PTR id;
};

std::mutex g_lock;
std::map<std::pair<HINSTANCE, ULONG_PTR>, std::unique_ptr<Shape>> g_shapes;
HCURSOR g_current = nullptr;

// One handle per module and id, system shapes under no module.
HICON ShapeOf(HINSTANCE instance, LPCWSTR name, LPCWSTR type) {
  if (name == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (instance != nullptr && FindResourceW(instance, name, type) == nullptr) return nullptr;
  const ULONG_PTR id = IS_INTRESOURCE(name) ? reinterpret_cast<ULONG_PTR>(name) : std::hash<std::u16string>{}(name);
  std::lock_guard guard(g_lock);
  auto& shape = g_shapes[{instance, id}];
  if (!shape) shape = std::make_unique<Shape>(Shape{instance, id});
  return reinterpret_cast<HICON>(shape.get());
}

}  // namespace

PXWINAPI HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name) { return ShapeOf(instance, name, RT_CURSOR); }

PXWINAPI HICON LoadIconW(HINSTANCE instance, LPCWSTR name) { return ShapeOf(instance, name, RT_ICON); }

PXWINAPI HCURSOR SetCursor(HCURSOR cursor) {
  std::lock_guard guard(g_lock);
  return std::exchange(g_current, cursor);
}

PXWINAPI HCURSOR GetCursor() {
  std::lock_guard guard(g_lock);
  return g_current;
}

// Shared shapes stay for the life of the process, as Windows keeps them.
PXWINAPI BOOL DestroyIcon(HICON) { return TRUE; }
PXWINAPI BOOL DestroyCursor(HCURSOR) { return TRUE; }

PXWINAPI INT GetSystemMetrics(INT index) {
  switch (index) {
    case SM_CXSCREEN: return 1024;
    case SM_CYSCREEN: return 768;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL: return 17;
    case SM_CYCAPTION: return 20;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXICON:
    case SM_CYICON: return 32;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    default: return 0;
  }
}
