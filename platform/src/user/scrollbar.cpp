// The ScrollBar class: a range and a position the owner sets, arrows and
// page areas that tell the parent (WM_HSCROLL / WM_VSCROLL) what the user
// asked for, and the SB_CTL scroll functions.
#include <algorithm>

#include "pxwin/controls.h"
#include "pxwin/dialogs.h"
#include "user/control_procs.h"

namespace pxuser {
namespace {

// Keeps a scroll bar's range and position, draws it, and turns clicks and keys into scroll codes
// for the parent. A click or key leaves the position alone: the parent gets the code, decides, and
// can send a new position back through SetScrollPos. The public functions hold no state; they
// check the window with IsBar and send SBM_ messages to ScrollBarProc, which works on the
// ScrollState. Painting and hit testing share ThumbAt, so the thumb is hit where it is drawn.
struct ScrollState : ControlState {
  INT low = 0;
  INT high = 100;
  INT position = 0;
};

bool Vertical(HWND bar) { return (GetWindowLongPtrW(bar, GWL_STYLE) & SBS_VERT) != 0; }

// Where along the bar a client point lies, and the bar's length and arrow size.
void Geometry(HWND bar, LPARAM point, LONG& at, LONG& length, LONG& arrow) {
  RECT client;
  GetClientRect(bar, &client);
  const bool vertical = Vertical(bar);
  at = vertical ? GET_Y_LPARAM(point) : GET_X_LPARAM(point);
  length = vertical ? client.bottom : client.right;
  // Half the length caps the arrows, so on a short bar they meet in the middle instead of
  // overlapping: a bar 20 long and 16 thick gets arrows of 10.
  arrow = std::min<LONG>(vertical ? client.right : client.bottom, length / 2);
}

// Maps the position to the start of the thumb. The track is what is left after two arrows and a
// thumb of the same size, so at `high` the thumb ends where the far arrow begins. A bar 200 long
// with arrows of 16 has a track of 152, and position 50 of 0 to 100 gives 16 + 76 = 92.
LONG ThumbAt(const ScrollState& state, LONG length, LONG arrow) {
  const LONG track = std::max<LONG>(0, length - 3 * arrow);
  // An empty range would divide by zero, so the span is at least 1.
  const LONG span = std::max(1, state.high - state.low);
  return arrow + static_cast<LONG>(static_cast<long long>(state.position - state.low) * track / span);
}

void Paint(HWND bar, HDC dc, const ScrollState& state) {
  RECT client;
  GetClientRect(bar, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_SCROLLBAR));
  const bool vertical = Vertical(bar);
  const LONG length = vertical ? client.bottom : client.right;
  const LONG arrow = std::min<LONG>(vertical ? client.right : client.bottom, length / 2);
  const auto box = [&](LONG from, LONG to) {
    return vertical ? RECT{0, from, client.right, to} : RECT{from, 0, to, client.bottom};
  };
  for (RECT part : {box(0, arrow), box(length - arrow, length), box(ThumbAt(state, length, arrow), ThumbAt(state, length, arrow) + arrow)}) {
    FillRect(dc, &part, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(dc, &part, EDGE_RAISED, BF_RECT);
  }
}

}  // namespace

LRESULT ScrollBarProc(HWND bar, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* window = Peek(bar);
  if (window == nullptr) return 0;
  auto& state = ControlOf<ScrollState>(*window);
  const UINT notify = Vertical(bar) ? WM_VSCROLL : WM_HSCROLL;
  // The high word carries the position before any move, cut to 16 bits; a parent with a larger
  // range has to ask with SBM_GETPOS.
  const auto tell = [&](WORD code) { SendMessageW(GetParent(bar), notify, MAKEWPARAM(code, static_cast<WORD>(state.position)), reinterpret_cast<LPARAM>(bar)); };
  switch (message) {
    case SBM_SETPOS: {
      const INT old = state.position;
      state.position = std::clamp(static_cast<INT>(wParam), state.low, state.high);
      if (lParam) InvalidateRect(bar, nullptr, TRUE);
      return old;
    }
    case SBM_GETPOS:
      return state.position;
    case SBM_SETRANGE:
      state.low = static_cast<INT>(wParam);
      // An upper end below the lower one is raised to it, because std::clamp needs its bounds in
      // order.
      state.high = std::max(state.low, static_cast<INT>(lParam));
      state.position = std::clamp(state.position, state.low, state.high);
      InvalidateRect(bar, nullptr, TRUE);
      return TRUE;
    case SBM_GETRANGE:
      if (wParam != 0) *reinterpret_cast<INT*>(wParam) = state.low;
      if (lParam != 0) *reinterpret_cast<INT*>(lParam) = state.high;
      return TRUE;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN: {
      LONG at, length, arrow;
      Geometry(bar, lParam, at, length, arrow);
      const LONG thumb = ThumbAt(state, length, arrow);
      // A click on the thumb matches none of these tests, so the parent hears just SB_ENDSCROLL.
      // With a length of 200, arrows of 16 and the thumb at 92, a click at 60 is a page up and one
      // at 108 a page down.
      if (at < arrow) tell(SB_LINEUP);
      else if (at >= length - arrow) tell(SB_LINEDOWN);
      else if (at < thumb) tell(SB_PAGEUP);
      else if (at >= thumb + arrow) tell(SB_PAGEDOWN);
      tell(SB_ENDSCROLL);
      return 0;
    }
    case WM_KEYDOWN:
      switch (static_cast<INT>(wParam)) {
        case VK_UP: case VK_LEFT: tell(SB_LINEUP); break;
        case VK_DOWN: case VK_RIGHT: tell(SB_LINEDOWN); break;
        case VK_PRIOR: tell(SB_PAGEUP); break;
        case VK_NEXT: tell(SB_PAGEDOWN); break;
        case VK_HOME: tell(SB_TOP); break;
        case VK_END: tell(SB_BOTTOM); break;
        default: return DefWindowProcW(bar, message, wParam, lParam);
      }
      tell(SB_ENDSCROLL);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      return PaintControl(bar, [&](HDC dc) { Paint(bar, dc, state); });
    default:
      return DefWindowProcW(bar, message, wParam, lParam);
  }
}

}  // namespace pxuser

namespace {

// The scroll functions act on scroll bar controls (SB_CTL) only: windows here
// have no scroll bars of their own.
bool IsBar(HWND window, INT bar) {
  const pxuser::Window* w = pxuser::Find(window);
  if (w == nullptr) return false;
  if (bar != SB_CTL || w->className != u"ScrollBar") {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  return true;
}

}  // namespace

PXWINAPI INT SetScrollPos(HWND window, INT bar, INT position, BOOL redraw) {
  return IsBar(window, bar) ? static_cast<INT>(SendMessageW(window, SBM_SETPOS, static_cast<WPARAM>(position), redraw)) : 0;
}

PXWINAPI INT GetScrollPos(HWND window, INT bar) {
  return IsBar(window, bar) ? static_cast<INT>(SendMessageW(window, SBM_GETPOS, 0, 0)) : 0;
}

// The redraw argument is ignored: SBM_SETRANGE repaints in either case.
PXWINAPI BOOL SetScrollRange(HWND window, INT bar, INT low, INT high, BOOL) {
  return IsBar(window, bar) && SendMessageW(window, SBM_SETRANGE, static_cast<WPARAM>(low), high);
}

PXWINAPI BOOL GetScrollRange(HWND window, INT bar, INT* low, INT* high) {
  return IsBar(window, bar) && SendMessageW(window, SBM_GETRANGE, reinterpret_cast<WPARAM>(low), reinterpret_cast<LPARAM>(high));
}
