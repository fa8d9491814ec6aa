// The library's own window classes: the spin control (PXCTL8A_1), two arrow
// halves stepping a 16-bit position, and the framed text panel (PXCTL8A_3)
// of the hints. Both take numbers from their caption ("min,max,position").
#pragma once

#include "pxwin/user.h"

constexpr char16_t SPIN_CLASS[] = u"PXCTL8A_1";
constexpr char16_t SPIN_CLASS_LOWER[] = u"pxctl8a_1";
constexpr char16_t PANEL_CLASS[] = u"PXCTL8A_3";

// Spin style bits.
constexpr DWORD SPIN_VERTICAL = 0x01;       // halves top and bottom, else left and right
constexpr DWORD SPIN_HORIZONTAL_ONLY = 0x02;  // cleared when SPIN_VERTICAL is set
constexpr DWORD SPIN_QUIET_AT_LIMIT = 0x04;  // a step at a limit tells the parent nothing
constexpr DWORD SPIN_CAPTION_RANGE = 0x08;   // the range and position come from the caption
constexpr DWORD SPIN_REVERSED = 0x10;        // the top or left half increments

// Messages of the spin control.
constexpr UINT SPM_PARENTOF = WM_USER + 1;  // wParam a window: the control's parent
constexpr UINT SPM_GETPARENT = WM_USER + 2;
// lParam: minimum in the low word, maximum in the high word (the minimum
// below the maximum, else -1). Answers the old range in the same form.
constexpr UINT SPM_SETRANGE = WM_USER + 3;
constexpr UINT SPM_GETRANGE = WM_USER + 4;
constexpr UINT SPM_SETPOS = WM_USER + 5;  // wParam the position; -1 outside the range, else the old one
constexpr UINT SPM_GETPOS = WM_USER + 6;
constexpr UINT SPM_SETQUIET = WM_USER + 7;  // wParam non-zero sets SPIN_QUIET_AT_LIMIT; the old bit, 0 or 1
constexpr UINT SPM_GETQUIET = WM_USER + 8;  // SPIN_QUIET_AT_LIMIT or 0
constexpr UINT SPM_SETREVERSED = WM_USER + 9;
constexpr UINT SPM_GETREVERSED = WM_USER + 10;
constexpr UINT SPM_SETCOLOR = WM_USER + 11;  // wParam the slot 0 to 4, lParam the colour (-1 the default)
constexpr UINT SPM_GETCOLOR = WM_USER + 12;

// Notification codes in the low word of WM_VSCROLL / WM_HSCROLL's wParam to
// the parent; the high word is the position and lParam the control. A page
// tells a step from a set by the code, so that every position of the range,
// 0 included, can be stepped to.
constexpr WORD SPIN_STEP_TOP_LEFT = 0;
constexpr WORD SPIN_STEP_BOTTOM_RIGHT = 1;
constexpr WORD SPIN_SET = 5;  // the range or the position was set
// With SPM_SETRANGE the parent first gets WM_COMMAND: the control's id and
// SPIN_RANGE_CHANGING in wParam, the control in lParam.
constexpr WORD SPIN_RANGE_CHANGING = 3;

// The hold delay and the repeat interval of a pressed half, in milliseconds.
constexpr UINT SPIN_HOLD_MS = 400;
constexpr UINT SPIN_REPEAT_MS = 50;

// Panel style bits.
constexpr DWORD PANEL_RAISED = 0x01;      // the frame is raised, else sunken
constexpr DWORD PANEL_INNER_LINE = 0x04;  // an outline inside the frame
constexpr DWORD PANEL_TEXT = 0x08;        // a filled hint panel with word-wrapped text
constexpr DWORD PANEL_FILLED = 0x10;      // filled before the frame

// Registers both classes for `instance` once per process; false when either
// cannot be registered.
bool RegisterCustomControls(HINSTANCE instance);
// Unregisters what RegisterCustomControls registered.
void UnregisterCustomControls(HINSTANCE instance);
