// The ListBox class: single and multiple selection, sorted lists, item data,
// tab stops, horizontal extent, owner-drawn items of a fixed height, and the
// LBN_* notifications of LBS_NOTIFY lists.
#include <algorithm>

#include "pxwin/controls.h"
#include "pxwin/dialogs.h"
#include "user/control_procs.h"
#include "user/item_list.h"

namespace pxuser {
namespace {

struct ListBoxState : ControlState {
  ItemList items;
  LRESULT current = LIST_ERR;
  LRESULT top = 0;
  LONG itemHeight = 0;
  LONG extent = 0;
  std::vector<INT> tabStops;  // dialog units
  bool focused = false;
};

bool ListOpOf(UINT message, ListOp& op) {
  switch (message) {
    case LB_ADDSTRING: op = ListOp::Add; return true;
    case LB_INSERTSTRING: op = ListOp::Insert; return true;
    case LB_DELETESTRING: op = ListOp::Delete; return true;
    case LB_RESETCONTENT: op = ListOp::Reset; return true;
    case LB_GETCOUNT: op = ListOp::Count; return true;
    case LB_GETTEXT: op = ListOp::GetText; return true;
    case LB_GETTEXTLEN: op = ListOp::GetTextLength; return true;
    case LB_GETITEMDATA: op = ListOp::GetData; return true;
    case LB_SETITEMDATA: op = ListOp::SetData; return true;
    case LB_FINDSTRING: op = ListOp::Find; return true;
    case LB_FINDSTRINGEXACT: op = ListOp::FindExact; return true;
    default: return false;
  }
}

LONG HeightOf(HWND list, ListBoxState& state) {
  if (state.itemHeight > 0) return state.itemHeight;
  HDC dc = GetDC(list);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  ReleaseDC(list, dc);
  return state.itemHeight = std::max<LONG>(1, metrics.tmHeight);
}

bool Multiple(HWND list) { return (GetWindowLongPtrW(list, GWL_STYLE) & LBS_MULTIPLESEL) != 0; }

void Notify(HWND list, WORD code) {
  if (GetWindowLongPtrW(list, GWL_STYLE) & LBS_NOTIFY) NotifyParent(list, code);
}

// Text with tabs moved to the tab stops (every 32 dialog units without any).
std::u16string Expand(HWND list, HDC dc, const ListBoxState& state, const std::u16string& text) {
  if (!(GetWindowLongPtrW(list, GWL_STYLE) & LBS_USETABSTOPS) || text.find(u'\t') == std::u16string::npos) return text;
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  const LONG unit = std::max<LONG>(1, metrics.tmAveCharWidth);
  std::u16string out;
  size_t stop = 0;
  for (WCHAR c : text) {
    if (c != u'\t') {
      out.push_back(c);
      continue;
    }
    SIZE size{};
    GetTextExtentPoint32W(dc, out.c_str(), static_cast<INT>(out.size()), &size);
    LONG target = 0;
    do {
      const INT dlu = stop < state.tabStops.size() ? state.tabStops[stop] : static_cast<INT>((stop + 1) * 32);
      target = dlu * unit / 4;
      ++stop;
    } while (target <= size.cx && stop < 64);
    SIZE space{};
    GetTextExtentPoint32W(dc, u" ", 1, &space);
    while (size.cx < target && space.cx > 0) {
      out.push_back(u' ');
      size.cx += space.cx;
    }
  }
  return out;
}

void Paint(HWND list, HDC dc, ListBoxState& state) {
  const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(list, GWL_STYLE));
  RECT client;
  GetClientRect(list, &client);
  FillRect(dc, &client, PrepareControlDc(list, dc, WM_CTLCOLORLISTBOX));
  const LONG height = HeightOf(list, state);
  SetBkMode(dc, TRANSPARENT);
  for (LRESULT i = state.top; i < state.items.Count(); ++i) {
    const LONG y = static_cast<LONG>(i - state.top) * height;
    if (y >= client.bottom) break;
    RECT row{0, y, client.right, y + height};
    const ListItem& item = *state.items.At(i);
    const bool selected = Multiple(list) ? item.selected : i == state.current;
    if (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) {
      UINT itemState = selected ? ODS_SELECTED : 0;
      if (state.focused && i == state.current) itemState |= ODS_FOCUS;
      if (!IsWindowEnabled(list)) itemState |= ODS_DISABLED;
      DRAWITEMSTRUCT draw{ODT_LISTBOX, static_cast<UINT>(GetDlgCtrlID(list)), static_cast<UINT>(i), ODA_DRAWENTIRE, itemState,
                          list, dc, row, item.data};
      SendMessageW(GetParent(list), WM_DRAWITEM, draw.CtlID, reinterpret_cast<LPARAM>(&draw));
      continue;
    }
    const COLORREF normal = GetTextColor(dc);
    if (selected) {
      FillRect(dc, &row, GetSysColorBrush(COLOR_HIGHLIGHT));
      SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    }
    const std::u16string shown = Expand(list, dc, state, item.text);
    TextOutW(dc, 2, y, shown.c_str(), static_cast<INT>(shown.size()));
    SetTextColor(dc, normal);
    if (state.focused && i == state.current) DrawFocusRect(dc, &row);
  }
}

void Select(HWND list, ListBoxState& state, LRESULT index, bool notify) {
  if (!state.items.Valid(index) || index == state.current) return;
  state.current = index;
  if (Multiple(list)) state.items.At(index)->selected = !state.items.At(index)->selected;
  RECT client;
  GetClientRect(list, &client);
  const LRESULT visible = std::max<LRESULT>(1, client.bottom / HeightOf(list, state));
  if (index < state.top) state.top = index;
  if (index >= state.top + visible) state.top = index - visible + 1;
  InvalidateRect(list, nullptr, TRUE);
  if (notify) Notify(list, LBN_SELCHANGE);
}

LRESULT ItemAt(HWND list, ListBoxState& state, LPARAM point) {
  const LRESULT index = state.top + GET_Y_LPARAM(point) / HeightOf(list, state);
  return state.items.Valid(index) ? index : LIST_ERR;
}

}  // namespace

LRESULT ListBoxProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* window = Peek(list);
  if (window == nullptr) return 0;
  auto& state = ControlOf<ListBoxState>(*window);
  ListOp op;
  if (ListOpOf(message, op)) {
    const LRESULT result = RunListOp(state.items, op, wParam, lParam, (window->style & LBS_SORT) != 0);
    if (op == ListOp::Reset || (op == ListOp::Delete && result != LIST_ERR && state.current >= state.items.Count())) {
      state.current = LIST_ERR;
      state.top = 0;
    }
    if (op != ListOp::Count && op != ListOp::GetText && op != ListOp::GetTextLength && op != ListOp::GetData) {
      InvalidateRect(list, nullptr, TRUE);
    }
    return result;
  }
  switch (message) {
    case WM_CREATE:
      if (window->style & LBS_OWNERDRAWFIXED) state.itemHeight = MeasureItem(list, ODT_LISTBOX, 0, 0);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case LB_SETCURSEL: {
      const auto index = static_cast<LRESULT>(static_cast<INT>(wParam));
      if (index == -1) {
        state.current = LIST_ERR;
        InvalidateRect(list, nullptr, TRUE);
        return LB_ERR;
      }
      if (!state.items.Valid(index)) return LB_ERR;
      state.current = LIST_ERR;
      Select(list, state, index, false);
      return index;
    }
    case LB_GETCURSEL:
      return state.current;
    case LB_SETSEL: {
      const auto index = static_cast<LRESULT>(static_cast<INT>(lParam));
      if (index == -1) {
        for (LRESULT i = 0; i < state.items.Count(); ++i) state.items.At(i)->selected = wParam != 0;
      } else if (ListItem* item = state.items.At(index)) {
        item->selected = wParam != 0;
      } else {
        return LB_ERR;
      }
      InvalidateRect(list, nullptr, TRUE);
      return 0;
    }
    case LB_GETSEL: {
      const auto index = static_cast<LRESULT>(static_cast<INT>(wParam));
      if (!state.items.Valid(index)) return LB_ERR;
      return Multiple(list) ? state.items.At(index)->selected : index == state.current;
    }
    case LB_GETSELCOUNT: {
      if (!Multiple(list)) return LB_ERR;
      LRESULT count = 0;
      for (LRESULT i = 0; i < state.items.Count(); ++i) count += state.items.At(i)->selected;
      return count;
    }
    case LB_GETSELITEMS: {
      if (!Multiple(list) || lParam == 0) return LB_ERR;
      auto* out = reinterpret_cast<INT*>(lParam);
      LRESULT count = 0;
      for (LRESULT i = 0; i < state.items.Count() && count < static_cast<LRESULT>(wParam); ++i) {
        if (state.items.At(i)->selected) out[count++] = static_cast<INT>(i);
      }
      return count;
    }
    case LB_SELECTSTRING: {
      const LRESULT found = state.items.Find(static_cast<INT>(wParam), reinterpret_cast<LPCWSTR>(lParam), false);
      if (found != LIST_ERR) {
        state.current = LIST_ERR;
        Select(list, state, found, false);
      }
      return found;
    }
    case LB_SETTABSTOPS: {
      state.tabStops.clear();
      const auto* stops = reinterpret_cast<const INT*>(lParam);
      for (WPARAM i = 0; stops != nullptr && i < std::min<WPARAM>(wParam, 256); ++i) state.tabStops.push_back(stops[i]);
      if (wParam == 1 && !state.tabStops.empty()) {
        // One stop: a stop every that many dialog units.
        const INT every = state.tabStops[0];
        for (INT i = 2; i <= 64; ++i) state.tabStops.push_back(every * i);
      }
      InvalidateRect(list, nullptr, TRUE);
      return TRUE;
    }
    case LB_SETHORIZONTALEXTENT:
      state.extent = static_cast<LONG>(wParam);
      return 0;
    case LB_GETHORIZONTALEXTENT:
      return state.extent;
    case LB_SETITEMHEIGHT:
      if (lParam <= 0 || lParam > 255) return LB_ERR;
      state.itemHeight = static_cast<LONG>(lParam);
      InvalidateRect(list, nullptr, TRUE);
      return 0;
    case LB_GETITEMHEIGHT:
      return HeightOf(list, state);
    case LB_GETTOPINDEX:
      return state.top;
    case LB_SETTOPINDEX: {
      const auto index = static_cast<LRESULT>(static_cast<INT>(wParam));
      if (!state.items.Valid(index) && index != 0) return LB_ERR;
      state.top = index;
      InvalidateRect(list, nullptr, TRUE);
      return 0;
    }
    case LB_GETITEMRECT: {
      const auto index = static_cast<LRESULT>(static_cast<INT>(wParam));
      if (!state.items.Valid(index) || lParam == 0) return LB_ERR;
      RECT client;
      GetClientRect(list, &client);
      const LONG y = static_cast<LONG>(index - state.top) * HeightOf(list, state);
      *reinterpret_cast<RECT*>(lParam) = RECT{0, y, client.right, y + HeightOf(list, state)};
      return 1;
    }
    case WM_LBUTTONDOWN: {
      SetFocus(list);
      const LRESULT index = ItemAt(list, state, lParam);
      if (index != LIST_ERR) {
        if (Multiple(list)) state.current = LIST_ERR;
        Select(list, state, index, true);
      }
      return 0;
    }
    case WM_LBUTTONDBLCLK:
      if (ItemAt(list, state, lParam) != LIST_ERR) Notify(list, LBN_DBLCLK);
      return 0;
    case WM_KEYDOWN: {
      LRESULT next = state.current;
      switch (static_cast<INT>(wParam)) {
        case VK_UP: next = state.current <= 0 ? 0 : state.current - 1; break;
        case VK_DOWN: next = state.current + 1; break;
        case VK_HOME: next = 0; break;
        case VK_END: next = state.items.Count() - 1; break;
        default: return DefWindowProcW(list, message, wParam, lParam);
      }
      Select(list, state, std::clamp<LRESULT>(next, 0, std::max<LRESULT>(0, state.items.Count() - 1)), true);
      return 0;
    }
    case WM_CHAR: {
      const LRESULT found = state.items.Find(state.current, std::u16string(1, static_cast<WCHAR>(wParam)), false);
      if (found != LIST_ERR) Select(list, state, found, true);
      return 0;
    }
    case WM_SETFOCUS:
      state.focused = true;
      InvalidateRect(list, nullptr, TRUE);
      Notify(list, LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      state.focused = false;
      InvalidateRect(list, nullptr, TRUE);
      Notify(list, LBN_KILLFOCUS);
      return 0;
    case WM_ENABLE:
      InvalidateRect(list, nullptr, TRUE);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      return PaintControl(list, [&](HDC dc) { Paint(list, dc, state); });
    default:
      return DefWindowProcW(list, message, wParam, lParam);
  }
}

}  // namespace pxuser
