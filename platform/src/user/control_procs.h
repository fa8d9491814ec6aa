// The window procedures of the system classes, and what the controls share.
#pragma once

#include "pxwin/gdi.h"
#include "user/window_table.h"

namespace pxuser {

LRESULT ButtonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT StaticProc(HWND, UINT, WPARAM, LPARAM);
LRESULT EditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ListBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ComboBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT UpDownProc(HWND, UINT, WPARAM, LPARAM);
LRESULT TabControlProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ScrollBarProc(HWND, UINT, WPARAM, LPARAM);
LRESULT TrackbarProc(HWND, UINT, WPARAM, LPARAM);
LRESULT DialogClassProc(HWND, UINT, WPARAM, LPARAM);

// The background brush the parent chooses for a control (WM_CTLCOLOR*),
// with the DC's colours and font set up for it.
HBRUSH PrepareControlDc(HWND control, HDC dc, UINT ctlColorMessage);
// WM_NOTIFY to the parent with a header of this control's; the answer.
LRESULT NotifyParentOf(HWND control, NMHDR& header, UINT code);
// Moves a rectangle by (dx, dy).
void OffsetRectBy(RECT& rect, LONG dx, LONG dy);
// WM_PAINT of a control: `paint(dc)` between BeginPaint and EndPaint.
template <typename Paint>
LRESULT PaintControl(HWND control, Paint paint) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(control, &ps);
  if (dc != nullptr) paint(dc);
  EndPaint(control, &ps);
  return 0;
}

// Asks an owner-drawn list's parent for an item height (WM_MEASUREITEM;
// `item` -1 is a combo box's selection field); `fallback` when it leaves it.
LONG MeasureItem(HWND control, UINT type, UINT item, LONG fallback);


}  // namespace pxuser
