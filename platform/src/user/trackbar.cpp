// The trackbar (msctls_trackbar32): a position in a range that the user
// moves by lines and pages with the keyboard or by clicking the channel,
// each move told to the parent with WM_HSCROLL (WM_VSCROLL for TBS_VERT).
#include <algorithm>
#include <utility>

#include "pxwin/controls.h"
#include "pxwin/dialogs.h"
#include "user/control_procs.h"

namespace pxuser {
namespace {

// Holds a position within a range, moves it on keys and clicks, and draws the thumb to match.
// Unlike a plain scroll bar, the control changes its own position first and then tells the parent,
// all in Move. Messages from the owner set values without any notification. Nearly every change
// keeps the position between low and high by clamping, and ThumbAt turns it into pixels for both
// Paint and the click test. This constant is the thumb's size along the channel, on which both
// depend.
constexpr LONG THUMB = 10;

struct TrackState : ControlState {
  INT low = 0;
  INT high = 100;
  INT position = 0;
  INT line = 1;
  INT page = 20;
  INT ticks = 1;
};

bool Vertical(HWND track) { return (GetWindowLongPtrW(track, GWL_STYLE) & TBS_VERT) != 0; }

// The thumb's offset along the channel.
LONG ThumbAt(HWND track, const TrackState& state) {
  RECT client;
  GetClientRect(track, &client);
  const LONG length = (Vertical(track) ? client.bottom : client.right) - THUMB;
  const LONG span = std::max(1, state.high - state.low);
  return static_cast<LONG>(static_cast<long long>(state.position - state.low) * std::max<LONG>(0, length) / span);
}

// Stores the new position before telling the parent, so a handler that sends TBM_GETPOS reads the
// new value. That is also the way to get a position beyond 16 bits, as the message carries just
// the low word. At 95 with a page of 20, a page down stops at 100. The parent is told even when
// clamping leaves the position unchanged.
void Move(HWND track, TrackState& state, INT to, WORD code) {
  state.position = std::clamp(to, state.low, state.high);
  InvalidateRect(track, nullptr, TRUE);
  const UINT notify = Vertical(track) ? WM_VSCROLL : WM_HSCROLL;
  SendMessageW(GetParent(track), notify, MAKEWPARAM(code, static_cast<WORD>(state.position)), reinterpret_cast<LPARAM>(track));
  SendMessageW(GetParent(track), notify, MAKEWPARAM(TB_ENDTRACK, 0), reinterpret_cast<LPARAM>(track));
}

void Paint(HWND track, HDC dc, const TrackState& state) {
  RECT client;
  GetClientRect(track, &client);
  FillRect(dc, &client, PrepareControlDc(track, dc, WM_CTLCOLORSTATIC));
  const bool vertical = Vertical(track);
  const LONG middle = (vertical ? client.right : client.bottom) / 2;
  // The channel is inset by half a thumb at both ends, so it runs between the thumb's centres at
  // the two extremes.
  RECT channel = vertical ? RECT{middle - 2, THUMB / 2, middle + 2, client.bottom - THUMB / 2}
                          : RECT{THUMB / 2, middle - 2, client.right - THUMB / 2, middle + 2};
  DrawEdge(dc, &channel, EDGE_SUNKEN, BF_RECT);
  const LONG at = ThumbAt(track, state);
  RECT thumb = vertical ? RECT{middle - 8, at, middle + 8, at + THUMB} : RECT{at, middle - 8, at + THUMB, middle + 8};
  FillRect(dc, &thumb, GetSysColorBrush(COLOR_BTNFACE));
  DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT);
}

}  // namespace

LRESULT TrackbarProc(HWND track, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* window = Peek(track);
  if (window == nullptr) return 0;
  auto& state = ControlOf<TrackState>(*window);
  // Every setter of position or range ends here, so a value outside the range is pulled in before
  // the next paint.
  const auto redraw = [&] {
    state.position = std::clamp(state.position, state.low, state.high);
    InvalidateRect(track, nullptr, TRUE);
  };
  switch (message) {
    case TBM_GETPOS: return state.position;
    case TBM_GETRANGEMIN: return state.low;
    case TBM_GETRANGEMAX: return state.high;
    case TBM_SETPOS: state.position = static_cast<INT>(lParam); redraw(); return 0;
    case TBM_SETRANGE:
      // Both ends are signed 16-bit halves of lParam, so negative ranges work: low word 0xFFF6 and
      // high word 100 give -10 to 100. An upper end below the lower one is raised to it.
      state.low = static_cast<SHORT>(LOWORD(static_cast<ULONG_PTR>(lParam)));
      state.high = std::max<INT>(state.low, static_cast<SHORT>(HIWORD(static_cast<ULONG_PTR>(lParam))));
      redraw();
      return 0;
    // Neither end can pass the other, so the order of the two messages matters. Going from 0..100
    // to 200..300, the minimum sent first stops at 100 and leaves 100..300; the maximum sent first
    // gives the range asked for.
    case TBM_SETRANGEMIN: state.low = std::min(static_cast<INT>(lParam), state.high); redraw(); return 0;
    case TBM_SETRANGEMAX: state.high = std::max(static_cast<INT>(lParam), state.low); redraw(); return 0;
    case TBM_SETTICFREQ: state.ticks = std::max(1, static_cast<INT>(wParam)); return 0;
    // The old size is returned. At least 1 is kept, so a page key cannot stand still or move
    // backwards.
    case TBM_SETPAGESIZE: return std::exchange(state.page, std::max(1, static_cast<INT>(lParam)));
    case TBM_GETPAGESIZE: return state.page;
    case TBM_SETLINESIZE: return std::exchange(state.line, std::max(1, static_cast<INT>(lParam)));
    case TBM_GETLINESIZE: return state.line;
    // Asks a dialog to leave the arrow keys to this control instead of moving the focus with them.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_KEYDOWN:
      switch (static_cast<INT>(wParam)) {
        case VK_LEFT: case VK_UP: Move(track, state, state.position - state.line, TB_LINEUP); return 0;
        case VK_RIGHT: case VK_DOWN: Move(track, state, state.position + state.line, TB_LINEDOWN); return 0;
        case VK_PRIOR: Move(track, state, state.position - state.page, TB_PAGEUP); return 0;
        case VK_NEXT: Move(track, state, state.position + state.page, TB_PAGEDOWN); return 0;
        case VK_HOME: Move(track, state, state.low, TB_TOP); return 0;
        case VK_END: Move(track, state, state.high, TB_BOTTOM); return 0;
        default: return DefWindowProcW(track, message, wParam, lParam);
      }
    case WM_LBUTTONDOWN: {
      // A click beside the thumb moves it a page that way.
      SetFocus(track);
      const LONG at = Vertical(track) ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam);
      const LONG thumb = ThumbAt(track, state);
      // A click on the thumb itself takes the focus but moves nothing and sends no scroll message.
      if (at < thumb) Move(track, state, state.position - state.page, TB_PAGEUP);
      else if (at >= thumb + THUMB) Move(track, state, state.position + state.page, TB_PAGEDOWN);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      return PaintControl(track, [&](HDC dc) { Paint(track, dc, state); });
    default:
      return DefWindowProcW(track, message, wParam, lParam);
  }
}

}  // namespace pxuser
