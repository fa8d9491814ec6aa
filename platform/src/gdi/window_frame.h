// The frames of windows, drawn by DefWindowProcW at WM_NCPAINT.
#pragma once

#include "pxwin/user.h"

namespace pxgdi {

// Borders, client edges and the caption of a window, in its picture.
void PaintFrame(HWND window);

}  // namespace pxgdi
