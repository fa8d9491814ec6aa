// Menus: popup menus from RT_MENU resources or built by calls, their items'
// texts, checks and states, and TrackPopupMenu run on the driven input.
#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "pxwin/gdi.h"
#include "user/window_table.h"

namespace pxuser {
namespace {

struct MenuItem {
  UINT flags = 0;
  UINT_PTR id = 0;
  std::u16string text;
  HMENU popup = nullptr;
};

struct Menu {
  std::vector<MenuItem> items;
};

std::mutex g_lock;
std::set<Menu*> g_menus;

constexpr LONG ITEM_HEIGHT = 20;
constexpr int DEEPEST_MENU = 8;
// A template given by pointer alone is read up to a bound no menu reaches.
constexpr size_t UNSIZED_MENU_LIMIT = 0x10000;

Menu* MenuOf(HMENU handle) {
  auto* menu = reinterpret_cast<Menu*>(handle);
  std::lock_guard guard(g_lock);
  if (g_menus.count(menu) == 0) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return nullptr;
  }
  return menu;
}

HMENU MakeMenu() {
  auto* menu = new Menu;
  std::lock_guard guard(g_lock);
  g_menus.insert(menu);
  return reinterpret_cast<HMENU>(menu);
}

// The item at a position (MF_BYPOSITION) or with a command id, searched in
// submenus too.
MenuItem* ItemOf(HMENU handle, UINT item, UINT flags) {
  Menu* menu = MenuOf(handle);
  if (menu == nullptr) return nullptr;
  if (flags & MF_BYPOSITION) return item < menu->items.size() ? &menu->items[item] : nullptr;
  for (MenuItem& entry : menu->items) {
    if (!(entry.flags & MF_POPUP) && entry.id == item) return &entry;
    if (entry.flags & MF_POPUP) {
      if (MenuItem* found = ItemOf(entry.popup, item, flags)) return found;
    }
  }
  return nullptr;
}

class MenuReader {
 public:
  MenuReader(const BYTE* bytes, size_t size) : bytes_(bytes), size_(size) {}
  bool Word(WORD& value) {
    if (size_ - at_ < 2) return false;
    std::memcpy(&value, bytes_ + at_, 2);
    at_ += 2;
    return true;
  }
  // One list of items into `menu`, up to its MF_END item.
  bool List(HMENU menu, int depth) {
    if (depth > DEEPEST_MENU) return false;
    for (;;) {
      WORD flags = 0, id = 0;
      if (!Word(flags)) return false;
      if (!(flags & MF_POPUP) && !Word(id)) return false;
      std::u16string text;
      for (WORD c = 0;;) {
        if (!Word(c)) return false;
        if (c == 0) break;
        text.push_back(static_cast<WCHAR>(c));
      }
      MenuItem item{static_cast<UINT>(flags & ~MF_END), id, text, nullptr};
      if (flags & MF_POPUP) {
        item.popup = MakeMenu();
        MenuOf(menu)->items.push_back(item);
        if (!List(item.popup, depth + 1)) return false;
      } else {
        if (text.empty() && id == 0 && (flags & ~MF_END) == 0) item.flags |= MF_SEPARATOR;
        MenuOf(menu)->items.push_back(item);
      }
      if (flags & MF_END) return true;
    }
  }

 private:
  const BYTE* bytes_;
  size_t size_;
  size_t at_ = 0;
};

HMENU ReadMenu(const void* bytes, size_t size) {
  MenuReader in(static_cast<const BYTE*>(bytes), size);
  WORD version = 0, offset = 0;
  if (bytes == nullptr || !in.Word(version) || !in.Word(offset) || version != 0 || offset != 0) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  HMENU menu = MakeMenu();
  if (!in.List(menu, 0)) {
    DestroyMenu(menu);
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  return menu;
}

bool Choosable(const MenuItem& item) { return !(item.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED)); }

// The popup's window: items drawn one under another.
LRESULT PopupProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT) return DefWindowProcW(window, message, wParam, lParam);
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  const auto* menu = reinterpret_cast<const Menu*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  const auto highlight = static_cast<size_t>(GetWindowLongPtrW(window, 0));
  RECT client;
  GetClientRect(window, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_MENU));
  SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  for (size_t i = 0; menu != nullptr && i < menu->items.size(); ++i) {
    RECT row{0, static_cast<LONG>(i) * ITEM_HEIGHT, client.right, static_cast<LONG>(i + 1) * ITEM_HEIGHT};
    const MenuItem& item = menu->items[i];
    if (item.flags & MF_SEPARATOR) {
      RECT line{4, row.top + ITEM_HEIGHT / 2, client.right - 4, row.top + ITEM_HEIGHT / 2 + 2};
      DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
      continue;
    }
    if (i + 1 == highlight) FillRect(dc, &row, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, !Choosable(item) ? GetSysColor(COLOR_GRAYTEXT) : i + 1 == highlight ? GetSysColor(COLOR_HIGHLIGHTTEXT) : GetSysColor(COLOR_MENUTEXT));
    RECT text{row.left + 20, row.top, row.right - 8, row.bottom};
    DrawTextW(dc, item.text.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER);
  }
  EndPaint(window, &paint);
  return 0;
}

}  // namespace
}  // namespace pxuser

using namespace pxuser;

PXWINAPI HMENU CreatePopupMenu() { return MakeMenu(); }

PXWINAPI HMENU LoadMenuIndirectW(const void* menuTemplate) { return ReadMenu(menuTemplate, UNSIZED_MENU_LIMIT); }

PXWINAPI HMENU PxLoadMenuFromBytes(const void* bytes, SIZE_T size) { return ReadMenu(bytes, size); }

PXWINAPI HMENU LoadMenuW(HINSTANCE instance, LPCWSTR name) {
  HRSRC resource = FindResourceW(instance, name, RT_MENU);
  if (resource == nullptr) return nullptr;
  return ReadMenu(LockResource(LoadResource(instance, resource)), SizeofResource(instance, resource));
}

PXWINAPI BOOL DestroyMenu(HMENU handle) {
  Menu* menu = MenuOf(handle);
  if (menu == nullptr) return FALSE;
  for (const MenuItem& item : menu->items) {
    if (item.popup != nullptr) DestroyMenu(item.popup);
  }
  {
    std::lock_guard guard(g_lock);
    g_menus.erase(menu);
  }
  delete menu;
  return TRUE;
}

PXWINAPI BOOL AppendMenuW(HMENU handle, UINT flags, UINT_PTR idOrPopup, LPCWSTR text) {
  Menu* menu = MenuOf(handle);
  if (menu == nullptr) return FALSE;
  MenuItem item{flags & ~MF_BYPOSITION, (flags & MF_POPUP) ? 0 : idOrPopup, text != nullptr && !(flags & MF_SEPARATOR) ? text : u"",
                (flags & MF_POPUP) ? reinterpret_cast<HMENU>(idOrPopup) : nullptr};
  menu->items.push_back(item);
  return TRUE;
}

PXWINAPI BOOL ModifyMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCWSTR text) {
  MenuItem* item = ItemOf(menu, position, flags);
  if (item == nullptr) return FALSE;
  item->flags = flags & ~MF_BYPOSITION;
  item->id = (flags & MF_POPUP) ? 0 : idOrPopup;
  item->popup = (flags & MF_POPUP) ? reinterpret_cast<HMENU>(idOrPopup) : nullptr;
  item->text = text != nullptr && !(flags & MF_SEPARATOR) ? text : u"";
  return TRUE;
}

PXWINAPI HMENU GetSubMenu(HMENU handle, INT position) {
  const Menu* menu = MenuOf(handle);
  if (menu == nullptr || position < 0 || static_cast<size_t>(position) >= menu->items.size()) return nullptr;
  return menu->items[static_cast<size_t>(position)].popup;
}

PXWINAPI INT GetMenuItemCount(HMENU handle) {
  const Menu* menu = MenuOf(handle);
  return menu != nullptr ? static_cast<INT>(menu->items.size()) : -1;
}

PXWINAPI UINT GetMenuItemID(HMENU handle, INT position) {
  const MenuItem* item = position >= 0 ? ItemOf(handle, static_cast<UINT>(position), MF_BYPOSITION) : nullptr;
  return item == nullptr || (item->flags & MF_POPUP) ? static_cast<UINT>(-1) : static_cast<UINT>(item->id);
}

PXWINAPI INT GetMenuStringW(HMENU menu, UINT position, LPWSTR text, INT maxCount, UINT flags) {
  const MenuItem* item = ItemOf(menu, position, flags);
  if (item == nullptr) return 0;
  if (text == nullptr || maxCount <= 0) return static_cast<INT>(item->text.size());
  const auto count = std::min<size_t>(item->text.size(), static_cast<size_t>(maxCount - 1));
  item->text.copy(text, count);
  text[count] = 0;
  return static_cast<INT>(count);
}

PXWINAPI DWORD CheckMenuItem(HMENU menu, UINT position, UINT check) {
  MenuItem* item = ItemOf(menu, position, check);
  if (item == nullptr) return static_cast<DWORD>(-1);
  const DWORD old = item->flags & MF_CHECKED;
  item->flags = (item->flags & ~MF_CHECKED) | (check & MF_CHECKED);
  return old;
}

PXWINAPI BOOL EnableMenuItem(HMENU menu, UINT position, UINT enable) {
  MenuItem* item = ItemOf(menu, position, enable);
  if (item == nullptr) return -1;
  const BOOL old = static_cast<BOOL>(item->flags & (MF_GRAYED | MF_DISABLED));
  item->flags = (item->flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  return old;
}

PXWINAPI BOOL TrackPopupMenu(HMENU handle, UINT flags, INT x, INT y, INT, HWND owner, const RECT*) {
  Menu* menu = MenuOf(handle);
  if (menu == nullptr) return FALSE;
  if (owner != nullptr && !(flags & TPM_NONOTIFY)) SendMessageW(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(handle), 0);
  if ((menu = MenuOf(handle)) == nullptr) return FALSE;
  // The popup: a window of its own on top, as wide as its longest item.
  HDC measure = CreateCompatibleDC(nullptr);
  SelectObject(measure, GetStockObject(DEFAULT_GUI_FONT));
  LONG width = 80;
  for (const MenuItem& item : menu->items) {
    RECT box{0, 0, 1000, 100};
    DrawTextW(measure, item.text.c_str(), -1, &box, DT_SINGLELINE | DT_CALCRECT);
    width = std::max<LONG>(width, box.right + 40);
  }
  DeleteDC(measure);
  const HWND popup = CreateBareWindow(u"#32768", WS_POPUP | WS_BORDER, nullptr);
  SetWindowLongPtrW(popup, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PopupProc));
  SetWindowLongPtrW(popup, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(menu));
  Peek(popup)->extra.assign(sizeof(LONG_PTR), 0);
  const auto count = static_cast<LONG>(menu->items.size());
  MoveWindow(popup, x, y, width + 2, count * ITEM_HEIGHT + 2, FALSE);
  ShowWindow(popup, SW_SHOWNA);
  const HWND capture = SetCapture(popup);
  // 0: no item highlighted, else the item's position + 1.
  size_t highlight = 0;
  UINT_PTR chosen = 0;
  bool done = false;
  const auto move = [&](int direction) {
    // With nothing highlighted, down starts at the top and up at the bottom.
    const long base = highlight == 0 ? (direction > 0 ? -1 : count) : static_cast<long>(highlight) - 1;
    for (LONG step = 0; step < count; ++step) {
      const long next = ((base + direction * (step + 1)) % count + count) % count;
      if (Choosable(menu->items[static_cast<size_t>(next)])) {
        highlight = static_cast<size_t>(next) + 1;
        break;
      }
    }
    SetWindowLongPtrW(popup, 0, static_cast<LONG_PTR>(highlight));
    InvalidateRect(popup, nullptr, TRUE);
  };
  const auto choose = [&](size_t position) {
    if (position < menu->items.size() && Choosable(menu->items[position]) && !(menu->items[position].flags & MF_POPUP)) {
      chosen = menu->items[position].id;
    }
    done = true;
  };
  while (!done) {
    MSG msg;
    if (GetMessageW(&msg, nullptr, 0, 0) <= 0) break;
    switch (msg.message) {
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN:
        if (msg.wParam == static_cast<WPARAM>(VK_DOWN)) move(1);
        else if (msg.wParam == static_cast<WPARAM>(VK_UP)) move(-1);
        else if (msg.wParam == static_cast<WPARAM>(VK_RETURN)) highlight != 0 ? choose(highlight - 1) : void(done = true);
        else if (msg.wParam == static_cast<WPARAM>(VK_ESCAPE) || msg.wParam == static_cast<WPARAM>(VK_MENU)) done = true;
        else TranslateMessage(&msg);
        break;
      case WM_CHAR:
      case WM_SYSCHAR:
        for (size_t i = 0; i < menu->items.size(); ++i) {
          if (MnemonicOf(menu->items[i].text) == FoldCase(static_cast<WCHAR>(msg.wParam)) && Choosable(menu->items[i])) {
            choose(i);
            break;
          }
        }
        break;
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
      case WM_LBUTTONUP:
      case WM_RBUTTONUP:
      {
        // The popup holds the capture: a press outside it dismisses it, a
        // release on an item chooses it.
        RECT client;
        GetClientRect(popup, &client);
        const LONG px = GET_X_LPARAM(msg.lParam), py = GET_Y_LPARAM(msg.lParam);
        const bool inside = msg.hwnd == popup && px >= 0 && py >= 0 && px < client.right && py < client.bottom;
        if (!inside) {
          if (msg.message == WM_LBUTTONDOWN || msg.message == WM_RBUTTONDOWN) done = true;
        } else if (msg.message == WM_LBUTTONUP || msg.message == WM_RBUTTONUP) {
          choose(static_cast<size_t>(py / ITEM_HEIGHT));
        }
        break;
      }
      case WM_KEYUP:
      case WM_SYSKEYUP:
      case WM_MOUSEMOVE:
      case WM_CONTEXTMENU:
        break;
      default:
        DispatchMessageW(&msg);
        break;
    }
  }
  ReleaseCapture();
  if (capture != nullptr && IsWindow(capture)) SetCapture(capture);
  DestroyWindow(popup);
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
  if (chosen != 0 && owner != nullptr) PostMessageW(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(chosen), 0), 0);
  return chosen != 0;
}
