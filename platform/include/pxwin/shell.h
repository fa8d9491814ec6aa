// Shell folders: the standard folders by their CSIDL numbers.
#pragma once

#include "pxwin/errors.h"
#include "pxwin/types.h"
#include "pxwin/user.h"

constexpr HRESULT S_OK = 0;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);

constexpr INT CSIDL_APPDATA = 0x001A;        // C:\Users\<user>\AppData\Roaming
constexpr INT CSIDL_LOCAL_APPDATA = 0x001C;  // C:\Users\<user>\AppData\Local
constexpr INT CSIDL_WINDOWS = 0x0024;        // C:\Windows
constexpr INT CSIDL_SYSTEM = 0x0025;         // C:\Windows\System32
constexpr INT CSIDL_SYSTEMX86 = 0x0029;      // C:\Windows\SysWOW64
constexpr INT CSIDL_PROGRAM_FILES_COMMON = 0x002B;  // C:\Program Files\Common Files
constexpr INT CSIDL_FLAG_CREATE = 0x8000;
constexpr DWORD SHGFP_TYPE_CURRENT = 0;
constexpr INT MAX_PATH = 260;

// The folder of `csidl` without a trailing backslash into `path` (MAX_PATH
// characters). With CSIDL_FLAG_CREATE the folder is created when it is
// missing. E_INVALIDARG for another folder number or a null path.
PXWINAPI HRESULT SHGetFolderPathW(HWND owner, INT csidl, HANDLE token, DWORD flags, LPWSTR path);

// The shell's program starts are recorded requests (pxwin/user_driven.h):
// nothing is executed, except that a web page may be shown in the browser
// when the front end asks for that (PxSetOpenWebPages). ShellExecuteW answers 33 (a value above 32 is
// success), 2 (file not found) for a missing file name; WinExec 33, 2 for
// an empty command line.
PXWINAPI HINSTANCE ShellExecuteW(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                                 INT show);
PXWINAPI UINT WinExec(LPCSTR commandLine, UINT show);
