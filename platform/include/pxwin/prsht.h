// Property sheets: pages that are dialogs over templates, a tab control to
// choose them, and the OK, Cancel and Apply buttons with the PSN_*
// notifications and their answers (DWLP_MSGRESULT).
#pragma once

#include "pxwin/controls.h"
#include "pxwin/dialogs.h"

using HPROPSHEETPAGE = struct HPROPSHEETPAGE__*;
struct PROPSHEETPAGEW;
using LPFNPSPCALLBACKW = UINT (*)(HWND, UINT, PROPSHEETPAGEW*);

constexpr DWORD PSP_DEFAULT = 0x0000;
constexpr DWORD PSP_DLGINDIRECT = 0x0001;
constexpr DWORD PSP_USEHICON = 0x0002;
constexpr DWORD PSP_USEICONID = 0x0004;
constexpr DWORD PSP_USETITLE = 0x0008;
constexpr DWORD PSP_RTLREADING = 0x0010;
constexpr DWORD PSP_HASHELP = 0x0020;
constexpr DWORD PSP_USEREFPARENT = 0x0040;
constexpr DWORD PSP_USECALLBACK = 0x0080;
constexpr DWORD PSP_PREMATURE = 0x0400;
constexpr UINT PSPCB_ADDREF = 0;
constexpr UINT PSPCB_RELEASE = 1;
constexpr UINT PSPCB_CREATE = 2;

struct PROPSHEETPAGEW {
  DWORD dwSize;
  DWORD dwFlags;
  HINSTANCE hInstance;
  union {
    LPCWSTR pszTemplate;
    LPCDLGTEMPLATEW pResource;  // PSP_DLGINDIRECT
  };
  union {
    HICON hIcon;
    LPCWSTR pszIcon;
  };
  LPCWSTR pszTitle;  // PSP_USETITLE: a string or a string id in hInstance
  DLGPROC pfnDlgProc;
  LPARAM lParam;
  LPFNPSPCALLBACKW pfnCallback;  // PSP_USECALLBACK
  UINT* pcRefParent;              // PSP_USEREFPARENT
  LPCWSTR pszHeaderTitle;
  LPCWSTR pszHeaderSubTitle;
  HANDLE hActCtx;
};
using LPCPROPSHEETPAGEW = const PROPSHEETPAGEW*;

constexpr DWORD PSH_DEFAULT = 0x0000;
constexpr DWORD PSH_PROPTITLE = 0x0001;
constexpr DWORD PSH_USEHICON = 0x0002;
constexpr DWORD PSH_PROPSHEETPAGE = 0x0008;
constexpr DWORD PSH_NOAPPLYNOW = 0x0080;
constexpr DWORD PSH_USECALLBACK = 0x0100;
constexpr DWORD PSH_HASHELP = 0x0200;
constexpr DWORD PSH_MODELESS = 0x0400;
constexpr DWORD PSH_NOCONTEXTHELP = 0x02000000;
using PFNPROPSHEETCALLBACK = INT (*)(HWND, UINT, LPARAM);
constexpr UINT PSCB_INITIALIZED = 1;

struct PROPSHEETHEADERW {
  DWORD dwSize;
  DWORD dwFlags;
  HWND hwndParent;
  HINSTANCE hInstance;
  union {
    HICON hIcon;
    LPCWSTR pszIcon;
  };
  LPCWSTR pszCaption;  // PSH_PROPTITLE: "Properties of" it
  UINT nPages;
  union {
    UINT nStartPage;
    LPCWSTR pStartPage;
  };
  union {
    LPCPROPSHEETPAGEW ppsp;   // PSH_PROPSHEETPAGE
    HPROPSHEETPAGE* phpage;
  };
  PFNPROPSHEETCALLBACK pfnCallback;
};
using LPCPROPSHEETHEADERW = const PROPSHEETHEADERW*;

// Notifications to the pages (WM_NOTIFY with a PSHNOTIFY).
constexpr UINT PSN_FIRST = static_cast<UINT>(-200);
constexpr UINT PSN_SETACTIVE = PSN_FIRST - 0;
constexpr UINT PSN_KILLACTIVE = PSN_FIRST - 1;
constexpr UINT PSN_APPLY = PSN_FIRST - 2;
constexpr UINT PSN_RESET = PSN_FIRST - 3;
constexpr UINT PSN_HELP = PSN_FIRST - 5;
constexpr UINT PSN_QUERYCANCEL = PSN_FIRST - 9;
struct PSHNOTIFY {
  NMHDR hdr;
  LPARAM lParam;  // PSN_APPLY: TRUE for OK, FALSE for Apply
};
// PSN_SETACTIVE: 0 accepts, -1 refuses the page.
// PSN_KILLACTIVE: FALSE lets the page go, TRUE keeps it.
// PSN_APPLY answers; PSN_QUERYCANCEL: TRUE keeps the sheet open.
constexpr LRESULT PSNRET_NOERROR = 0;
constexpr LRESULT PSNRET_INVALID = 1;
constexpr LRESULT PSNRET_INVALID_NOCHANGEPAGE = 2;

// Messages to the sheet.
constexpr UINT PSM_SETCURSEL = WM_USER + 101;
constexpr UINT PSM_REMOVEPAGE = WM_USER + 102;
constexpr UINT PSM_ADDPAGE = WM_USER + 103;
constexpr UINT PSM_CHANGED = WM_USER + 104;
constexpr UINT PSM_CANCELTOCLOSE = WM_USER + 107;
constexpr UINT PSM_QUERYSIBLINGS = WM_USER + 108;
constexpr UINT PSM_UNCHANGED = WM_USER + 109;
constexpr UINT PSM_APPLY = WM_USER + 110;
constexpr UINT PSM_PRESSBUTTON = WM_USER + 113;
constexpr UINT PSM_GETTABCONTROL = WM_USER + 116;
constexpr UINT PSM_ISDIALOGMESSAGE = WM_USER + 117;
constexpr UINT PSM_GETCURRENTPAGEHWND = WM_USER + 118;
constexpr UINT PSM_SETTITLEW = WM_USER + 120;
constexpr INT PSBTN_OK = 1;
constexpr INT PSBTN_APPLYNOW = 4;
constexpr INT PSBTN_CANCEL = 5;
constexpr INT PSBTN_HELP = 6;
// The sheet's own controls.
constexpr INT IDC_PROPSHEET_TAB = 0x3020;
constexpr INT ID_APPLY_NOW = 0x3021;
// PropertySheetW's answers besides -1.
constexpr INT_PTR ID_PSRESTARTWINDOWS = 2;

// A page of the sheet; the template is looked up when the page is first shown.
PXWINAPI HPROPSHEETPAGE CreatePropertySheetPageW(LPCPROPSHEETPAGEW page);
PXWINAPI BOOL DestroyPropertySheetPage(HPROPSHEETPAGE page);
// Modal (PSH_MODELESS is refused with ERROR_NOT_SUPPORTED): the tab control, a page per tab
// (made when first chosen), OK, Cancel and Apply (unless PSH_NOAPPLYNOW;
// Help with PSH_HASHELP). OK and Apply ask the current page to let go
// (PSN_KILLACTIVE) then every page made so far to apply (PSN_APPLY, with
// PSNRET_INVALID going back to that page and PSNRET_INVALID_NOCHANGEPAGE
// staying); Cancel asks PSN_QUERYCANCEL then sends PSN_RESET. The answer:
// 1 when OK applied (or Apply had applied changes before Cancel), 0 for
// Cancel, -1 when the sheet cannot be made or the input ran out.
PXWINAPI INT_PTR PropertySheetW(LPCPROPSHEETHEADERW header);
