// The Button class: push and default push buttons, check boxes (two and
// three states, manual and automatic), radio buttons, group boxes and
// owner-drawn buttons.
#include <algorithm>

#include "pxwin/controls.h"
#include "pxwin/dialogs.h"
#include "user/control_procs.h"

namespace pxuser {
namespace {

struct ButtonState : ControlState {
  UINT check = BST_UNCHECKED;
  bool pushed = false;
  bool focused = false;
  bool tracking = false;
  HANDLE image = nullptr;
};

DWORD TypeOf(HWND button) { return static_cast<DWORD>(GetWindowLongPtrW(button, GWL_STYLE)) & BS_TYPEMASK; }

bool IsRadio(DWORD type) { return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON; }
bool IsCheck(DWORD type) {
  return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE;
}

void Repaint(HWND button) { InvalidateRect(button, nullptr, TRUE); }

// The auto radio buttons of the button's group: from the WS_GROUP sibling
// at or before it up to the next WS_GROUP.
void UncheckGroup(HWND button) {
  const HWND parent = GetParent(button);
  if (parent == nullptr) return;
  HWND first = button;
  while (!(GetWindowLongPtrW(first, GWL_STYLE) & WS_GROUP)) {
    const HWND previous = GetWindow(first, GW_HWNDPREV);
    if (previous == nullptr) break;
    first = previous;
  }
  for (HWND sibling = first; sibling != nullptr; sibling = GetWindow(sibling, GW_HWNDNEXT)) {
    if (sibling != first && (GetWindowLongPtrW(sibling, GWL_STYLE) & WS_GROUP)) break;
    if (sibling != button && TypeOf(sibling) == BS_AUTORADIOBUTTON) {
      Window* w = Peek(sibling);
      if (w != nullptr && w->className == u"Button") SendMessageW(sibling, BM_SETCHECK, BST_UNCHECKED, 0);
    }
  }
}

void Click(HWND button) {
  auto& state = *ControlOf<ButtonState>(button);
  switch (TypeOf(button)) {
    case BS_AUTOCHECKBOX:
      SendMessageW(button, BM_SETCHECK, state.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
      break;
    case BS_AUTO3STATE:
      SendMessageW(button, BM_SETCHECK, (state.check + 1) % 3, 0);
      break;
    case BS_AUTORADIOBUTTON:
      UncheckGroup(button);
      SendMessageW(button, BM_SETCHECK, BST_CHECKED, 0);
      break;
    default:
      break;
  }
  NotifyParent(button, BN_CLICKED);
}

void DrawCheckMark(HDC dc, const RECT& box, UINT check) {
  if (check == BST_UNCHECKED) return;
  HPEN pen = CreatePen(PS_SOLID, 1, check == BST_INDETERMINATE ? GetSysColor(COLOR_GRAYTEXT) : GetSysColor(COLOR_WINDOWTEXT));
  HGDIOBJ old = SelectObject(dc, pen);
  for (LONG i = 0; i < 3; ++i) {
    MoveToEx(dc, box.left + 3, box.top + 5 + i, nullptr);
    LineTo(dc, box.left + 5, box.top + 7 + i);
    LineTo(dc, box.left + 10, box.top + 2 + i);
  }
  SelectObject(dc, old);
  DeleteObject(pen);
}

void Paint(HWND button, HDC dc) {
  auto& state = *ControlOf<ButtonState>(button);
  const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(button, GWL_STYLE));
  const DWORD type = style & BS_TYPEMASK;
  RECT client;
  GetClientRect(button, &client);
  std::u16string text(static_cast<size_t>(GetWindowTextLengthW(button)) + 1, u'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(button, text.data(), static_cast<INT>(text.size()))));
  if (type == BS_OWNERDRAW) {
    UINT itemState = 0;
    if (state.pushed) itemState |= ODS_SELECTED;
    if (!IsWindowEnabled(button)) itemState |= ODS_DISABLED;
    if (state.focused) itemState |= ODS_FOCUS;
    DRAWITEMSTRUCT item{ODT_BUTTON, static_cast<UINT>(GetDlgCtrlID(button)), 0, ODA_DRAWENTIRE, itemState, button, dc, client, 0};
    SendMessageW(GetParent(button), WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
    return;
  }
  const bool push = type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_USERBUTTON || (style & BS_PUSHLIKE);
  HBRUSH background = PrepareControlDc(button, dc, push ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC);
  SetBkMode(dc, TRANSPARENT);
  if (type == BS_GROUPBOX) {
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<INT>(text.size()), &extent);
    RECT frame{client.left, client.top + extent.cy / 2, client.right, client.bottom};
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    if (!text.empty()) {
      RECT label{client.left + 8, client.top, client.right - 8, client.top + extent.cy};
      DrawTextW(dc, text.c_str(), -1, &label, DT_SINGLELINE | DT_CALCRECT);
      RECT gap{label.left - 2, label.top, label.right + 2, label.bottom};
      FillRect(dc, &gap, background);
      DrawTextW(dc, text.c_str(), -1, &label, DT_SINGLELINE);
    }
    return;
  }
  if (push) {
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    RECT edge = client;
    const bool isDefault = type == BS_DEFPUSHBUTTON;
    if (isDefault) {
      FrameRect(dc, &edge, GetSysColorBrush(COLOR_WINDOWFRAME));
      edge = RECT{edge.left + 1, edge.top + 1, edge.right - 1, edge.bottom - 1};
    }
    const bool down = state.pushed || ((style & BS_PUSHLIKE) && state.check == BST_CHECKED);
    DrawEdge(dc, &edge, down ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_ADJUST);
    RECT label = edge;
    if (down) OffsetRectBy(label, 1, 1);
    DrawTextW(dc, text.c_str(), -1, &label, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    if (state.focused) {
      RECT focus{edge.left + 1, edge.top + 1, edge.right - 1, edge.bottom - 1};
      DrawFocusRect(dc, &focus);
    }
    return;
  }
  // Check boxes and radio buttons: a 13-pixel box and the label beside it.
  FillRect(dc, &client, background);
  const LONG size = 13;
  const bool leftText = (style & BS_LEFTTEXT) != 0;
  const LONG top = client.top + (client.bottom - client.top - size) / 2;
  const LONG left = leftText ? client.right - size : client.left;
  RECT box{left, top, left + size, top + size};
  if (IsRadio(type)) {
    HGDIOBJ oldBrush = SelectObject(dc, GetSysColorBrush(COLOR_WINDOW));
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    Ellipse(dc, box.left, box.top, box.right, box.bottom);
    if (state.check == BST_CHECKED) {
      SelectObject(dc, GetSysColorBrush(COLOR_WINDOWTEXT));
      SelectObject(dc, GetStockObject(NULL_PEN));
      Ellipse(dc, box.left + 4, box.top + 4, box.right - 4, box.bottom - 4);
    }
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
  } else {
    FillRect(dc, &box, GetSysColorBrush(IsWindowEnabled(button) ? COLOR_WINDOW : COLOR_BTNFACE));
    RECT edge = box;
    DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
    DrawCheckMark(dc, box, state.check);
  }
  RECT label{leftText ? client.left : box.right + 4, client.top, leftText ? box.left - 4 : client.right, client.bottom};
  DrawTextW(dc, text.c_str(), -1, &label, DT_SINGLELINE | DT_VCENTER | ((style & BS_MULTILINE) ? DT_WORDBREAK : 0));
  if (state.focused) {
    RECT measure = label;
    DrawTextW(dc, text.c_str(), -1, &measure, DT_SINGLELINE | DT_CALCRECT);
    const LONG height = measure.bottom - measure.top;
    RECT focus{label.left - 1, label.top + (label.bottom - label.top - height) / 2 - 1, measure.right + 1, 0};
    focus.bottom = focus.top + height + 2;
    DrawFocusRect(dc, &focus);
  }
}

}  // namespace

void OffsetRectBy(RECT& rect, LONG dx, LONG dy) {
  rect.left += dx;
  rect.right += dx;
  rect.top += dy;
  rect.bottom += dy;
}

LRESULT ButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* window = Peek(button);
  if (window == nullptr) return 0;
  auto& state = ControlOf<ButtonState>(*window);
  const DWORD type = window->style & BS_TYPEMASK;
  switch (message) {
    case WM_GETDLGCODE:
      if (type == BS_GROUPBOX) return DLGC_STATIC;
      if (type == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
      if (type == BS_PUSHBUTTON || type == BS_OWNERDRAW || type == BS_USERBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      if (IsRadio(type)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
      return DLGC_BUTTON;
    case WM_NCHITTEST:
      // Clicks on a group box reach the controls inside it.
      return type == BS_GROUPBOX ? HTTRANSPARENT : HTCLIENT;
    case BM_GETCHECK:
      return IsCheck(type) || IsRadio(type) || (window->style & BS_PUSHLIKE) ? state.check : 0;
    case BM_SETCHECK: {
      UINT check = static_cast<UINT>(wParam);
      if (check == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE) check = BST_CHECKED;
      if (check > BST_INDETERMINATE || !(IsCheck(type) || IsRadio(type) || (window->style & BS_PUSHLIKE))) return 0;
      if (state.check != check) {
        state.check = check;
        Repaint(button);
      }
      // A checked radio button takes the tab stop of its group.
      if (IsRadio(type)) {
        if (check == BST_CHECKED) window->style |= WS_TABSTOP; else window->style &= ~WS_TABSTOP;
      }
      return 0;
    }
    case BM_GETSTATE:
      return state.check | (state.pushed ? BST_PUSHED : 0) | (state.focused ? BST_FOCUS : 0);
    case BM_SETSTATE:
      state.pushed = wParam != 0;
      Repaint(button);
      return 0;
    case BM_SETSTYLE:
      window->style = (window->style & ~0xFFFFu) | static_cast<DWORD>(wParam & 0xFFFF);
      if (LOWORD(static_cast<ULONG_PTR>(lParam))) Repaint(button);
      return 0;
    case BM_CLICK:
      if (!IsWindowEnabled(button)) return 0;
      Click(button);
      return 0;
    case BM_GETIMAGE:
      return reinterpret_cast<LRESULT>(state.image);
    case BM_SETIMAGE: {
      const HANDLE old = state.image;
      state.image = reinterpret_cast<HANDLE>(lParam);
      Repaint(button);
      return reinterpret_cast<LRESULT>(old);
    }
    case WM_LBUTTONDBLCLK:
      if (type == BS_OWNERDRAW || (window->style & BS_NOTIFY) || IsRadio(type)) {
        NotifyParent(button, BN_DOUBLECLICKED);
        return 0;
      }
      [[fallthrough]];
    case WM_LBUTTONDOWN:
      if (type == BS_GROUPBOX) return 0;
      SetFocus(button);
      SetCapture(button);
      state.tracking = true;
      state.pushed = true;
      Repaint(button);
      return 0;
    case WM_MOUSEMOVE:
      if (state.tracking) {
        RECT client;
        GetClientRect(button, &client);
        const LONG x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
        const bool inside = x >= 0 && y >= 0 && x < client.right && y < client.bottom;
        if (inside != state.pushed) {
          state.pushed = inside;
          Repaint(button);
        }
      }
      return 0;
    case WM_LBUTTONUP: {
      if (!state.tracking) return 0;
      const bool clicked = state.pushed;
      state.tracking = false;
      state.pushed = false;
      ReleaseCapture();
      Repaint(button);
      if (clicked) Click(button);
      return 0;
    }
    case WM_CAPTURECHANGED:
      if (state.tracking && reinterpret_cast<HWND>(lParam) != button) {
        state.tracking = state.pushed = false;
        Repaint(button);
      }
      return 0;
    case WM_KEYDOWN:
      if (wParam == static_cast<WPARAM>(VK_SPACE) && type != BS_GROUPBOX) {
        state.pushed = true;
        Repaint(button);
        return 0;
      }
      return DefWindowProcW(button, message, wParam, lParam);
    case WM_KEYUP:
      if (wParam == static_cast<WPARAM>(VK_SPACE) && state.pushed) {
        state.pushed = false;
        Repaint(button);
        Click(button);
      }
      return 0;
    case WM_SETFOCUS:
      state.focused = true;
      Repaint(button);
      if (window->style & BS_NOTIFY) NotifyParent(button, BN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      state.focused = false;
      if (state.pushed && !state.tracking) state.pushed = false;
      Repaint(button);
      if (Peek(button) != nullptr && (Peek(button)->style & BS_NOTIFY)) NotifyParent(button, BN_KILLFOCUS);
      return 0;
    case WM_SETTEXT: {
      const LRESULT result = DefWindowProcW(button, message, wParam, lParam);
      Repaint(button);
      return result;
    }
    case WM_ENABLE:
      Repaint(button);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      return PaintControl(button, [&](HDC dc) { Paint(button, dc); });
    default:
      return DefWindowProcW(button, message, wParam, lParam);
  }
}

}  // namespace pxuser
