// The default window behaviour every window procedure falls back on.
#include <algorithm>

#include "gdi/window_frame.h"
#include "pxwin/gdi.h"
#include "user/window_table.h"

using namespace pxuser;

namespace {

// Answers the messages that a window procedure passes on, working directly on the window's record
// for text, font, style and parent. Painting messages draw the frame or fill the client area with
// the class brush, and colour messages set up the DC and hand back a system brush. Closing runs as
// a chain from WM_SYSCOMMAND through WM_CLOSE to DestroyWindow, so a procedure can step in at
// either message. A handle without a record gets 0 whatever the message.
HBRUSH ClassBrush(const Window& window) {
  if (window.windowClass == nullptr) return nullptr;
  const auto value = reinterpret_cast<ULONG_PTR>(window.windowClass->background);
  // A class brush below 32 is a system colour index + 1.
  if (value > 0 && value <= 31) return GetSysColorBrush(static_cast<INT>(value - 1));
  return window.windowClass->background;
}

}  // namespace

PXWINAPI LRESULT DefWindowProcW(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* window = Peek(handle);
  if (window == nullptr) return 0;
  switch (message) {
    case WM_NCCREATE:
      return TRUE;
    case WM_SETTEXT:
      window->text = lParam != 0 ? reinterpret_cast<LPCWSTR>(lParam) : u"";
      // WS_CAPTION is made of two bits, one of them WS_BORDER, so the whole mask is compared; a
      // window with only a border has no title to redraw.
      if ((window->style & WS_CAPTION) == WS_CAPTION) InvalidateRect(handle, nullptr, FALSE);
      return TRUE;
    case WM_GETTEXT: {
      if (wParam == 0 || lParam == 0) return 0;
      auto* out = reinterpret_cast<LPWSTR>(lParam);
      // One place is kept for the terminator: "Hello" into a buffer of 5 gives "Hell" and returns
      // 4. The test for a zero wParam above keeps the subtraction from wrapping.
      const size_t count = std::min<size_t>(window->text.size(), wParam - 1);
      window->text.copy(out, count);
      out[count] = 0;
      return static_cast<LRESULT>(count);
    }
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(window->text.size());
    case WM_SETFONT:
      window->font = reinterpret_cast<HANDLE>(wParam);
      if (LOWORD(static_cast<ULONG_PTR>(lParam))) InvalidateRect(handle, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(window->font);
    case WM_CLOSE:
      DestroyWindow(handle);
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits of wParam are used by the system and are masked off before comparing.
      if ((wParam & 0xFFF0) == SC_CLOSE) SendMessageW(handle, WM_CLOSE, 0, 0);
      return 0;
    case WM_NCHITTEST:
      return HTCLIENT;
    case WM_NCPAINT:
      pxgdi::PaintFrame(handle);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      // The empty pair validates the update region; without it WM_PAINT would keep coming.
      BeginPaint(handle, &paint);
      EndPaint(handle, &paint);
      return 0;
    }
    case WM_ERASEBKGND: {
      HBRUSH brush = ClassBrush(*window);
      // Returning 0 reports that the background was not erased.
      if (brush == nullptr) return 0;
      RECT client;
      GetClientRect(handle, &client);
      FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
      return 1;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
      SetTextColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOWTEXT));
      SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNFACE));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
      SetTextColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOWTEXT));
      SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOW));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    case WM_KEYDOWN:
      if (wParam == static_cast<WPARAM>(VK_F1)) {
        HELPINFO help{sizeof(HELPINFO), HELPINFO_WINDOW, static_cast<INT>(window->id), handle, 0, {}};
        GetCursorPos(&help.MousePos);
        // F1 goes to the window itself first, so its own procedure can answer; if that falls back
        // here, WM_HELP climbs to the parent.
        SendMessageW(handle, WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
      }
      return 0;
    case WM_HELP:
    case WM_CONTEXTMENU:
      // Both go up to the parent, which may know what to show.
      if ((window->style & WS_CHILD) && window->parent != nullptr) return SendMessageW(window->parent, message, wParam, lParam);
      return 0;
    case WM_MOUSEACTIVATE:
      return 1;
    default:
      return 0;
  }
}
