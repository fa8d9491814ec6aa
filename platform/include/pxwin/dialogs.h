// Dialogs: windows built from dialog templates in the standard binary layouts
// (DLGTEMPLATE and DLGTEMPLATEEX), laid out in dialog units, run modeless or
// as modal loops on the driven input, with the keyboard handling of
// IsDialogMessageW.
#pragma once

#include "pxwin/user.h"

using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

// Dialog styles.
constexpr DWORD DS_ABSALIGN = 0x0001;
constexpr DWORD DS_SYSMODAL = 0x0002;
constexpr DWORD DS_3DLOOK = 0x0004;
constexpr DWORD DS_FIXEDSYS = 0x0008;
constexpr DWORD DS_NOFAILCREATE = 0x0010;
constexpr DWORD DS_LOCALEDIT = 0x0020;
constexpr DWORD DS_SETFONT = 0x0040;
constexpr DWORD DS_MODALFRAME = 0x0080;
constexpr DWORD DS_NOIDLEMSG = 0x0100;
constexpr DWORD DS_SETFOREGROUND = 0x0200;
constexpr DWORD DS_CONTROL = 0x0400;
constexpr DWORD DS_CENTER = 0x0800;
constexpr DWORD DS_CENTERMOUSE = 0x1000;
constexpr DWORD DS_CONTEXTHELP = 0x2000;
constexpr DWORD DS_SHELLFONT = DS_SETFONT | DS_FIXEDSYS;

// The standard template header. Each of the menu, class and title fields
// that follow is 0x0000 (none), 0xFFFF and an ordinal, or a NUL-terminated
// string; with DS_SETFONT a point size and the face name follow (DLGTEMPLATEEX
// adds weight, italic and character set). Items start on 32-bit boundaries.
#pragma pack(push, 2)
struct DLGTEMPLATE {
  DWORD style;
  DWORD dwExtendedStyle;
  WORD cdit;
  SHORT x;
  SHORT y;
  SHORT cx;
  SHORT cy;
};
struct DLGITEMTEMPLATE {
  DWORD style;
  DWORD dwExtendedStyle;
  SHORT x;
  SHORT y;
  SHORT cx;
  SHORT cy;
  WORD id;
};
// The extended header: dlgVer 1 and signature 0xFFFF open it.
struct DLGTEMPLATEEX_HEADER {
  WORD dlgVer;
  WORD signature;
  DWORD helpID;
  DWORD exStyle;
  DWORD style;
  WORD cDlgItems;
  SHORT x;
  SHORT y;
  SHORT cx;
  SHORT cy;
};
struct DLGITEMTEMPLATEEX_HEADER {
  DWORD helpID;
  DWORD exStyle;
  DWORD style;
  SHORT x;
  SHORT y;
  SHORT cx;
  SHORT cy;
  DWORD id;
};
#pragma pack(pop)
static_assert(sizeof(DLGTEMPLATE) == 18 && sizeof(DLGITEMTEMPLATE) == 18);
static_assert(sizeof(DLGTEMPLATEEX_HEADER) == 26 && sizeof(DLGITEMTEMPLATEEX_HEADER) == 24);
using LPCDLGTEMPLATEW = const DLGTEMPLATE*;

// Dialog window data (GetWindowLongPtrW), as on 64-bit Windows.
constexpr INT DWLP_MSGRESULT = 0;
constexpr INT DWLP_DLGPROC = 8;
constexpr INT DWLP_USER = 16;
constexpr INT DLGWINDOWEXTRA = 30;

// Dialog messages and WM_GETDLGCODE answers.
constexpr UINT DM_GETDEFID = WM_USER + 0;
constexpr UINT DM_SETDEFID = WM_USER + 1;
constexpr UINT DM_REPOSITION = WM_USER + 2;
constexpr WORD DC_HASDEFID = 0x534B;
constexpr LRESULT DLGC_WANTARROWS = 0x0001;
constexpr LRESULT DLGC_WANTTAB = 0x0002;
constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
constexpr LRESULT DLGC_WANTMESSAGE = 0x0004;
constexpr LRESULT DLGC_HASSETSEL = 0x0008;
constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
constexpr LRESULT DLGC_RADIOBUTTON = 0x0040;
constexpr LRESULT DLGC_WANTCHARS = 0x0080;
constexpr LRESULT DLGC_STATIC = 0x0100;
constexpr LRESULT DLGC_BUTTON = 0x2000;

// The dialog template `name` of type RT_DIALOG in `instance`'s resources.
// Templates are read with every length checked: a malformed one fails the
// call with ERROR_INVALID_DATA (-1 from DialogBox*).
PXWINAPI HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC proc, LPARAM param);
PXWINAPI HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND parent,
                                         DLGPROC proc, LPARAM param);
// The same with the template's length known, so a template cut short is
// refused rather than read past. Host and test helper.
PXWINAPI HWND PxCreateDialogFromBytes(HINSTANCE instance, const void* bytes, SIZE_T size, HWND parent,
                                      DLGPROC proc, LPARAM param);
// Modal: the owner is disabled, the loop runs the driven input through
// IsDialogMessageW until EndDialog, and the dialog is destroyed. The value
// given to EndDialog, or -1 when the dialog cannot be made or the input ran
// out before it ended.
PXWINAPI INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC proc, LPARAM param);
PXWINAPI INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND parent,
                                         DLGPROC proc, LPARAM param);
PXWINAPI BOOL EndDialog(HWND dialog, INT_PTR result);
PXWINAPI LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Keyboard handling of a dialog: Tab and Shift+Tab through the WS_TABSTOP
// controls, arrows within a WS_GROUP group (checking auto radio buttons),
// Enter for the focused push button or the default button, Esc for Cancel,
// Alt+mnemonic (or the mnemonic alone where the focus takes no characters).
// TRUE when the message was the dialog's (it is then handled or dispatched).
PXWINAPI BOOL IsDialogMessageW(HWND dialog, MSG* msg);
PXWINAPI HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
PXWINAPI HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);

// Dialog units: horizontal ones are a quarter of the dialog font's average
// character width, vertical ones an eighth of its height.
PXWINAPI BOOL MapDialogRect(HWND dialog, RECT* rect);
// The system font's base units: width in the low word, height in the high.
PXWINAPI LONG GetDialogBaseUnits();

PXWINAPI BOOL SetDlgItemTextW(HWND dialog, INT id, LPCWSTR text);
PXWINAPI UINT GetDlgItemTextW(HWND dialog, INT id, LPWSTR text, INT maxCount);
PXWINAPI BOOL SetDlgItemInt(HWND dialog, INT id, UINT value, BOOL isSigned);
// The item's text as a decimal number, surrounding blanks ignored;
// *translated FALSE (and 0) for text that is not one or does not fit.
PXWINAPI UINT GetDlgItemInt(HWND dialog, INT id, BOOL* translated, BOOL isSigned);
PXWINAPI BOOL CheckDlgButton(HWND dialog, INT id, UINT check);
PXWINAPI UINT IsDlgButtonChecked(HWND dialog, INT id);
PXWINAPI BOOL CheckRadioButton(HWND dialog, INT firstId, INT lastId, INT checkId);
PXWINAPI LRESULT SendDlgItemMessageW(HWND dialog, INT id, UINT message, WPARAM wParam, LPARAM lParam);
