// Windows of the user interface: window classes and windows, messages and
// their queues, focus, capture, timers, key state, cursors, menus and message
// boxes. Timers and input run on the driven clock and the driven input
// (pxwin/user_driven.h), so the same code runs interactively and in tests.
// The foreground application's top-level window is one the host (or a test)
// names by its window class, as the desktop would have it; until one is named
// no window is in front.
#pragma once

#include "pxwin/errors.h"
#include "pxwin/module.h"
#include "pxwin/types.h"

using HWND = struct HWND__*;
using HMENU = struct HMENU__*;
using HICON = struct HICON__*;
using HCURSOR = HICON;
using HBRUSH = struct HBRUSH__*;
using ATOM = WORD;
using COLORREF = DWORD;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);

inline WORD LOWORD(ULONG_PTR value) { return static_cast<WORD>(value & 0xFFFF); }
inline WORD HIWORD(ULONG_PTR value) { return static_cast<WORD>((value >> 16) & 0xFFFF); }
inline DWORD MAKELONG(WORD low, WORD high) { return static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16); }
inline WPARAM MAKEWPARAM(WORD low, WORD high) { return MAKELONG(low, high); }
inline LPARAM MAKELPARAM(WORD low, WORD high) { return static_cast<LPARAM>(MAKELONG(low, high)); }
inline LRESULT MAKELRESULT(WORD low, WORD high) { return static_cast<LRESULT>(MAKELONG(low, high)); }
// Signed client coordinates packed in an LPARAM.
inline INT GET_X_LPARAM(LPARAM value) { return static_cast<SHORT>(LOWORD(static_cast<ULONG_PTR>(value))); }
inline INT GET_Y_LPARAM(LPARAM value) { return static_cast<SHORT>(HIWORD(static_cast<ULONG_PTR>(value))); }

// GetAncestor relations.
constexpr UINT GA_PARENT = 1;
constexpr UINT GA_ROOT = 2;
constexpr UINT GA_ROOTOWNER = 3;

// The longest window class name.
constexpr INT MAX_CLASS_NAME = 256;

// ---- messages -------------------------------------------------------------
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETREDRAW = 0x000B;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_CANCELMODE = 0x001F;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_MOUSEACTIVATE = 0x0021;
constexpr UINT WM_DRAWITEM = 0x002B;
constexpr UINT WM_MEASUREITEM = 0x002C;
constexpr UINT WM_DELETEITEM = 0x002D;
constexpr UINT WM_NEXTDLGCTL = 0x0028;
constexpr UINT WM_SETFONT = 0x0030;
constexpr UINT WM_GETFONT = 0x0031;
constexpr UINT WM_WINDOWPOSCHANGED = 0x0047;
constexpr UINT WM_NOTIFY = 0x004E;
constexpr UINT WM_HELP = 0x0053;
constexpr UINT WM_CONTEXTMENU = 0x007B;
constexpr UINT WM_STYLECHANGED = 0x007D;
constexpr UINT WM_NCCREATE = 0x0081;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_NCHITTEST = 0x0084;
constexpr UINT WM_NCPAINT = 0x0085;
constexpr UINT WM_GETDLGCODE = 0x0087;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCHAR = 0x0106;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;
constexpr UINT WM_INITMENUPOPUP = 0x0117;
constexpr UINT WM_CTLCOLOREDIT = 0x0133;
constexpr UINT WM_CTLCOLORLISTBOX = 0x0134;
constexpr UINT WM_CTLCOLORBTN = 0x0135;
constexpr UINT WM_CTLCOLORDLG = 0x0136;
constexpr UINT WM_CTLCOLORSCROLLBAR = 0x0137;
constexpr UINT WM_CTLCOLORSTATIC = 0x0138;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_CAPTURECHANGED = 0x0215;
constexpr UINT WM_CUT = 0x0300;
constexpr UINT WM_COPY = 0x0301;
constexpr UINT WM_PASTE = 0x0302;
constexpr UINT WM_CLEAR = 0x0303;
constexpr UINT WM_PRINTCLIENT = 0x0318;
constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_APP = 0x8000;

// WM_NCHITTEST answers.
constexpr LRESULT HTTRANSPARENT = -1;
constexpr LRESULT HTNOWHERE = 0;
constexpr LRESULT HTCLIENT = 1;
constexpr LRESULT HTCAPTION = 2;

// Mouse message key flags.
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;

// WM_ACTIVATE states.
constexpr WPARAM WA_INACTIVE = 0;
constexpr WPARAM WA_ACTIVE = 1;

// WM_SYSCOMMAND commands.
constexpr WPARAM SC_CLOSE = 0xF060;

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};
using LPMSG = MSG*;

// What WM_NCCREATE and WM_CREATE carry in lParam.
struct CREATESTRUCTW {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  INT cy;
  INT cx;
  INT y;
  INT x;
  LONG style;
  LPCWSTR lpszName;
  LPCWSTR lpszClass;
  DWORD dwExStyle;
};

// WM_HELP's lParam.
struct HELPINFO {
  UINT cbSize;
  INT iContextType;
  INT iCtrlId;
  HANDLE hItemHandle;
  DWORD_PTR dwContextId;
  POINT MousePos;
};
constexpr INT HELPINFO_WINDOW = 1;

// ---- window classes -------------------------------------------------------
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008;
constexpr UINT CS_OWNDC = 0x0020;
constexpr UINT CS_PARENTDC = 0x0080;
constexpr UINT CS_SAVEBITS = 0x0800;
constexpr UINT CS_GLOBALCLASS = 0x4000;

struct WNDCLASSW {
  UINT style;
  WNDPROC lpfnWndProc;
  INT cbClsExtra;
  INT cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
};

struct WNDCLASSEXW {
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  INT cbClsExtra;
  INT cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
  HICON hIconSm;
};

// Window and class data indexes.
constexpr INT GWLP_WNDPROC = -4;
constexpr INT GWLP_HINSTANCE = -6;
constexpr INT GWLP_HWNDPARENT = -8;
constexpr INT GWLP_ID = -12;
constexpr INT GWL_STYLE = -16;
constexpr INT GWL_EXSTYLE = -20;
constexpr INT GWLP_USERDATA = -21;
constexpr INT GCLP_HCURSOR = -12;
constexpr INT GCLP_HBRBACKGROUND = -10;
constexpr INT GCLP_WNDPROC = -24;
constexpr INT GCL_CBWNDEXTRA = -18;
constexpr INT GCL_CBCLSEXTRA = -20;
constexpr INT GCL_STYLE = -26;
constexpr INT GCLP_HMODULE = -16;

// Registers a class (the name is unique per module, and among global classes);
// the atom, or 0 with ERROR_CLASS_ALREADY_EXISTS or ERROR_INVALID_PARAMETER.
// Extra bytes are at most 40 each, as Windows limits them.
PXWINAPI ATOM RegisterClassW(const WNDCLASSW* wc);
PXWINAPI ATOM RegisterClassExW(const WNDCLASSEXW* wc);
// FALSE with ERROR_CLASS_DOES_NOT_EXIST, or ERROR_CLASS_HAS_WINDOWS while a
// window of the class exists.
PXWINAPI BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);
PXWINAPI BOOL GetClassInfoExW(HINSTANCE instance, LPCWSTR className, WNDCLASSEXW* wc);
PXWINAPI ULONG_PTR GetClassLongPtrW(HWND window, INT index);
PXWINAPI ULONG_PTR SetClassLongPtrW(HWND window, INT index, LONG_PTR value);

// ---- windows --------------------------------------------------------------
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_OVERLAPPEDWINDOW = 0x00CF0000;
constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
constexpr DWORD WS_EX_NOPARENTNOTIFY = 0x00000004;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_TRANSPARENT = 0x00000020;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
constexpr DWORD WS_EX_STATICEDGE = 0x00020000;
constexpr DWORD WS_EX_CONTROLPARENT = 0x00010000;
constexpr DWORD WS_EX_CONTEXTHELP = 0x00000400;

constexpr INT CW_USEDEFAULT = static_cast<INT>(0x80000000);

// Creates a window of a registered class (or a system class: "Button",
// "Static", "Edit", "ListBox", "ComboBox", "ScrollBar", "#32770" and the
// common controls). A child's position is in its parent's client
// coordinates; a top-level window's on the screen. WM_NCCREATE, WM_CREATE;
// a FALSE or -1 answer destroys the window and gives NULL. `menu` is a
// child's id. NULL with ERROR_CANNOT_FIND_WND_CLASS, ERROR_INVALID_WINDOW_HANDLE
// (parent), ERROR_TLW_WITH_WSCHILD (a child without a parent).
PXWINAPI HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, INT x, INT y,
                              INT width, INT height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
// Destroys the window, its owned windows and its children: WM_DESTROY goes to
// the window before its children, WM_NCDESTROY to the children before the
// window. Focus and capture held by them are released.
PXWINAPI BOOL DestroyWindow(HWND window);
PXWINAPI BOOL IsWindow(HWND window);
PXWINAPI BOOL IsChild(HWND parent, HWND window);
PXWINAPI HWND GetParent(HWND window);
PXWINAPI HWND SetParent(HWND window, HWND parent);
PXWINAPI HWND GetAncestor(HWND window, UINT relation);

// GetWindow relations.
constexpr UINT GW_HWNDFIRST = 0;
constexpr UINT GW_HWNDLAST = 1;
constexpr UINT GW_HWNDNEXT = 2;
constexpr UINT GW_HWNDPREV = 3;
constexpr UINT GW_OWNER = 4;
constexpr UINT GW_CHILD = 5;
// Siblings are in creation order: GW_CHILD is the first child created, the
// top of its parent's order, and GW_HWNDNEXT the one created after it.
PXWINAPI HWND GetWindow(HWND window, UINT relation);
// Calls `callback` for every descendant, depth first, until it answers FALSE.
PXWINAPI BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM lParam);
PXWINAPI HWND GetDlgItem(HWND dialog, INT id);
PXWINAPI INT GetDlgCtrlID(HWND window);
// The topmost visible child of `parent` under a point of its client area.
PXWINAPI HWND ChildWindowFromPoint(HWND parent, POINT point);
// The visible, deepest window under a screen point that does not answer
// HTTRANSPARENT.
PXWINAPI HWND WindowFromPoint(POINT point);

PXWINAPI INT GetClassNameW(HWND window, LPWSTR className, INT maxCount);
// The first top-level window (of any thread, in creation order) whose class
// and caption match, each ignoring ASCII case; a NULL class or caption
// matches any. NULL with ERROR_FILE_NOT_FOUND when there is none.
PXWINAPI HWND FindWindowW(LPCWSTR className, LPCWSTR windowName);
PXWINAPI LONG_PTR GetWindowLongPtrW(HWND window, INT index);
PXWINAPI LONG_PTR SetWindowLongPtrW(HWND window, INT index, LONG_PTR value);
PXWINAPI LONG GetWindowLongW(HWND window, INT index);
PXWINAPI LONG SetWindowLongW(HWND window, INT index, LONG value);

// ShowWindow commands.
constexpr INT SW_HIDE = 0;
constexpr INT SW_SHOWNORMAL = 1;
constexpr INT SW_SHOW = 5;
constexpr INT SW_SHOWNA = 8;
constexpr INT SW_SHOWNOACTIVATE = 4;
// The window was visible before.
PXWINAPI BOOL ShowWindow(HWND window, INT command);
// The window was disabled before. Disabling the focus window takes the focus away.
PXWINAPI BOOL EnableWindow(HWND window, BOOL enable);
PXWINAPI BOOL IsWindowEnabled(HWND window);
// Visible: the window and all its ancestors have WS_VISIBLE.
PXWINAPI BOOL IsWindowVisible(HWND window);

constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_FRAMECHANGED = 0x0020;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;
inline const HWND HWND_TOP = nullptr;
inline const HWND HWND_BOTTOM = reinterpret_cast<HWND>(1);
PXWINAPI BOOL MoveWindow(HWND window, INT x, INT y, INT width, INT height, BOOL repaint);
PXWINAPI BOOL SetWindowPos(HWND window, HWND insertAfter, INT x, INT y, INT cx, INT cy, UINT flags);
// On the screen.
PXWINAPI BOOL GetWindowRect(HWND window, RECT* rect);
// From (0, 0): the window less its frame and caption.
PXWINAPI BOOL GetClientRect(HWND window, RECT* rect);
// Client coordinates of `from` to those of `to` (NULL: the screen); answers
// the horizontal shift in the low word and the vertical in the high word.
PXWINAPI INT MapWindowPoints(HWND from, HWND to, POINT* points, UINT count);
PXWINAPI BOOL ClientToScreen(HWND window, POINT* point);
PXWINAPI BOOL ScreenToClient(HWND window, POINT* point);
PXWINAPI BOOL SetWindowTextW(HWND window, LPCWSTR text);
PXWINAPI INT GetWindowTextW(HWND window, LPWSTR text, INT maxCount);
PXWINAPI INT GetWindowTextLengthW(HWND window);

// Focus, activation and capture belong to the calling thread. SetFocus sends
// WM_KILLFOCUS to the window that had it and WM_SETFOCUS to the new one and
// answers the old one; NULL for a disabled or hidden window is refused.
PXWINAPI HWND SetFocus(HWND window);
PXWINAPI HWND GetFocus();
PXWINAPI HWND SetActiveWindow(HWND window);
PXWINAPI HWND GetActiveWindow();
PXWINAPI HWND SetCapture(HWND window);
PXWINAPI HWND GetCapture();
PXWINAPI BOOL ReleaseCapture();

// The window the user is working in; NULL when no window is in front.
PXWINAPI HWND GetForegroundWindow();
// Host and test hook: puts a top-level window of class `className` in front,
// replacing the one before (whose handle then no longer exists); NULL or an
// empty name leaves no window in front. FALSE with ERROR_INVALID_PARAMETER
// for a name longer than MAX_CLASS_NAME - 1 characters.
PXWINAPI BOOL PxSetForegroundClassName(LPCWSTR className);

// ---- messages and queues --------------------------------------------------
// Calls the window procedure at once (windows of any thread).
PXWINAPI LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Queues a message for the thread of the window (NULL: the calling thread).
PXWINAPI BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
PXWINAPI BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
PXWINAPI void PostQuitMessage(INT exitCode);
// The next message of the calling thread, in the order of Windows: posted
// messages, then the driven input turned into messages, then WM_QUIT, then
// WM_PAINT, then WM_TIMER. When nothing is left, the input idle handler is
// asked for more (pxwin/user_driven.h); with none to come, GetMessageW
// answers -1 with ERROR_NO_MORE_ITEMS and PeekMessageW FALSE. 0 for WM_QUIT.
// `window` and the range filter as on Windows (0, 0: every message).
PXWINAPI BOOL GetMessageW(MSG* msg, HWND window, UINT filterMin, UINT filterMax);
constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;
PXWINAPI BOOL PeekMessageW(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT remove);
// Key messages of character keys post WM_CHAR (WM_SYSCHAR with Alt), from
// a US keyboard layout.
PXWINAPI BOOL TranslateMessage(const MSG* msg);
PXWINAPI LRESULT DispatchMessageW(const MSG* msg);
PXWINAPI LRESULT CallWindowProcW(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The default behaviour: text, font-less painting of the frame, WM_CLOSE
// destroys, WM_ERASEBKGND paints the class brush, WM_CTLCOLOR* answer the
// system colours, WM_HELP and WM_CONTEXTMENU go up to the parent.
PXWINAPI LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
PXWINAPI DWORD GetMessageTime();
PXWINAPI DWORD GetMessagePos();
PXWINAPI DWORD GetCurrentThreadId();

// ---- timers and key state ---------------------------------------------------
// Timers run on the driven clock: one fires at most once per due time, as
// WM_TIMER to the window (or the TIMERPROC) when the queue has nothing else.
// Periods below 10 ms are 10 ms. Setting an existing id restarts it.
PXWINAPI UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc);
PXWINAPI BOOL KillTimer(HWND window, UINT_PTR id);

constexpr INT VK_LBUTTON = 0x01;
constexpr INT VK_RBUTTON = 0x02;
constexpr INT VK_CANCEL = 0x03;
constexpr INT VK_BACK = 0x08;
constexpr INT VK_TAB = 0x09;
constexpr INT VK_RETURN = 0x0D;
constexpr INT VK_SHIFT = 0x10;
constexpr INT VK_CONTROL = 0x11;
constexpr INT VK_MENU = 0x12;
constexpr INT VK_ESCAPE = 0x1B;
constexpr INT VK_SPACE = 0x20;
constexpr INT VK_PRIOR = 0x21;
constexpr INT VK_NEXT = 0x22;
constexpr INT VK_END = 0x23;
constexpr INT VK_HOME = 0x24;
constexpr INT VK_LEFT = 0x25;
constexpr INT VK_UP = 0x26;
constexpr INT VK_RIGHT = 0x27;
constexpr INT VK_DOWN = 0x28;
constexpr INT VK_INSERT = 0x2D;
constexpr INT VK_DELETE = 0x2E;
constexpr INT VK_F1 = 0x70;
constexpr INT VK_F4 = 0x73;
constexpr INT VK_OEM_1 = 0xBA;
constexpr INT VK_OEM_PLUS = 0xBB;
constexpr INT VK_OEM_COMMA = 0xBC;
constexpr INT VK_OEM_MINUS = 0xBD;
constexpr INT VK_OEM_PERIOD = 0xBE;
constexpr INT VK_OEM_2 = 0xBF;
constexpr INT VK_OEM_3 = 0xC0;
constexpr INT VK_OEM_4 = 0xDB;
constexpr INT VK_OEM_5 = 0xDC;
constexpr INT VK_OEM_6 = 0xDD;
constexpr INT VK_OEM_7 = 0xDE;
// The high bit (a negative answer) while the key is down, bit 0 toggled by
// each press; as of the input the thread has taken so far.
PXWINAPI SHORT GetKeyState(INT key);
PXWINAPI SHORT GetAsyncKeyState(INT key);
// The pointer on the screen, as the driven input last put it.
PXWINAPI BOOL GetCursorPos(POINT* point);

// ---- cursors, icons -----------------------------------------------------------
inline LPCWSTR const IDC_ARROW = MAKEINTRESOURCEW(32512);
inline LPCWSTR const IDC_IBEAM = MAKEINTRESOURCEW(32513);
inline LPCWSTR const IDC_WAIT = MAKEINTRESOURCEW(32514);
inline LPCWSTR const IDC_SIZEALL = MAKEINTRESOURCEW(32646);
inline LPCWSTR const IDC_HAND = MAKEINTRESOURCEW(32649);
inline LPCWSTR const IDI_APPLICATION = MAKEINTRESOURCEW(32512);
inline LPCWSTR const IDI_WARNING = MAKEINTRESOURCEW(32515);
inline LPCWSTR const IDI_INFORMATION = MAKEINTRESOURCEW(32516);
// Cursors are recorded state: a handle per system cursor id or module
// resource; the current cursor is what SetCursor last chose.
PXWINAPI HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);
PXWINAPI HCURSOR SetCursor(HCURSOR cursor);
PXWINAPI HCURSOR GetCursor();
PXWINAPI HICON LoadIconW(HINSTANCE instance, LPCWSTR name);
PXWINAPI BOOL DestroyIcon(HICON icon);
PXWINAPI BOOL DestroyCursor(HCURSOR cursor);

// ---- system metrics -------------------------------------------------------------
constexpr INT SM_CXSCREEN = 0;
constexpr INT SM_CYSCREEN = 1;
constexpr INT SM_CXVSCROLL = 2;
constexpr INT SM_CYHSCROLL = 3;
constexpr INT SM_CYCAPTION = 4;
constexpr INT SM_CXBORDER = 5;
constexpr INT SM_CYBORDER = 6;
constexpr INT SM_CXDLGFRAME = 7;
constexpr INT SM_CYDLGFRAME = 8;
constexpr INT SM_CXICON = 11;
constexpr INT SM_CYICON = 12;
constexpr INT SM_CXEDGE = 45;
constexpr INT SM_CYEDGE = 46;
constexpr INT SM_CXDOUBLECLK = 36;
constexpr INT SM_CYDOUBLECLK = 37;
// A 1024 by 768 screen at 96 dots per inch.
PXWINAPI INT GetSystemMetrics(INT index);

// ---- menus ------------------------------------------------------------------
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_END = 0x0080;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_NONOTIFY = 0x0080;
constexpr UINT TPM_RETURNCMD = 0x0100;
// A menu resource (RT_MENU) in the standard layout: a header of two WORDs
// (version 0, header size 0), then items of WORD flags, WORD id (items only),
// NUL-terminated text; MF_POPUP items hold a list of their own, MF_END ends
// a list. A malformed resource gives NULL with ERROR_INVALID_DATA.
PXWINAPI HMENU LoadMenuW(HINSTANCE instance, LPCWSTR name);
PXWINAPI HMENU LoadMenuIndirectW(const void* menuTemplate);
// The same with the template's length known. Host and test helper.
PXWINAPI HMENU PxLoadMenuFromBytes(const void* bytes, SIZE_T size);
PXWINAPI HMENU CreatePopupMenu();
PXWINAPI BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCWSTR text);
PXWINAPI BOOL ModifyMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCWSTR text);
PXWINAPI BOOL DestroyMenu(HMENU menu);
PXWINAPI HMENU GetSubMenu(HMENU menu, INT position);
PXWINAPI INT GetMenuItemCount(HMENU menu);
PXWINAPI UINT GetMenuItemID(HMENU menu, INT position);
PXWINAPI INT GetMenuStringW(HMENU menu, UINT item, LPWSTR text, INT maxCount, UINT flags);
PXWINAPI DWORD CheckMenuItem(HMENU menu, UINT item, UINT check);
PXWINAPI BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable);
// Runs the popup on the driven input: Up and Down move between the items
// that can be chosen, Enter or a click on an item (20 pixels high, from the
// popup's top at (x, y)) chooses, the item's mnemonic chooses, Esc or a click
// elsewhere dismisses. With TPM_RETURNCMD the chosen id (0: dismissed);
// otherwise WM_COMMAND to `owner` and TRUE.
PXWINAPI BOOL TrackPopupMenu(HMENU menu, UINT flags, INT x, INT y, INT reserved, HWND owner, const RECT* rect);

// ---- message boxes -----------------------------------------------------------
constexpr UINT MB_OK = 0x0000;
constexpr UINT MB_OKCANCEL = 0x0001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x0002;
constexpr UINT MB_YESNOCANCEL = 0x0003;
constexpr UINT MB_YESNO = 0x0004;
constexpr UINT MB_RETRYCANCEL = 0x0005;
constexpr UINT MB_ICONHAND = 0x0010;
constexpr UINT MB_ICONSTOP = 0x0010;
constexpr UINT MB_ICONERROR = 0x0010;
constexpr UINT MB_ICONQUESTION = 0x0020;
constexpr UINT MB_ICONEXCLAMATION = 0x0030;
constexpr UINT MB_ICONWARNING = 0x0030;
constexpr UINT MB_ICONASTERISK = 0x0040;
constexpr UINT MB_ICONINFORMATION = 0x0040;
constexpr UINT MB_DEFBUTTON2 = 0x0100;
constexpr UINT MB_DEFBUTTON3 = 0x0200;
constexpr UINT MB_APPLMODAL = 0x0000;
constexpr UINT MB_SYSTEMMODAL = 0x1000;
constexpr UINT MB_TASKMODAL = 0x2000;
constexpr UINT MB_SETFOREGROUND = 0x10000;
constexpr UINT MB_TOPMOST = 0x40000;
constexpr INT IDOK = 1;
constexpr INT IDCANCEL = 2;
constexpr INT IDABORT = 3;
constexpr INT IDRETRY = 4;
constexpr INT IDIGNORE = 5;
constexpr INT IDYES = 6;
constexpr INT IDNO = 7;
constexpr INT IDHELP = 9;
// A modal dialog on the dialog machinery, its buttons answered by the driven
// input (Enter: the default button, Esc: Cancel where there is one, a
// button's mnemonic). Every message box shown is recorded
// (pxwin/user_driven.h). 0 when it cannot be made.
PXWINAPI INT MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
// Recorded as a request; nothing sounds.
PXWINAPI BOOL MessageBeep(UINT type);
