// Windows: the handle table, creation and destruction, the window tree,
// position and size, text, styles and window data.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "pxwin/gdi.h"
#include "user/class_table.h"
#include "user/window_table.h"

namespace pxuser {
namespace {

struct WindowTable {
  std::mutex lock;
  std::unordered_map<UINT_PTR, std::unique_ptr<Window>> windows;
  // Handles are serial numbers never reused, far above 16 bits, so that a
  // stale handle (or one cut short) is refused rather than taken for another.
  UINT_PTR serial = 0x10000;
};

WindowTable& Table() {
  static WindowTable table;
  return table;
}

Window* Add(std::unique_ptr<Window> window) {
  WindowTable& table = Table();
  std::lock_guard guard(table.lock);
  table.serial += 4;
  window->handle = reinterpret_cast<HWND>(table.serial);
  Window* raw = window.get();
  table.windows.emplace(table.serial, std::move(window));
  return raw;
}

void Remove(HWND handle) {
  std::unique_ptr<Window> gone;
  {
    WindowTable& table = Table();
    std::lock_guard guard(table.lock);
    auto found = table.windows.find(reinterpret_cast<UINT_PTR>(handle));
    if (found == table.windows.end()) return;
    gone = std::move(found->second);
    table.windows.erase(found);
  }
  if (gone->windowClass != nullptr) --gone->windowClass->windows;
}

HWND g_foreground = nullptr;
std::mutex g_foregroundLock;

}  // namespace

Window* Peek(HWND handle) {
  WindowTable& table = Table();
  std::lock_guard guard(table.lock);
  auto found = table.windows.find(reinterpret_cast<UINT_PTR>(handle));
  return found == table.windows.end() ? nullptr : found->second.get();
}

Window* Find(HWND handle) {
  Window* window = Peek(handle);
  if (window == nullptr) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return window;
}

std::vector<HWND> ThreadWindows() {
  const DWORD thread = GetCurrentThreadId();
  WindowTable& table = Table();
  std::lock_guard guard(table.lock);
  std::vector<HWND> result;
  for (auto& [serial, window] : table.windows) {
    if (window->thread == thread && !window->destroying) result.push_back(window->handle);
  }
  std::sort(result.begin(), result.end());
  return result;
}

RECT FrameOf(const Window& window) {
  LONG border = 0;
  if (window.style & WS_THICKFRAME) {
    border = 4;
  } else if ((window.style & WS_DLGFRAME) || (window.exStyle & WS_EX_DLGMODALFRAME)) {
    border = 3;
  } else if (window.style & WS_BORDER) {
    border = 1;
  }
  if (window.exStyle & WS_EX_CLIENTEDGE) border += 2;
  if (window.exStyle & WS_EX_STATICEDGE) border += 1;
  const LONG caption = (window.style & WS_CAPTION) == WS_CAPTION ? GetSystemMetrics(SM_CYCAPTION) : 0;
  return RECT{border, border + caption, border, border};
}

POINT ClientOrigin(const Window& window) {
  const RECT frame = FrameOf(window);
  POINT origin{window.rect.left + frame.left, window.rect.top + frame.top};
  if ((window.style & WS_CHILD) && window.parent != nullptr) {
    if (const Window* parent = Peek(window.parent)) {
      const POINT up = ClientOrigin(*parent);
      origin.x += up.x;
      origin.y += up.y;
    }
  }
  return origin;
}

HWND CreateBareWindow(LPCWSTR className, DWORD style, HWND parent) {
  auto window = std::make_unique<Window>();
  window->className = className;
  window->proc = DefWindowProcW;
  window->style = style;
  window->parent = (style & WS_CHILD) ? parent : nullptr;
  window->owner = (style & WS_CHILD) ? nullptr : parent;
  window->thread = GetCurrentThreadId();
  Window* made = Add(std::move(window));
  if (made->parent != nullptr) {
    if (Window* up = Peek(made->parent)) up->children.push_back(made->handle);
  }
  return made->handle;
}

}  // namespace pxuser

using namespace pxuser;

PXWINAPI HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, INT x, INT y,
                              INT width, INT height, HWND parent, HMENU menu, HINSTANCE instance,
                              LPVOID param) {
  RegisterSystemClasses();
  WindowClass* windowClass = FindClass(className, instance);
  if (windowClass == nullptr) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  Window* parentWindow = nullptr;
  if (parent != nullptr && (parentWindow = Find(parent)) == nullptr) return nullptr;
  if ((style & WS_CHILD) && parentWindow == nullptr) {
    SetLastError(ERROR_TLW_WITH_WSCHILD);
    return nullptr;
  }
  if (x == CW_USEDEFAULT) x = y = 0;
  if (width == CW_USEDEFAULT) {
    width = 400;
    height = 300;
  }
  auto window = std::make_unique<Window>();
  window->windowClass = windowClass;
  window->className = windowClass->name;
  window->proc = windowClass->proc;
  window->style = style & ~WS_VISIBLE;
  window->exStyle = exStyle;
  window->rect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
  window->instance = instance;
  window->extra.assign(static_cast<size_t>(windowClass->windowExtra), 0);
  window->thread = GetCurrentThreadId();
  if (style & WS_CHILD) {
    window->parent = parent;
    window->id = reinterpret_cast<LONG_PTR>(menu);
  } else if (parentWindow != nullptr) {
    // A top-level window's "parent" is its owner, itself a top-level window.
    window->owner = GetAncestor(parent, GA_ROOT);
  }
  ++windowClass->windows;
  Window* made = Add(std::move(window));
  const HWND handle = made->handle;
  if (made->parent != nullptr) parentWindow->children.push_back(handle);

  CREATESTRUCTW create{param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style), windowName,
                       className, exStyle};
  if (!SendMessageW(handle, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create))) {
    DestroyWindow(handle);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // A title may be a resource number (a picture static's picture), not a text.
  if (windowName != nullptr && !IS_INTRESOURCE(windowName) && Peek(handle) != nullptr) Peek(handle)->text = windowName;
  if (SendMessageW(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
    DestroyWindow(handle);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (!IsWindow(handle)) return nullptr;
  RECT client;
  GetClientRect(handle, &client);
  SendMessageW(handle, WM_SIZE, 0, MAKELPARAM(static_cast<WORD>(client.right), static_cast<WORD>(client.bottom)));
  if (style & WS_VISIBLE) ShowWindow(handle, SW_SHOW);
  return handle;
}

namespace {

// WM_DESTROY from the top down.
void SendDestroy(HWND handle) {
  Window* window = Peek(handle);
  if (window == nullptr) return;
  window->destroying = true;
  SendMessageW(handle, WM_DESTROY, 0, 0);
  if ((window = Peek(handle)) == nullptr) return;
  const std::vector<HWND> children = window->children;
  for (HWND child : children) SendDestroy(child);
}

// WM_NCDESTROY from the bottom up, then the records go.
void SendNcDestroy(HWND handle) {
  Window* window = Peek(handle);
  if (window == nullptr) return;
  const std::vector<HWND> children = window->children;
  for (HWND child : children) SendNcDestroy(child);
  SendMessageW(handle, WM_NCDESTROY, 0, 0);
  ForgetWindow(handle);
  ForgetPicture(handle);
  Remove(handle);
}

}  // namespace

PXWINAPI BOOL DestroyWindow(HWND handle) {
  Window* window = Find(handle);
  if (window == nullptr) return FALSE;
  if (window->destroying) return TRUE;
  // Owned windows go first, as on Windows.
  for (HWND other : ThreadWindows()) {
    const Window* owned = Peek(other);
    if (owned != nullptr && owned->owner == handle) DestroyWindow(other);
  }
  if ((window = Peek(handle)) == nullptr) return TRUE;
  const HWND parent = window->parent;
  if (window->style & WS_VISIBLE) {
    window->style &= ~WS_VISIBLE;
    if (parent != nullptr) InvalidateRect(parent, nullptr, TRUE);
  }
  SendDestroy(handle);
  SendNcDestroy(handle);
  if (Window* up = Peek(parent)) {
    up->children.erase(std::remove(up->children.begin(), up->children.end(), handle), up->children.end());
  }
  return TRUE;
}

PXWINAPI BOOL IsWindow(HWND handle) { return Peek(handle) != nullptr; }

PXWINAPI BOOL IsChild(HWND parent, HWND handle) {
  const Window* window = Peek(handle);
  while (window != nullptr && (window->style & WS_CHILD) && window->parent != nullptr) {
    if (window->parent == parent) return TRUE;
    window = Peek(window->parent);
  }
  return FALSE;
}

PXWINAPI HWND GetParent(HWND handle) {
  const Window* window = Find(handle);
  if (window == nullptr) return nullptr;
  return (window->style & WS_CHILD) ? window->parent : window->owner;
}

PXWINAPI HWND SetParent(HWND handle, HWND parent) {
  Window* window = Find(handle);
  if (window == nullptr || (parent != nullptr && Find(parent) == nullptr)) return nullptr;
  const HWND old = window->parent;
  if (Window* up = Peek(old)) {
    up->children.erase(std::remove(up->children.begin(), up->children.end(), handle), up->children.end());
  }
  window->parent = parent;
  if (Window* up = Peek(parent)) up->children.push_back(handle);
  return old;
}

PXWINAPI HWND GetAncestor(HWND handle, UINT relation) {
  const Window* window = Find(handle);
  if (window == nullptr) return nullptr;
  switch (relation) {
    case GA_PARENT:
      return (window->style & WS_CHILD) ? window->parent : nullptr;
    case GA_ROOT:
    case GA_ROOTOWNER: {
      while ((window->style & WS_CHILD) && Peek(window->parent) != nullptr) window = Peek(window->parent);
      if (relation == GA_ROOTOWNER) {
        while (Peek(window->owner) != nullptr) window = Peek(window->owner);
      }
      return window->handle;
    }
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
  }
}

PXWINAPI HWND GetWindow(HWND handle, UINT relation) {
  const Window* window = Find(handle);
  if (window == nullptr) return nullptr;
  if (relation == GW_CHILD) return window->children.empty() ? nullptr : window->children.front();
  if (relation == GW_OWNER) return window->owner;
  if (relation > GW_HWNDPREV) {
    SetLastError(ERROR_INVALID_GW_COMMAND);
    return nullptr;
  }
  std::vector<HWND> siblings;
  if (const Window* parent = Peek(window->parent); parent != nullptr && (window->style & WS_CHILD)) {
    siblings = parent->children;
  } else {
    for (HWND other : ThreadWindows()) {
      const Window* top = Peek(other);
      if (top != nullptr && !(top->style & WS_CHILD)) siblings.push_back(other);
    }
  }
  const auto at = std::find(siblings.begin(), siblings.end(), handle);
  switch (relation) {
    case GW_HWNDFIRST: return siblings.front();
    case GW_HWNDLAST: return siblings.back();
    case GW_HWNDNEXT: return at + 1 < siblings.end() ? *(at + 1) : nullptr;
    default: return at > siblings.begin() ? *(at - 1) : nullptr;
  }
}

namespace {

bool EnumBelow(HWND parent, WNDENUMPROC callback, LPARAM lParam) {
  const Window* window = Peek(parent);
  if (window == nullptr) return true;
  const std::vector<HWND> children = window->children;
  for (HWND child : children) {
    if (!IsWindow(child)) continue;
    if (!callback(child, lParam)) return false;
    if (!EnumBelow(child, callback, lParam)) return false;
  }
  return true;
}

}  // namespace

PXWINAPI BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM lParam) {
  if (callback == nullptr || Find(parent) == nullptr) return FALSE;
  EnumBelow(parent, callback, lParam);
  return TRUE;
}

PXWINAPI HWND GetDlgItem(HWND dialog, INT id) {
  const Window* window = Find(dialog);
  if (window == nullptr) return nullptr;
  for (HWND child : window->children) {
    const Window* item = Peek(child);
    if (item != nullptr && item->id == id) return child;
  }
  SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
  return nullptr;
}

PXWINAPI INT GetDlgCtrlID(HWND handle) {
  const Window* window = Find(handle);
  return window != nullptr && (window->style & WS_CHILD) ? static_cast<INT>(window->id) : 0;
}

PXWINAPI INT GetClassNameW(HWND handle, LPWSTR className, INT maxCount) {
  const Window* window = Find(handle);
  if (window == nullptr) return 0;
  if (className == nullptr || maxCount < 2) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const std::u16string& name = window->className;
  const auto count = static_cast<INT>(std::min<size_t>(name.size(), static_cast<size_t>(maxCount - 1)));
  name.copy(className, static_cast<size_t>(count));
  className[count] = u'\0';
  return count;
}

namespace {

bool SameIgnoringCase(std::u16string_view a, std::u16string_view b) {
  const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char16_t x, char16_t y) {
           return lower(x) == lower(y);
         });
}

}  // namespace

PXWINAPI HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
  WindowTable& table = Table();
  HWND found = nullptr;
  {
    std::lock_guard guard(table.lock);
    UINT_PTR first = 0;
    for (const auto& [serial, window] : table.windows) {
      if (window->destroying || (window->style & WS_CHILD)) continue;
      if (className != nullptr && !SameIgnoringCase(window->className, className)) continue;
      if (windowName != nullptr && !SameIgnoringCase(window->text, windowName)) continue;
      if (found == nullptr || serial < first) {
        first = serial;
        found = window->handle;
      }
    }
  }
  if (found == nullptr) SetLastError(ERROR_FILE_NOT_FOUND);
  return found;
}

PXWINAPI LONG_PTR GetWindowLongPtrW(HWND handle, INT index) {
  const Window* window = Find(handle);
  if (window == nullptr) return 0;
  if (index >= 0) {
    if (static_cast<size_t>(index) + sizeof(LONG_PTR) > window->extra.size()) {
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
    }
    LONG_PTR value;
    std::memcpy(&value, window->extra.data() + index, sizeof value);
    return value;
  }
  switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(window->proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(window->instance);
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>((window->style & WS_CHILD) ? window->parent : window->owner);
    case GWLP_ID: return window->id;
    case GWL_STYLE: return static_cast<LONG>(window->style);
    case GWL_EXSTYLE: return static_cast<LONG>(window->exStyle);
    case GWLP_USERDATA: return window->userData;
    default: SetLastError(ERROR_INVALID_INDEX); return 0;
  }
}

PXWINAPI LONG_PTR SetWindowLongPtrW(HWND handle, INT index, LONG_PTR value) {
  Window* window = Find(handle);
  if (window == nullptr) return 0;
  const LONG_PTR old = GetWindowLongPtrW(handle, index);
  if (index >= 0) {
    if (static_cast<size_t>(index) + sizeof(LONG_PTR) > window->extra.size()) return 0;
    std::memcpy(window->extra.data() + index, &value, sizeof value);
    return old;
  }
  switch (index) {
    case GWLP_WNDPROC:
      if (value == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
      }
      window->proc = reinterpret_cast<WNDPROC>(value);
      break;
    case GWLP_HINSTANCE: window->instance = reinterpret_cast<HINSTANCE>(value); break;
    case GWLP_HWNDPARENT: window->owner = reinterpret_cast<HWND>(value); break;
    case GWLP_ID: window->id = value; break;
    case GWL_STYLE: window->style = static_cast<DWORD>(value); break;
    case GWL_EXSTYLE: window->exStyle = static_cast<DWORD>(value); break;
    case GWLP_USERDATA: window->userData = value; break;
    default: SetLastError(ERROR_INVALID_INDEX); return 0;
  }
  return old;
}

PXWINAPI LONG GetWindowLongW(HWND handle, INT index) { return static_cast<LONG>(GetWindowLongPtrW(handle, index)); }

PXWINAPI LONG SetWindowLongW(HWND handle, INT index, LONG value) {
  return static_cast<LONG>(SetWindowLongPtrW(handle, index, value));
}

PXWINAPI BOOL ShowWindow(HWND handle, INT command) {
  Window* window = Find(handle);
  if (window == nullptr) return FALSE;
  const bool was = (window->style & WS_VISIBLE) != 0;
  const bool show = command != SW_HIDE;
  if (was == show) return was;
  SendMessageW(handle, WM_SHOWWINDOW, show, 0);
  if ((window = Peek(handle)) == nullptr) return was;
  if (show) {
    window->style |= WS_VISIBLE;
    InvalidateRect(handle, nullptr, TRUE);
  } else {
    window->style &= ~WS_VISIBLE;
    if (IsChild(handle, GetFocus()) || GetFocus() == handle) SetFocus(window->parent);
    if (window->parent != nullptr) InvalidateRect(window->parent, nullptr, TRUE);
  }
  return was;
}

PXWINAPI BOOL EnableWindow(HWND handle, BOOL enable) {
  Window* window = Find(handle);
  if (window == nullptr) return FALSE;
  const bool wasDisabled = (window->style & WS_DISABLED) != 0;
  if (wasDisabled == !enable) return wasDisabled;
  if (enable) {
    window->style &= ~WS_DISABLED;
  } else {
    window->style |= WS_DISABLED;
    if (GetFocus() == handle || IsChild(handle, GetFocus())) SetFocus(nullptr);
    if (GetCapture() == handle) ReleaseCapture();
  }
  SendMessageW(handle, WM_ENABLE, enable, 0);
  InvalidateRect(handle, nullptr, TRUE);
  return wasDisabled;
}

PXWINAPI BOOL IsWindowEnabled(HWND handle) {
  const Window* window = Peek(handle);
  return window != nullptr && !(window->style & WS_DISABLED);
}

PXWINAPI BOOL IsWindowVisible(HWND handle) {
  const Window* window = Peek(handle);
  while (window != nullptr) {
    if (!(window->style & WS_VISIBLE)) return FALSE;
    if (!(window->style & WS_CHILD)) return TRUE;
    window = Peek(window->parent);
  }
  return FALSE;
}

PXWINAPI BOOL SetWindowPos(HWND handle, HWND insertAfter, INT x, INT y, INT cx, INT cy, UINT flags) {
  Window* window = Find(handle);
  if (window == nullptr) return FALSE;
  const RECT old = window->rect;
  RECT moved = old;
  if (!(flags & SWP_NOMOVE)) moved = RECT{x, y, x + (old.right - old.left), y + (old.bottom - old.top)};
  if (!(flags & SWP_NOSIZE)) {
    moved.right = moved.left + std::max(cx, 0);
    moved.bottom = moved.top + std::max(cy, 0);
  }
  if (!(flags & SWP_NOZORDER) && (insertAfter == HWND_TOP || insertAfter == HWND_BOTTOM)) {
    if (Window* parent = Peek(window->parent)) {
      auto& order = parent->children;
      order.erase(std::remove(order.begin(), order.end(), handle), order.end());
      if (insertAfter == HWND_TOP) {
        order.insert(order.begin(), handle);
      } else {
        order.push_back(handle);
      }
    }
  }
  const bool sized = moved.right - moved.left != old.right - old.left || moved.bottom - moved.top != old.bottom - old.top;
  const bool placed = moved.left != old.left || moved.top != old.top;
  if (sized || placed) {
    if (window->parent != nullptr) InvalidateRect(window->parent, nullptr, TRUE);
    window->rect = moved;
    if (!(window->style & WS_CHILD) && sized) ForgetPicture(handle);
    InvalidateRect(handle, nullptr, TRUE);
    RECT client;
    GetClientRect(handle, &client);
    if (placed) SendMessageW(handle, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(moved.left), static_cast<WORD>(moved.top)));
    if (sized) SendMessageW(handle, WM_SIZE, 0, MAKELPARAM(static_cast<WORD>(client.right), static_cast<WORD>(client.bottom)));
  }
  if (flags & SWP_SHOWWINDOW) ShowWindow(handle, SW_SHOWNA);
  if (flags & SWP_HIDEWINDOW) ShowWindow(handle, SW_HIDE);
  return TRUE;
}

PXWINAPI BOOL MoveWindow(HWND handle, INT x, INT y, INT width, INT height, BOOL repaint) {
  return SetWindowPos(handle, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

PXWINAPI BOOL GetWindowRect(HWND handle, RECT* rect) {
  const Window* window = Find(handle);
  if (window == nullptr || rect == nullptr) return FALSE;
  const RECT frame = FrameOf(*window);
  const POINT origin = ClientOrigin(*window);
  const POINT corner{origin.x - frame.left, origin.y - frame.top};
  *rect = RECT{corner.x, corner.y, corner.x + (window->rect.right - window->rect.left),
               corner.y + (window->rect.bottom - window->rect.top)};
  return TRUE;
}

PXWINAPI BOOL GetClientRect(HWND handle, RECT* rect) {
  const Window* window = Find(handle);
  if (window == nullptr || rect == nullptr) return FALSE;
  const RECT frame = FrameOf(*window);
  *rect = RECT{0, 0, std::max<LONG>(0, window->rect.right - window->rect.left - frame.left - frame.right),
               std::max<LONG>(0, window->rect.bottom - window->rect.top - frame.top - frame.bottom)};
  return TRUE;
}

PXWINAPI INT MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
  POINT shift{0, 0};
  if (from != nullptr) {
    const Window* window = Find(from);
    if (window == nullptr) return 0;
    const POINT origin = ClientOrigin(*window);
    shift = origin;
  }
  if (to != nullptr) {
    const Window* window = Find(to);
    if (window == nullptr) return 0;
    const POINT origin = ClientOrigin(*window);
    shift.x -= origin.x;
    shift.y -= origin.y;
  }
  for (UINT i = 0; points != nullptr && i < count; ++i) {
    points[i].x += shift.x;
    points[i].y += shift.y;
  }
  SetLastError(ERROR_SUCCESS);
  return static_cast<INT>(MAKELONG(static_cast<WORD>(shift.x), static_cast<WORD>(shift.y)));
}

PXWINAPI BOOL ClientToScreen(HWND handle, POINT* point) {
  if (point == nullptr || Find(handle) == nullptr) return FALSE;
  MapWindowPoints(handle, nullptr, point, 1);
  return TRUE;
}

PXWINAPI BOOL ScreenToClient(HWND handle, POINT* point) {
  if (point == nullptr || Find(handle) == nullptr) return FALSE;
  MapWindowPoints(nullptr, handle, point, 1);
  return TRUE;
}

PXWINAPI BOOL SetWindowTextW(HWND handle, LPCWSTR text) {
  if (Find(handle) == nullptr) return FALSE;
  return SendMessageW(handle, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text != nullptr ? text : u"")) != 0;
}

PXWINAPI INT GetWindowTextW(HWND handle, LPWSTR text, INT maxCount) {
  if (text == nullptr || maxCount <= 0) return 0;
  text[0] = 0;
  if (Find(handle) == nullptr) return 0;
  return static_cast<INT>(SendMessageW(handle, WM_GETTEXT, static_cast<WPARAM>(maxCount), reinterpret_cast<LPARAM>(text)));
}

PXWINAPI INT GetWindowTextLengthW(HWND handle) {
  if (Find(handle) == nullptr) return 0;
  return static_cast<INT>(SendMessageW(handle, WM_GETTEXTLENGTH, 0, 0));
}

PXWINAPI HWND GetForegroundWindow() {
  std::lock_guard guard(g_foregroundLock);
  return IsWindow(g_foreground) ? g_foreground : nullptr;
}

PXWINAPI BOOL PxSetForegroundClassName(LPCWSTR className) {
  const std::u16string name = className != nullptr ? className : u"";
  if (name.size() >= static_cast<size_t>(MAX_CLASS_NAME)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard guard(g_foregroundLock);
  if (g_foreground != nullptr && IsWindow(g_foreground)) DestroyWindow(g_foreground);
  g_foreground = name.empty() ? nullptr : CreateBareWindow(name.c_str(), WS_POPUP, nullptr);
  return TRUE;
}
