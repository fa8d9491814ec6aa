// The up-down control (msctls_updown32): a range and position (32-bit), a
// buddy window that can show the position, arrow keys, wrapping, UDN_DELTAPOS
// (which may refuse or change a step) and the scroll message to the parent.
#include <algorithm>
#include <string>

#include "pxwin/controls.h"
#include "pxwin/dialogs.h"
#include "user/control_procs.h"

namespace pxuser {
namespace {

// Steps a number up or down by arrows or keys, and can write it into a buddy window and place
// itself beside that. UpDownProc keeps the state; presses and arrow keys go through Step, which
// asks the parent with UDN_DELTAPOS, applies the range, updates the buddy and then sends the
// scroll messages. Owner messages set the position without notifying the parent. The range may run
// either way, so code that needs bounds takes the smaller and larger of low and high.
struct UpDownState : ControlState {
  INT low = 100;  // the default range runs from 100 down to 0
  INT high = 0;
  INT position = 0;
  HWND buddy = nullptr;
  INT pressed = 0;  // +1 the up arrow, -1 the down arrow
};

DWORD StyleOf(HWND control) { return static_cast<DWORD>(GetWindowLongPtrW(control, GWL_STYLE)); }

// Does nothing without UDS_SETBUDDYINT or a buddy. The digits are plain ASCII, so each char widens
// directly to UTF-16; no thousands separator is added.
void ShowInBuddy(HWND control, const UpDownState& state) {
  if (!(StyleOf(control) & UDS_SETBUDDYINT) || state.buddy == nullptr) return;
  std::u16string text;
  const std::string digits = std::to_string(state.position);
  text.assign(digits.begin(), digits.end());
  SetWindowTextW(state.buddy, text.c_str());
}

// One step up (+1) or down (-1), as the user asks for it.
void Step(HWND control, UpDownState& state, INT delta) {
  // The "up" direction goes towards the high end of the range, whichever way round it is.
  const INT direction = state.high >= state.low ? delta : -delta;
  // The parent sees the current position and the planned step. It may change iDelta, which is read
  // back below, or refuse with a nonzero answer, which leaves everything as it was.
  NMUPDOWN notice{{}, state.position, direction};
  if (NotifyParentOf(control, notice.hdr, UDN_DELTAPOS) != 0) return;
  const INT lowest = std::min(state.low, state.high), highest = std::max(state.low, state.high);
  INT next = state.position + notice.iDelta;
  // In a range of 0 to 10, a step up from 10 gives 11: it stays at 10, or becomes 0 with UDS_WRAP.
  // Wrapping lands on the opposite end and drops the excess, so a step of 5 from 8 also gives 0.
  if (next > highest || next < lowest) {
    if (!(StyleOf(control) & UDS_WRAP)) next = std::clamp(next, lowest, highest);
    else next = next > highest ? lowest : highest;
  }
  // Position and buddy are updated before the scroll messages, so the parent finds the new value
  // in both. The messages carry its low 16 bits; UDM_GETPOS32 gives the whole.
  state.position = next;
  ShowInBuddy(control, state);
  const UINT scroll = (StyleOf(control) & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL;
  SendMessageW(GetParent(control), scroll, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(next)), reinterpret_cast<LPARAM>(control));
  SendMessageW(GetParent(control), scroll, MAKEWPARAM(SB_ENDSCROLL, static_cast<WORD>(next)), reinterpret_cast<LPARAM>(control));
  InvalidateRect(control, nullptr, TRUE);
}

void Paint(HWND control, HDC dc, const UpDownState& state) {
  RECT client;
  GetClientRect(control, &client);
  const bool horizontal = (StyleOf(control) & UDS_HORZ) != 0;
  RECT up = client, down = client;
  // The up half is the right one when horizontal and the top one when vertical. The click test in
  // UpDownProc splits the control the same way and has to change together with this.
  if (horizontal) {
    up.left = down.right = client.right / 2;
  } else {
    up.bottom = down.top = client.bottom / 2;
  }
  for (INT half = 0; half < 2; ++half) {
    RECT box = half == 0 ? up : down;
    FillRect(dc, &box, GetSysColorBrush(COLOR_BTNFACE));
    const bool pressed = state.pressed == (half == 0 ? 1 : -1);
    // BF_ADJUST shrinks the box to the space inside the edge, so the arrow is centred there.
    DrawEdge(dc, &box, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_ADJUST);
    const LONG cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
    POINT arrow[3];
    if (horizontal) {
      // Mirrors the triangle: with 1 the tip lies right of the centre, with -1 left of it.
      const LONG d = half == 0 ? 1 : -1;
      arrow[0] = {cx - d * 1, cy - 2};
      arrow[1] = {cx - d * 1, cy + 2};
      arrow[2] = {cx + d * 1, cy};
    } else if (half == 0) {
      arrow[0] = {cx - 2, cy + 1};
      arrow[1] = {cx + 2, cy + 1};
      arrow[2] = {cx, cy - 1};
    } else {
      arrow[0] = {cx - 2, cy - 1};
      arrow[1] = {cx + 2, cy - 1};
      arrow[2] = {cx, cy + 1};
    }
    HGDIOBJ oldBrush = SelectObject(dc, GetSysColorBrush(IsWindowEnabled(control) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    // Without a pen the polygon has no outline, which would thicken so small an arrow. The old
    // objects go back afterwards because the DC belongs to the caller.
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    Polygon(dc, arrow, 3);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
  }
}

// Attaches the buddy and, with UDS_ALIGNRIGHT / UDS_ALIGNLEFT, sits beside it.
void Attach(HWND control, UpDownState& state, HWND buddy) {
  state.buddy = buddy;
  const DWORD style = StyleOf(control);
  if (buddy == nullptr || !(style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT))) return;
  RECT box;
  GetWindowRect(buddy, &box);
  POINT corner{box.left, box.top};
  // MoveWindow places a child in its parent's client coordinates, while GetWindowRect gives screen
  // ones.
  ScreenToClient(GetParent(control), &corner);
  RECT own;
  GetClientRect(control, &own);
  const LONG width = own.right, height = box.bottom - box.top;
  // The control overlaps the buddy's edge by 2, so the two look like one field. On the right, a
  // buddy from 10 to 60 puts it at 58; on the left, a control 16 wide beside a buddy at 40 goes to
  // 26.
  const LONG x = (style & UDS_ALIGNRIGHT) ? corner.x + (box.right - box.left) - 2 : corner.x - width + 2;
  MoveWindow(control, x, corner.y, width, height, TRUE);
  ShowInBuddy(control, state);
}

}  // namespace

LRESULT UpDownProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* window = Peek(control);
  if (window == nullptr) return 0;
  auto& state = ControlOf<UpDownState>(*window);
  switch (message) {
    case WM_CREATE:
      // The buddy is the sibling just before this control in the Z order; if there is none, Attach
      // stores null and stops.
      if (window->style & UDS_AUTOBUDDY) Attach(control, state, GetWindow(control, GW_HWNDPREV));
      return 0;
    case UDM_SETRANGE:
      // The upper end is in the low word and the lower end in the high word, both signed. The
      // position is not touched here, so it can lie outside the new range until the next accepted
      // step or UDM_SETPOS.
      state.high = static_cast<SHORT>(LOWORD(static_cast<ULONG_PTR>(lParam)));
      state.low = static_cast<SHORT>(HIWORD(static_cast<ULONG_PTR>(lParam)));
      return 0;
    case UDM_GETRANGE:
      return MAKELONG(static_cast<WORD>(state.high), static_cast<WORD>(state.low));
    case UDM_SETRANGE32:
      state.low = static_cast<INT>(wParam);
      state.high = static_cast<INT>(lParam);
      return 0;
    case UDM_GETRANGE32:
      if (wParam != 0) *reinterpret_cast<INT*>(wParam) = state.low;
      if (lParam != 0) *reinterpret_cast<INT*>(lParam) = state.high;
      return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
      const INT old = state.position;
      const INT asked = message == UDM_SETPOS ? static_cast<SHORT>(LOWORD(static_cast<ULONG_PTR>(lParam))) : static_cast<INT>(lParam);
      // The bounds are sorted first because std::clamp needs them in order, and a reversed range
      // is allowed.
      state.position = std::clamp(asked, std::min(state.low, state.high), std::max(state.low, state.high));
      ShowInBuddy(control, state);
      InvalidateRect(control, nullptr, TRUE);
      return old;
    }
    case UDM_GETPOS:
      // The zero high word reports that there was no error.
      return MAKELONG(static_cast<WORD>(state.position), 0);
    case UDM_GETPOS32:
      if (lParam != 0) *reinterpret_cast<BOOL*>(lParam) = FALSE;
      return state.position;
    case UDM_SETBUDDY: {
      const HWND old = state.buddy;
      Attach(control, state, reinterpret_cast<HWND>(wParam));
      return reinterpret_cast<LRESULT>(old);
    }
    case UDM_GETBUDDY:
      return reinterpret_cast<LRESULT>(state.buddy);
    case WM_LBUTTONDOWN:
    // The second of two quick clicks arrives as a double click, so it has to step as well.
    case WM_LBUTTONDBLCLK: {
      if (!IsWindowEnabled(control)) return 0;
      RECT client;
      GetClientRect(control, &client);
      const bool horizontal = (window->style & UDS_HORZ) != 0;
      const bool up = horizontal ? GET_X_LPARAM(lParam) >= client.right / 2 : GET_Y_LPARAM(lParam) < client.bottom / 2;
      state.pressed = up ? 1 : -1;
      // With the capture the button's release arrives here even when the mouse has left the
      // control, so the arrow does not stay pressed. Each press makes one step.
      SetCapture(control);
      Step(control, state, state.pressed);
      return 0;
    }
    case WM_LBUTTONUP:
      // A release without a press that began here is ignored, so the capture is not given up on
      // another's behalf.
      if (state.pressed != 0) {
        state.pressed = 0;
        ReleaseCapture();
        InvalidateRect(control, nullptr, TRUE);
      }
      return 0;
    case WM_KEYDOWN:
      if ((window->style & UDS_ARROWKEYS) && (wParam == static_cast<WPARAM>(VK_UP) || wParam == static_cast<WPARAM>(VK_DOWN))) {
        Step(control, state, wParam == static_cast<WPARAM>(VK_UP) ? 1 : -1);
        return 0;
      }
      return DefWindowProcW(control, message, wParam, lParam);
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      return PaintControl(control, [&](HDC dc) { Paint(control, dc, state); });
    default:
      return DefWindowProcW(control, message, wParam, lParam);
  }
}

}  // namespace pxuser
