// The common property sheet library ("compstui.dll"): the driver's pages are
// added through the callback it hands to the driver's sheet function, and
// the sheet runs on the property sheets of pxwin/prsht.h.
#pragma once

#include "pxwin/prsht.h"

using PFNCOMPROPSHEET = LONG_PTR (*)(HANDLE sheet, UINT function, LPARAM lParam1, LPARAM lParam2);

struct PROPSHEETUI_INFO {
  WORD cbSize;
  WORD Version;
  WORD Flags;
  WORD Reason;
  HANDLE hComPropSheet;
  PFNCOMPROPSHEET pfnComPropSheet;
  LPARAM lParamInit;
  ULONG_PTR UserData;
  ULONG_PTR Result;
};
using PPROPSHEETUI_INFO = PROPSHEETUI_INFO*;
using PFNPROPSHEETUI = LONG (*)(PROPSHEETUI_INFO* info, LPARAM lParam);

constexpr WORD PROPSHEETUI_INFO_VERSION = 0x0100;
constexpr WORD PROPSHEETUI_REASON_INIT = 0;
constexpr WORD PROPSHEETUI_REASON_GET_INFO_HEADER = 1;
constexpr WORD PROPSHEETUI_REASON_DESTROY = 2;
constexpr WORD PROPSHEETUI_REASON_SET_RESULT = 3;
constexpr WORD PROPSHEETUI_REASON_GET_ICON = 4;

struct PROPSHEETUI_INFO_HEADER {
  WORD cbSize;
  WORD Flags;
  LPWSTR pTitle;
  HWND hWndParent;
  HINSTANCE hInst;
  union {
    HICON hIcon;
    ULONG_PTR IconID;
  };
};
constexpr WORD PSUIHDRF_NOAPPLYNOW = 0x0002;
constexpr WORD PSUIHDRF_PROPTITLE = 0x0004;
constexpr WORD PSUIHDRF_USEHICON = 0x0008;
constexpr WORD PSUIHDRF_DEFTITLE = 0x0010;
constexpr WORD PSUIHDRF_EXACT_PTITLE = 0x0020;
constexpr ULONG_PTR IDI_CPSUI_PRINTER = 64062;

// What the sheet function gets with PROPSHEETUI_REASON_SET_RESULT.
struct SETRESULT_INFO {
  WORD cbSize;
  WORD wReserved;
  HANDLE hSetResult;
  LRESULT Result;
};

constexpr UINT CPSFUNC_ADD_HPROPSHEETPAGE = 0;
constexpr UINT CPSFUNC_ADD_PROPSHEETPAGEW = 1;
constexpr UINT CPSFUNC_GET_PAGECOUNT = 8;
constexpr UINT CPSFUNC_SET_RESULT = 9;
constexpr UINT CPSFUNC_GET_HPSUIPAGES = 10;
constexpr UINT CPSFUNC_INSERT_PSUIPAGEW = 17;

struct INSERTPSUIPAGE_INFO {
  WORD cbSize;
  BYTE Type;
  BYTE Mode;
  ULONG_PTR dwData1;  // PSUIPAGEINSERT_PROPSHEETPAGE: the PROPSHEETPAGEW
  ULONG_PTR dwData2;
  ULONG_PTR dwData3;
};
constexpr BYTE PSUIPAGEINSERT_PROPSHEETPAGE = 3;
constexpr BYTE PSUIPAGEINSERT_HPROPSHEETPAGE = 4;
constexpr BYTE INSPSUIPAGE_MODE_BEFORE = 0;
constexpr BYTE INSPSUIPAGE_MODE_AFTER = 1;
constexpr BYTE INSPSUIPAGE_MODE_FIRST_CHILD = 2;
constexpr BYTE INSPSUIPAGE_MODE_LAST_CHILD = 3;
constexpr BYTE INSPSUIPAGE_MODE_INDEX = 4;

constexpr LONG CPSUI_CANCEL = 0;
constexpr LONG CPSUI_OK = 1;
constexpr LONG CPSUI_RESTARTWINDOWS = 2;
constexpr LONG CPSUI_REBOOTSYSTEM = 3;
constexpr LONG ERR_CPSUI_GETLASTERROR = -1;

// The callback the sheet function gets in PROPSHEETUI_INFO:
//  CPSFUNC_ADD_PROPSHEETPAGEW (lParam1 a PROPSHEETPAGEW): appends a page;
//  CPSFUNC_INSERT_PSUIPAGEW (lParam2 an INSERTPSUIPAGE_INFO; with
//   INSPSUIPAGE_MODE_INDEX lParam1 is the position, else the page handle the
//   new one goes before or after; FIRST_CHILD and LAST_CHILD put it first and
//   last): inserts a PROPSHEETPAGEW or HPROPSHEETPAGE page;
//  both answer the page's handle, 0 for a page that cannot be made;
//  CPSFUNC_SET_RESULT (lParam1 a page handle or the sheet, lParam2 the
//   result): calls the sheet function with PROPSHEETUI_REASON_SET_RESULT and
//   answers 1;
//  CPSFUNC_GET_PAGECOUNT: the pages added so far.
// Shows the sheet of `sheetFunction`: PROPSHEETUI_REASON_INIT with `lParam`,
// PROPSHEETUI_REASON_GET_INFO_HEADER for the title, the pages modal, and
// PROPSHEETUI_REASON_DESTROY at the end. *result: the last result set
// (CPSUI_OK, CPSUI_CANCEL ...). Answers CPSUI_OK when the sheet was OKed,
// CPSUI_CANCEL when cancelled, ERR_CPSUI_GETLASTERROR when INIT failed, no
// page was added or the sheet could not be shown.
PXWINAPI LONG CommonPropertySheetUIW(HWND owner, PFNPROPSHEETUI sheetFunction, LPARAM lParam, LPDWORD result);
using PFN_CommonPropertySheetUIW = LONG (*)(HWND, PFNPROPSHEETUI, LPARAM, LPDWORD);
