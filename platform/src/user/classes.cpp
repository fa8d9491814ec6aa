// Window classes: registration with their extra bytes, lookup by name or
// atom, and the class data of a window.
#include <algorithm>
#include <map>
#include <mutex>

#include "user/class_table.h"
#include "user/window_table.h"

namespace pxuser {
namespace {

constexpr INT MOST_EXTRA_BYTES = 40;

struct ClassTable {
  std::mutex lock;
  std::vector<std::unique_ptr<WindowClass>> classes;
  ATOM nextAtom = 0xC000;
};

ClassTable& Classes() {
  static ClassTable table;
  return table;
}

bool SameName(const std::u16string& a, const std::u16string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](WCHAR x, WCHAR y) { return FoldCase(x) == FoldCase(y); });
}

// Names given as an atom (MAKEINTATOM) or a string.
bool Matches(const WindowClass& windowClass, LPCWSTR name) {
  if (IS_INTRESOURCE(name)) return windowClass.atom == static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name));
  return SameName(windowClass.name, name);
}

}  // namespace

WCHAR FoldCase(WCHAR c) { return c >= u'A' && c <= u'Z' ? static_cast<WCHAR>(c + 32) : c; }

WindowClass* FindClass(LPCWSTR name, HINSTANCE instance) {
  if (name == nullptr) return nullptr;
  ClassTable& table = Classes();
  std::lock_guard guard(table.lock);
  WindowClass* global = nullptr;
  for (auto& entry : table.classes) {
    if (!Matches(*entry, name)) continue;
    if (!entry->global && !entry->system && entry->instance == instance) return entry.get();
    if (global == nullptr && (entry->global || entry->system)) global = entry.get();
  }
  return global;
}

ATOM AddClass(const WNDCLASSEXW& wc, bool system) {
  if (wc.lpszClassName == nullptr || wc.lpfnWndProc == nullptr || wc.cbClsExtra < 0 || wc.cbWndExtra < 0 ||
      wc.cbClsExtra > MOST_EXTRA_BYTES || wc.cbWndExtra > MOST_EXTRA_BYTES ||
      (!IS_INTRESOURCE(wc.lpszClassName) &&
       (wc.lpszClassName[0] == 0 || std::u16string(wc.lpszClassName).size() >= MAX_CLASS_NAME)) ||
      IS_INTRESOURCE(wc.lpszClassName)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  ClassTable& table = Classes();
  std::lock_guard guard(table.lock);
  const bool global = system || (wc.style & CS_GLOBALCLASS) != 0;
  for (auto& entry : table.classes) {
    if (!SameName(entry->name, wc.lpszClassName)) continue;
    if (entry->system || global || entry->global || entry->instance == wc.hInstance) {
      SetLastError(ERROR_CLASS_ALREADY_EXISTS);
      return 0;
    }
  }
  auto entry = std::make_unique<WindowClass>();
  entry->name = wc.lpszClassName;
  entry->atom = table.nextAtom++;
  entry->style = wc.style;
  entry->proc = wc.lpfnWndProc;
  entry->instance = wc.hInstance;
  entry->cursor = wc.hCursor;
  entry->background = wc.hbrBackground;
  entry->global = global;
  entry->system = system;
  entry->extra.assign(static_cast<size_t>(wc.cbClsExtra), 0);
  entry->windowExtra = wc.cbWndExtra;
  const ATOM atom = entry->atom;
  table.classes.push_back(std::move(entry));
  return atom;
}

}  // namespace pxuser

using namespace pxuser;

PXWINAPI ATOM RegisterClassExW(const WNDCLASSEXW* wc) {
  RegisterSystemClasses();
  if (wc == nullptr || wc->cbSize != sizeof(WNDCLASSEXW)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return AddClass(*wc, false);
}

PXWINAPI ATOM RegisterClassW(const WNDCLASSW* wc) {
  if (wc == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const WNDCLASSEXW ex{sizeof(WNDCLASSEXW), wc->style, wc->lpfnWndProc, wc->cbClsExtra, wc->cbWndExtra,
                       wc->hInstance, wc->hIcon, wc->hCursor, wc->hbrBackground, wc->lpszMenuName,
                       wc->lpszClassName, nullptr};
  return RegisterClassExW(&ex);
}

PXWINAPI BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance) {
  ClassTable& table = Classes();
  std::lock_guard guard(table.lock);
  for (auto it = table.classes.begin(); it != table.classes.end(); ++it) {
    WindowClass& entry = **it;
    if (entry.system || !Matches(entry, className) || (!entry.global && entry.instance != instance)) continue;
    if (entry.windows > 0) {
      SetLastError(ERROR_CLASS_HAS_WINDOWS);
      return FALSE;
    }
    table.classes.erase(it);
    return TRUE;
  }
  SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
  return FALSE;
}

PXWINAPI BOOL GetClassInfoExW(HINSTANCE instance, LPCWSTR className, WNDCLASSEXW* wc) {
  RegisterSystemClasses();
  const WindowClass* entry = FindClass(className, instance);
  if (entry == nullptr || wc == nullptr) {
    SetLastError(entry == nullptr ? ERROR_CLASS_DOES_NOT_EXIST : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *wc = WNDCLASSEXW{sizeof(WNDCLASSEXW), entry->style, entry->proc, static_cast<INT>(entry->extra.size()),
                    entry->windowExtra, entry->instance, nullptr, entry->cursor, entry->background, nullptr,
                    entry->name.c_str(), nullptr};
  return TRUE;
}

namespace {

// The class field at `index`: extra bytes from 0, named fields below.
ULONG_PTR* ClassField(WindowClass& entry, INT index, ULONG_PTR& scratch) {
  switch (index) {
    case GCLP_WNDPROC: scratch = reinterpret_cast<ULONG_PTR>(entry.proc); return &scratch;
    case GCLP_HCURSOR: scratch = reinterpret_cast<ULONG_PTR>(entry.cursor); return &scratch;
    case GCLP_HBRBACKGROUND: scratch = reinterpret_cast<ULONG_PTR>(entry.background); return &scratch;
    case GCLP_HMODULE: scratch = reinterpret_cast<ULONG_PTR>(entry.instance); return &scratch;
    case GCL_STYLE: scratch = entry.style; return &scratch;
    case GCL_CBWNDEXTRA: scratch = static_cast<ULONG_PTR>(entry.windowExtra); return &scratch;
    case GCL_CBCLSEXTRA: scratch = entry.extra.size(); return &scratch;
    default: return nullptr;
  }
}

// Whether a pointer-sized value at `index` lies inside the class's extra bytes.
bool ExtraFits(const WindowClass& entry, INT index) {
  return index >= 0 && static_cast<size_t>(index) + sizeof(ULONG_PTR) <= entry.extra.size();
}

// The class of a window; none (with the last error set) for a window that
// does not exist or has no registered class.
WindowClass* ClassOfWindow(HWND window) {
  Window* w = Find(window);
  if (w == nullptr) return nullptr;
  if (w->windowClass == nullptr) SetLastError(ERROR_INVALID_INDEX);
  return w->windowClass;
}

}  // namespace

PXWINAPI ULONG_PTR GetClassLongPtrW(HWND window, INT index) {
  WindowClass* found = ClassOfWindow(window);
  if (found == nullptr) return 0;
  WindowClass& entry = *found;
  if (index >= 0) {
    if (!ExtraFits(entry, index)) {
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
    }
    ULONG_PTR value;
    std::copy_n(entry.extra.data() + index, sizeof value, reinterpret_cast<BYTE*>(&value));
    return value;
  }
  ULONG_PTR scratch = 0;
  if (ClassField(entry, index, scratch) == nullptr) {
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
  return scratch;
}

PXWINAPI ULONG_PTR SetClassLongPtrW(HWND window, INT index, LONG_PTR value) {
  WindowClass* found = ClassOfWindow(window);
  if (found == nullptr) return 0;
  WindowClass& entry = *found;
  const ULONG_PTR old = GetClassLongPtrW(window, index);
  if (index >= 0) {
    if (!ExtraFits(entry, index)) return 0;
    std::copy_n(reinterpret_cast<const BYTE*>(&value), sizeof value, entry.extra.data() + index);
    return old;
  }
  switch (index) {
    case GCLP_WNDPROC: entry.proc = reinterpret_cast<WNDPROC>(value); break;
    case GCLP_HCURSOR: entry.cursor = reinterpret_cast<HCURSOR>(value); break;
    case GCLP_HBRBACKGROUND: entry.background = reinterpret_cast<HBRUSH>(value); break;
    case GCL_STYLE: entry.style = static_cast<UINT>(value); break;
    default: SetLastError(ERROR_INVALID_INDEX); return 0;
  }
  return old;
}
