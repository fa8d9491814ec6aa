// The tab control (SysTabControl32): a row of tabs with texts and item
// data, the current tab, TCN_SELCHANGING (which may refuse) and
// TCN_SELCHANGE, and the display area below the tabs.
#include <algorithm>
#include <vector>

#include "pxwin/controls.h"
#include "pxwin/dialogs.h"
#include "user/control_procs.h"

namespace pxuser {
namespace {

// Keeps a row of tabs, lets the user or the owner pick one, and asks the parent before a user's
// choice takes effect. TabControlProc handles the messages: clicks, arrow keys and the two
// selection messages all go through Choose, which checks the index and sends the notifications.
// TabRect is the one source of tab positions for painting, hit testing and TCM_GETITEMRECT, so
// these agree. The control shows no pages itself; the owner places them with TCM_ADJUSTRECT and
// swaps them on TCN_SELCHANGE.
struct Tab {
  std::u16string text;
  LPARAM data = 0;
};

struct TabState : ControlState {
  std::vector<Tab> tabs;
  // Is -1 exactly while there are no tabs; inserting the first tab makes it current, and deleting
  // the last one brings -1 back.
  INT current = -1;
  bool focused = false;
};

constexpr LONG TAB_PADDING = 12;

// Text height plus 8 for the space around it. Tab boxes, the page border, TCM_ADJUSTRECT and the
// hit test all build on this value, so a change here moves them together.
LONG RowHeight(HWND control) {
  HDC dc = GetDC(control);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  ReleaseDC(control, dc);
  return metrics.tmHeight + 8;
}

// The tab's rectangle in client coordinates; tabs sit in one row from the left.
RECT TabRect(HWND control, const TabState& state, size_t index) {
  HDC dc = GetDC(control);
  LONG x = 2;
  RECT box{};
  // Each tab's left edge depends on the widths before it, so the sum starts afresh for each call.
  // Texts measuring 40 and 30 give widths of 64 and 54, so the tabs span 2 to 66 and 66 to 120. An
  // index past the end yields the last tab's box, and no tabs yield an empty one, so callers check
  // first.
  for (size_t i = 0; i <= index && i < state.tabs.size(); ++i) {
    SIZE size{};
    RECT measure{0, 0, 1000, 100};
    DrawTextW(dc, state.tabs[i].text.c_str(), -1, &measure, DT_SINGLELINE | DT_CALCRECT);
    size.cx = measure.right + 2 * TAB_PADDING;
    box = RECT{x, 2, x + size.cx, 2 + RowHeight(control)};
    x += size.cx;
  }
  ReleaseDC(control, dc);
  return box;
}

// Makes `index` current when the parent lets the old tab go; whether it is.
bool Choose(HWND control, TabState& state, INT index, bool notify) {
  if (index < 0 || static_cast<size_t>(index) >= state.tabs.size() || index == state.current) return false;
  NMHDR header{};
  // The old tab is still current while the parent decides, so TCM_GETCURSEL names the page being
  // left; by TCN_SELCHANGE it names the new one. A nonzero answer keeps the old tab.
  if (notify && NotifyParentOf(control, header, TCN_SELCHANGING) != 0) return false;
  state.current = index;
  InvalidateRect(control, nullptr, TRUE);
  if (notify) NotifyParentOf(control, header, TCN_SELCHANGE);
  return true;
}

void Paint(HWND control, HDC dc, const TabState& state) {
  RECT client;
  GetClientRect(control, &client);
  FillRect(dc, &client, PrepareControlDc(control, dc, WM_CTLCOLORDLG));
  const LONG row = RowHeight(control);
  RECT body{client.left, client.top + row + 1, client.right, client.bottom};
  DrawEdge(dc, &body, EDGE_RAISED, BF_RECT);
  SetBkMode(dc, TRANSPARENT);
  for (size_t i = 0; i < state.tabs.size(); ++i) {
    RECT tab = TabRect(control, state, i);
    const bool current = static_cast<INT>(i) == state.current;
    // The current tab grows by 2 on each side and is drawn over the top edge of the page border,
    // which makes tab and page look joined. That is why the border is drawn before the tabs.
    if (current) tab = RECT{tab.left - 2, tab.top - 2, tab.right + 2, tab.bottom + 2};
    FillRect(dc, &tab, GetSysColorBrush(COLOR_BTNFACE));
    RECT edge = tab;
    DrawEdge(dc, &edge, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT);
    RECT label = tab;
    DrawTextW(dc, state.tabs[i].text.c_str(), -1, &label, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    if (current && state.focused) {
      RECT focus{tab.left + 3, tab.top + 3, tab.right - 3, tab.bottom - 3};
      DrawFocusRect(dc, &focus);
    }
  }
}

}  // namespace

LRESULT TabControlProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* window = Peek(control);
  if (window == nullptr) return 0;
  auto& state = ControlOf<TabState>(*window);
  const auto index = static_cast<INT>(wParam);
  // Computed for all messages but meaningful just for those whose wParam is a tab index.
  const bool valid = index >= 0 && static_cast<size_t>(index) < state.tabs.size();
  switch (message) {
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case TCM_GETITEMCOUNT:
      return static_cast<LRESULT>(state.tabs.size());
    case TCM_INSERTITEMW: {
      const auto* item = reinterpret_cast<const TCITEMW*>(lParam);
      if (item == nullptr || index < 0) return -1;
      Tab tab;
      if ((item->mask & TCIF_TEXT) && item->pszText != nullptr) tab.text = item->pszText;
      if (item->mask & TCIF_PARAM) tab.data = item->lParam;
      // An index past the end appends: 99 with three tabs becomes 3, and that real index is
      // returned.
      const size_t at = std::min<size_t>(static_cast<size_t>(index), state.tabs.size());
      state.tabs.insert(state.tabs.begin() + static_cast<ptrdiff_t>(at), tab);
      // Keeps the same tab current when one is put at or before it: with tab 2 current, an
      // insertion at 1 makes it 3. No notification is sent, since the choice has not changed.
      if (state.current < 0) state.current = 0;
      else if (static_cast<size_t>(state.current) >= at && state.tabs.size() > 1) ++state.current;
      InvalidateRect(control, nullptr, TRUE);
      return static_cast<LRESULT>(at);
    }
    case TCM_SETITEMW:
    case TCM_GETITEMW: {
      auto* item = reinterpret_cast<TCITEMW*>(lParam);
      if (!valid || item == nullptr) return FALSE;
      Tab& tab = state.tabs[static_cast<size_t>(index)];
      if (message == TCM_SETITEMW) {
        if ((item->mask & TCIF_TEXT) && item->pszText != nullptr) tab.text = item->pszText;
        if (item->mask & TCIF_PARAM) tab.data = item->lParam;
        InvalidateRect(control, nullptr, TRUE);
        return TRUE;
      }
      if ((item->mask & TCIF_TEXT) && item->pszText != nullptr && item->cchTextMax > 0) {
        // One place is kept for the terminator: with cchTextMax 5, "General" comes back as "Gene".
        // Longer texts are cut without an error.
        const size_t count = std::min<size_t>(tab.text.size(), static_cast<size_t>(item->cchTextMax - 1));
        tab.text.copy(item->pszText, count);
        item->pszText[count] = 0;
      }
      if (item->mask & TCIF_PARAM) item->lParam = tab.data;
      return TRUE;
    }
    case TCM_DELETEITEM:
      if (!valid) return FALSE;
      state.tabs.erase(state.tabs.begin() + index);
      // Runs after the erase, so size() is the new count. Deleting tab 0 while 2 is current gives
      // 1, the same tab; deleting the current last tab moves to the one before it. Deleting a
      // current tab in the middle leaves the index, which now names its successor.
      if (state.current >= static_cast<INT>(state.tabs.size()) || state.current > index) --state.current;
      InvalidateRect(control, nullptr, TRUE);
      return TRUE;
    case TCM_DELETEALLITEMS:
      state.tabs.clear();
      state.current = -1;
      InvalidateRect(control, nullptr, TRUE);
      return TRUE;
    case TCM_GETCURSEL:
    case TCM_GETCURFOCUS:
      return state.current;
    case TCM_SETCURSEL:
    case TCM_SETCURFOCUS: {
      const INT old = state.current;
      if (!valid) return -1;
      // TCM_SETCURSEL changes the tab silently, while TCM_SETCURFOCUS notifies and may be refused.
      // Both return the old index whatever the outcome.
      Choose(control, state, index, message == TCM_SETCURFOCUS);
      return old;
    }
    case TCM_GETITEMRECT:
      if (!valid || lParam == 0) return FALSE;
      *reinterpret_cast<RECT*>(lParam) = TabRect(control, state, static_cast<size_t>(index));
      return TRUE;
    case TCM_ADJUSTRECT: {
      auto* rect = reinterpret_cast<RECT*>(lParam);
      if (rect == nullptr) return 0;
      const LONG row = RowHeight(control);
      // A nonzero wParam turns a page area into the control rectangle around it, zero does the
      // reverse. With a row of 24, the control area 0, 0, 200, 100 leaves the page 4, 28, 196, 96.
      if (wParam) {
        *rect = RECT{rect->left - 4, rect->top - row - 4, rect->right + 4, rect->bottom + 4};
      } else {
        *rect = RECT{rect->left + 4, rect->top + row + 4, rect->right - 4, rect->bottom - 4};
      }
      return 0;
    }
    case WM_NCHITTEST: {
      // Below the row of tabs lies the page the tab shows: clicks there reach it.
      POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ScreenToClient(control, &at);
      return at.y >= 2 + RowHeight(control) ? HTTRANSPARENT : HTCLIENT;
    }
    case WM_LBUTTONDOWN: {
      const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      for (size_t i = 0; i < state.tabs.size(); ++i) {
        const RECT tab = TabRect(control, state, i);
        // Right and bottom edges are exclusive, so a point on the border of two neighbours belongs
        // to the right one alone.
        if (at.x >= tab.left && at.x < tab.right && at.y >= tab.top && at.y < tab.bottom) {
          SetFocus(control);
          Choose(control, state, static_cast<INT>(i), true);
          break;
        }
      }
      return 0;
    }
    case WM_KEYDOWN:
      // Choose rejects an index outside the row, so the arrows stop at either end instead of
      // wrapping.
      if (wParam == static_cast<WPARAM>(VK_LEFT)) Choose(control, state, state.current - 1, true);
      else if (wParam == static_cast<WPARAM>(VK_RIGHT)) Choose(control, state, state.current + 1, true);
      else return DefWindowProcW(control, message, wParam, lParam);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      state.focused = message == WM_SETFOCUS;
      InvalidateRect(control, nullptr, TRUE);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      return PaintControl(control, [&](HDC dc) { Paint(control, dc, state); });
    default:
      return DefWindowProcW(control, message, wParam, lParam);
  }
}

}  // namespace pxuser
