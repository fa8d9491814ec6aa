// Windows of the user interface: what the driver asks about the application
// in front of the user. The foreground application's top-level window is one
// the host (or a test) names by its window class, as the desktop would have
// it; until one is named no window is in front.
#pragma once

#include "pxwin/errors.h"
#include "pxwin/types.h"

using HWND = struct HWND__*;

// GetAncestor relations.
constexpr UINT GA_PARENT = 1;
constexpr UINT GA_ROOT = 2;
constexpr UINT GA_ROOTOWNER = 3;

// The longest window class name.
constexpr INT MAX_CLASS_NAME = 256;

// The window the user is working in; NULL when no window is in front.
PXWINAPI HWND GetForegroundWindow();

// The parent (GA_PARENT), the top-level window (GA_ROOT) or the top-level
// owner (GA_ROOTOWNER) of a window. A top-level window is its own root and
// root owner, and has no parent in the stand-in (NULL). NULL with
// ERROR_INVALID_WINDOW_HANDLE for a window that does not exist, with
// ERROR_INVALID_PARAMETER for another relation.
PXWINAPI HWND GetAncestor(HWND window, UINT relation);

// Copies the window's class name into `className` (at most `maxCount` - 1
// characters and a NUL) and answers the characters copied. 0 with
// ERROR_INVALID_WINDOW_HANDLE for a window that does not exist, with
// ERROR_INVALID_PARAMETER when there is no room for a character.
PXWINAPI INT GetClassNameW(HWND window, LPWSTR className, INT maxCount);

// Host and test hook: puts a top-level window of class `className` in front,
// replacing the one before (whose handle then no longer exists); NULL or an
// empty name leaves no window in front. FALSE with ERROR_INVALID_PARAMETER
// for a name longer than MAX_CLASS_NAME - 1 characters.
PXWINAPI BOOL PxSetForegroundClassName(LPCWSTR className);
