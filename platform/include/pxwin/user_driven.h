// Host and test hooks of the window stand-in: the driven clock that timers
// run on, the driven input that becomes mouse and keyboard messages, pictures
// of windows, and the record of what the user interface asked of the system
// (message boxes, beeps, help, the shell). The front ends and the tests drive
// the same code through these.
#pragma once

#include <string>
#include <vector>

#include "pxwin/controls.h"
#include "pxwin/prsht.h"
#include "pxwin/user.h"

// ---- driven clock ----------------------------------------------------------------
// Milliseconds since the process started on the driven clock; it moves only
// when the driven input waits or PxAdvanceClock runs.
PXWINAPI DWORD PxGetClock();
// Moves the clock on by `ms` on the calling thread as a message loop that
// waits would: every timer that falls due on the way fires in time order
// (WM_TIMER dispatched), and the messages those post are dispatched too.
PXWINAPI void PxAdvanceClock(DWORD ms);
// Dispatches the calling thread's queued messages and driven input until
// none is left, through IsDialogMessageW for the windows of dialogs; the
// number of messages taken.
PXWINAPI DWORD PxPumpMessages();

// ---- driven input ----------------------------------------------------------------
constexpr DWORD PX_INPUT_KEYDOWN = 1;       // key: a virtual key code
constexpr DWORD PX_INPUT_KEYUP = 2;
constexpr DWORD PX_INPUT_CHAR = 3;          // key: a UTF-16 character, as WM_CHAR
constexpr DWORD PX_INPUT_MOUSEMOVE = 4;     // point: on the screen
constexpr DWORD PX_INPUT_LBUTTONDOWN = 5;
constexpr DWORD PX_INPUT_LBUTTONUP = 6;
constexpr DWORD PX_INPUT_LBUTTONDBLCLK = 7;  // the second press of a double click
constexpr DWORD PX_INPUT_RBUTTONDOWN = 8;
constexpr DWORD PX_INPUT_RBUTTONUP = 9;     // also WM_CONTEXTMENU, as on Windows
constexpr DWORD PX_INPUT_WAIT = 10;          // ms: the clock moves on, timers fire
struct PX_INPUT {
  DWORD kind;
  DWORD key;
  POINT point;
  DWORD ms;
};
// Appends to the calling thread's input. Mouse input goes to the window
// holding the capture, else to the window under the point; a press on a
// disabled window is dropped. Keys go to the focus window (WM_SYSKEYDOWN
// while Alt is down) and update the key state. FALSE with
// ERROR_INVALID_PARAMETER for an unknown kind.
PXWINAPI BOOL PxPostInput(const PX_INPUT* input);
// Convenience: a key pressed and released.
PXWINAPI BOOL PxPostKeyPress(INT key);
// Convenience: a click (press and release) at a screen point.
PXWINAPI BOOL PxPostClick(POINT point);
// The input not yet taken by the calling thread.
PXWINAPI DWORD PxPendingInput();
// Discards the calling thread's pending input and releases every key.
PXWINAPI void PxResetInput();
// Called on the thread when its input has run out and it has nothing else to
// do; the handler posts more input (or messages) and answers TRUE, or answers
// FALSE when no more will come. None set: no more will come. An interactive
// front end waits in it for the user.
using PX_INPUT_IDLE_HANDLER = BOOL (*)(void* context);
PXWINAPI void PxSetInputIdleHandler(PX_INPUT_IDLE_HANDLER handler, void* context);

// ---- pictures of windows -----------------------------------------------------------------
// Paints the window and all its visible descendants now (WM_ERASEBKGND and
// WM_PAINT, or WM_NCPAINT for a frame) and copies the window's picture:
// `bits` gets width * height 32-bit pixels, top-down, 0x00RRGGBB; *size the
// dimensions (windows are cut to 4096 pixels a side). With `bits` NULL or `bytes` short only *size is set (and FALSE
// with ERROR_INSUFFICIENT_BUFFER for a short buffer).
PXWINAPI BOOL PxPaintWindow(HWND window, DWORD* bits, SIZE_T bytes, SIZE* size);
// The same, saved as an RGB PNG file at a host path.
PXWINAPI BOOL PxPaintWindowToPng(HWND window, const char* hostPath);

// ---- recorded requests ---------------------------------------------------------------
constexpr DWORD PX_REQUEST_MESSAGEBOX = 1;   // text: text, caption; number: type; answer: the button
constexpr DWORD PX_REQUEST_BEEP = 2;         // number: the beep type
constexpr DWORD PX_REQUEST_SHELLEXECUTE = 3; // text: verb, file, parameters, directory; number: show
constexpr DWORD PX_REQUEST_WINEXEC = 4;      // text: command line; number: show
constexpr DWORD PX_REQUEST_HTMLHELP = 5;     // text: file, topic; number: command
constexpr DWORD PX_REQUEST_TEXT = 260;
struct PX_REQUEST {
  DWORD kind;
  DWORD_PTR number;
  INT_PTR answer;
  WCHAR text[4][PX_REQUEST_TEXT];  // cut to fit, NUL-terminated
};
PXWINAPI DWORD PxGetRequestCount();
PXWINAPI BOOL PxGetRequest(DWORD index, PX_REQUEST* request);
PXWINAPI void PxClearRequests();
// Called on the requesting thread with each request as it is made, so that
// an interactive front end can show it; nothing is ever executed.
using PX_REQUEST_HANDLER = void (*)(const PX_REQUEST* request, void* context);
PXWINAPI void PxSetRequestHandler(PX_REQUEST_HANDLER handler, void* context);
// With `open` TRUE, a ShellExecuteW "open" of a web address (https:// and a
// host, no blanks or control characters) is also shown in the user's browser
// through xdg-open, the address given as its one argument; nothing else is
// ever started. Off unless asked for.
PXWINAPI void PxSetOpenWebPages(BOOL open);

// ---- clipboard ----------------------------------------------------------------------
// The text that WM_PASTE inserts (and WM_COPY / WM_CUT replace).
PXWINAPI void PxSetClipboardText(LPCWSTR text);

// ---- property sheets ---------------------------------------------------------------
// The captions of a property sheet's tabs in their order, as a front end
// shows the sheet.
inline std::vector<std::u16string> PxSheetTabCaptions(HWND sheet) {
  const HWND tabs = GetDlgItem(sheet, IDC_PROPSHEET_TAB);
  std::vector<std::u16string> captions;
  const auto count = SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    WCHAR text[64] = {};
    TCITEMW item{TCIF_TEXT, 0, 0, text, 64, 0, 0};
    SendMessageW(tabs, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    captions.emplace_back(text);
  }
  return captions;
}
