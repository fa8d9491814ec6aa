// The pages the sheets show, each a dialog procedure over its template.
#pragma once

#include "pxwin/dialogs.h"

// The page of the device sheet (template 147), with what every page does.
INT_PTR AccessoriesPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
