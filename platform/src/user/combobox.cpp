// The ComboBox class: drop-down lists and editable drop-downs (an Edit
// child, id 1001, holds the text), sorted lists, item data, owner-drawn
// selection fields and item heights, and the CBN_* notifications.
#include <algorithm>
#include <utility>

#include "pxwin/controls.h"
#include "pxwin/dialogs.h"
#include "user/control_procs.h"
#include "user/item_list.h"

namespace pxuser {
namespace {

// Runs combo boxes from a single window procedure, with the items, the selection and the child
// windows kept in one state object per window. ComboBoxProc first hands list messages to the
// shared list code and then treats the rest itself. User choices go through Choose, which updates
// the state, the dropped list and the edit before it tells the parent, while SetDropped does all
// opening and closing. The dropped list is a separate popup, filled with copies of the item texts
// when it opens, that finds its combo box through GWLP_USERDATA and calls back into the same two
// functions.
struct ComboState : ControlState {
  ItemList items;
  // An index into `items`, or LIST_ERR when nothing is selected; Choose and CB_SETCURSEL test an
  // index before storing it.
  LRESULT current = LIST_ERR;
  // SetDropped changes this before the popup is made or destroyed, so a nested call asking for the
  // same state returns at once.
  bool dropped = false;
  bool focused = false;
  LONG fieldHeight = 0;  // the selection field's item height
  LONG itemHeight = 0;
  LONG listHeight = 0;  // the height the template gave: the dropped list's
  // Null for a CBS_DROPDOWNLIST box. Many messages branch on this: with an edit the text lives
  // there, without one it is the current item's.
  HWND edit = nullptr;
  HWND list = nullptr;  // the dropped list: a popup list box while dropped
};

void Choose(HWND combo, ComboState& state, LRESULT index);
// Drops the list down or closes it; `cancelled`: closed without a choice.
void SetDropped(HWND combo, ComboState& state, bool dropped, bool cancelled = false);

// The dropped list: a list box on top of everything that holds the capture;
// releasing the button on an item chooses it, a press outside closes the list.
LRESULT DroppedListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto combo = reinterpret_cast<HWND>(GetWindowLongPtrW(list, GWLP_USERDATA));
  Window* owner = Peek(combo);
  // Without a combo box behind it, which includes the time before GWLP_USERDATA is set, the window
  // acts as a plain list box.
  if (owner == nullptr) return ListBoxProc(list, message, wParam, lParam);
  auto& state = ControlOf<ComboState>(*owner);
  RECT client;
  GetClientRect(list, &client);
  const LONG x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  // The capture brings in presses from outside the list too, with coordinates that can be
  // negative, so the signed GET_X_LPARAM and GET_Y_LPARAM values are tested against all four
  // sides.
  const bool inside = x >= 0 && y >= 0 && x < client.right && y < client.bottom;
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (!inside) {
        SetDropped(combo, state, false, true);
        return 0;
      }
      // The combo box keeps the focus: the press only marks the item.
      const LRESULT height = std::max<LRESULT>(1, ListBoxProc(list, LB_GETITEMHEIGHT, 0, 0));
      // The row under the pointer counts from the first visible item: with top index 5, height 16
      // and y 40 this gives 5 + 2 = 7. The height was raised to at least 1 so that the division
      // cannot be by zero.
      const LRESULT index = ListBoxProc(list, LB_GETTOPINDEX, 0, 0) + y / height;
      ListBoxProc(list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
      return 0;
    }
    case WM_LBUTTONUP:
      if (inside) {
        // Choose comes before closing, so the parent hears CBN_SELCHANGE before CBN_SELENDOK and
        // CBN_CLOSEUP. SetDropped destroys this very window, so nothing may use `list` after it.
        Choose(combo, state, ListBoxProc(list, LB_GETCURSEL, 0, 0));
        SetDropped(combo, state, false);
      }
      return 0;
    // Swallowed so that the list box code does not react to focus, which belongs to the combo box
    // or its edit.
    case WM_SETFOCUS:
      return 0;
    default:
      return ListBoxProc(list, message, wParam, lParam);
  }
}

// Shows the dropped list under the combo box with its items.
void OpenList(HWND combo, ComboState& state) {
  RECT box;
  GetWindowRect(combo, &box);
  // What remains of the template's height below the selection field, but at least 20: a listHeight
  // of 100 and a box 24 high leave a list of 76.
  const LONG height = std::max<LONG>(state.listHeight - (box.bottom - box.top), 20);
  state.list = CreateWindowExW(0, u"ListBox", u"", WS_POPUP | WS_BORDER | LBS_NOINTEGRALHEIGHT, box.left, box.bottom,
                               box.right - box.left, height, GetAncestor(combo, GA_ROOT), nullptr, nullptr, nullptr);
  if (state.list == nullptr) return;
  // Must be set before the procedure is replaced below, since DroppedListProc finds the combo box
  // through it.
  SetWindowLongPtrW(state.list, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(combo));
  SendMessageW(state.list, WM_SETFONT, SendMessageW(combo, WM_GETFONT, 0, 0), FALSE);
  if (state.itemHeight > 0) SendMessageW(state.list, LB_SETITEMHEIGHT, 0, state.itemHeight);
  for (LRESULT i = 0; i < state.items.Count(); ++i) {
    // Only the text is passed on; item data stays in `state.items`, which is what the combo box
    // reads for the chosen index.
    SendMessageW(state.list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(state.items.At(i)->text.c_str()));
  }
  SendMessageW(state.list, LB_SETCURSEL, static_cast<WPARAM>(state.current), 0);
  SetWindowLongPtrW(state.list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(DroppedListProc));
  // Shown without activation, so the window the user is working in stays active. The capture then
  // routes mouse input to the list, which is how a press elsewhere closes it.
  ShowWindow(state.list, SW_SHOWNA);
  SetCapture(state.list);
}

void CloseList(ComboState& state) {
  // The handle is cleared before the window goes, so anything called during destruction already
  // sees no list. The window may also have gone earlier, for instance with its owner, hence the
  // IsWindow test.
  const HWND list = std::exchange(state.list, nullptr);
  if (list == nullptr || !IsWindow(list)) return;
  if (GetCapture() == list) ReleaseCapture();
  DestroyWindow(list);
}

// Translates a CB_* message into the operation RunListOp understands. On false `op` is left unset
// and must not be read.
bool ListOpOf(UINT message, ListOp& op) {
  switch (message) {
    case CB_ADDSTRING: op = ListOp::Add; return true;
    case CB_INSERTSTRING: op = ListOp::Insert; return true;
    case CB_DELETESTRING: op = ListOp::Delete; return true;
    case CB_RESETCONTENT: op = ListOp::Reset; return true;
    case CB_GETCOUNT: op = ListOp::Count; return true;
    case CB_GETLBTEXT: op = ListOp::GetText; return true;
    case CB_GETLBTEXTLEN: op = ListOp::GetTextLength; return true;
    case CB_GETITEMDATA: op = ListOp::GetData; return true;
    case CB_SETITEMDATA: op = ListOp::SetData; return true;
    case CB_FINDSTRING: op = ListOp::Find; return true;
    case CB_FINDSTRINGEXACT: op = ListOp::FindExact; return true;
    default: return false;
  }
}

// A combo box is as high as its selection field; the height it was made
// with is the dropped list's.
void FitHeight(HWND combo, ComboState& state) {
  HDC dc = GetDC(combo);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  ReleaseDC(combo, dc);
  // The field is the item height plus 8, so an item height of 16 makes the combo box 24 high and,
  // with the margins of 3, its edit 18.
  const LONG field = (state.fieldHeight > 0 ? state.fieldHeight : metrics.tmHeight) + 8;
  RECT box;
  GetWindowRect(combo, &box);
  // Recorded on the first call only, before the resize below replaces the original height; later
  // calls would see the shrunken box.
  if (state.listHeight == 0) state.listHeight = box.bottom - box.top;
  SetWindowPos(combo, nullptr, 0, 0, box.right - box.left, field, SWP_NOMOVE | SWP_NOZORDER);
  if (state.edit != nullptr) {
    MoveWindow(state.edit, 3, 3, std::max<LONG>(1, box.right - box.left - 6 - GetSystemMetrics(SM_CXVSCROLL)), field - 6, TRUE);
  }
}

// The low two style bits hold the kind as a number (CBS_SIMPLE 1, CBS_DROPDOWN 2, CBS_DROPDOWNLIST
// 3), so they must be compared as a whole and not tested as flags.
DWORD KindOf(HWND combo) { return static_cast<DWORD>(GetWindowLongPtrW(combo, GWL_STYLE)) & 3; }

// Shows the current item in the edit of an editable combo box.
void ShowCurrent(HWND combo, ComboState& state) {
  if (state.edit != nullptr) {
    const ListItem* item = state.items.At(state.current);
    SetWindowTextW(state.edit, item != nullptr ? item->text.c_str() : u"");
  }
  InvalidateRect(combo, nullptr, TRUE);
}

// Makes a choice on the user's behalf. An invalid or unchanged index does nothing, so
// CBN_SELCHANGE means a real change. The parent is told last, so a handler that asks for the
// selection or the text gets the new one.
void Choose(HWND combo, ComboState& state, LRESULT index) {
  if (!state.items.Valid(index) || index == state.current) return;
  state.current = index;
  if (state.list != nullptr) SendMessageW(state.list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  ShowCurrent(combo, state);
  NotifyParent(combo, CBN_SELCHANGE);
}

void SetDropped(HWND combo, ComboState& state, bool dropped, bool cancelled) {
  if (state.dropped == dropped) return;
  // Sent before OpenList copies the items, so a parent that fills the combo box on CBN_DROPDOWN
  // sees its new items in the list.
  if (dropped) NotifyParent(combo, CBN_DROPDOWN);
  state.dropped = dropped;
  InvalidateRect(combo, nullptr, TRUE);
  if (dropped) {
    OpenList(combo, state);
  } else {
    CloseList(state);
    // The parent learns how the list was closed first and that it is closed second; by then the
    // popup is already gone.
    NotifyParent(combo, cancelled ? CBN_SELENDCANCEL : CBN_SELENDOK);
    NotifyParent(combo, CBN_CLOSEUP);
  }
}

void Paint(HWND combo, HDC dc, ComboState& state) {
  const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(combo, GWL_STYLE));
  RECT client;
  GetClientRect(combo, &client);
  FillRect(dc, &client, PrepareControlDc(combo, dc, WM_CTLCOLOREDIT));
  RECT edge = client;
  // BF_ADJUST shrinks `edge` to the area inside the border, and the arrow button and the field are
  // laid out within that.
  DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  const LONG button = GetSystemMetrics(SM_CXVSCROLL);
  RECT arrow{edge.right - button, edge.top, edge.right, edge.bottom};
  FillRect(dc, &arrow, GetSysColorBrush(COLOR_BTNFACE));
  RECT arrowEdge = arrow;
  DrawEdge(dc, &arrowEdge, state.dropped ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  const LONG cx = (arrow.left + arrow.right) / 2, cy = (arrow.top + arrow.bottom) / 2;
  const POINT triangle[] = {{cx - 3, cy - 1}, {cx + 3, cy - 1}, {cx, cy + 2}};
  HGDIOBJ oldBrush = SelectObject(dc, GetSysColorBrush(IsWindowEnabled(combo) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  Polygon(dc, triangle, 3);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  // The edit child draws the text of an editable box; what follows is for boxes without one.
  if (state.edit != nullptr) return;
  RECT field{edge.left + 1, edge.top + 1, arrow.left - 1, edge.bottom - 1};
  const ListItem* item = state.items.At(state.current);
  if (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) {
    UINT itemState = ODS_COMBOBOXEDIT | (state.focused ? ODS_SELECTED | ODS_FOCUS : 0) | (IsWindowEnabled(combo) ? 0 : ODS_DISABLED);
    // With nothing selected the parent still gets WM_DRAWITEM, with LIST_ERR as the item and 0 as
    // its data, so that it can draw an empty field.
    DRAWITEMSTRUCT draw{ODT_COMBOBOX, static_cast<UINT>(GetDlgCtrlID(combo)), static_cast<UINT>(state.current), ODA_DRAWENTIRE,
                        itemState, combo, dc, field, item != nullptr ? item->data : 0};
    SendMessageW(GetParent(combo), WM_DRAWITEM, draw.CtlID, reinterpret_cast<LPARAM>(&draw));
    return;
  }
  if (state.focused) {
    FillRect(dc, &field, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  }
  SetBkMode(dc, TRANSPARENT);
  if (item != nullptr) {
    RECT text{field.left + 2, field.top, field.right, field.bottom};
    DrawTextW(dc, item->text.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
}

}  // namespace

LRESULT ComboBoxProc(HWND combo, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* window = Peek(combo);
  if (window == nullptr) return 0;
  auto& state = ControlOf<ComboState>(*window);
  ListOp op;
  // List messages end here and do not reach the switch below. They are tried first because they
  // need only the items and the CBS_SORT style.
  if (ListOpOf(message, op)) {
    const bool sorted = (window->style & CBS_SORT) != 0;
    const LRESULT result = RunListOp(state.items, op, wParam, lParam, sorted);
    if (op == ListOp::Reset || (op == ListOp::Delete && result != LIST_ERR && state.current >= state.items.Count())) {
      state.current = LIST_ERR;
      ShowCurrent(combo, state);
    }
    return result;
  }
  switch (message) {
    case WM_CREATE: {
      if (window->style & CBS_OWNERDRAWFIXED) {
        // Index -1 asks the parent for the height of the selection field, index 0 for that of the
        // list's items.
        state.fieldHeight = MeasureItem(combo, ODT_COMBOBOX, static_cast<UINT>(-1), 0);
        state.itemHeight = MeasureItem(combo, ODT_COMBOBOX, 0, 0);
      }
      if (KindOf(combo) == CBS_DROPDOWN || KindOf(combo) == CBS_SIMPLE) {
        RECT client;
        GetClientRect(combo, &client);
        state.edit = CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 3, 3,
                                     std::max<LONG>(1, client.right - 6 - GetSystemMetrics(SM_CXVSCROLL)),
                                     std::max<LONG>(1, client.bottom - 6), combo,
                                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(COMBOBOX_EDIT_ID)), nullptr, nullptr);
      }
      return 0;
    }
    case WM_SETFONT:
      if (state.edit != nullptr) SendMessageW(state.edit, WM_SETFONT, wParam, lParam);
      // The combo box has to keep the font as well as its edit: OpenList asks it with WM_GETFONT,
      // which DefWindowProcW answers.
      DefWindowProcW(combo, message, wParam, lParam);
      FitHeight(combo, state);
      return 0;
    case WM_GETDLGCODE:
      // A dropped list takes Enter and Esc itself.
      return DLGC_WANTARROWS | DLGC_WANTCHARS | (state.dropped ? DLGC_WANTALLKEYS : 0);
    case WM_COMMAND:
      // The edit's notifications become the combo box's.
      if (reinterpret_cast<HWND>(lParam) == state.edit && state.edit != nullptr) {
        // The null test above matters because a WM_COMMAND with no control has an lParam of 0,
        // which would equal the missing edit of a drop-down list.
        const WORD code = HIWORD(wParam);
        if (code == EN_CHANGE) NotifyParent(combo, CBN_EDITCHANGE);
        if (code == EN_UPDATE) NotifyParent(combo, CBN_EDITUPDATE);
        if (code == EN_SETFOCUS) NotifyParent(combo, CBN_SETFOCUS);
        if (code == EN_KILLFOCUS) NotifyParent(combo, CBN_KILLFOCUS);
      }
      return 0;
    case WM_SETTEXT:
      if (state.edit != nullptr) return SendMessageW(state.edit, WM_SETTEXT, wParam, lParam);
      {
        // Without an edit, setting the text means selecting the item that has it. Text that
        // matches no item fails and leaves the selection alone.
        const LRESULT found = state.items.Find(-1, lParam != 0 ? reinterpret_cast<LPCWSTR>(lParam) : u"", true);
        if (found == LIST_ERR) return CB_ERR;
        state.current = found;
        InvalidateRect(combo, nullptr, TRUE);
        return TRUE;
      }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
      if (state.edit != nullptr) return SendMessageW(state.edit, message, wParam, lParam);
      const ListItem* item = state.items.At(state.current);
      const std::u16string text = item != nullptr ? item->text : u"";
      if (message == WM_GETTEXTLENGTH) return static_cast<LRESULT>(text.size());
      if (wParam == 0 || lParam == 0) return 0;
      // wParam counts the terminator, and zero was turned away above so that the subtraction
      // cannot wrap. A room of 4 for "Green" gives "Gre" and returns 3.
      const size_t count = std::min<size_t>(text.size(), wParam - 1);
      text.copy(reinterpret_cast<LPWSTR>(lParam), count);
      reinterpret_cast<LPWSTR>(lParam)[count] = 0;
      return static_cast<LRESULT>(count);
    }
    case CB_SETCURSEL: {
      // Narrowed to INT first so that a -1 passed as 32 bits is negative again in 64. Any invalid
      // index clears the selection and returns CB_ERR, and the parent is not notified.
      const auto index = static_cast<LRESULT>(static_cast<INT>(wParam));
      state.current = state.items.Valid(index) ? index : LIST_ERR;
      ShowCurrent(combo, state);
      return state.current == LIST_ERR ? CB_ERR : index;
    }
    case CB_GETCURSEL:
      return state.current;
    case CB_SELECTSTRING: {
      const LRESULT found = state.items.Find(static_cast<INT>(wParam), lParam != 0 ? reinterpret_cast<LPCWSTR>(lParam) : u"", false);
      if (found != LIST_ERR) {
        state.current = found;
        ShowCurrent(combo, state);
      }
      return found;
    }
    case CB_SHOWDROPDOWN:
      SetDropped(combo, state, wParam != 0);
      return TRUE;
    case CB_GETDROPPEDSTATE:
      return state.dropped;
    case CB_GETDROPPEDCONTROLRECT:
      if (lParam == 0) return CB_ERR;
      GetWindowRect(combo, reinterpret_cast<RECT*>(lParam));
      reinterpret_cast<RECT*>(lParam)->bottom = reinterpret_cast<RECT*>(lParam)->top + state.listHeight;
      return TRUE;
    case CB_SETITEMHEIGHT:
      // Heights from 1 to 255 are taken. In the next line index -1 means the selection field and
      // any other index the list's items, which share one height.
      if (lParam <= 0 || lParam > 255) return CB_ERR;
      (static_cast<INT>(wParam) == -1 ? state.fieldHeight : state.itemHeight) = static_cast<LONG>(lParam);
      FitHeight(combo, state);
      InvalidateRect(combo, nullptr, TRUE);
      return 0;
    case CB_GETITEMHEIGHT: {
      const LONG height = static_cast<INT>(wParam) == -1 ? state.fieldHeight : state.itemHeight;
      // Zero means no height was set, so the text height stands in for it.
      if (height > 0) return height;
      HDC dc = GetDC(combo);
      TEXTMETRICW metrics{};
      GetTextMetricsW(dc, &metrics);
      ReleaseDC(combo, dc);
      return metrics.tmHeight;
    }
    case CB_LIMITTEXT:
      if (state.edit != nullptr) SendMessageW(state.edit, EM_LIMITTEXT, wParam, 0);
      return TRUE;
    case CB_GETEDITSEL:
      return state.edit != nullptr ? SendMessageW(state.edit, EM_GETSEL, wParam, lParam) : CB_ERR;
    case CB_SETEDITSEL:
      if (state.edit == nullptr) return CB_ERR;
      // lParam packs the start in its low word and the end in its high word. The SHORT casts keep
      // -1 intact: 0xFFFF0000 becomes 0 and -1, which selects all the text.
      SendMessageW(state.edit, EM_SETSEL, static_cast<WPARAM>(static_cast<SHORT>(LOWORD(static_cast<ULONG_PTR>(lParam)))),
                   static_cast<SHORT>(HIWORD(static_cast<ULONG_PTR>(lParam))));
      return TRUE;
    case WM_LBUTTONDOWN:
      SetFocus(state.edit != nullptr ? state.edit : combo);
      SetDropped(combo, state, !state.dropped);
      return 0;
    case WM_KEYDOWN: {
      const INT key = static_cast<INT>(wParam);
      if (key == VK_F4) {
        SetDropped(combo, state, !state.dropped);
        return 0;
      }
      if (key == VK_RETURN || key == VK_ESCAPE) {
        SetDropped(combo, state, false, key == VK_ESCAPE);
        return 0;
      }
      LRESULT next = state.current;
      switch (key) {
        case VK_UP: next = state.current <= 0 ? 0 : state.current - 1; break;
        case VK_DOWN: next = state.current + 1; break;
        case VK_HOME: next = 0; break;
        case VK_END: next = state.items.Count() - 1; break;
        default: return DefWindowProcW(combo, message, wParam, lParam);
      }
      // Clamped so that the arrows stop at the ends: Down on the last of three items gives 3, then
      // 2, which Choose ignores as unchanged. An empty list must be skipped, as the upper bound
      // would lie below the lower.
      if (state.items.Count() > 0) Choose(combo, state, std::clamp<LRESULT>(next, 0, state.items.Count() - 1));
      return 0;
    }
    case WM_SYSKEYDOWN:
      if (wParam == static_cast<WPARAM>(VK_DOWN) || wParam == static_cast<WPARAM>(VK_UP)) {
        SetDropped(combo, state, !state.dropped);
        return 0;
      }
      return DefWindowProcW(combo, message, wParam, lParam);
    case WM_CHAR: {
      if (state.edit != nullptr) return SendMessageW(state.edit, message, wParam, lParam);
      const LRESULT found = state.items.Find(state.current, std::u16string(1, static_cast<WCHAR>(wParam)), false);
      if (found != LIST_ERR) Choose(combo, state, found);
      return 0;
    }
    case WM_SETFOCUS:
      if (state.edit != nullptr) {
        // The edit's own EN_SETFOCUS comes back through WM_COMMAND and becomes CBN_SETFOCUS, so it
        // is not sent here as well.
        SetFocus(state.edit);
        return 0;
      }
      state.focused = true;
      InvalidateRect(combo, nullptr, TRUE);
      NotifyParent(combo, CBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      // An editable box loses the focus to its own edit, which is no reason to close the list; the
      // edit reports the real loss.
      if (state.edit != nullptr) return 0;
      state.focused = false;
      SetDropped(combo, state, false);
      InvalidateRect(combo, nullptr, TRUE);
      NotifyParent(combo, CBN_KILLFOCUS);
      return 0;
    case WM_ENABLE:
      if (state.edit != nullptr) EnableWindow(state.edit, static_cast<BOOL>(wParam));
      InvalidateRect(combo, nullptr, TRUE);
      return 0;
    case WM_ERASEBKGND:
      // Paint fills the whole client area, so erasing first would only add flicker.
      return 1;
    case WM_PAINT:
      return PaintControl(combo, [&](HDC dc) { Paint(combo, dc, state); });
    default:
      return DefWindowProcW(combo, message, wParam, lParam);
  }
}

}  // namespace pxuser
