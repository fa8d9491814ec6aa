// The dialogs the Basic page opens: User Defined Size (template 144) and
// Fit to Paper Size (template 120).
#pragma once

#include "pxwin/user.h"
#include "services/sheet_state.h"

// Edits the custom size of the working record; IDOK or IDCANCEL. Cancel
// leaves unit, size and name as they were.
INT_PTR ShowUserSizeDialog(HWND owner, SheetState* state);
// Chooses fitPaperSize2 of the working record; IDOK or IDCANCEL.
INT_PTR ShowFitToPaperDialog(HWND owner, SheetState* state);
