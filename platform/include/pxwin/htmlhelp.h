// The HTML help engine ("hhctrl.ocx", HtmlHelpW is its export 15): calls are
// recorded requests (pxwin/user_driven.h), and a displayed topic is a
// hidden window of class "HH Parent" that HH_CLOSE_ALL destroys.
#pragma once

#include "pxwin/user.h"

constexpr UINT HH_DISPLAY_TOPIC = 0x0000;
constexpr UINT HH_SET_WIN_TYPE = 0x0004;
constexpr UINT HH_GET_WIN_TYPE = 0x0005;
constexpr UINT HH_DISPLAY_TEXT_POPUP = 0x000E;
constexpr UINT HH_HELP_CONTEXT = 0x000F;
constexpr UINT HH_CLOSE_ALL = 0x0012;

constexpr DWORD HHWIN_PARAM_RECT = 0x00000020;

// The leading members of a help window type.
struct HH_WINTYPE {
  INT cbStruct;
  BOOL fUniCodeStrings;
  LPCWSTR pszType;
  DWORD fsValidMembers;
  DWORD fsWinProperties;
  LPCWSTR pszCaption;
  DWORD dwStyles;
  DWORD dwExStyles;
  RECT rcWindowPos;
  INT nShowState;
};

// HH_DISPLAY_TOPIC ("file>window" or "file::/topic"): the help window;
// HH_GET_WIN_TYPE: *(HH_WINTYPE**)data is the type named by the file's
// ">window" suffix (made on first use), the answer a help window;
// HH_SET_WIN_TYPE stores one; HH_CLOSE_ALL destroys every help window.
using PFN_HtmlHelpW = HWND (*)(HWND caller, LPCWSTR file, UINT command, DWORD_PTR data);
PXWINAPI HWND HtmlHelpW(HWND caller, LPCWSTR file, UINT command, DWORD_PTR data);
