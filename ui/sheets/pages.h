// The pages the sheets show, each a dialog procedure over its template.
#pragma once

#include "pxwin/dialogs.h"

// The Accessories page, the only page of the device sheet (template 147):
// installed options, the paper in each tray and the automatic source
// (accessories_page.cpp).
INT_PTR AccessoriesPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
