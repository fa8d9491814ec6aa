// The records behind window and class handles, shared by the files of the
// window stand-in. Windows belong to the thread that made them and are used
// from it; the table's lock guards only the lookups, never a window
// procedure call.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pxwin/user.h"

namespace pxuser {

struct WindowClass {
  std::u16string name;
  ATOM atom = 0;
  UINT style = 0;
  WNDPROC proc = nullptr;
  HINSTANCE instance = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  bool global = false;
  bool system = false;
  std::vector<BYTE> extra;
  INT windowExtra = 0;
  DWORD windows = 0;  // windows of the class that exist
};

// What a control keeps beside its window; freed with the window.
struct ControlState {
  virtual ~ControlState() = default;
};

struct Window {
  HWND handle = nullptr;
  WindowClass* windowClass = nullptr;  // none for the foreground stand-in
  std::u16string className;             // as created
  WNDPROC proc = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  HWND parent = nullptr;
  HWND owner = nullptr;
  std::vector<HWND> children;  // creation order: the first is on top
  RECT rect{};                 // in the parent's client coordinates (the screen for top-level windows)
  std::u16string text;
  LONG_PTR id = 0;
  LONG_PTR userData = 0;
  HINSTANCE instance = nullptr;
  std::vector<BYTE> extra;
  DWORD thread = 0;
  bool destroying = false;
  bool needsPaint = false;
  bool needsErase = false;
  std::unique_ptr<ControlState> control;
  std::unique_ptr<ControlState> dialog;  // the dialog manager's, beside any control's
  HANDLE font = nullptr;  // WM_SETFONT for DefWindowProcW and the controls
};

// The live window behind a handle, or none (the last error is then
// ERROR_INVALID_WINDOW_HANDLE).
Window* Find(HWND handle);
// The same without touching the last error.
Window* Peek(HWND handle);
// Every live window of the calling thread, in creation order.
std::vector<HWND> ThreadWindows();
// The frame's widths around the client area: left, top, right, bottom.
RECT FrameOf(const Window& window);
// The client area's top-left corner on the screen.
POINT ClientOrigin(const Window& window);
// Makes a window with a procedure and no registered class, for the
// platform's own windows (foreground stand-in, help windows).
HWND CreateBareWindow(LPCWSTR className, DWORD style, HWND parent);
// The control's state of type T, made on first use (and made anew when a
// procedure of another class took the window over).
template <typename T>
T& ControlOf(Window& window) {
  if (T* state = dynamic_cast<T*>(window.control.get())) return *state;
  window.control = std::make_unique<T>();
  return static_cast<T&>(*window.control);
}
template <typename T>
T* ControlOf(HWND handle) {
  Window* window = Peek(handle);
  return window != nullptr ? &ControlOf<T>(*window) : nullptr;
}

// Registers the system classes once (Button, Static, Edit, ...).
void RegisterSystemClasses();
// A notification to the parent: WM_COMMAND with the id and code.
void NotifyParent(HWND control, WORD code);
// The text with "&" prefixes: the mnemonic character in lower case, or 0.
WCHAR MnemonicOf(const std::u16string& text);
// Lower-case for ASCII letters, as the mnemonic and list searches compare.
WCHAR FoldCase(WCHAR c);

// Messages of the queue that the paint and timer machinery owns.
void RequestPaint(Window& window, bool erase);
// Drops the timers, focus and capture of a window being destroyed.
void ForgetWindow(HWND handle);
// Called by DestroyWindow of a top-level window: frees its picture.
void ForgetPicture(HWND handle);

}  // namespace pxuser
